// The splash, the About window, the logo's looks and the web link, with real input.
#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_about.h"

using namespace e2e;

namespace {

const std::string kAddress = std::string("http://") + QUIL_WEB_ADDRESS;
// Where the logo's pictures show; the button is a row taller than they are.
const RECT kLogo = Rect(8, 8, 100, 92);
// The patch that hides the picture's invitation line on the splash.
const RECT kCoverUp = Rect(100, 176, 147, 43);
constexpr POINT kOnLogo{58, 50};
constexpr POINT kBackground{330, 380};
constexpr POINT kSideBar{58, 300};
// Links reach the recorder in well under a second here; this waits several times that.
constexpr DWORD kNothingOpenedMs = 3000;

// A look of the logo: the side bar's top (plain), LOGO_OVER or LOGO_ON.
Pixels LogoLook(const char* resource) { return Picture(resource, Rect(0, 0, 100, 92)); }

}  // namespace

E2E_TEST(SplashShowsOnceFramelessOverTheDisabledWindow) {
    ClearStored();
    BrowserRecord browser;
    CHECK(browser.Wired());
    Panel panel;
    REQUIRE(panel.Start());
    const SplashSight s = WatchSplashAppear(panel.Pid());
    REQUIRE(s.splash != nullptr);
    CHECK(s.mainVisible);
    CHECK(!s.mainEnabled);
    CHECK(GetWindow(s.splash, GW_OWNER) == s.main);

    const LONG style = GetWindowLongA(s.splash, GWL_STYLE);
    CHECK((style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) == 0);
    RECT client, window;
    GetClientRect(s.splash, &client);
    CHECK_EQ(client.right, 400L);
    CHECK_EQ(client.bottom, 300L);
    GetWindowRect(s.splash, &window);
    POINT origin{0, 0};
    ClientToScreen(s.splash, &origin);
    const RECT clientOnScreen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    CHECK(EqualRect(&window, &clientOnScreen));
    CHECK(CentredOnScreen(s.splash));
    // Both windows are centred, so the screen's middle shows whichever lies on top.
    const POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    HWND onTop = nullptr;
    const bool splashOnTop = WaitFor(
        [&] {
            onTop = GetAncestor(WindowFromPoint(middle), GA_ROOT);
            return onTop == s.splash;
        },
        1000);
    if (!splashOnTop) Note("the screen's middle shows a window of class " + ClassOf(onTop));
    CHECK(splashOnTop);

    // The picture, with its invitation line under the patch.
    const Pixels patch = Picture("COVERUP", Rect(0, 0, 147, 43));
    REQUIRE(!patch.data.empty());
    CHECK(!(patch == Picture("SPLASH", kCoverUp)));
    CHECK(WaitShows(s.splash, Rect(0, 0, 400, 176), Picture("SPLASH", Rect(0, 0, 400, 176))));
    CHECK(GrabRgb(s.splash, kCoverUp) == patch);

    // The link area takes no clicks: on the patch, and beside it.
    const POINT linkPoints[] = {{164, 180}, {80, 160}};
    for (const POINT& p : linkPoints) {
        CHECK(!TopWindows(panel.Pid(), "TFormAbout").empty());
        Click(s.splash, p.x, p.y);
    }

    const DWORD goneAt = WaitNoAboutWindow(panel.Pid(), 8000);
    REQUIRE(goneAt != 0);
    const DWORD shownMs = goneAt - s.shownAt;
    Note("the splash showed for " + std::to_string(shownMs) + " ms");
    CHECK(shownMs >= 2800 && shownMs <= 5000);
    CHECK(WaitFor([&] { return IsWindowEnabled(s.main) != FALSE; }, 2000));

    // Once per run: none comes back, visible or not.
    CHECK(!WaitFor([&] { return !TopWindows(panel.Pid(), "TFormAbout", false).empty(); }, kNothingOpenedMs));
    CHECK(browser.Since().empty());
    panel.Kill();
}

E2E_TEST(AboutOpensFromTheHelpMenuAndOkClosesItEachTime) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    // The same scan that must find nothing on the About window finds the main window's.
    CHECK(FrameHasCloseOrSystemMenu(main));
    for (int round = 1; round <= 2; ++round) {
        HWND about = OpenAbout(panel.Pid(), main);
        if (!about) Note("round " + std::to_string(round) + ": Help > About opened nothing");
        REQUIRE(about != nullptr);
        CHECK_EQ(TopWindows(panel.Pid(), "TFormAbout", false).size(), 1u);
        CHECK(!IsWindowEnabled(main));
        RECT client;
        GetClientRect(about, &client);
        CHECK_EQ(client.right, 398L);
        CHECK_EQ(client.bottom, 328L);
        const LONG style = GetWindowLongA(about, GWL_STYLE);
        CHECK((style & WS_CAPTION) == WS_CAPTION);
        CHECK(!(style & (WS_SYSMENU | WS_THICKFRAME)));
        CHECK(GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_TOPMOST);
        CHECK(!FrameHasCloseOrSystemMenu(about));
        CHECK(CentredOnScreen(about));
        HWND ok = ChildAt(about, 163 + 36, 302 + 12);
        CHECK_EQ(ClassOf(ok), std::string("Button"));
        CHECK_EQ(Text(ok), std::string("OK"));
        // The whole picture, its invitation line included.
        CHECK(WaitShows(about, Rect(0, 0, 398, 300), Picture("SPLASH", Rect(0, 0, 398, 300))));
        // OK is no cancel button: Escape leaves the window open.
        BringToFront(about);
        Key(VK_ESCAPE);
        Pause(500);
        CHECK(IsWindow(about) && IsWindowVisible(about));

        CHECK(CloseAboutWithOk(panel.Pid(), about));
        CHECK(WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, 2000));
        CHECK(panel.Running());
        CHECK(IsWindowVisible(main));
    }
    panel.Kill();
}

