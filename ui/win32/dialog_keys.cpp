/*
 * Tracks which button Enter presses and turns dialog commands into model clicks. Created seeds the
 * default once the parts exist, FocusArrived moves it with the focus, and GetDefId reports it to
 * the dialog manager. Activate separately remembers and restores the focused window.
 */
#include "ui/win32/dialog_keys.h"

#include "ui/win32/controls/part.h"

namespace ui::win32 {

namespace {

int IdOf(const ControlPart& p) { return p.Site().IdOf(p.Model()); }

}  // namespace

void DialogKeys::Created() {
    for (const auto& p : parts_)
        if (p->Model().GetKind() == Kind::Button && static_cast<const Button&>(p->Model()).IsDefault()) defaultId_ = IdOf(*p);
}

void DialogKeys::FocusArrived(const Control& c) {
    const bool onButton = c.GetKind() == Kind::Button;
    for (const auto& p : parts_) {
        if (p->Model().GetKind() != Kind::Button) continue;
        // The focused push button is the one Enter presses; away from the buttons, the
        // described default again.
        const bool isDefault = onButton ? &p->Model() == &c : static_cast<const Button&>(p->Model()).IsDefault();
        SendMessageA(p->Hwnd(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        if (isDefault) defaultId_ = IdOf(*p);
    }
}

// When GetDefId names a button, Enter sends that button's ID instead of IDOK, so it passes through
// here unhandled.
bool DialogKeys::Command(int id) {
    if (id != IDOK && id != IDCANCEL) return false;
    // Escape reaches only a cancel button; Enter with no default button does nothing.
    for (const auto& c : form_.Controls()) {
        if (c->GetKind() != Kind::Button) continue;
        auto& b = static_cast<Button&>(*c);
        if ((id == IDCANCEL && b.IsCancel()) || (id == IDOK && b.IsDefault())) {
            // A disabled button still consumes the key, without a click.
            if (b.Enabled()) form_.UserClick(b);
            return true;
        }
    }
    return true;
}

LRESULT DialogKeys::GetDefId() const { return defaultId_ ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0; }

void DialogKeys::Activate(HWND form, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Focus outside this form leaves the earlier record standing.
        if (f && IsChild(form, f)) focusWhenInactive_ = f;
        return;
    }
    // The remembered window may be destroyed or disabled by now; the first tab stop then takes
    // over.
    HWND f = focusWhenInactive_ && IsWindow(focusWhenInactive_) && IsWindowEnabled(focusWhenInactive_)
                 ? focusWhenInactive_
                 : GetNextDlgTabItem(form, nullptr, FALSE);
    if (f) SetFocus(f);
}

}  // namespace ui::win32
