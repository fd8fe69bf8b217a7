/*
 * Window messages arrive by two routes and pass one guard. SurfaceProc takes a window's Surface
 * from its user data and ChildProc takes a control's part from the table; both hand the call to
 * Guarded, which turns an exception into a Fault report and a zero result. A part gets its
 * control's messages from SubclassChild until UnsubclassChild, and passes on what it does not
 * handle itself through CallStandardProc.
 */
#include "ui/win32/boundary.h"

#include <exception>
#include <stdexcept>
#include <unordered_map>

#include "ui/win32/controls/part.h"

namespace ui::win32 {

namespace {

// standard is the procedure the window had before SubclassChild: CallStandardProc forwards to it
// and UnsubclassChild puts it back.
struct Child {
    ControlPart* part;
    WNDPROC standard;
};

// Every subclassed control window of the process. Found through our own table, not the
// window's user data: that is one more request to the window server per control.
std::unordered_map<HWND, Child>& Children() {
    static std::unordered_map<HWND, Child> children;
    return children;
}

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

// Fault runs in a try block of its own because reporting can throw too, if only by allocating the
// message string, and an exception leaving a noexcept function ends the process.
template <class Target>
LRESULT Guarded(Target& target, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT (*call)(Target&, HWND, UINT, WPARAM, LPARAM)) noexcept {
    try {
        return call(target, hwnd, msg, wParam, lParam);
    } catch (const std::exception& e) {
        try {
            target.Fault(hwnd, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            target.Fault(hwnd, "Unknown exception");
        } catch (...) {
        }
    }
    // Reached only after an exception. For WM_NCCREATE a zero result makes CreateWindowEx fail and
    // return null.
    return 0;
}

struct PartFaults {
    ControlPart& part;
    void Fault(HWND, const std::string& m) { part.Site().Fault(m); }
};

}  // namespace

void RegisterSurfaceClass(HINSTANCE instance, const char* name, HICON big, HICON small) {
    RegisterClassOnce(instance, name, &SurfaceProc, big, small);
}

void RegisterClassOnce(HINSTANCE instance, const char* name, WNDPROC proc, HICON big, HICON small) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // Registering a name twice would fail, so a later call returns here and the first call's
    // procedure and icons stay in force.
    if (GetClassInfoExA(instance, name, &existing)) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    wc.hIcon = big;
    wc.hIconSm = small;
    if (!RegisterClassExA(&wc)) throw std::runtime_error(std::string("cannot register window class ") + name);
}

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* surface = reinterpret_cast<Surface*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can precede WM_NCCREATE, when no Surface is stored
    // yet.
    if (!surface) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return Guarded<Surface>(*surface, hwnd, msg, wParam, lParam,
                            [](Surface& s, HWND h, UINT m, WPARAM w, LPARAM l) { return s.Handle(h, m, w, l); });
}

void ForgetSurface(HWND hwnd) { SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0); }

void SubclassChild(ControlPart& part, HWND hwnd) {
    // Subclass a window only once: a second call would save ChildProc as the standard procedure,
    // and CallStandardProc would then call back into ChildProc without end.
    auto& child = Children()[hwnd];
    child.part = &part;
    child.standard = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildProc)));
}

void UnsubclassChild(HWND hwnd) {
    auto it = Children().find(hwnd);
    if (it == Children().end()) return;
    // The old procedure goes back before the entry is erased, as the entry holds the only copy of
    // it.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.standard));
    Children().erase(it);
}

ControlPart* PartOfChild(HWND hwnd) {
    auto it = Children().find(hwnd);
    return it == Children().end() ? nullptr : it->second.part;
}

LRESULT CallStandardProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Children().find(hwnd);
    if (it == Children().end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return CallWindowProcA(it->second.standard, hwnd, msg, wParam, lParam);
}

namespace {

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    ControlPart* part = PartOfChild(hwnd);
    if (!part) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PartFaults faults{*part};
    return Guarded<PartFaults>(faults, hwnd, msg, wParam, lParam,
                               [](PartFaults& f, HWND, UINT m, WPARAM w, LPARAM l) { return f.part.Route(m, w, l); });
}

}  // namespace

}  // namespace ui::win32
