// The program as a user starts, sees and closes it.
#include <algorithm>
#include <cctype>

#include "tests/e2e/driver/e2e.h"

using namespace e2e;

namespace {

// Used to compare paths without regard to case. The lambda takes an unsigned char because tolower
// is undefined for the negative values a plain char can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The close box, found where the frame says it is.
bool CloseBoxPoint(HWND top, POINT& p) {
    RECT r;
    GetWindowRect(top, &r);
    for (int dx = 4; dx < 40; ++dx) {
        for (int dy = 2; dy < 30; ++dy) {
            POINT q{r.right - dx, r.top + dy};
            if (SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(q.x, q.y)) == HTCLOSE) {
                p = POINT{q.x + 0, q.y + 0};
                // Aim at the middle of the box, not its edge.
                p.x -= 3;
                p.y += 3;
                if (SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != HTCLOSE) p = q;
                return true;
            }
        }
    }
    return false;
}

// Expects the key to have been made with a value named "Other" beside the default one. Closing may
// write the default value, but must leave that neighbour as it was.
void ExpectPathRegistered(const char* how) {
    std::string value, other;
    DWORD type = 0;
    CHECK(ReadPathKeyDefault(value, type));
    CHECK_EQ(type, static_cast<DWORD>(REG_SZ));
    CHECK_EQ(Lower(value), Lower(PanelPath()));
    CHECK(ReadPathKeyValue("Other", other));
    CHECK_EQ(other, std::string("keep me"));
    Note(std::string(how) + " registered " + value);
}

}  // namespace

E2E_TEST(WindowHasItsDesignedFrameSizeAndPlace) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    CHECK_EQ(Text(main), std::string("QUIL WinAMP Configuration Panel"));
    RECT client;
    GetClientRect(main, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    CHECK_EQ(client.right, 552L);
    CHECK_EQ(client.bottom, 440L);
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    const LONG ex = GetWindowLongA(main, GWL_EXSTYLE);
    CHECK((style & WS_CAPTION) == WS_CAPTION);
    CHECK(style & WS_SYSMENU);
    CHECK(!(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)));
    CHECK(ex & WS_EX_TOPMOST);
    RECT w;
    GetWindowRect(main, &w);
    const int cx = (w.left + w.right) / 2, cy = (w.top + w.bottom) / 2;
    // Halving odd sizes drops a pixel here and there, so the centre may be off by up to 2.
    CHECK(std::abs(cx - GetSystemMetrics(SM_CXSCREEN) / 2) <= 2);
    CHECK(std::abs(cy - GetSystemMetrics(SM_CYSCREEN) / 2) <= 2);
    // A resize attempt from the frame is refused: there is no sizing border to grab.
    CHECK(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(w.right - 1, w.bottom - 1)) != HTBOTTOMRIGHT);
    panel.Kill();
}

// Both windows of the run exist from start-up: the port dialog waits hidden, owned by the
// configuration window, until "Other" is chosen.
E2E_TEST(ThePortDialogWaitsHiddenFromStartUp) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    std::vector<HWND> dialogs;
    // The last argument, false, lets hidden windows be found too; without it this dialog would not
    // be listed until it is shown. The assignment inside the condition keeps the list from the
    // last try for use below.
    REQUIRE(WaitFor([&] { return !(dialogs = TopWindows(panel.Pid(), "TCustomPortDialog", false)).empty(); }, 5000));
    HWND dialog = dialogs.front();
    CHECK(!IsWindowVisible(dialog));
    CHECK(GetWindow(dialog, GW_OWNER) == main);
    CHECK_EQ(Text(dialog), std::string("Other Parallel Port"));
    panel.Kill();
}

E2E_TEST(ClickingARadioOfColumnOneChecksOnlyIt) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    HWND radio = ChildAt(main, 230, 60);
    CHECK_EQ(ClassOf(radio), std::string("Button"));
    // BS_RADIOBUTTON is the type that Windows does not check by itself on a click, so the program
    // has to check the clicked radio and clear the others in its column.
    CHECK_EQ(GetWindowLongA(radio, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_RADIOBUTTON));
    HWND column2 = ChildAt(main, 262, 60);
    HWND play1 = ChildAt(main, 230, 156);  // "Play Status" in column 1
    // Different handles show that the three points hit three separate controls; otherwise the
    // checks after the click would prove nothing.
    CHECK(radio != column2 && radio != play1);
    const bool column2Before = Checked(column2);
    BringToFront(main);
    Click(main, 230, 60);
    CHECK(WaitFor([&] { return Checked(radio); }, 2000));
    CHECK(!Checked(play1));
    CHECK_EQ(Checked(column2), column2Before);
    panel.Kill();
}

E2E_TEST(ASecondCopyEndsAtOnceAndLeavesTheFirstAlone) {
    ClearStored();
    Panel first;
    HWND main = first.Open();
    REQUIRE(main != nullptr);
    RECT before;
    GetWindowRect(main, &before);
    Panel second;
    CHECK(second.Start());
    // Preset to something other than 0, so only a real exit code can satisfy the check.
    DWORD code = 1234;
    CHECK(second.WaitExit(10000, code));
    CHECK_EQ(code, 0ul);
    // The second copy must end without leaving a window or a box of its own, and the first must
    // neither move nor close.
    CHECK(TopWindows(second.Pid()).empty());
    CHECK(first.Running());
    CHECK(IsWindowVisible(main));
    RECT after;
    GetWindowRect(main, &after);
    CHECK(EqualRect(&before, &after));
    // The first copy has to be gone before the third starts, or the third would end at once like
    // the second.
    first.Kill();
    // Once the first has gone, a new copy starts normally.
    Panel third;
    CHECK(third.Start());
    CHECK(third.WaitReady() != nullptr);
    third.Kill();
}

