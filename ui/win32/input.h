// The mouse as the window system reports it, in the model's terms.
#pragma once

#include "ui/win32/win.h"

#include "ui/model.h"

namespace ui::win32 {

inline MouseButton ButtonOf(UINT msg) {
    switch (msg) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return MouseButton::Right;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return MouseButton::Middle;
        default: return MouseButton::Left;
    }
}

inline ShiftState ShiftOf(WPARAM wParam) {
    return static_cast<ShiftState>(wParam & (MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
}

}  // namespace ui::win32
