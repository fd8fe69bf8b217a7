// Scoped device contexts for painting: each step owns what it takes, so EndPaint runs, the
// selected objects go back and the memory surfaces are freed also when a step throws.
#pragma once

#include "ui/win32/win.h"

#include <utility>

#include "win32/handle.h"

namespace ui::win32 {

class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }
    const RECT& Update() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// Puts an object into a device context and the old one back when the scope ends.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A memory DC compatible with `like`, deleted when the scope ends.
inline ::win32::UniqueDc MemoryDc(HDC like) { return ::win32::UniqueDc(CreateCompatibleDC(like)); }

}  // namespace ui::win32
