// The preview's player queries against a test player of our own: a window of the player's
// class on a thread of this program, answering from a scenario, with its strings in this
// process's memory. Prints one line per check and "N passed, N failed"; exits non-zero on
// any failure. Every wait is bounded.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/player.h"
#include "platform/player_query.h"

namespace {

using platform::PlayerRound;

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
}

constexpr UINT kSleepFor = WM_APP + 1;  // wParam: ms the player's thread sleeps

// What the test player answers; set by the test between rounds.
struct Scenario {
    std::atomic<LRESULT> titleAddress{0};
    std::atomic<LRESULT> fileAddress{0};
    std::atomic<LRESULT> playlistPosition{2};
};
Scenario g_scenario;
char g_title[] = "Fenwick Lane - Copper Skies Over Alder Bay";
char g_file[] = "D:\\Tunes\\Copper Skies.mp3";

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kSleepFor) {
        Sleep(static_cast<DWORD>(wParam));
        return 0;
    }
    if (msg != WM_USER) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (lParam) {
        case 0: return 0x2091;
        case 104: return 1;
        case 105: return wParam == 0 ? 65'000 : 240;
        case 124: return 7;
        case 125: return g_scenario.playlistPosition;
        case 126: return wParam == 0 ? 44 : wParam == 1 ? 192 : 2;
        case 127: return wParam < 10 ? 20 + static_cast<LRESULT>(wParam) : wParam == 10 ? 31 : 1;
        case 211: return wParam == 2 ? g_scenario.fileAddress.load() : 0;
        case 212: return wParam == 2 ? g_scenario.titleAddress.load() : 0;
        default: return 0;
    }
}

std::atomic<HWND> g_player{nullptr};

DWORD WINAPI PlayerThread(LPVOID) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlayerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Winamp v1.x";
    RegisterClassA(&wc);
    g_player = CreateWindowExA(0, "Winamp v1.x", "Test player", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    return 0;
}

LRESULT Address(const void* p) { return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(p)); }

PlayerRound TimedRound(DWORD& ms) {
    const DWORD start = GetTickCount();
    PlayerRound r = platform::QueryPlayer();
    ms = GetTickCount() - start;
    return r;
}

}  // namespace

int main() {
    DWORD ms = 0;
    Check(platform::QueryPlayer().outcome == PlayerRound::Outcome::NoPlayer, "no player window: no player");

    DWORD tid = 0;
    HANDLE thread = CreateThread(nullptr, 0, PlayerThread, nullptr, 0, &tid);
    for (int i = 0; i < 200 && !g_player; ++i) Sleep(10);
    Check(g_player != nullptr, "the test player's window is there");

    g_scenario.titleAddress = Address(g_title);
    g_scenario.fileAddress = Address(g_file);
    PlayerRound r = TimedRound(ms);
    Check(r.outcome == PlayerRound::Outcome::Answered, "a player that answers: answered");
    const auto t = display::TrackFromAnswers(r.answers);
    Check(t.has_value(), "its answers make a track");
    if (t) {
        Check(t->title == g_title, "title read from the player's memory: " + t->title);
        Check(t->fileName == g_file, "file name read from the player's memory: " + t->fileName);
        Check(t->playerVersion == "2.91", "version " + t->playerVersion);
        Check(t->positionMs == 65'000 && t->lengthMs == 240'000, "position and length");
        Check(t->playlistPosition == 3 && t->playlistLength == 7, "playlist position and length");
        Check(t->sampleRateKHz == 44 && t->bitRateKbps == 192 && t->channels == 2, "sample rate, bit rate, channels");
        Check(t->eqBands[0] == 20 && t->eqBands[9] == 29 && t->eqPreamp == 31 && t->eqOn, "equaliser");
    }
    std::printf("     a round took %lu ms\n", static_cast<unsigned long>(ms));

    // Strings at the edge of readable memory: one that ends on the last byte of a page before
    // a protected one, one longer than the bound, bad addresses. (Wine reads a protected page
    // of the program's own memory as zeros where Windows refuses it; both must end the string.)
    char* pages = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old);
    std::memcpy(pages + 4096 - 6, "Edge!", 6);
    g_scenario.titleAddress = Address(pages + 4096 - 6);
    r = platform::QueryPlayer();
    Check(r.answers.title && *r.answers.title == "Edge!", "a string ending on a page's last byte is read");
    std::memset(pages, 'x', 3000);
    pages[3000] = '\0';
    g_scenario.titleAddress = Address(pages);
    r = platform::QueryPlayer();
    Check(r.answers.title && r.answers.title->size() == platform::kPlayerStringBytes - 1,
          "a long string is read up to the bound: " + std::to_string(r.answers.title ? r.answers.title->size() : 0));
    g_scenario.titleAddress = 0x10;
    r = platform::QueryPlayer();
    Check(r.outcome == PlayerRound::Outcome::Answered && !r.answers.title, "an unreadable address: no title");
    g_scenario.titleAddress = Address(pages + 4096);
    r = platform::QueryPlayer();
    Check((!r.answers.title || r.answers.title->empty()) && r.answers.fileName && *r.answers.fileName == g_file,
          "an address in a protected page: no title, the file name still");
    g_scenario.playlistPosition = -1;
    r = platform::QueryPlayer();
    Check(r.outcome == PlayerRound::Outcome::Answered && !r.answers.title && !r.answers.fileName,
          "no playlist entry: no strings asked for");
    g_scenario.playlistPosition = 2;

    // A player whose thread sleeps: one bounded query, then the round gives up.
    PostMessageA(g_player, kSleepFor, 3'000, 0);
    Sleep(50);
    r = TimedRound(ms);
    Check(r.outcome == PlayerRound::Outcome::NoAnswer, "a sleeping player: no answer");
    Check(ms <= 400, "and the round came back in " + std::to_string(ms) + " ms");
    for (int i = 0; i < 100 && platform::QueryPlayer().outcome != PlayerRound::Outcome::Answered; ++i) Sleep(100);
    Check(platform::QueryPlayer().outcome == PlayerRound::Outcome::Answered, "awake again: answered");

    PostMessageA(g_player, WM_CLOSE, 0, 0);
    PostThreadMessageA(tid, WM_QUIT, 0, 0);
    Check(WaitForSingleObject(thread, 5'000) == WAIT_OBJECT_0, "the test player ended");
    CloseHandle(thread);
    Check(platform::QueryPlayer().outcome == PlayerRound::Outcome::NoPlayer, "player gone: no player");
    VirtualFree(pages, 0, MEM_RELEASE);

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}
