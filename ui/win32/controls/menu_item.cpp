// The main menu and its items have no window of their own: the menu (menu.cpp) builds them
// into the form's menu bar under their IDs, and a command from it comes to the item's part.
#include "ui/win32/controls/part.h"

#include "ui/win32/menu.h"

namespace ui::win32 {

namespace {

class MenuItemPart : public ControlPart {
public:
    using ControlPart::ControlPart;
    void Notify(int) override { site_.Model().UserClick(control_); }
    // The item has no window: its caption, enabled state and check mark are found in the
    // form's menu bar by its command ID. A menu item cannot be hidden.
    void Mirror(Prop prop) override {
        if (prop == Prop::Checked || prop == Prop::Enabled || prop == Prop::Caption)
            MenuBar::Update(site_.FormHwnd(), static_cast<MenuItem&>(control_), site_.IdOf(control_));
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::MainMenu>(PartSite& s, Control& c) { return Made<ControlPart>(s, c); }

template <>
std::unique_ptr<ControlPart> MakePart<Kind::MenuItem>(PartSite& s, Control& c) { return Made<MenuItemPart>(s, c); }

}  // namespace ui::win32
