// The display preview as a user meets it: opened and closed from the View menu, by keys and
// by mouse, its own buttons, following the configuration window as it is edited, its page
// timing, and a dot picture that says what its text says.
#include <cctype>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_preview.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;
namespace pv = e2e::preview;

namespace {

constexpr layout::PageEntry kBlankPage{0, 0, 0, 0, 10000};

// The two windows where neither covers the other on the test's 1024 x 768 desktop: the
// configuration window top left, the preview bottom right, as a user would drag them.
void SideBySide(HWND main, HWND preview) {
    SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(preview, &r);
    SetWindowPos(preview, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
                 GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pause(200);
}

bool WhollyOnScreen(HWND top) {
    RECT r;
    GetWindowRect(top, &r);
    return r.left >= 0 && r.top >= 0 && r.right <= GetSystemMetrics(SM_CXSCREEN) && r.bottom <= GetSystemMetrics(SM_CYSCREEN);
}

bool HasTime(const std::string& row) {
    for (std::size_t i = 0; i + 8 <= row.size(); ++i) {
        const auto d = [&](std::size_t k) { return std::isdigit(static_cast<unsigned char>(row[i + k])) != 0; };
        if (d(0) && d(1) && row[i + 2] == ':' && d(3) && d(4) && row[i + 5] == ':' && d(6) && d(7)) return true;
    }
    return false;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool Choose(HWND main, int column, int row) {
    pv::MainToFront(main);
    ClickAt(main, ContentPoint(column, row));
    return WaitFor([&] { return CheckedRow(main, column) == row; }, 2000);
}

// The keyboard focus of another process's window, through its thread.
HWND FocusOf(HWND top) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

}  // namespace

E2E_TEST(PreviewOpensAndClosesByMenuKeysAndButtons) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const DWORD pid = panel.Pid();
    CHECK(TopWindows(pid, "TDisplayPreview", false).empty());  // nothing of it at start-up
    CHECK(!pv::MenuChecked(pid, main));

    pv::ChooseByKeys(pid, main);
    HWND p = pv::WaitOpen(pid);
    REQUIRE(p != nullptr);
    CHECK(pv::MenuChecked(pid, main));
    CHECK(GetWindow(p, GW_OWNER) == main);
    CHECK((GetWindowLongA(p, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    const LONG style = GetWindowLongA(p, GWL_STYLE);
    CHECK((style & WS_SYSMENU) != 0);
    CHECK((style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) == 0);
    CHECK(WhollyOnScreen(p));
    CHECK(IsWindowEnabled(main));

    // Tab walks its controls and comes round again.
    BringToFront(p);
    Pause(100);
    HWND first = FocusOf(p);
    CHECK(first != nullptr && IsChild(p, first));
    int stops = 0;
    for (; stops < 8; ++stops) {
        Key(VK_TAB);
        if (FocusOf(p) == first) break;
    }
    CHECK_EQ(stops + 1, 4);  // the width choice, Next Page, Pause, Close

    Key(VK_ESCAPE);
    CHECK(pv::WaitClosed(pid));
    CHECK(!pv::MenuChecked(pid, main));

    pv::ChooseByMouse(pid, main);
    p = pv::WaitOpen(pid);
    REQUIRE(p != nullptr);
    CHECK(pv::MenuChecked(pid, main));
    SideBySide(main, p);
    // The configuration window stays usable meanwhile.
    CHECK(Choose(main, 2, kSongTitle));
    CHECK(pv::Find(pid) == p);
    BringToFront(p);
    Click(p, pv::kClose.x, pv::kClose.y);
    CHECK(pv::WaitClosed(pid));
    CHECK(!pv::MenuChecked(pid, main));

    // Choosing the item again while it is open closes it.
    pv::ChooseByKeys(pid, main);
    CHECK(pv::WaitOpen(pid) != nullptr);
    pv::ChooseByKeys(pid, main);
    CHECK(pv::WaitClosed(pid));
    CHECK(!pv::MenuChecked(pid, main));
    CHECK(panel.Running());
}

E2E_TEST(PreviewClosesWithTheConfigurationWindow) {
    ClearStored();
    DeletePathKey();
    REQUIRE(CreatePathKey("Other"));
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    pv::ChooseByKeys(panel.Pid(), main);
    REQUIRE(pv::WaitOpen(panel.Pid()) != nullptr);
    pv::MainToFront(main);
    Key('F', true);
    WaitTopWindow(panel.Pid(), "#32768", 2000);
    Key('X');
    DWORD code = 1;
    CHECK(panel.WaitExit(10000, code));
    CHECK_EQ(code, 0ul);
    std::string value;
    DWORD type = 0;
    CHECK(ReadPathKeyDefault(value, type));
    CHECK_EQ(type, static_cast<DWORD>(REG_SZ));
    CHECK(!value.empty());
    DeletePathKey();
}

// A known layout read off the display, then every kind of edit of the window shows there
// without saving, and the dot picture says what the text says at both widths.
E2E_TEST(PreviewFollowsTheWindowAndItsPictureMatchesItsText) {
    SaveStored(2, kBlankPage, kBlankPage, layout::kPortLpt1);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const DWORD pid = panel.Pid();
    pv::ChooseByKeys(pid, main);
    HWND p = pv::WaitOpen(pid);
    REQUIRE(p != nullptr);
    SideBySide(main, p);
    CHECK_EQ(Text(pv::Display(p)), std::string(16, ' ') + "\r\n" + std::string(16, ' '));
    CHECK_EQ(pv::PortLine(p), std::string("Port: LPT1 (0x378)"));

    pv::MainToFront(main);
    ClickAt(main, ContentPoint(1, kQuilVersion));
    const long version = pv::WaitRows(p, [](const std::string& r0, const std::string&) { return Contains(r0, QUIL_VERSION_TEXT); }, 1000);
    CHECK(version >= 0 && version <= 100);
    Note("QUIL Version showed " + std::to_string(version) + " ms after the click");
    CHECK(Choose(main, 2, kSystemTime));
    CHECK(pv::WaitRows(p, [](const std::string&, const std::string& r1) { return HasTime(r1); }, 1000) >= 0);
    std::string detail;
    CHECK_EQ(pv::PictureMismatches(p, detail), 0);
    if (!detail.empty()) Note(detail);

    ClickAt(main, kDisplayBoth);
    CHECK(WaitFor([&] { return pv::Status(p) == "Page 1 only - Sample track"; }, 1000));
    ClickAt(main, kDisplayBoth);
    CHECK(WaitFor([&] { return pv::Status(p).rfind("Page 1 of 2, page 2 in ", 0) == 0; }, 1000));
    ReplaceField(main, kPage1Delay, "1 2");
    CHECK(WaitFor([&] { return pv::Status(p) == "Page 1 delay is not a number of seconds: page 1 stays - Sample track"; }, 1000));
    ReplaceField(main, kPage1Delay, "500");
    CHECK(WaitFor([&] { return pv::Status(p).rfind("Page 1 of 2, page 2 in 5", 0) == 0; }, 1000));
    Note("status: " + pv::Status(p));
    CHECK(PickPortWithMouse(main, 1));
    CHECK(WaitFor([&] { return pv::PortLine(p) == "Port: LPT2 (0x278)"; }, 1000));

    BringToFront(p);
    Click(p, pv::kWidth20.x, pv::kWidth20.y);
    CHECK(pv::WaitRows(p, [](const std::string& r0, const std::string& r1) { return r0.size() == 20 && r1.size() == 20; }, 1000) >= 0);
    Pause(100);
    detail.clear();
    CHECK_EQ(pv::PictureMismatches(p, detail), 0);
    if (!detail.empty()) Note(detail);
    const Stored stored = LoadStored();
    CHECK_EQ(stored.pages[0].topContent, 0);  // nothing was saved
    CHECK_EQ(stored.pages[0].delayMs, 10000u);
}

// Page 2 after a page 1 delay of 1 s, Next Page and Pause, and never page 2 while it is off.
E2E_TEST(PreviewPlaysPagesNextPageAndPause) {
    SaveStored(2, layout::PageEntry{12, 0, 16, 1, 1000}, layout::PageEntry{14, 0, 0, 0, 10000}, layout::kPortLpt1);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const DWORD pid = panel.Pid();
    pv::ChooseByKeys(pid, main);
    HWND p = pv::WaitOpen(pid);
    REQUIRE(p != nullptr);
    const DWORD opened = GetTickCount();
    CHECK(HasTime(pv::Row(p, 0)));
    const long page2 = pv::WaitRows(p, [](const std::string& r0, const std::string&) { return Contains(r0, QUIL_VERSION_TEXT); }, 3000);
    const long after = page2 < 0 ? -1 : static_cast<long>(GetTickCount() - opened);
    Note("page 2 came " + std::to_string(after) + " ms after the window");
    CHECK(after >= 800 && after <= 1500);
    SideBySide(main, p);

    // Next Page: page 1 at once, with its full delay; Pause holds it there.
    BringToFront(p);
    Click(p, pv::kNextPage.x, pv::kNextPage.y);
    CHECK(pv::WaitRows(p, [](const std::string& r0, const std::string&) { return HasTime(r0); }, 300) >= 0);
    Click(p, pv::kPause.x, pv::kPause.y);
    CHECK(WaitFor([&] { return pv::PauseCaption(p) == "Resume"; }, 1000));
    CHECK(Contains(pv::Status(p), "paused"));
    const std::string title = pv::Row(p, 1);
    bool held = true;
    for (int i = 0; i < 40; ++i) {
        Pause(50);
        held = held && HasTime(pv::Row(p, 0)) && pv::Row(p, 1) == title;
    }
    CHECK(held);  // no page switch, no scrolling for 2 s
    Click(p, pv::kPause.x, pv::kPause.y);
    CHECK(WaitFor([&] { return pv::PauseCaption(p) == "Pause"; }, 1000));
    CHECK(pv::WaitRows(p, [&](const std::string&, const std::string& r1) { return r1 != title; }, 1000) >= 0);

    ClickAt(main, kDisplayBoth);
    CHECK(WaitFor([&] { return pv::Status(p) == "Page 1 only - Sample track"; }, 1000));
    CHECK(!IsWindowEnabled(ChildAt(p, pv::kNextPage.x, pv::kNextPage.y)));
    bool page1Only = true;
    for (int i = 0; i < 60; ++i) {
        Pause(50);
        page1Only = page1Only && HasTime(pv::Row(p, 0));
    }
    CHECK(page1Only);
}

// Rows 4 beside the layout: the preview opens on 20 x 4 with all four lines at once, the
// title scrolling on row 3 through what would be page switches, and a picture of four rows
// that says what its text says.
E2E_TEST(PreviewAtFourRowsShowsAllFourLinesAtOnce) {
    SaveStored(2, layout::PageEntry{10, 0, 12, 0, 1000}, layout::PageEntry{16, 1, 14, 0, 1000}, layout::kPortLpt1);
    const DWORD columns = 20, rows = 4;
    SetPluginDword("Columns", &columns);
    SetPluginDword("Rows", &rows);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const DWORD pid = panel.Pid();
    pv::ChooseByKeys(pid, main);
    HWND p = pv::WaitOpen(pid);
    REQUIRE(p != nullptr);
    SideBySide(main, p);
    CHECK(WhollyOnScreen(p));
    const std::vector<std::string> first = pv::Rows(p);
    REQUIRE(first.size() == 4u);
    for (const std::string& row : first) CHECK_EQ(row.size(), 20u);
    int titleSteps = 0, jumps = 0;
    bool held = true;
    std::string title = first[2];
    for (int i = 0; i < 60; ++i) {  // 3 s: past both page delays of 1 s
        Pause(50);
        const std::vector<std::string> now = pv::Rows(p);
        if (now.size() != 4u) {
            held = false;
            break;
        }
        held = held && now[0].rfind("Playing", 0) == 0 && HasTime(now[1]) && Contains(now[3], QUIL_VERSION_TEXT);
        // Each change is one step to the left: the title never starts again at a page delay.
        if (now[2] != title) {
            ++titleSteps;
            if (title.substr(1) != now[2].substr(0, 19) && ++jumps <= 3) Note("'" + title + "' then '" + now[2] + "'");
        }
        title = now[2];
    }
    CHECK(held);
    Note("row 3 stepped " + std::to_string(titleSteps) + " times in 3 s");
    CHECK(titleSteps >= 8);
    CHECK_EQ(jumps, 0);
    CHECK_EQ(pv::Status(p), std::string("Lines 1-4 - Sample track"));
    const POINT next = pv::UnderPicture(p, pv::kNextPage);
    CHECK(!IsWindowEnabled(ChildAt(p, next.x, next.y)));
    CHECK(pv::PortLine(p).rfind("Port: LPT1 (0x378)", 0) == 0);
    std::string detail;
    CHECK_EQ(pv::PictureMismatches(p, detail), 0);
    if (!detail.empty()) Note(detail);

    // Page 2 off: rows 3 and 4 blank; 20 x 2 again: the two rows of page 1 in the window as designed.
    ClickAt(main, kDisplayBoth);
    CHECK(WaitFor([&] { return pv::Status(p) == "Lines 1-2 only - Sample track"; }, 1000));
    CHECK_EQ(pv::Row(p, 2), std::string(20, ' '));
    CHECK_EQ(pv::Row(p, 3), std::string(20, ' '));
    BringToFront(p);
    Click(p, pv::kWidth20.x, pv::kWidth20.y);
    CHECK(WaitFor([&] { return pv::Rows(p).size() == 2u; }, 1000));
    RECT client;
    GetClientRect(p, &client);
    CHECK_EQ(client.bottom, 189L);
    CHECK_EQ(pv::Status(p), std::string("Page 1 only - Sample track"));
    SetPluginDword("Columns", nullptr);
    SetPluginDword("Rows", nullptr);
}
