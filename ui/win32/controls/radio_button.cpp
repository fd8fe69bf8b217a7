// Radio buttons: non-automatic buttons whose state the model keeps. The first of each
// container starts its group; only the checked one is a tab stop, as in a dialog. A radio
// without caption has no text for the standard focus mark to go round, so it draws its own
// round the circle, under the same rule: once the keyboard has been used in the window.
#include "ui/win32/controls/part.h"
#include "ui/win32/dpi.h"

#include <algorithm>

#include "win32/handle.h"

namespace ui::win32 {

namespace {

class RadioPart : public TypedPart<RadioButton> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        DWORD style = BS_RADIOBUTTON;
        if (model_.Checked()) style |= WS_TABSTOP;
        if (FirstOfContainer()) style |= WS_GROUP;
        CreateChild("BUTTON", style, 0, control_.Caption(), Scaled(control_.Desc().width), Scaled(control_.Desc().height));
        SendMessageA(hwnd_, BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    void Mirror(Prop prop) override {
        if (prop != Prop::Checked) return ControlPart::Mirror(prop);
        SendMessageA(hwnd_, BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        const LONG_PTR style = GetWindowLongPtrA(hwnd_, GWL_STYLE);
        const LONG_PTR next = model_.Checked() ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        if (next != style) SetWindowLongPtrA(hwnd_, GWL_STYLE, next);
    }

    void Notify(int code) override {
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && !model_.Checked()) site_.Model().UserClick(control_);
    }

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg == WM_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0) {
            // Reached with the arrow keys: selecting is choosing.
            result = CallStandard(msg, wParam, lParam);
            FollowFocusMark();
            if (!model_.Checked()) site_.Model().UserClick(control_);
            return true;
        }
        if (!control_.Caption().empty()) return false;
        switch (msg) {
            case WM_PAINT:
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
            case WM_UPDATEUISTATE:
            case WM_ENABLE:
            case BM_SETCHECK:
            case BM_SETSTATE:
                // Each may paint the button, the circle's box at least; the mark goes back on.
                result = CallStandard(msg, wParam, lParam);
                FollowFocusMark();
                return true;
            default: return false;
        }
    }

private:
    bool FocusMarkShown() const {
        return GetFocus() == hwnd_ && site_.FocusCuesShown();
    }

    // Draws the mark when it is due, or has the button repaint itself without it.
    void FollowFocusMark() {
        if (!control_.Caption().empty()) return;
        if (FocusMarkShown()) {
            HDC dc = GetDC(hwnd_);
            if (!dc) return;
            DrawFocusMark(dc);
            ReleaseDC(hwnd_, dc);
            marked_ = true;
        } else if (marked_) {
            marked_ = false;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
    }

    // A dotted rectangle one pixel round the circle's box, which the standard button centres
    // at its left edge with a side of 12 pixels + 1 per 96 DPI. Every other pixel is made black
    // and the rest kept, so drawing it again changes nothing.
    void DrawFocusMark(HDC dc) const {
        RECT client;
        GetClientRect(hwnd_, &client);
        const int box = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 96) + 1;
        const int top = (client.bottom - box) / 2;
        const RECT mark{0, std::max(0, top - 1), std::min<int>(client.right, box + 2),
                        std::min<int>(client.bottom, top + box + 1)};
        static const ::win32::UniqueBrush dots = [] {
            static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
            ::win32::UniqueBitmap pattern(CreateBitmap(8, 8, 1, 1, rows));
            return ::win32::UniqueBrush(CreatePatternBrush(pattern.get()));
        }();
        if (!dots) return;
        const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
        const HGDIOBJ old = SelectObject(dc, dots.get());
        constexpr DWORD kBlackWherePatternIs = 0x00A000C9;  // destination AND pattern
        const int w = mark.right - mark.left, h = mark.bottom - mark.top;
        PatBlt(dc, mark.left, mark.top, w, 1, kBlackWherePatternIs);
        PatBlt(dc, mark.left, mark.bottom - 1, w, 1, kBlackWherePatternIs);
        PatBlt(dc, mark.left, mark.top, 1, h, kBlackWherePatternIs);
        PatBlt(dc, mark.right - 1, mark.top, 1, h, kBlackWherePatternIs);
        SelectObject(dc, old);
        SetBkColor(dc, back);
        SetTextColor(dc, text);
    }

    bool FirstOfContainer() const {
        for (const auto& c : site_.Model().Controls()) {
            if (c.get() == &control_) return true;
            if (c->GetKind() == Kind::RadioButton && c->Parent() == control_.Parent()) return false;
        }
        return true;
    }

    bool marked_ = false;
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::RadioButton>(PartSite& s, Control& c) { return Made<RadioPart>(s, c); }

}  // namespace ui::win32
