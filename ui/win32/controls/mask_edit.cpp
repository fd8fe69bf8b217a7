// The masked edit: an EDIT whose keys, pastes and cuts go through the model's places, so it
// always holds its N places; it has no undo, and text set from outside is fitted too.
#include "ui/win32/controls/part.h"
#include "ui/win32/dpi.h"

namespace ui::win32 {

namespace {

class MaskEditPart : public TypedPart<MaskEdit> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        CreateChild("EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, model_.Text(),
                    Scaled(control_.Desc().width), Scaled(control_.Desc().height));
        SendMessageA(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(model_.Mask().Places()), 0);
    }

    void Mirror(Prop prop) override {
        if (prop == Prop::Text)
            site_.SetTextQuietly(hwnd_, model_.Text());
        else
            ControlPart::Mirror(prop);
    }

    // A disabled edit keeps its white field; only its text greys.
    HBRUSH Colors(HDC dc) override {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        result = 0;
        switch (msg) {
            case WM_CHAR: {
                const auto ch = static_cast<unsigned char>(wParam);
                if (ch >= 32 || ch == '\b') {
                    Key(msg, wParam);
                    return true;
                }
                if (ch == 0x16) {  // Ctrl+V
                    Key(WM_PASTE, 0);
                    return true;
                }
                if (ch == 0x18) {  // Ctrl+X: copy, then blank what was cut
                    SendMessageA(hwnd_, WM_COPY, 0, 0);
                    Key(WM_CLEAR, 0);
                    return true;
                }
                return ch == 0x1A;  // no undo of places
            }
            case WM_KEYDOWN:
                if (wParam != VK_DELETE) return false;
                Key(WM_KEYDOWN, wParam);
                return true;
            case WM_PASTE:
            case WM_CLEAR: Key(msg, wParam); return true;
            case WM_CUT:
                SendMessageA(hwnd_, WM_COPY, 0, 0);
                Key(WM_CLEAR, 0);
                return true;
            case WM_UNDO:
            case EM_UNDO: return true;
            case WM_SETTEXT:
                if (site_.Mirroring()) return false;
                // Text from outside still has to fit the places.
                model_.SetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
                site_.SetTextQuietly(hwnd_, model_.Text());
                result = TRUE;
                return true;
            default: return false;
        }
    }

private:
    // One key, paste or cut, applied to the model's places; the window then shows them.
    void Key(UINT msg, WPARAM wParam) {
        DWORD start = 0, end = 0;
        SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        MaskEdit::Selection sel{static_cast<int>(start), static_cast<int>(end)};
        switch (msg) {
            case WM_CHAR: {
                const auto ch = static_cast<char>(wParam);
                if (ch == '\b') {
                    sel.start = sel.end = model_.Backspace(sel.start, sel.end);
                } else if (static_cast<unsigned char>(ch) >= 32) {
                    const auto next = model_.Type(sel.start, sel.end, std::string_view(&ch, 1));
                    if (next == sel) {
                        MessageBeep(MB_OK);  // refused: text and selection stay as they were
                        return;
                    }
                    sel = next;
                } else {
                    return;
                }
                break;
            }
            case WM_KEYDOWN:
            case WM_CLEAR: sel.start = sel.end = model_.Delete(sel.start, sel.end); break;
            case WM_PASTE: sel = model_.Type(sel.start, sel.end, Clipboard()); break;
            default: return;
        }
        site_.SetTextQuietly(hwnd_, model_.Text());
        SendMessageA(hwnd_, EM_SETSEL, static_cast<WPARAM>(sel.start), static_cast<LPARAM>(sel.end));
    }

    std::string Clipboard() const {
        std::string clip;
        if (OpenClipboard(hwnd_)) {
            if (HANDLE h = GetClipboardData(CF_TEXT)) {
                if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                    clip = p;
                    GlobalUnlock(h);
                }
            }
            CloseClipboard();
        }
        return clip;
    }

};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::MaskEdit>(PartSite& s, Control& c) { return Made<MaskEditPart>(s, c); }

}  // namespace ui::win32
