// The preview with a running player, under Wine with real input: the test player (a window
// of the player's class on a thread of this program, tests/e2e/driver/test_player.h) answers
// the panel's queries, and the display's text shows its track; when it ends or sleeps the
// sample track comes back, and neither the preview nor the configuration window stalls.
#include <algorithm>
#include <string>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_preview.h"
#include "tests/e2e/driver/kit_settings.h"
#include "tests/e2e/driver/test_player.h"
#include "tests/support/big_clock.h"

using namespace e2e;

namespace {

const std::string kPlayerTitle = TestPlayer::kTitle;
const std::string kSampleTitle = "Orla Brightwater - Lanterns Over Kessel Quay";
constexpr int kScrollGap = 4;

// One page: the title scrolling left over the song's stats scrolling right.
void StoreTitleOverStats() {
    ClearStored();
    SaveStored(1, layout::PageEntry{16, layout::kScrollLeft, 17, layout::kScrollRight, 5000},
               layout::PageEntry{0, 0, 0, 0, 10000}, layout::kPortLpt1);
}

// A window's text, asked with a bound: false when the window did not answer in time.
bool TextWithin(HWND hwnd, DWORD timeoutMs, std::string& text) {
    char buf[512];
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                             timeoutMs, &n))
        return false;
    text.assign(buf, std::min<std::size_t>(n, sizeof buf));
    return true;
}

// The preview's parts as the tests read them.
struct Preview {
    HWND window = nullptr;
    HWND display = nullptr;  // TLcdDisplay: its text is the two lines, CR LF between
    HWND status = nullptr;   // the status line, which ends with the source it shows

    std::string Line(int row) const {
        std::string text;
        if (!TextWithin(display, 1000, text)) return "<no answer>";
        const auto crlf = text.find("\r\n");
        if (crlf == std::string::npos) return "<no lines: " + text + ">";
        return row == 0 ? text.substr(0, crlf) : text.substr(crlf + 2);
    }
    std::string Status() const {
        std::string text;
        return TextWithin(status, 1000, text) ? text : "<no answer>";
    }
    bool Shows(const char* source) const {
        const std::string s = Status(), tail = std::string(" - ") + source;
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

// Opens the preview from the View menu, by keys or by mouse, and finds its parts.
Preview OpenPreview(const Panel& panel, HWND main, bool byMouse) {
    Preview p;
    if (byMouse) {
        preview::ChooseByMouse(panel.Pid(), main);
    } else {
        preview::ChooseByKeys(panel.Pid(), main);
    }
    p.window = preview::WaitOpen(panel.Pid());
    if (!p.window) return p;
    p.display = preview::Display(p.window);
    p.status = ChildAt(p.window, preview::kStatus.x, preview::kStatus.y);
    return p;
}

// The line is a window onto the text scrolling round with its gap.
bool ScrollsOf(const std::string& line, const std::string& text) {
    const std::string cycle = text + std::string(kScrollGap, ' ');
    return line.size() == 16 && (cycle + cycle).find(line) != std::string::npos;
}

// The preview stays above its owner; where it covers a point of the configuration window
// that the test means to click, the user first drags it by its caption to the foot of the
// screen. Returns whether the point is uncovered.
bool Uncover(HWND main, HWND preview, POINT client) {
    POINT screen = client;
    ClientToScreen(main, &screen);
    if (GetAncestor(WindowFromPoint(screen), GA_ROOT) == main) return true;
    RECT r;
    GetWindowRect(preview, &r);
    const POINT from{r.left + 60, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2};
    settings::DragScreen(from, POINT{from.x, from.y + GetSystemMetrics(SM_CYSCREEN) - r.bottom});
    Pause(200);
    return GetAncestor(WindowFromPoint(screen), GA_ROOT) == main;
}

void ClosePanel(Panel& panel, HWND) {
    CHECK(panel.CloseAndWait());
}

}  // namespace

E2E_TEST(PreviewShowsTheRunningPlayersTrackAndTheSampleWhenItEnds) {
    StoreTitleOverStats();
    TestPlayer player;
    REQUIRE(player.Window() != nullptr);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    Pause(1000);
    CHECK_EQ(player.Queries(), 0L);  // nothing asked at start-up, nor with the preview closed

    const Preview p = OpenPreview(panel, main, false);
    REQUIRE(p.window != nullptr);
    REQUIRE(p.display != nullptr);
    REQUIRE(p.status != nullptr);
    const DWORD opened = GetTickCount();
    CHECK(WaitFor([&] { return p.Shows("Player's track"); }, 2000, 5));
    Note("status: " + p.Status() + ", " + std::to_string(GetTickCount() - opened) + " ms after the window was found");

    // The title scrolls: every look is a window onto it, and it moves.
    std::string last;
    int moves = 0, looks = 0, offTitle = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
        const std::string line = p.Line(0);
        ++looks;
        if (!ScrollsOf(line, kPlayerTitle)) {
            if (++offTitle == 1) Note("not the player's title: '" + line + "'");
        }
        if (!last.empty() && line != last) ++moves;
        last = line;
        Pause(50);
    }
    CHECK_EQ(offTitle, 0);
    CHECK(moves >= 9);  // four steps a second
    Note("the title moved " + std::to_string(moves) + " times in 3 s");

