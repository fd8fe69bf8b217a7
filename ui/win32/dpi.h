// The screen's pixels per inch as the program started, and the lengths of the descriptions,
// designed at 96, scaled to it. At 96 every length is what it was designed to be.
#pragma once

#include "ui/win32/win.h"

namespace ui::win32 {

int ScreenDpi();  // read once
inline int Scaled(int designed) { return MulDiv(designed, ScreenDpi(), 96); }
inline RECT ScaledRect(int left, int top, int width, int height) {
    return RECT{Scaled(left), Scaled(top), Scaled(left) + Scaled(width), Scaled(top) + Scaled(height)};
}

}  // namespace ui::win32
