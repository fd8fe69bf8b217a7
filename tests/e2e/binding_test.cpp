// The toolkit's Win32 binding on a small form of its own, under Wine: what the program sets
// in the model shows in the real windows. Prints one line per check and "N passed, N failed";
// exits non-zero on any failure.
#include "ui/win32/win.h"

#include <string>

#include "tests/support/check_lines.h"
#include "ui/model.h"
#include "ui/win32/host.h"

namespace {

using namespace ui;
using testing_support::Check;

// A bar item with a popup of two items, the first greyed from the start, and a bar item
// that is a command itself.
constexpr ControlDesc kControls[] = {
    {.name = "Menu", .kind = Kind::MainMenu},
    {.name = "File", .kind = Kind::MenuItem, .parent = "Menu", .caption = "&File"},
    {.name = "Open", .kind = Kind::MenuItem, .parent = "File", .caption = "&Open", .flags = kDisabled},
    {.name = "Exit", .kind = Kind::MenuItem, .parent = "File", .caption = "E&xit"},
    {.name = "Help", .kind = Kind::MenuItem, .parent = "Menu", .caption = "&Help"},
};

constexpr FormDesc kDesc{.name = "MenuForm",
                         .className = "TQuilBindingTest",
                         .caption = "Binding test",
                         .clientWidth = 200,
                         .clientHeight = 100,
                         .border = BorderStyle::Single,
                         .systemMenu = true,
                         .stayOnTop = false,
                         .position = Position::ScreenCenter,
                         .color = clSilver,
                         .fontName = "MS Sans Serif",
                         .fontHeight = -11,
                         .icon = nullptr,
                         .controls = kControls};

class MenuForm : public Form {
public:
    explicit MenuForm(Application& app) : Form(app, kDesc) { BindEvents(); }
};

std::string ItemText(HMENU menu, UINT position) {
    char text[128] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

bool Greyed(HMENU menu, UINT position) { return (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0; }
bool Ticked(HMENU menu, UINT position) { return (GetMenuState(menu, position, MF_BYPOSITION) & MF_CHECKED) != 0; }

// Each change of a menu item's caption, enabled state and check mark, made in the model,
// shows in the window's menu bar: on an item of a popup, on a popup's own item and on an
// item of the bar itself.
void MenuItemsFollowTheModel() {
    ui::win32::Win32Host host(GetModuleHandleA(nullptr));
    Application app(host);
    MenuForm form(app);
    form.Show();
    HWND window = FindWindowA(kDesc.className, nullptr);
    HMENU bar = window ? GetMenu(window) : nullptr;
    HMENU popup = bar ? GetSubMenu(bar, 0) : nullptr;
    Check(popup != nullptr, "the form's window has its menu bar and popup");
    if (!popup) return;
    auto& open = form.Get<MenuItem>("Open");
    auto& file = form.Get<MenuItem>("File");
    auto& help = form.Get<MenuItem>("Help");

    Check(Greyed(popup, 0) && !Greyed(popup, 1), "an item disabled in its description starts greyed");
    open.SetEnabled(true);
    Check(!Greyed(popup, 0), "enabling an item of a popup shows");
    open.SetEnabled(false);
    Check(Greyed(popup, 0), "disabling it again shows");
    open.SetCaption("&Open Again");
    Check(ItemText(popup, 0) == "&Open Again", "a popup item's new caption shows: " + ItemText(popup, 0));
    open.SetChecked(true);
    Check(Ticked(popup, 0) && Greyed(popup, 0) && ItemText(popup, 0) == "&Open Again",
          "a check mark shows and keeps the caption and greying");

    file.SetCaption("&Document");
    Check(ItemText(bar, 0) == "&Document", "the popup's own caption on the bar shows: " + ItemText(bar, 0));
    file.SetEnabled(false);
    Check(Greyed(bar, 0) && GetSubMenu(bar, 0) == popup, "the popup greys on the bar and keeps its items");
    help.SetEnabled(false);
    help.SetCaption("&Info");
    Check(Greyed(bar, 1) && ItemText(bar, 1) == "&Info", "a command on the bar itself greys and takes its caption");
    help.SetEnabled(true);
    Check(!Greyed(bar, 1), "and is enabled again");
    if (window) DestroyWindow(window);
}

}  // namespace

int main() {
    MenuItemsFollowTheModel();
    return testing_support::Summary();
}