    // Its bit rate shows on the stats line as it scrolls by; the sample's never does.
    bool bitRate = false, sampleRate = false;
    WaitFor(
        [&] {
            const std::string line = p.Line(1);
            sampleRate |= line.find("128 kbps") != std::string::npos;
            return bitRate = line.find("192 kbps") != std::string::npos;
        },
        10000, 50);
    CHECK(bitRate);
    CHECK(!sampleRate);

    // Another entry, its title in the player's code page with characters the module lacks:
    // they show as the character table says.
    static char accented[] = "Caf\xE9 \\ Na\xEFve ~ \x80";
    player.Answers().titleAddress = player.Address(accented);
    player.Answers().playlistPosition = 3;
    CHECK(WaitFor([&] { return p.Line(0) == "Cafe / Naive - ?"; }, 2000, 20));
    Note("the new entry's title: '" + p.Line(0) + "'");

    // One with characters the module has outside ASCII, and ` { }: they reach the picture as
    // themselves, not as the progress bar's cells that share their stand-ins.
    static char inRom[] = "25\xB0 M\xE4rz `{\xB5}";
    player.Answers().titleAddress = player.Address(inRom);
    player.Answers().playlistPosition = 4;
    CHECK(WaitFor([&] { return p.Line(0) == std::string(inRom) + "   "; }, 2000, 20));
    std::string detail;
    CHECK_EQ(e2e::preview::PictureMismatches(p.window, detail, true), 0);
    if (!detail.empty()) Note("picture: " + detail);

    // The player ends: the sample track comes back within about a second.
    const long asked = player.Queries();
    CHECK(asked > 0);
    const DWORD ended = GetTickCount();
    CHECK(player.Quit());
    CHECK(WaitFor([&] { return p.Shows("Sample track") && ScrollsOf(p.Line(0), kSampleTitle); }, 3000, 20));
    const DWORD back = GetTickCount() - ended;
    Note("the sample track came back " + std::to_string(back) + " ms after the player ended");
    CHECK(back <= 1200);

    // Escape closes the preview; then nothing more is asked of any player.
    TestPlayer again;
    BringToFront(p.window);
    Key(VK_ESCAPE);
    CHECK(WaitFor([&] { return !IsWindowVisible(p.window); }, 3000));
    Pause(1500);
    CHECK_EQ(again.Queries(), 0L);
    ClosePanel(panel, main);
}

