// A form's menu bar, built from its main menu and menu items. An item's command ID is its
// control's ID (ids.h), so a command can be told to come from the menu by the ID alone, and a
// state of an item (say, a check mark) is one call by that ID on Bar().
#pragma once

#include "ui/win32/win.h"

#include <functional>
#include <unordered_set>

#include "ui/model.h"

namespace ui::win32 {

class MenuBar {
public:
    // The bar, or nullptr when the form has no main menu; the window owns it once created
    // with it, and Destroy frees it when the window never was.
    HMENU Build(const Form& form, const std::function<int(const Control&)>& idOf);
    void Destroy();
    // The window that owned the bar is gone, and the bar with it.
    void Forget() {
        bar_ = nullptr;
        items_.clear();
    }
    HMENU Bar() const { return bar_; }
    // True when a WM_COMMAND with this ID and no control window comes from one of our items.
    bool IsItem(int id) const { return items_.count(id) != 0; }
    // Shows the item's caption, enabled state and check mark in the window's menu bar.
    static void Update(HWND window, const MenuItem& item, int id);

private:
    static UINT ItemState(const MenuItem& item);
    HMENU bar_ = nullptr;
    std::unordered_set<int> items_;
};

}  // namespace ui::win32
