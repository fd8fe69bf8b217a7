/*
 * Builds a menu tree from the form's flat control list and later refreshes single items by command
 * ID. Build makes one pass, noting each menu handle under its control so that children can find
 * where to go. Leaf IDs collect in items_ for recognising commands, and Destroy clears both the
 * bar and that set.
 */
#include "ui/win32/menu.h"

#include <algorithm>
#include <map>
#include <string>

namespace ui::win32 {

HMENU MenuBar::Build(const Form& form, const std::function<int(const Control&)>& idOf) {
    std::map<const Control*, HMENU> popups;
    const auto& controls = form.Controls();
    for (const auto& c : controls) {
        if (c->GetKind() == Kind::MainMenu) {
            bar_ = ::CreateMenu();
            popups[c.get()] = bar_;
        } else if (c->GetKind() == Kind::MenuItem) {
            // A parent must come before its children in the list; otherwise at() throws
            // std::out_of_range.
            HMENU parent = popups.at(c->Parent());
            // The whole list is searched, because children come later and the item needs its
            // submenu handle when it is inserted.
            const bool hasChildren =
                std::any_of(controls.begin(), controls.end(), [&](const auto& o) { return o->Parent() == c.get(); });
            const auto& item = static_cast<const MenuItem&>(*c);
            // Every item, a popup's too, goes in under its control's ID, so each state of it
            // is one call by that ID.
            const int id = idOf(*c);
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
            info.wID = static_cast<UINT>(id);
            info.fState = ItemState(item);
            std::string caption = item.Caption();
            // The field wants a writable pointer, hence the local copy; the menu keeps its own
            // text after the insertion.
            info.dwTypeData = caption.data();
            if (hasChildren) {
                HMENU popup = CreatePopupMenu();
                popups[c.get()] = popup;
                info.fMask |= MIIM_SUBMENU;
                // Once inserted, the popup belongs to its parent menu and is freed with it.
                info.hSubMenu = popup;
            } else {
                // Popups stay out of the set: choosing one opens it and sends no WM_COMMAND.
                items_.insert(id);
            }
            // TRUE means by position, and the current count is the position after the last item,
            // so list order becomes menu order.
            InsertMenuItemA(parent, static_cast<UINT>(GetMenuItemCount(parent)), TRUE, &info);
        }
    }
    return bar_;
}

UINT MenuBar::ItemState(const MenuItem& item) {
    return (item.Enabled() ? MFS_ENABLED : MFS_GRAYED) | (item.Checked() ? MFS_CHECKED : MFS_UNCHECKED);
}

void MenuBar::Update(HWND window, const MenuItem& item, int id) {
    HMENU bar = GetMenu(window);
    if (!bar) return;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE;
    info.fState = ItemState(item);
    std::string caption = item.Caption();
    info.dwTypeData = caption.data();
    // FALSE means by ID, which also searches the submenus, so the bar's handle reaches nested
    // items.
    SetMenuItemInfoA(bar, static_cast<UINT>(id), FALSE, &info);
    // An item of the bar itself shows its change only when the bar is drawn again.
    if (item.Parent() && item.Parent()->GetKind() == Kind::MainMenu) DrawMenuBar(window);
}

void MenuBar::Destroy() {
    // Only for a bar that no window owns; DestroyMenu takes the submenus along.
    if (bar_) DestroyMenu(bar_);
    bar_ = nullptr;
    items_.clear();
}

}  // namespace ui::win32