E2E_TEST(PreviewAndWindowKeepGoingWhileThePlayerSleeps) {
    StoreTitleOverStats();
    TestPlayer player;
    REQUIRE(player.Window() != nullptr);
    player.Answers().version = 0x5666;  // a version the sample track does not have
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const Preview p = OpenPreview(panel, main, true);
    REQUIRE(p.window != nullptr);
    REQUIRE(p.display != nullptr);
    REQUIRE(p.status != nullptr);
    REQUIRE(WaitFor([&] { return p.Shows("Player's track"); }, 2000));
    const POINT versionRow = settings::ContentPoint(2, settings::kWinampVersion);
    CHECK(Uncover(main, p.window, versionRow));

    // Twenty seconds asleep; watched for eight, past the point where the system counts the
    // player as hung, then the test wakes it.
    player.Sleep(20000);
    const DWORD start = GetTickCount();
    DWORD fellBack = 0, lastChange = start, longestStill = 0, slowestAnswer = 0;
    std::string last = p.Line(0);
    bool clicked = false, followed = false;
    int unanswered = 0;
    while (GetTickCount() - start < 8000) {
        const DWORD asked = GetTickCount();
        std::string text;
        if (!TextWithin(p.display, 1000, text)) ++unanswered;
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) ++unanswered;
        const DWORD now = GetTickCount();
        slowestAnswer = std::max(slowestAnswer, now - asked);
        if (text != last) {
            longestStill = std::max(longestStill, now - lastChange);
            lastChange = now;
            last = text;
        }
        if (!fellBack && p.Shows("Sample track")) fellBack = now - start;
        // Meanwhile the window takes a click, and the preview follows it.
        if (!clicked && now - start > 3000) {
            clicked = true;
            settings::ClickAt(main, versionRow);
            const DWORD clickedAt = GetTickCount();
            followed = WaitFor([&] { return p.Line(1) == "WinAMP v2.91    "; }, 1500, 20);
            Note("the click showed in the preview after " + std::to_string(GetTickCount() - clickedAt) + " ms");
        }
        Pause(40);
    }
    longestStill = std::max(longestStill, GetTickCount() - lastChange);
    Note("fell back after " + std::to_string(fellBack) + " ms; longest still " + std::to_string(longestStill) +
         " ms; slowest answer " + std::to_string(slowestAnswer) + " ms");
    CHECK(fellBack != 0 && fellBack <= 1200);
    CHECK_EQ(unanswered, 0);
    CHECK(slowestAnswer <= 400);
    CHECK(longestStill <= 800);  // a scroll step is 250 ms
    CHECK(followed);
    CHECK_EQ(settings::CheckedRow(main, 2), static_cast<int>(settings::kWinampVersion));

    // Woken, it answers again and its track is back.
    player.Wake();
    const DWORD woke = GetTickCount();
    CHECK(WaitFor([&] { return p.Shows("Player's track") && p.Line(1) == "WinAMP v5.666   "; }, 3000, 20));
    Note("the player's track came back " + std::to_string(GetTickCount() - woke) + " ms after it woke");
    CHECK(player.Quit());
    ClosePanel(panel, main);
}

