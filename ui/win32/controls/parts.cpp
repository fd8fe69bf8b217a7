// What every part shares: the choice of part by kind, standard child windows and the route of
// their messages.
#include "ui/win32/controls/part.h"

#include <windowsx.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "ui/win32/accessible.h"
#include "ui/win32/boundary.h"
#include "ui/win32/dpi.h"
#include "ui/win32/gdi_cache.h"
#include "ui/win32/input.h"

namespace ui::win32 {

namespace {

using Maker = std::unique_ptr<ControlPart> (*)(PartSite&, Control&);

// One maker per kind of the list, in its order: a kind without a part does not link.
template <std::size_t... I>
constexpr std::array<Maker, sizeof...(I)> Makers(std::index_sequence<I...>) {
    // A kind's numeric value is its index in this array, which is what lets PartFor look a maker
    // up without a switch.
    return {&MakePart<static_cast<Kind>(I)>...};
}

}  // namespace

std::unique_ptr<ControlPart> PartFor(PartSite& site, Control& control) {
    static constexpr auto makers = Makers(std::make_index_sequence<kKindCount>{});
    // A kind value outside the list makes at() throw std::out_of_range instead of calling through
    // a stray pointer.
    return makers.at(static_cast<std::size_t>(control.GetKind()))(site, control);
}

void ControlPart::CreateChild(const char* className, DWORD style, DWORD exStyle, const std::string& text, int width,
                              int height) {
    const auto& d = control_.Desc();
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (control_.Visible()) style |= WS_VISIBLE;
    if (!control_.Enabled()) style |= WS_DISABLED;
    // Creation order is the keyboard order: a new child window already goes below its
    // siblings, so there is nothing to reorder.
    HWND hwnd = CreateWindowExA(exStyle, className, text.c_str(), style, Scaled(d.left), Scaled(control_.Top()), width, height,
                                site_.ContainerHwnd(control_.Parent()),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(site_.IdOf(control_))), site_.Instance(),
                                nullptr);
    if (!hwnd) throw std::runtime_error("cannot create the control " + control_.Name());
    // Set only after the check, so a failed creation leaves hwnd_ null. Messages sent during
    // CreateWindowExA also run while it is still null.
    hwnd_ = hwnd;
    // Sent before subclassing, so the font goes straight to the standard procedure and the part's
    // Message does not see it.
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(site_.FontFor(control_)), FALSE);
    SubclassChild(*this, hwnd);
    subclassed_ = true;
}

void ControlPart::ReleaseWindow() {
    // The flag makes a second call do nothing, and skips parts without a window or with one not
    // made by CreateChild, such as the LCD display. hwnd_ keeps its value.
    if (subclassed_) UnsubclassChild(hwnd_);
    subclassed_ = false;
}

LRESULT ControlPart::CallStandard(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return CallStandardProc(hwnd_, msg, wParam, lParam);
}

LRESULT ControlPart::Route(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Mouse moves and focus are only reported here; the message still goes on through the steps
    // below, so a part's Message runs after the form has heard of it.
    if (msg == WM_MOUSEMOVE)
        site_.Model().UserMouseMove(&control_, ShiftOf(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    else if (msg == WM_SETFOCUS)
        site_.FocusArrived(control_);
    LRESULT result = 0;
    if (AnswerAccessibleName(hwnd_, msg, wParam, lParam, control_.Desc().accessibleName, result)) return result;
    // What Message leaves in result counts only when it returns true; otherwise the standard
    // procedure's answer is returned.
    if (Message(msg, wParam, lParam, result)) return result;
    return CallStandard(msg, wParam, lParam);
}

void ControlPart::Mirror(Prop prop) {
    // Without a window, a Caption or Enabled change does nothing here; only Visible asks the
    // container to repaint.
    if (prop == Prop::Caption && hwnd_) {
        site_.SetTextQuietly(hwnd_, control_.Caption());
    } else if (prop == Prop::Enabled && hwnd_) {
        EnableWindow(hwnd_, control_.Enabled());
    } else if (prop == Prop::Visible) {
        if (hwnd_)
            ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
        else
            site_.Invalidate(control_);
    }
}

HBRUSH ControlPart::Colors(HDC dc) {
    SetBkColor(dc, ToColorref(site_.Model().Desc().color));
    // When disabled, the text colour already set in the DC stays.
    if (IsWindowEnabled(hwnd_)) SetTextColor(dc, ToColorref(control_.Desc().fontColor));
    return site_.Background();
}

RECT ControlPart::Place() const {
    if (hwnd_) {
        RECT r;
        GetWindowRect(hwnd_, &r);
        // GetWindowRect answers in screen coordinates; the two points are the rectangle's corners,
        // mapped into the parent's client area. This gives the window's real size, which for a
        // self-sized label differs from the design.
        MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    const auto& d = control_.Desc();
    return ScaledRect(d.left, control_.Top(), d.width, d.height);
}

}  // namespace ui::win32