E2E_TEST(LogoHighlightsUnderThePointerAndPressesUnderTheLeftButton) {
    ClearStored();
    BrowserRecord browser;
    CHECK(browser.Wired());
    const Pixels plain = LogoLook("SIDEBAR"), over = LogoLook("LOGO_OVER"), on = LogoLook("LOGO_ON");
    REQUIRE(!plain.data.empty() && !over.data.empty() && !on.data.empty());
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    // The resting place is bare window background, which takes the highlight away.
    CHECK(ChildAt(main, kBackground.x, kBackground.y) == main);
    CHECK(Flat(Grab(main, Rect(kBackground.x - 10, kBackground.y - 10, 20, 20))));
    REQUIRE(MoveTo(main, kBackground.x, kBackground.y));
    CHECK(WaitShows(main, kLogo, plain));

    // Two steps, as a real pointer arrives: under load Wine can drop a lone jump's move.
    const auto arrive = [&](POINT at) {
        MoveTo(main, at.x + 1, at.y);
        MoveTo(main, at.x, at.y);
    };
    const struct {
        const char* name;
        POINT at;
    } aways[] = {{"window background", kBackground}, {"side bar below the logo", kSideBar}};
    for (const auto& away : aways) {
        arrive(kOnLogo);
        CHECK(WaitShows(main, kLogo, over));
        arrive(away.at);
        if (!WaitShows(main, kLogo, plain)) Fail(__FILE__, __LINE__, std::string(away.name) + " kept the highlight");
    }

    arrive(kOnLogo);
    CHECK(WaitShows(main, kLogo, over));
    MouseDown(main, kOnLogo.x, kOnLogo.y);
    CHECK(WaitShows(main, kLogo, on));
    // Held, it stays pressed wherever the pointer goes; released off the logo it is no click.
    MoveTo(main, kBackground.x, kBackground.y);
    Pause(300);
    CHECK(GrabRgb(main, kLogo) == on);
    MouseUpAt(main, kBackground.x, kBackground.y);
    CHECK(WaitShows(main, kLogo, plain));

    arrive(kOnLogo);
    CHECK(WaitShows(main, kLogo, over));
    RightClick(main, kOnLogo.x, kOnLogo.y);
    Pause(300);
    CHECK(GrabRgb(main, kLogo) == over);

    Pause(kNothingOpenedMs);
    CHECK(browser.Since().empty());
    CHECK_EQ(TopWindows(panel.Pid()).size(), 1u);
    CHECK(IsWindowEnabled(main));
    panel.Kill();
}

E2E_TEST(LogoAndAboutLinkOpenTheWebAddress) {
    ClearStored();
    BrowserRecord browser;
    if (!browser.Wired()) Note("QUIL_BROWSER_RECORD is not set: run through scripts/run-e2e.sh");
    REQUIRE(browser.Wired());
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const struct {
        const char* name;
        bool inAbout;
        POINT at;
    } links[] = {
        {"the logo", false, kOnLogo},
        {"the About window's link", true, {72 + 185 / 2, 152 + 57 / 2}},
    };
    for (const auto& link : links) {
        HWND target = link.inAbout ? OpenAbout(panel.Pid(), main) : main;
        REQUIRE(target != nullptr);
        browser.Mark();
        BringToFront(target);
        const DWORD clickedAt = GetTickCount();
        Click(target, link.at.x, link.at.y);
        const bool opened = browser.WaitAny(15000);
        Note(std::string(link.name) + (opened ? " opened the address after " : " opened nothing in ") +
             std::to_string(GetTickCount() - clickedAt) + " ms");
        CHECK(opened);
        Pause(1500);  // a second opening of the same click would be on record by now
        const auto lines = browser.Since();
        CHECK_EQ(lines.size(), 1u);
        if (!lines.empty()) CHECK_EQ(OpenedAddress(lines.front()), kAddress);
        if (link.inAbout) {
            CHECK(IsWindow(target) && IsWindowVisible(target));
            CHECK(CloseAboutWithOk(panel.Pid(), target));
        } else {
            // The release after the click took the pressed look away, the pointer still on it.
            CHECK(GrabRgb(main, kLogo) == LogoLook("SIDEBAR"));
        }
        CHECK(panel.Running());
    }
    panel.Kill();
}