// A player that takes 90 ms over every answer, inside the query's timeout: a full round
// takes over two seconds. The preview opens at once and shows the slow player's track; the
// configuration window answers at once all along, and a click on a content row shows in the
// preview promptly. Closing the preview ends its worker within the query under way.
E2E_TEST(PreviewBesideASlowPlayerNeverHoldsTheWindow) {
    StoreTitleOverStats();
    TestPlayer player;
    REQUIRE(player.Window() != nullptr);
    player.Answers().version = 0x5666;
    player.Answers().answerDelayMs = 90;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);

    const DWORD chose = GetTickCount();
    const Preview p = OpenPreview(panel, main, false);
    const DWORD opened = GetTickCount() - chose;
    REQUIRE(p.window != nullptr);
    REQUIRE(p.display != nullptr);
    REQUIRE(p.status != nullptr);
    Note("the preview opened " + std::to_string(opened) + " ms after Alt+V, P");
    CHECK(opened <= 1000);
    const DWORD askedFrom = GetTickCount();
    REQUIRE(WaitFor([&] { return p.Shows("Player's track"); }, 6000, 20));
    Note("the slow player's track showed " + std::to_string(GetTickCount() - askedFrom) + " ms after that");
    const POINT versionRow = settings::ContentPoint(2, settings::kWinampVersion);
    CHECK(Uncover(main, p.window, versionRow));

    // Ten seconds of WM_NULL to the configuration window, each bounded by 50 ms.
    player.ResetQuiet();
    DWORD slowest = 0, clickShownAfter = 0;
    int sent = 0, late = 0, notPlayers = 0;
    bool clicked = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 10000) {
        const DWORD asked = GetTickCount();
        DWORD_PTR ignored = 0;
        const bool answered = SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 50, &ignored) != 0;
        const DWORD took = GetTickCount() - asked;
        ++sent;
        if (!answered || took > 50) ++late;
        slowest = std::max(slowest, took);
        if (!p.Shows("Player's track") && ++notPlayers == 1) Note("not the player's track: " + p.Status());
        // Half way, a click on line 2's "WinAMP Version"; the preview shows it.
        if (!clicked && GetTickCount() - start > 5000) {
            clicked = true;
            settings::ClickAt(main, versionRow);
            const DWORD clickedAt = GetTickCount();
            if (WaitFor([&] { return p.Line(1).rfind("WinAMP v", 0) == 0; }, 2000, 5))
                clickShownAfter = std::max<DWORD>(1, GetTickCount() - clickedAt);
        }
        Pause(20);
    }
    Note(std::to_string(sent) + " WM_NULL in 10 s, the slowest answered in " + std::to_string(slowest) +
         " ms; the click showed after " + std::to_string(clickShownAfter) + " ms; queries answered: " +
         std::to_string(player.Queries()));
    CHECK(sent >= 100);
    CHECK_EQ(late, 0);
    CHECK(clickShownAfter != 0 && clickShownAfter <= 300);
    // The slow player's track shows all along, unless the machine was so busy that one of
    // its 90 ms answers came past the 100 ms timeout: then the panel rightly took it for
    // hung, and its track must come back.
    const DWORD quiet = player.LongestQuietMs();
    Note("the player was left unasked for " + std::to_string(quiet) + " ms at the longest");
    if (quiet < 900) {
        CHECK_EQ(notPlayers, 0);
    } else {
        Note("a query outlasted its timeout; the sample showed at " + std::to_string(notPlayers) + " looks");
        CHECK(WaitFor([&] { return p.Shows("Player's track"); }, 4000, 20));
    }
    CHECK_EQ(p.Line(1), std::string("WinAMP v5.666   "));
    CHECK_EQ(settings::CheckedRow(main, 2), static_cast<int>(settings::kWinampVersion));

    // Escape closes it at once; no query is answered after the one under way.
    BringToFront(p.window);
    const DWORD escaped = GetTickCount();
    Key(VK_ESCAPE);
    CHECK(WaitFor([&] { return !IsWindowVisible(p.window); }, 3000, 5));
    Note("closed " + std::to_string(GetTickCount() - escaped) + " ms after Escape");
    Pause(300);
    const long asked = player.Queries();
    Pause(1500);
    CHECK_EQ(player.Queries(), asked);

    // Open again, then the configuration window closes in the middle of a round: the
    // program ends without waiting the round out.
    const Preview again = OpenPreview(panel, main, false);
    REQUIRE(again.window != nullptr);
    Pause(1000);
    PostMessageA(main, WM_CLOSE, 0, 0);
    const DWORD closing = GetTickCount();
    DWORD code = 0;
    CHECK(panel.WaitExit(10000, code));
    const DWORD exited = GetTickCount() - closing;
    Note("the panel ended " + std::to_string(exited) + " ms after WM_CLOSE, the preview open");
    CHECK(exited <= 1000);
    CHECK(player.Quit());
}

