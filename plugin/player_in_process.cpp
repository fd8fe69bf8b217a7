#include "plugin/player_in_process.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quil_plugin {
namespace {

// The player's query numbers, sent as WM_USER with the number in lParam.
enum : LPARAM {
    kGetVersion = 0,
    kGetPlayState = 104,
    kGetPosition = 105,  // wParam 0: ms; 1: length in seconds
    kGetListLength = 124,
    kGetListPosition = 125,
    kGetInfo = 126,    // wParam 0: sample rate; 1: bit rate; 2: channels
    kGetEqData = 127,  // wParam 0-9: bands; 10: preamp; 11: on
    kGetListFile = 211,
    kGetListTitle = 212,
};

// Up to display::kMaxPlayerText characters at an address the player gave, stopping at the NUL.
// The address may be anything, so it is read through the system's checked copy a page at a
// time, never touched directly. nullopt when the first byte cannot be read.
std::optional<std::string> ReadOwnString(LRESULT address) {
    if (address == 0) return std::nullopt;
    constexpr uintptr_t kPage = 4096;
    const HANDLE self = GetCurrentProcess();
    std::string text;
    uintptr_t at = static_cast<uintptr_t>(address);
    char chunk[kPage];
    while (text.size() < display::kMaxPlayerText) {
        const std::size_t want = std::min<std::size_t>(kPage - at % kPage, display::kMaxPlayerText - text.size());
        SIZE_T got = 0;
        if (!ReadProcessMemory(self, reinterpret_cast<LPCVOID>(at), chunk, want, &got) || got == 0)
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
        const char* end = std::find(chunk, chunk + got, '\0');
        text.append(chunk, static_cast<std::size_t>(end - chunk));
        if (end != chunk + got) break;
        at += got;
    }
    return text;
}

}  // namespace

display::PlayerAnswers AskPlayerInProcess(HWND player) {
    display::PlayerAnswers a;
    if (!IsWindow(player)) return a;
    auto ask = [player](LPARAM query, WPARAM data = 0) {
        return static_cast<int32_t>(SendMessageA(player, WM_USER, data, query));
    };
    a.version = ask(kGetVersion);
    a.playState = ask(kGetPlayState);
    a.positionMs = ask(kGetPosition, 0);
    a.lengthSeconds = ask(kGetPosition, 1);
    a.playlistLength = ask(kGetListLength);
    a.playlistPosition = ask(kGetListPosition);
    a.sampleRate = ask(kGetInfo, 0);
    a.bitRate = ask(kGetInfo, 1);
    a.channels = ask(kGetInfo, 2);
    for (WPARAM band = 0; band < a.eqBands.size(); ++band) a.eqBands[band] = ask(kGetEqData, band);
    a.eqPreamp = ask(kGetEqData, 10);
    a.eqOn = ask(kGetEqData, 11);
    if (*a.playlistPosition >= 0) {
        const WPARAM entry = static_cast<WPARAM>(*a.playlistPosition);
        a.fileName = ReadOwnString(SendMessageA(player, WM_USER, entry, kGetListFile));
        a.title = ReadOwnString(SendMessageA(player, WM_USER, entry, kGetListTitle));
    }
    return a;
}

}  // namespace quil_plugin
