/*
 * Picks the windowless control that receives each mouse event and converts the point to that
 * control's own coordinates before telling the form. While holder_ is set, moves, releases and the
 * cursor belong to it wherever the pointer is; otherwise GraphicAt decides. Down sets the holder
 * and Up clears it, each switching the capture to match.
 */
#include "ui/win32/logic/pointer.h"

namespace ui::win32 {

bool IsGraphic(Kind kind) { return kind == Kind::Image || kind == Kind::Label; }

Control* GraphicAt(const Form& form, const Control* container, int x, int y, const BoxOf& boxOf) {
    const auto& controls = form.Controls();
    // Painting runs forward through the same list, so the search from the end meets the topmost
    // control first.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Control* c = it->get();
        if (c->Parent() != container || !c->Visible() || !IsGraphic(c->GetKind())) continue;
        if (boxOf(*c).Contains(x, y)) return c->Enabled() ? c : nullptr;
    }
    return nullptr;
}

void PointerRouter::Move(const Control* container, ShiftState shift, int x, int y) {
    Control* target = holder_ ? holder_ : GraphicAt(form_, container, x, y, boxOf_);
    if (target) {
        // A held control can get points outside itself: with left at 20 and x at 15, it is told
        // -5.
        const Box b = boxOf_(*target);
        form_.UserMouseMove(target, shift, x - b.left, y - b.top);
    } else {
        // Over the container itself, or the form (nullptr).
        form_.UserMouseMove(const_cast<Control*>(container), shift, x, y);
    }
}

void PointerRouter::Down(const Control* container, MouseButton button, ShiftState shift, int x, int y) {
    Control* hit = GraphicAt(form_, container, x, y, boxOf_);
    if (!hit) return;
    // A second button pressed during a hold changes neither the holder nor the capture.
    if (!holder_) {
        holder_ = hit;
        holderButton_ = button;
        capture_(container, true);
    }
    const Box b = boxOf_(*hit);
    form_.UserMouseDown(*hit, button, shift, x - b.left, y - b.top);
}

void PointerRouter::Up(const Control* container, MouseButton button, ShiftState shift, int x, int y) {
    Control* target = holder_;
    if (target && button == holderButton_) {
        // Cleared before the capture goes, since ReleaseCapture sends WM_CAPTURECHANGED at once,
        // which leads back to CaptureLost; target still remembers the control for the calls below.
        holder_ = nullptr;
        capture_(container, false);
    }
    if (!target) target = GraphicAt(form_, container, x, y, boxOf_);
    if (target) {
        const Box b = boxOf_(*target);
        // Click, then mouse-up: a release outside the control is no click.
        if (button == MouseButton::Left && b.Contains(x, y)) form_.UserClick(*target);
        form_.UserMouseUp(*target, button, shift, x - b.left, y - b.top);
    }
}

Control* PointerRouter::CursorOwner(const Control* container, int x, int y) const {
    return holder_ ? holder_ : GraphicAt(form_, container, x, y, boxOf_);
}

}  // namespace ui::win32