// The player's Unicode titles, asked in UTF-16: the picture shows the module's codes (the
// window text has '?' for a katakana cell, ANSI having none, and for the semi-voiced mark and
// the middle dot the characters that share their codes, ° and ·), a Russian title its
// transliteration; a player that answers 1 to those queries shows its 8-bit title.
E2E_TEST(PreviewShowsTheUnicodeTitlesAsTheModuleDoes) {
    StoreTitleOverStats();
    TestPlayer player;
    REQUIRE(player.Window() != nullptr);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const Preview p = OpenPreview(panel, main, false);
    REQUIRE(p.window != nullptr);
    REQUIRE(p.display != nullptr);
    REQUIRE(p.status != nullptr);

    struct Case {
        const char* what;
        const char16_t* title;  // the player's UTF-16 text, or none (1 to the query)
        const char* line;       // line 1 of the window text
        std::string codes;      // what the picture shows there
    } cases[] = {
        {"Japanese", player.JapaneseTitle(), "?\xB0??\xB0\xB7???????   ",
         "\xCE\xDF\xAF\xCC\xDF\xA5\xBB\xB8\xD7\xB6\xDE\xB0\xD9   "},  // ポップ・さくらガール
        {"Russian", player.RussianTitle(), "Shchit i Zhuk   ", "Shchit i Zhuk   "},  // Щит и Жук
    };
    int entry = 3;
    for (const Case& c : cases) {
        Note(c.what);
        player.Answers().wideTitleAddress = player.Address(c.title);
        player.Answers().playlistPosition = entry++;  // another entry: the title is asked at once
        CHECK(WaitFor([&] { return p.Line(0) == c.line; }, 3000, 20));
        Note("line 1: '" + p.Line(0) + "'");
        std::string detail;
        CHECK_EQ(e2e::preview::RowMismatches(p.window, 0, c.codes, detail), 0);
        CHECK_EQ(e2e::preview::PictureMismatches(p.window, detail, true), 0);
        if (!detail.empty()) Note("picture: " + detail);
    }
    Note("a player that answers 1 to the UTF-16 queries");
    player.Answers().wideTitleAddress = 1;
    player.Answers().playlistPosition = entry;
    CHECK(WaitFor([&] { return ScrollsOf(p.Line(0), kPlayerTitle); }, 3000, 20));
    CHECK(player.Quit());
    ClosePanel(panel, main);
}

// The player stops: the preview's picture shows the time in big digits, read from the screen,
// its colon blinking; once it plays, the layout again within a second.
E2E_TEST(PreviewShowsTheTimeInBigDigitsWhileThePlayerIsStopped) {
    StoreTitleOverStats();
    TestPlayer player;
    REQUIRE(player.Window() != nullptr);
    player.Answers().playState = 0;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const Preview p = OpenPreview(panel, main, false);
    REQUIRE(p.window != nullptr);
    REQUIRE(p.display != nullptr);
    CHECK(WaitFor([&] { return p.Status() == "Time (player stopped) - Player's track"; }, 3000, 20));
    int lit = 0, off = 0, wrong = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 2000) {
        const std::string clock = preview::BigClock(p.window);
        GetLocalTime(&after);
        const std::string shown = testing_support::ColonLit(clock);
        if (shown != testing_support::ExpectedBigClock(before) && shown != testing_support::ExpectedBigClock(after)) {
            if (++wrong <= 3) Note("the picture shows '" + clock + "'");
        } else {
            (clock[2] == ':' ? lit : off) += 1;
        }
        Pause(90);
    }
    Note(std::to_string(lit) + " looks with the colon lit, " + std::to_string(off) + " without; expected '" +
         testing_support::ExpectedBigClock(before) + "'");
    CHECK_EQ(wrong, 0);
    CHECK(lit >= 3);
    CHECK(off >= 3);

    const DWORD played = GetTickCount();
    player.Answers().playState = 1;
    CHECK(WaitFor([&] { return ScrollsOf(p.Line(0), kPlayerTitle) && preview::BigClock(p.window).empty(); }, 3000, 20));
    const DWORD back = GetTickCount() - played;
    Note("the layout came back " + std::to_string(back) + " ms after the player played");
    CHECK(back <= 1000);
    CHECK_EQ(p.Status(), std::string("Page 1 only - Player's track"));
    ClosePanel(panel, main);
}
