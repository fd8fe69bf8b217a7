// The drop-down combo box. Picks and edits reach the model after the window has finished its
// message (ComboDeferral), so a handler that opens the port dialog does not do so inside it.
#include "ui/win32/controls/part.h"

#include <algorithm>

#include "ui/win32/accessible.h"
#include "ui/win32/dpi.h"
#include "ui/win32/logic/deferral.h"
#include "ui/win32/text.h"

namespace ui::win32 {

namespace {

enum Later : int { kPick, kEdit };

class ComboPart : public TypedPart<ComboBox> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        const auto& d = control_.Desc();
        // The height includes the dropped list.
        CreateChild("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0, "",
                    Scaled(d.width), DroppedHeight());
        AddItems();
        SendMessageA(hwnd_, CB_SETITEMHEIGHT, 0, Scaled(kItemHeight));
        site_.SetTextQuietly(hwnd_, model_.Text());
        // The focus goes to the edit field: it answers a screen reader with the list's name.
        NameStandardWindow(FindWindowExA(hwnd_, nullptr, "Edit", nullptr), d.accessibleName);
    }

    void Mirror(Prop prop) override {
        if (prop == Prop::Text) {
            SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            site_.SetTextQuietly(hwnd_, model_.Text());
        } else if (prop == Prop::ItemIndex) {
            SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(model_.ItemIndex()), 0);
        } else if (prop == Prop::Items) {
            SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
            AddItems();
            const RECT r = Place();
            SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, DroppedHeight(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            site_.SetTextQuietly(hwnd_, model_.Text());
        } else {
            ControlPart::Mirror(prop);
        }
    }

    void Notify(int code) override {
        if (code == CBN_SELCHANGE) {
            if (deferral_.SelectionChanged(SendMessageA(hwnd_, CB_GETDROPPEDSTATE, 0, 0) != 0)) site_.PostLater(control_, kPick);
        } else if (code == CBN_CLOSEUP) {
            if (deferral_.CloseUp()) site_.PostLater(control_, kPick);
        } else if (code == CBN_EDITCHANGE) {
            deferral_.Edited(WindowText(hwnd_));
            site_.PostLater(control_, kEdit);
        }
    }

    void Later(int what) override {
        if (what == kPick) {
            const auto index = static_cast<int>(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0));
            if (index >= 0) site_.Model().UserPick(model_, index);
        } else if (std::string text; what == kEdit && deferral_.TakeEdit(text)) {
            site_.Model().UserEdit(model_, text);
        }
    }

private:
    static constexpr int kItemHeight = 13;
    // The window's height includes the dropped list, at most ten entries high.
    int DroppedHeight() const {
        const int shown = std::min(10, std::max(1, static_cast<int>(model_.Items().size())));
        return Scaled(control_.Desc().height + kItemHeight * shown + 8);
    }
    void AddItems() {
        for (const auto& item : model_.Items())
            SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    ComboDeferral deferral_;
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::ComboBox>(PartSite& s, Control& c) { return Made<ComboPart>(s, c); }

}  // namespace ui::win32
