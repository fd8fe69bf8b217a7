// The preview's player queries against a test player of our own (tests/e2e/driver): a
// window of the player's class on a thread of this program, answering from a scenario, with
// its strings in this process's memory. Prints one line per check and "N passed, N failed";
// exits non-zero on any failure. Every wait is bounded.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display/charset.h"
#include "display/player.h"
#include "display/render.h"
#include "player/text.h"
#include "player/round.h"
#include "tests/e2e/driver/test_player.h"

namespace {

using player::Round;

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
}

using e2e::TestPlayer;

// The queries the test player answered, in order, since the last Clear (its thread writes).
struct QueryLog {
    std::atomic<int> count{0};
    LPARAM queries[1024]{};
    void Clear() { count = 0; }
    std::vector<LPARAM> Seen() const {
        return std::vector<LPARAM>(queries, queries + std::min<int>(count, static_cast<int>(std::size(queries))));
    }
};
QueryLog g_log;

// Where a query stands in the round: its index, or -1 when it was not asked.
int Index(const std::vector<LPARAM>& seen, LPARAM query) {
    const auto it = std::find(seen.begin(), seen.end(), query);
    return it == seen.end() ? -1 : static_cast<int>(it - seen.begin());
}

std::string Codes(const std::optional<std::string>& text) { return text ? display::ModuleText(*text) : "<none>"; }

