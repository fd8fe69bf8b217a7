/*
 * Reads the vertical pixel density on first use, falling back to 96 when the screen yields none.
 */
#include "ui/win32/dpi.h"

namespace ui::win32 {

int ScreenDpi() {
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

}  // namespace ui::win32
