#include "ui/win32/menu.h"

#include <algorithm>
#include <map>

namespace ui::win32 {

HMENU MenuBar::Build(const Form& form, const std::function<int(const Control&)>& idOf) {
    std::map<const Control*, HMENU> popups;
    const auto& controls = form.Controls();
    for (const auto& c : controls) {
        if (c->GetKind() == Kind::MainMenu) {
            bar_ = ::CreateMenu();
            popups[c.get()] = bar_;
        } else if (c->GetKind() == Kind::MenuItem) {
            HMENU parent = popups.at(c->Parent());
            const bool hasChildren =
                std::any_of(controls.begin(), controls.end(), [&](const auto& o) { return o->Parent() == c.get(); });
            if (hasChildren) {
                HMENU popup = CreatePopupMenu();
                popups[c.get()] = popup;
                AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), c->Caption().c_str());
            } else {
                const int id = idOf(*c);
                items_.insert(id);
                const bool checked = static_cast<const MenuItem&>(*c).Checked();
                AppendMenuA(parent, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(id),
                            c->Caption().c_str());
            }
        }
    }
    return bar_;
}

void MenuBar::Destroy() {
    if (bar_) DestroyMenu(bar_);
    bar_ = nullptr;
    items_.clear();
}

}  // namespace ui::win32
