// The masked edit: an EDIT whose keys, pastes, cuts and texts from outside go through the
// model's places, so what it shows is always what the model holds. Every way in that the
// window offers is handled here; a change that still reaches the window unseen (another
// system's key, an input method) is caught by its change notification and taken as typed.
// It has no undo: Ctrl+Z, Alt+Backspace and the undo messages change nothing.
#include "ui/win32/controls/part.h"
#include "ui/win32/dpi.h"

namespace ui::win32 {

namespace {

bool Down(int vk) { return GetKeyState(vk) < 0; }

class MaskEditPart : public TypedPart<MaskEdit> {
public:
    using TypedPart::TypedPart;

    // No length limit of its own: a change the handlers miss is then seen whole.
    void Create() override {
        CreateChild("EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, model_.Text(),
                    Scaled(control_.Desc().width), Scaled(control_.Desc().height));
    }

    void Mirror(Prop prop) override {
        if (prop == Prop::Text)
            site_.SetTextQuietly(hwnd_, model_.Text());
        else
            ControlPart::Mirror(prop);
    }

    // The window's text changed, and not by the model: take it as typed.
    void Notify(int code) override {
        if (code != EN_CHANGE) return;
        const std::string shown = WindowText();
        if (shown == model_.Text()) return;
        Show(model_.Adopt(shown, before_, Selected().end));
    }

    // A disabled edit keeps its white field; only its text greys.
    HBRUSH Colors(HDC dc) override {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        result = 0;
        // The selection before any message the window may act on, for a change it hides.
        before_ = Selected();
        switch (msg) {
            case WM_CHAR: {
                const auto ch = static_cast<unsigned char>(wParam);
                if (ch >= 32 || ch == '\b') {
                    TypeKey(static_cast<char>(ch));
                    return true;
                }
                if (ch == 0x16) {  // Ctrl+V
                    Paste();
                    return true;
                }
                if (ch == 0x18) {  // Ctrl+X
                    Cut();
                    return true;
                }
                return ch == 0x1A;  // Ctrl+Z: no undo of places
            }
            case WM_KEYDOWN:
                if (wParam == VK_DELETE) {
                    if (Down(VK_SHIFT) && !Down(VK_CONTROL)) {
                        Cut();
                    } else {
                        const auto sel = Selected();
                        const int at = model_.Delete(sel.start, sel.end);
                        Show({at, at});
                    }
                    return true;
                }
                // The system's edit pastes on Shift+Insert without a WM_PASTE.
                if (wParam == VK_INSERT && Down(VK_SHIFT) && !Down(VK_CONTROL)) {
                    Paste();
                    return true;
                }
                return false;
            case WM_SYSKEYDOWN: return wParam == VK_BACK;  // Alt+Backspace: the edit's own undo
            case WM_PASTE: Paste(); return true;
            case WM_CUT: Cut(); return true;
            case WM_CLEAR: Clear(); return true;
            case WM_UNDO:
            case EM_UNDO:
            case EM_CANUNDO: return true;  // nothing to undo: FALSE
            case EM_REPLACESEL: {
                const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
                const auto sel = Selected();
                if (*text)
                    Show(model_.Type(sel.start, sel.end, text));
                else
                    Clear();
                return true;
            }
            case WM_SETTEXT:
                if (site_.Mirroring()) return false;
                model_.Retype(lParam ? reinterpret_cast<const char*>(lParam) : "");
                Show({0, 0});
                result = TRUE;
                return true;
            default: return false;
        }
    }

private:
    // Straight from the standard procedure: a query needs no handling of ours.
    MaskEdit::Selection Selected() const {
        DWORD start = 0, end = 0;
        CallStandard(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }

    // One key typed at the selection; a refused one beeps and changes nothing.
    void TypeKey(char ch) {
        const auto sel = Selected();
        if (ch == '\b') {
            const int at = model_.Backspace(sel.start, sel.end);
            Show({at, at});
            return;
        }
        const auto next = model_.Type(sel.start, sel.end, std::string_view(&ch, 1));
        if (next == sel) {
            MessageBeep(MB_OK);
            return;
        }
        Show(next);
    }

    void Paste() {
        const auto sel = Selected();
        Show(model_.Type(sel.start, sel.end, Clipboard()));
    }

    // Copies the selection, then blanks it; a bare caret copies and cuts nothing.
    void Cut() {
        const auto sel = Selected();
        if (sel.start == sel.end) return;
        CallStandard(WM_COPY, 0, 0);
        Clear();
    }

    void Clear() {
        const auto sel = Selected();
        const int at = model_.Clear(sel.start, sel.end);
        Show({at, at});
    }

    // The window shows the model's places, with the selection the change left.
    void Show(MaskEdit::Selection sel) {
        if (WindowText() != model_.Text()) site_.SetTextQuietly(hwnd_, model_.Text());
        SendMessageA(hwnd_, EM_SETSEL, static_cast<WPARAM>(sel.start), static_cast<LPARAM>(sel.end));
        before_ = sel;
    }

    std::string WindowText() const {
        std::string text(static_cast<std::size_t>(GetWindowTextLengthA(hwnd_)) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd_, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    MaskEdit::Selection before_{0, 0};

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