// The UTF-16 queries of one round, the old player's and hostile answers to them.
void UnicodeTexts(TestPlayer& player, char16_t* pages) {
    auto& scenario = player.Answers();
    scenario.titleAddress = player.Address(player.Title());
    scenario.fileAddress = player.Address(player.File());
    scenario.playlistPosition = 2;

    // A player of version 5: its UTF-16 texts, asked first, and no 8-bit query after them.
    scenario.wideTitleAddress = player.Address(player.JapaneseTitle());
    scenario.wideFileAddress = player.Address(player.RussianFile());
    g_log.Clear();
    Round r = player::QueryRemote();
    std::vector<LPARAM> seen = g_log.Seen();
    Check(r.answers.title == player::Utf8FromUtf16(TestPlayer::kJapaneseTitle), "a Japanese title in UTF-16 is read");
    Check(Codes(r.answers.title) == "\xCE\xDF\xAF\xCC\xDF\xA5\xBB\xB8\xD7\xB6\xDE\xB0\xD9",
          "and becomes the module's katakana, voicing marks, middle dot and long-vowel mark");
    Check(Codes(r.answers.fileName) == "D:/Muzyka/Shchit.mp3", "a Russian file name: " + Codes(r.answers.fileName));
    Check(Index(seen, 214) >= 0 && Index(seen, 213) > Index(seen, 214) && Index(seen, 211) < 0 && Index(seen, 212) < 0,
          "214 and 213 asked, 211 and 212 not");
    scenario.wideTitleAddress = player.Address(player.RussianTitle());
    r = player::QueryRemote();
    Check(Codes(r.answers.title) == "Shchit i Zhuk", "a Russian title: " + Codes(r.answers.title));

    // An older player: 1 (or 0) to the UTF-16 queries, then its 8-bit texts.
    for (LRESULT old : {1, 0}) {
        scenario.wideTitleAddress = old;
        scenario.wideFileAddress = old;
        g_log.Clear();
        r = player::QueryRemote();
        seen = g_log.Seen();
        Check(r.answers.title == std::string(TestPlayer::kTitle) && r.answers.fileName == std::string(TestPlayer::kFile),
              "a player that answers " + std::to_string(old) + " to them: its 8-bit texts");
        Check(Index(seen, 214) >= 0 && Index(seen, 211) > Index(seen, 214) && Index(seen, 213) > Index(seen, 211) &&
                  Index(seen, 212) > Index(seen, 213),
              "asked 214, 211, 213, 212 in that order");
    }

    // The 8-bit text is in the system's code page; inside it is Unicode. Wine takes the code
    // page from the locale, which scripts/run-e2e.sh sets for this test.
    static char accented[] = "Caf\xE9 \x80";
    scenario.titleAddress = player.Address(accented);
    r = player::QueryRemote();
    Check(GetACP() == 1252, "runs in code page 1252 (under Wine: LC_ALL=en_US.UTF-8), found " + std::to_string(GetACP()));
    Check(r.answers.title == std::string("Caf\u00E9 \u20AC"), "8-bit text of code page 1252 read as Unicode");
    scenario.titleAddress = player.Address(player.Title());

    // Hostile UTF-16 answers: cut where they must be, else the 8-bit text.
    DWORD old = 0;
    VirtualProtect(pages + 2048, 4096, PAGE_NOACCESS, &old);
    const std::u16string edge = u"Край";
    std::char_traits<char16_t>::copy(pages + 2048 - edge.size() - 1, edge.c_str(), edge.size() + 1);
    struct Case {
        const char* what;
        const void* address;
        std::optional<std::string> title;
    } cases[] = {
        {"ending on a page's last unit", pages + 2048 - edge.size() - 1, "Край"},
        {"an unreadable address", reinterpret_cast<const void*>(0x10), TestPlayer::kTitle},
        {"an odd address", reinterpret_cast<const char*>(player.JapaneseTitle()) + 1, TestPlayer::kTitle},
        {"in a protected page", pages + 2048, TestPlayer::kTitle},
        {"empty", pages + 2047, TestPlayer::kTitle},
        {"only halves of pairs", pages + 1000, TestPlayer::kTitle},
        {"a first half at its end", pages + 1010, "ab"},
        {"a pair and a second half alone", pages + 1020, "\xF0\x9F\x8E\xB5x"},
    };

    pages[1000] = 0xDC00, pages[1001] = 0xD800, pages[1002] = 0;
    pages[1010] = u'a', pages[1011] = u'b', pages[1012] = 0xD83C, pages[1013] = 0;
    pages[1020] = 0xD83C, pages[1021] = 0xDFB5, pages[1022] = 0xDFB5, pages[1023] = u'x', pages[1024] = 0;
    scenario.wideFileAddress = 0;
    for (const Case& c : cases) {
        scenario.wideTitleAddress = player.Address(c.address);
        r = player::QueryRemote();
        Check(r.outcome == Round::Outcome::Answered && r.answers.title == c.title,
              std::string("UTF-16 ") + c.what + ": " + r.answers.title.value_or("<none>"));
    }
    // No NUL before the bound: 511 units, then the cut.
    std::fill(pages, pages + 1500, u'\x0416');  // Ж
    pages[1500] = 0;
    scenario.wideTitleAddress = player.Address(pages);
    r = player::QueryRemote();
    Check(r.answers.title && Codes(r.answers.title).size() == 2 * player::kMaxText,
          "a long UTF-16 title is read up to the bound: " + std::to_string(Codes(r.answers.title).size() / 2));

    // Random UTF-16 in the player's memory, with or without its NUL before the protected page,
    // through the preview's round to a frame: every code is one the module shows.
    const unsigned seed = GetTickCount();
    std::mt19937 rng(seed);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static constexpr char16_t kFrom[][2] = {{0x20, 0x7E},     {0xA0, 0x17F},    {0x370, 0x4FF}, {0x2000, 0x206F},
                                            {0x3000, 0x30FF}, {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {1, 0xFFFF}};
    display::LayoutShown layout;
    layout.lines[0] = {16, 1};
    layout.lines[1] = {18, 2};
    int bad = 0, rounds = 0;
    for (; rounds < 300 && bad == 0; ++rounds) {
        const int at = any(0, 2047), length = any(0, 2048 - at);
        for (int i = 0; i < length; ++i) {
            const auto& range = kFrom[any(0, std::size(kFrom) - 1)];
            pages[at + i] = static_cast<char16_t>(any(range[0], range[1]));
        }
        if (at + length < 2048 && any(0, 3)) pages[at + length] = 0;
        scenario.wideTitleAddress = player.Address(pages + at);
        r = player::QueryRemote();
        const auto t = display::TrackFromAnswers(r.answers);
        if (r.outcome != Round::Outcome::Answered || !t) {
            ++bad;
            break;
        }
        if (player::FirstCharacters(t->title, player::kMaxText).size() != t->title.size()) ++bad;
        const auto frame = display::Render(layout, 0, {static_cast<uint64_t>(any(0, 100'000)), 0}, *t, {}, "1.0.0", any(8, 40), 2);
        for (const auto& row : frame.rows)
            for (uint8_t code : row)
                if (code < display::kCustomCells ? !frame.custom[code] : !display::HasGlyph(code)) ++bad;
    }
    Check(bad == 0, std::to_string(rounds) + " rounds of random UTF-16 reached frames as codes the module has (seed " +
                        std::to_string(seed) + ")");
    scenario.wideTitleAddress = 0;
    VirtualProtect(pages + 2048, 4096, PAGE_READWRITE, &old);
}

player::Round TimedRound(DWORD& ms) {
    const DWORD start = GetTickCount();
    player::Round r = player::QueryRemote();
    ms = GetTickCount() - start;
    return r;
}

}  // namespace

int main() {
    DWORD ms = 0;
    Check(player::QueryRemote().outcome == player::Round::Outcome::NoPlayer, "no player window: no player");

    auto player = std::make_unique<TestPlayer>();
    player->onAnswer = [](LPARAM query, void*) {
        const int at = g_log.count++;
        if (at < static_cast<int>(std::size(g_log.queries))) g_log.queries[at] = query;
    };
    Check(player->Window() != nullptr, "the test player's window is there");
    auto& scenario = player->Answers();

    player::Round r = TimedRound(ms);
    Check(r.outcome == player::Round::Outcome::Answered, "a player that answers: answered");
    const auto t = display::TrackFromAnswers(r.answers);
    Check(t.has_value(), "its answers make a track");
    if (t) {
        Check(t->title == TestPlayer::kTitle, "title read from the player's memory: " + t->title);
        Check(t->fileName == TestPlayer::kFile, "file name read from the player's memory: " + t->fileName);
        Check(t->playerVersion == "2.91", "version " + t->playerVersion);
        Check(t->positionMs == 65'000 && t->lengthMs == 240'000, "position and length");
        Check(t->playlistPosition == 3 && t->playlistLength == 7, "playlist position and length");
        Check(t->sampleRateKHz == 44 && t->bitRateKbps == 192 && t->channels == 2, "sample rate, bit rate, channels");
        Check(t->eqBands[0] == 20 && t->eqBands[9] == 29 && t->eqPreamp == 31 && t->eqOn, "equaliser");
    }
    std::printf("     a round took %lu ms\n", static_cast<unsigned long>(ms));

    // A short round: only what moves, in four queries.
    const long before = player->Queries();
    r = player::QueryRemote(player::Queries::Moving);
    Check(r.outcome == player::Round::Outcome::Answered, "a short round: answered");
    Check(r.answers.version == 0x2091 && r.answers.playState == 1 && r.answers.positionMs == 65'000 &&
              r.answers.playlistPosition == 2,
          "version, play state, position and entry");
    Check(!r.answers.lengthSeconds && !r.answers.bitRate && !r.answers.eqOn && !r.answers.title && !r.answers.fileName,
          "and nothing else");
    Check(player->Queries() - before == 4, "in " + std::to_string(player->Queries() - before) + " queries");

    // The caller hears of every answered query and can end the round after any of them.
    int heard = 0;
    long sent = player->Queries();
    r = player::QueryRemote(player::Queries::All, [&] { return ++heard > 0; });
    Check(r.outcome == player::Round::Outcome::Answered && heard == player->Queries() - sent,
          "told of each of the " + std::to_string(heard) + " answered queries");
    heard = 0;
    sent = player->Queries();
    r = player::QueryRemote(player::Queries::All, [&] { return ++heard < 3; });
    Check(r.outcome == player::Round::Outcome::NoAnswer && !r.answers.title && player->Queries() - sent == 3,
          "ended by the caller after 3 queries: " + std::to_string(player->Queries() - sent) + " sent");

    // A slow player: each query waits for it, none gives up. 60 ms an answer, well inside the
    // timeout, so that a late wake-up on a busy machine does not make it a hung one.
    scenario.answerDelayMs = 60;
    r = TimedRound(ms);
    Check(r.outcome == player::Round::Outcome::Answered && r.answers.title && *r.answers.title == TestPlayer::kTitle,
          "a slow player: answered, in " + std::to_string(ms) + " ms");
    scenario.answerDelayMs = 0;

    // Strings at the edge of readable memory: one that ends on the last byte of a page before
    // a protected one, one longer than the bound, bad addresses. (Wine reads a protected page
    // of the program's own memory as zeros where Windows refuses it; both must end the string.)
    char* pages = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old);
    std::memcpy(pages + 4096 - 6, "Edge!", 6);
    scenario.titleAddress = player->Address(pages + 4096 - 6);
    r = player::QueryRemote();
    Check(r.answers.title && *r.answers.title == "Edge!", "a string ending on a page's last byte is read");
    std::memset(pages, 'x', 3000);
    pages[3000] = '\0';
    scenario.titleAddress = player->Address(pages);
    r = player::QueryRemote();
    Check(r.answers.title && r.answers.title->size() == player::kMaxText,
          "a long string is read up to the bound: " + std::to_string(r.answers.title ? r.answers.title->size() : 0));
    scenario.titleAddress = 0x10;
    r = player::QueryRemote();
    Check(r.outcome == player::Round::Outcome::Answered && !r.answers.title, "an unreadable address: no title");
    scenario.titleAddress = player->Address(pages + 4096);
    r = player::QueryRemote();
    Check((!r.answers.title || r.answers.title->empty()) && r.answers.fileName && *r.answers.fileName == TestPlayer::kFile,
          "an address in a protected page: no title, the file name still");
    scenario.playlistPosition = -1;
    r = player::QueryRemote();
    Check(r.outcome == player::Round::Outcome::Answered && !r.answers.title && !r.answers.fileName,
          "no playlist entry: no strings asked for");
    scenario.playlistPosition = 2;
    UnicodeTexts(*player, reinterpret_cast<char16_t*>(pages));

    // A player whose thread sleeps: one bounded query, then the round gives up.
    player->Sleep(3'000);
    Sleep(50);
    r = TimedRound(ms);
    Check(r.outcome == player::Round::Outcome::NoAnswer, "a sleeping player: no answer");
    Check(ms <= 400, "and the round came back in " + std::to_string(ms) + " ms");
    for (int i = 0; i < 100 && player::QueryRemote().outcome != player::Round::Outcome::Answered; ++i) Sleep(100);
    Check(player::QueryRemote().outcome == player::Round::Outcome::Answered, "awake again: answered");

    Check(player->Quit(), "the test player ended");
    player.reset();
    Check(player::QueryRemote().outcome == player::Round::Outcome::NoPlayer, "player gone: no player");
    VirtualFree(pages, 0, MEM_RELEASE);

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}
