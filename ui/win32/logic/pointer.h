// Routes the mouse among the windowless controls (images and labels, which their container
// paints): which one is under the pointer, which one holds it while a button is down, and
// when a release is a click. No Windows header: the host tests drive it as the binding does.
#pragma once

#include <functional>

#include "ui/model.h"

namespace ui::win32 {

// A control's place in its container's client area; right and bottom lie outside it.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
using BoxOf = std::function<Box(const Control&)>;
// Takes (true) or lets go (false) the mouse for the container's window; the router calls it
// before the model hears of the press or the release.
using CaptureFn = std::function<void(const Control* container, bool take)>;

// The controls that take the mouse without a window of their own.
bool IsGraphic(Kind kind);

// The topmost visible graphic of the container under the point: nullptr when there is none,
// or when that one is disabled (it still hides those beneath it).
Control* GraphicAt(const Form& form, const Control* container, int x, int y, const BoxOf& boxOf);

class PointerRouter {
public:
    PointerRouter(Form& form, BoxOf boxOf, CaptureFn capture)
        : form_(form), boxOf_(std::move(boxOf)), capture_(std::move(capture)) {}

    // Points are in the container's client coordinates (container nullptr: the form).
    void Move(const Control* container, ShiftState shift, int x, int y);
    // The first press on a graphic captures the mouse until that button is released.
    void Down(const Control* container, MouseButton button, ShiftState shift, int x, int y);
    void Up(const Control* container, MouseButton button, ShiftState shift, int x, int y);
    // The capture went to another window: no control holds the mouse any longer.
    void CaptureLost() { holder_ = nullptr; }
    // The control whose cursor shows at the point.
    Control* CursorOwner(const Control* container, int x, int y) const;
    Control* Holder() const { return holder_; }

private:
    Form& form_;
    BoxOf boxOf_;
    CaptureFn capture_;
    Control* holder_ = nullptr;
    MouseButton holderButton_ = MouseButton::Left;
};

}  // namespace ui::win32
