// The preview's player queries against a test player of our own (tests/e2e/driver): a
// window of the player's class on a thread of this program, answering from a scenario, with
// its strings in this process's memory. Prints one line per check and "N passed, N failed";
// exits non-zero on any failure. Every wait is bounded.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "display/player.h"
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
