// The windowless graphics layer of one form: the form's client area and each container compose
// their windowless controls (images) over their background and frame, only within the update
// rectangle, and route the mouse to the images and labels under it, with capture, click and
// hand cursor (PointerRouter). Parts paint; this decides where and when.
#pragma once

#include "ui/win32/win.h"

#include <functional>

#include "ui/model.h"
#include "ui/win32/logic/pointer.h"

namespace ui::win32 {

class ControlPart;

class GraphicsLayer {
public:
    using PartOf = std::function<ControlPart&(const Control&)>;
    using WindowOf = std::function<HWND(const Control* container)>;
    GraphicsLayer(Form& form, PartOf partOf, WindowOf windowOf, HBRUSH background);

    void Paint(HWND hwnd, const Control* container);
    // Mouse and cursor messages of a container's window; true when handled, with `result`.
    bool Mouse(HWND hwnd, const Control* container, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    Form& form_;
    PartOf partOf_;
    HBRUSH background_;
    PointerRouter router_;
};

}  // namespace ui::win32
