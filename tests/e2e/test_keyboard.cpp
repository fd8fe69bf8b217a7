// The configuration window with the keyboard alone: Tab reaches every enabled group once, the
// arrows choose within a group, and every setting can be made and saved without the mouse;
// the focused grid radio shows its mark once the keyboard has been used.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;

namespace {

std::string Describe(HWND h) { return ClassOf(h) + " '" + Text(h) + "'"; }

BOOL CALLBACK AddGroup(HWND h, LPARAM out) {
    const std::string c = ClassOf(h);
    if ((c == "Button" || c == "Edit" || c == "ComboBox") && IsWindowVisible(h) && IsWindowEnabled(h) &&
        !(c == "Edit" && ClassOf(GetParent(h)) == "ComboBox"))
        reinterpret_cast<std::set<HWND>*>(out)->insert(GroupOf(h));
    return TRUE;
}

// Every group of the window with a visible, enabled control.
std::set<HWND> EnabledGroups(HWND main) {
    std::set<HWND> groups;
    EnumChildWindows(main, &AddGroup, reinterpret_cast<LPARAM>(&groups));
    return groups;
}

bool InPanel(HWND h, HWND panel) { return h && GetParent(h) == panel; }

// Arrow keys within the focused group until done() holds.
bool ArrowUntil(WORD vk, const std::function<bool()>& done) {
    for (int i = 0; i < 14 && !done(); ++i) {
        Chord(vk);
        WaitFor(done, 300);
    }
    return done();
}

bool ChooseRow(HWND main, int column, int row) {
    if (!TabTo(main, [&](HWND f) { return InPanel(f, GetParent(ContentRadio(main, column, 0))); })) return false;
    const WORD vk = CheckedRow(main, column) > row ? VK_UP : VK_DOWN;
    return ArrowUntil(vk, [&] { return CheckedRow(main, column) == row; });
}

bool ChooseScroll(HWND main, int column, Scroll which) {
    if (!TabTo(main, [&](HWND f) { return InPanel(f, GetParent(ScrollRadio(main, column, kLeft))); })) return false;
    return ArrowUntil(which == kLeft ? VK_UP : VK_DOWN, [&] { return CheckedScroll(main, column) == which; });
}

bool TypeInto(HWND main, POINT field, const std::string& text) {
    HWND edit = At(main, field);
    if (!TabTo(main, [&](HWND f) { return f == edit; })) return false;
    Chord(VK_HOME);
    Chord(VK_END, true);
    TypeText(text);
    return WaitFor([&] { return Trimmed(Text(edit)) == text; }, 1000);
}

// Dots of the focus mark: the row above and below the circle's box and the column to its right,
// every other pixel black. Counts the black ones there.
int MarkDots(HWND main, HWND radio) {
    RECT r;
    GetWindowRect(radio, &r);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    const Pixels p = Grab(main, RECT{r.left, r.top, r.left + 16, r.top + 17});
    if (p.width != 16 || p.height != 17) return -1;
    int black = 0;
    const auto dark = [&](int x, int y) { return (p.data[static_cast<std::size_t>(y) * 16 + x] & 0xFFFFFF) == 0; };
    for (int x = 0; x < 15; ++x) black += dark(x, 1) + dark(x, 15);
    for (int y = 1; y < 16; ++y) black += dark(14, y);
    return black;
}

}  // namespace

E2E_PANEL_TEST(TabReachesEveryEnabledGroupOnceFromTheFirstFocus) {
    // The default layout, then with page 2 off: fewer groups are enabled.
    for (int round = 0; round < 2; ++round) {
        const std::set<HWND> expected = EnabledGroups(main);
        std::vector<HWND> cycle;
        HWND first = GroupOf(Focused(main));
        REQUIRE(first != nullptr);
        cycle.push_back(first);
        for (int i = 0; i < 40; ++i) {
            Press(main, VK_TAB);
            HWND g = GroupOf(Focused(main));
            if (g == first) break;
            cycle.push_back(g);
        }
        std::set<HWND> reached(cycle.begin(), cycle.end());
        CHECK_EQ(cycle.size(), reached.size());  // each group once in a round
        for (HWND g : expected)
            if (!reached.count(g)) Fail(__FILE__, __LINE__, "Tab never reaches " + Describe(g));
        for (HWND g : reached)
            if (!expected.count(g)) Fail(__FILE__, __LINE__, "Tab stops on " + Describe(g));
        // Within a group the stop is its checked radio.
        for (HWND g : reached)
            if (ClassOf(g) == "TPanel") {
                REQUIRE(TabTo(main, [&](HWND f) { return GroupOf(f) == g; }));
                CHECK(Checked(Focused(main)));
            }
        if (round == 0) {
            REQUIRE(TabTo(main, [&](HWND f) { return f == At(main, kDisplayBoth); }));
            Chord(VK_SPACE);
            REQUIRE(WaitFor([&] { return !Checked(At(main, kDisplayBoth)); }, 2000));
            CHECK(!IsWindowEnabled(ContentRadio(main, 3, 0)));
        }
    }
}

