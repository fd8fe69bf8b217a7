// Where the window system calls in: the window procedure of the form and its containers, and
// the one of subclassed standard controls. Each finds its object without a search (the form
// and containers from CreateWindowEx's last argument, stored at WM_NCCREATE; controls from
// one table by handle), and no exception unwinds through the window system: it is reported,
// and the standard exception box shows it later from a posted message.
#pragma once

#include "ui/win32/win.h"

#include <string>

namespace ui::win32 {

class ControlPart;

// A window that paints windowless controls and routes the mouse to them: the form's client
// area or a container.
class Surface {
public:
    virtual LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void Fault(HWND hwnd, const std::string& message) = 0;

protected:
    ~Surface() = default;
};

// The window procedure of every class that RegisterSurfaceClass registers; create its windows
// with a Surface* as the last argument of CreateWindowEx.
LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
void RegisterSurfaceClass(HINSTANCE instance, const char* name, HICON big = nullptr, HICON small = nullptr);
// Registers a window class with the arrow cursor once per process; throws when it cannot.
void RegisterClassOnce(HINSTANCE instance, const char* name, WNDPROC proc, HICON big = nullptr, HICON small = nullptr);
// Detaches the window from its Surface: messages that still come go to DefWindowProc.
void ForgetSurface(HWND hwnd);

// Sends a standard control's messages to its part, and back.
void SubclassChild(ControlPart& part, HWND hwnd);
void UnsubclassChild(HWND hwnd);
ControlPart* PartOfChild(HWND hwnd);
// The subclassed window's own procedure.
LRESULT CallStandardProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace ui::win32