E2E_TEST(ClosingWithoutTheKeyCreatesNothing) {
    ClearStored();
    // With the key removed, closing must not create it; the path is registered only where the key
    // already exists.
    DeletePathKey();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    Click(main, 472 + 36, 368 + 12);  // Close
    DWORD code = 1234;
    CHECK(panel.WaitExit(10000, code));
    CHECK_EQ(code, 0ul);
    CHECK(!PathKeyExists());
}

E2E_TEST(EveryWayOfClosingRegistersThePath) {
    struct Way {
        const char* name;
        void (*close)(HWND);
    };
    // The ways take different routes to the same end: a button in the window, the menu by
    // keyboard, the system shortcut and the frame. The flag in Key holds Alt down, so 'F' opens
    // the File menu, and the short sleep gives it time to appear before 'X' picks Exit.
    const Way ways[] = {
        {"Close", [](HWND m) { Click(m, 472 + 36, 368 + 12); }},
        {"File > Exit", [](HWND) {
             Key('F', true);
             ::Sleep(300);
             Key('X');
         }},
        {"Alt+F4", [](HWND) { Key(VK_F4, true); }},
        {"close box", [](HWND m) {
             POINT p;
             if (!CloseBoxPoint(m, p)) return Fail(__FILE__, __LINE__, "no close box on the frame");
             POINT c = p;
             // The close box was found in screen coordinates, but Click takes client ones. The
             // caption lies above the client area, so the resulting y is negative.
             ScreenToClient(m, &c);
             Click(m, c.x, c.y);
         }},
    };
    for (const auto& way : ways) {
        ClearStored();
        // The key is made anew for each way, so a path written by an earlier pass cannot make a
        // later one succeed.
        CHECK(CreatePathKey("Other"));
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        way.close(main);
        DWORD code = 1234;
        const bool ended = panel.WaitExit(10000, code);
        if (!ended) Note(std::string(way.name) + " did not close the window");
        CHECK(ended);
        CHECK_EQ(code, 0ul);
        ExpectPathRegistered(way.name);
        // Ends a panel that did not close; if left running, it would make the next pass's copy
        // exit at once and fail too.
        panel.Kill();
    }
    DeletePathKey();
}

E2E_TEST(EscapeLeavesTheWindowOpen) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    Click(main, 230, 156);  // a radio has the focus
    Key(VK_ESCAPE);
    // Gives a close or a question box time to appear before checking that neither came.
    Pause(500);
    CHECK(panel.Running());
    CHECK(IsWindowVisible(main));
    CHECK(TopWindows(panel.Pid(), "#32770").empty());
    panel.Kill();
}

E2E_TEST(ArrowKeysChooseWithinAColumnAndTabMovesBetweenColumns) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    // Points in the same column are 32 pixels left of those in the next one, and neighbouring rows
    // are 16 pixels apart.
    HWND play1 = ChildAt(main, 230, 156), progress1 = ChildAt(main, 230, 172);
    HWND play2 = ChildAt(main, 262, 156), progress2 = ChildAt(main, 262, 172);
    Click(main, 230, 156);  // "Play Status" of column 1 has the focus
    CHECK(WaitFor([&] { return GetFocus() == play1 || Checked(play1); }, 1000));
    Key(VK_DOWN);
    CHECK(WaitFor([&] { return Checked(progress1); }, 2000));
    CHECK(!Checked(play1));
    // Tab leaves the column for the checked radio of the next one, "Progress Bar" of column 2,
    // where the arrow keys then choose.
    CHECK(Checked(progress2));
    // Column 1 has moved from Play Status to Progress Bar. Tab goes to column 2's checked Progress
    // Bar, and Up then picks Play Status there, while column 1 must keep its choice.
    Key(VK_TAB);
    Key(VK_UP);
    CHECK(WaitFor([&] { return Checked(play2); }, 2000));
    CHECK(!Checked(progress2));
    CHECK(Checked(progress1));
    panel.Kill();
}

// Enter anywhere but on a push button presses "Save Config && Close".
E2E_TEST(EnterInTheFieldsRunsSaveConfigAndClose) {
    struct Place {
        const char* name;
        int x, y;
    };
    const Place places[] = {
        {"the check box", 368 + 60, 184 + 8},
        {"the page 1 delay", 368 + 88 + 16, 208 + 18 + 10},
        {"the closed port list", 368 + 60, 328 + 10},
    };
    for (const auto& place : places) {
        ClearStored();
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        const bool checkedBefore = Checked(ChildAt(main, 368 + 60, 184 + 8));
        Click(main, place.x, place.y);
        // The first click gives the check box the focus but also toggles it; the second restores
        // it, so the saved layout and the later comparison with checkedBefore hold.
        if (std::string(place.name) == "the check box") Click(main, place.x, place.y);  // back as it was
        Pause(200);
        Key(VK_RETURN);
        Box box = WaitBox(panel.Pid(), 5000);
        if (!box.hwnd) Note(std::string("no box after Enter in ") + place.name);
        REQUIRE(box.hwnd != nullptr);
        CHECK_EQ(box.caption, std::string("Update complete!"));
        CHECK_EQ(Checked(ChildAt(main, 368 + 60, 184 + 8)), checkedBefore);
        DismissBox(box);
        DWORD code = 1234;
        CHECK(panel.WaitExit(10000, code));
        CHECK_EQ(code, 0ul);
        // Nothing was stored and the port was never changed, so the save writes the default port,
        // LPT1, as 888.
        CHECK_EQ(LoadStored().port, 888u);
    }
}