E2E_PANEL_TEST(KeyboardAloneSetsEveryLineBothPagesTheDelaysAndThePortAndSaves) {
    // Page 2 off and on again: it starts afresh with two empty lines.
    REQUIRE(TabTo(main, [&](HWND f) { return f == At(main, kDisplayBoth); }));
    Chord(VK_SPACE);
    REQUIRE(WaitFor([&] { return !Checked(At(main, kDisplayBoth)); }, 2000));
    CHECK(!IsWindowEnabled(At(main, kPage2Delay)));
    Chord(VK_SPACE);
    REQUIRE(WaitFor([&] { return Checked(At(main, kDisplayBoth)); }, 2000));
    CHECK_EQ(std::string(RowName(CheckedRow(main, 3))), std::string("Empty Line"));
    // Every line, from the bottom row up and the top down, and every direction.
    CHECK(ChooseRow(main, 1, kSongFilename));
    CHECK(ChooseRow(main, 2, kSystemTime));
    CHECK(ChooseRow(main, 3, kCurrentUrl));
    CHECK(ChooseRow(main, 4, kWinampStats));
    CHECK(ChooseScroll(main, 1, kRight));
    CHECK(ChooseScroll(main, 3, kLeft));
    CHECK(ChooseScroll(main, 4, kRight));
    CHECK(!IsWindowEnabled(ScrollRadio(main, 2, kLeft)));  // System Time does not scroll
    CHECK(TypeInto(main, kPage1Delay, "7"));
    CHECK(TypeInto(main, kPage2Delay, "12"));
    HWND combo = PortCombo(main);
    REQUIRE(TabTo(main, [&](HWND f) { return GroupOf(f) == combo; }));
    // F4 opens the list, the arrows walk it, Enter picks.
    Key(VK_F4);
    CHECK(WaitFor([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 2000));
    CHECK(ArrowUntil(VK_DOWN, [&] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == 1; }));
    Key(VK_RETURN);
    CHECK(WaitFor([&] { return Text(combo) == "LPT2" && SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 2000));
    REQUIRE(TabTo(main, [&](HWND f) { return Text(f) == "Save Config"; }));
    Chord(VK_SPACE);
    const Box box = WaitBox(panel.Pid());
    REQUIRE(box.hwnd != nullptr);
    CHECK_EQ(box.text, std::string("Registry has been updated with new settings."));
    Key(VK_RETURN);
    CHECK(BoxGone(panel.Pid()));
    const Stored s = LoadStored();
    CHECK_EQ(s.pageCount, 2);
    CHECK_EQ(Show(s.pages[0]), Show(layout::PageEntry{18, layout::kScrollRight, 12, layout::kScrollNone, 7000}));
    CHECK_EQ(Show(s.pages[1]), Show(layout::PageEntry{19, layout::kScrollLeft, 15, layout::kScrollRight, 12000}));
    CHECK_EQ(s.port, layout::kPortLpt2);
}

E2E_PANEL_TEST(FocusedGridRadioShowsItsMarkOnceTheKeyboardIsUsed) {
    HWND first = Focused(main);
    REQUIRE(first == ContentRadio(main, 1, kPlayStatus));
    Pause(300);
    CHECK_EQ(MarkDots(main, first), 0);  // opened, no key yet
    Press(main, VK_TAB);
    HWND second = Focused(main);
    REQUIRE(second == ContentRadio(main, 2, kProgressBar));
    CHECK(WaitFor([&] { return MarkDots(main, second) >= 20; }, 2000));
    CHECK_EQ(MarkDots(main, first), 0);  // gone with the focus
    // Back with Shift+Tab and down with an arrow: the mark follows the choice.
    Press(main, VK_TAB, true);
    CHECK(WaitFor([&] { return MarkDots(main, first) >= 20; }, 2000));
    Press(main, VK_DOWN);
    HWND third = Focused(main);
    CHECK(third == ContentRadio(main, 1, kProgressBar));
    CHECK(WaitFor([&] { return MarkDots(main, third) >= 20 && MarkDots(main, first) == 0; }, 2000));
}
