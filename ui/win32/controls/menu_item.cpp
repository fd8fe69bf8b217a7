// The main menu and its items have no window of their own: the menu (menu.cpp) builds them
// into the form's menu bar under their IDs, and a command from it comes to the item's part.
#include "ui/win32/controls/part.h"

namespace ui::win32 {

namespace {

class MenuItemPart : public ControlPart {
public:
    using ControlPart::ControlPart;
    void Notify(int) override { site_.Model().UserClick(control_); }
    // The check mark: the item is found in the form's menu bar by its command ID.
    void Mirror(Prop prop) override {
        if (prop != Prop::Checked) return ControlPart::Mirror(prop);
        const bool checked = static_cast<MenuItem&>(control_).Checked();
        CheckMenuItem(GetMenu(site_.FormHwnd()), static_cast<UINT>(site_.IdOf(control_)),
                      MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::MainMenu>(PartSite& s, Control& c) { return Made<ControlPart>(s, c); }

template <>
std::unique_ptr<ControlPart> MakePart<Kind::MenuItem>(PartSite& s, Control& c) { return Made<MenuItemPart>(s, c); }

}  // namespace ui::win32
