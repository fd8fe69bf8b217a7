// The module picture, class "TLcdDisplay": a window of its own class that copies the
// picture's pixels (ui/lcd_picture.h) to the screen with no background erase, so nothing
// flickers, repaints only the cells a new frame changed, and keeps its window text equal to
// the frame's text, which screen readers and tests read with WM_GETTEXT.
#include "ui/win32/controls/part.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "ui/lcd_picture.h"
#include "ui/win32/accessible.h"
#include "ui/win32/boundary.h"
#include "ui/win32/gdi.h"
#include "ui/win32/dpi.h"

namespace ui::win32 {

constexpr const char* kLcdDisplayClass = "TLcdDisplay";

namespace {

struct LcdParams {
    RECT slot;
    const char* name;  // for screen readers; the window text is the display's content
};

struct LcdState {
    RECT slot{};
    const char* name = nullptr;
    int dpi = 96;
    LcdPicture picture;
    BITMAPINFO info{};
    std::string text;  // as last set
};

LcdState* StateOf(HWND hwnd) { return reinterpret_cast<LcdState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

void Paint(HWND hwnd, LcdState& s) {
    const PaintScope paint(hwnd);
    if (HDC dc = paint.Dc(); dc && !s.picture.Empty()) {
        // Only the band of rows that holds the update rectangle goes out, as a picture of
        // its own; the update region clips it to the changed cells.
        const int w = s.picture.Width();
        const int top = std::clamp(static_cast<int>(paint.Update().top), 0, s.picture.Height());
        const int bottom = std::clamp(static_cast<int>(paint.Update().bottom), top, s.picture.Height());
        if (bottom > top) {
            BITMAPINFO band = s.info;
            band.bmiHeader.biHeight = -(bottom - top);
            SetDIBitsToDevice(dc, 0, top, static_cast<DWORD>(w), static_cast<DWORD>(bottom - top), 0, 0, 0,
                              static_cast<UINT>(bottom - top), s.picture.Pixels().data() + static_cast<std::size_t>(top) * w,
                              &band, DIB_RGB_COLORS);
        }
    }
}

LRESULT CALLBACK LcdProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // Owned by the window from here on, freed at WM_NCDESTROY.
            std::unique_ptr<LcdState> state;
            try {
                state = std::make_unique<LcdState>();
            } catch (...) {
                return FALSE;
            }
            const auto* params = static_cast<const LcdParams*>(cs->lpCreateParams);
            state->slot = params->slot;
            state->name = params->name;
            state->dpi = ScreenDpi();
            state->info.bmiHeader.biSize = sizeof state->info.bmiHeader;
            state->info.bmiHeader.biPlanes = 1;
            state->info.bmiHeader.biBitCount = 32;
            state->info.bmiHeader.biCompression = BI_RGB;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
            break;
        }
        case WM_NCDESTROY:
            std::unique_ptr<LcdState>(StateOf(hwnd)).reset();
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND: return 1;
        case WM_GETOBJECT:
            if (LcdState* s = StateOf(hwnd)) {
                LRESULT result = 0;
                if (AnswerAccessibleName(hwnd, msg, wParam, lParam, s->name, result)) return result;
            }
            break;
        case WM_PAINT:
            if (LcdState* s = StateOf(hwnd)) {
                Paint(hwnd, *s);
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A child window centred in the slot (container client pixels); its state goes with it.
HWND CreateLcdWindow(HINSTANCE instance, HWND parent, int id, const RECT& slot, const char* name, bool visible) {
    RegisterClassOnce(instance, kLcdDisplayClass, &LcdProc);
    LcdParams params{slot, name};
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (visible) style |= WS_VISIBLE;
    return CreateWindowExA(0, kLcdDisplayClass, "", style, slot.left, slot.top, slot.right - slot.left,
                           slot.bottom - slot.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                           &params);
}

// The window takes the picture's size, centred in its slot, when the width or scale changes;
// else only the changed cells are invalidated.
void ShowLcdFrame(HWND lcd, const LcdFrame& frame) {
    LcdState* s = StateOf(lcd);
    if (!s) return;
    const int oldWidth = s->picture.Empty() ? -1 : s->picture.Width();
    const int oldHeight = s->picture.Empty() ? -1 : s->picture.Height();
    const std::vector<LcdRect> changed = s->picture.Show(frame, s->dpi);
    const int w = s->picture.Width(), h = s->picture.Height();
    if (w != oldWidth || h != oldHeight) {
        s->info.bmiHeader.biWidth = w;
        s->info.bmiHeader.biHeight = -h;  // rows top first, as the picture keeps them
        const int x = s->slot.left + std::max(0, static_cast<int>(s->slot.right - s->slot.left) - w) / 2;
        const int y = s->slot.top + std::max(0, static_cast<int>(s->slot.bottom - s->slot.top) - h) / 2;
        SetWindowPos(lcd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(lcd, nullptr, FALSE);
    } else {
        for (const LcdRect& r : changed) {
            const RECT cell{r.left, r.top, r.right, r.bottom};
            InvalidateRect(lcd, &cell, FALSE);
        }
    }
    // The text for screen readers only when it changed: each set is a round trip.
    if (frame.text != s->text) {
        s->text = frame.text;
        SetWindowTextA(lcd, s->text.c_str());
    }
}

class LcdDisplayPart : public TypedPart<LcdDisplay> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        const auto& d = control_.Desc();
        const RECT slot = ScaledRect(d.left, control_.Top(), d.width, d.height);
        hwnd_ = CreateLcdWindow(site_.Instance(), site_.ContainerHwnd(control_.Parent()), site_.IdOf(control_), slot,
                                d.accessibleName, control_.Visible());
        if (!hwnd_) throw std::runtime_error("cannot create the control " + control_.Name());
        ShowLcdFrame(hwnd_, model_.Frame());
    }

    void Mirror(Prop prop) override {
        if (prop == Prop::Frame)
            ShowLcdFrame(hwnd_, model_.Frame());
        else
            ControlPart::Mirror(prop);
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::LcdDisplay>(PartSite& s, Control& c) { return Made<LcdDisplayPart>(s, c); }

}  // namespace ui::win32
