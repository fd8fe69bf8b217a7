#include "platform/player_query.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "win32/handle.h"

namespace platform {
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

class Asker {
public:
    Asker(HWND player, const std::function<bool()>& answered) : player_(player), answered_(answered) {}

    // nullopt once any query of the round has failed or the caller ended the round; later
    // queries are not sent.
    std::optional<int32_t> Ask(LPARAM query, WPARAM data = 0) {
        if (failed_) return std::nullopt;
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(player_, WM_USER, data, query, SMTO_ABORTIFHUNG | SMTO_BLOCK, kPlayerQueryTimeoutMs,
                                 &result)) {
            failed_ = true;
            return std::nullopt;
        }
        if (answered_ && !answered_()) failed_ = true;
        return static_cast<int32_t>(result);
    }
    bool Failed() const { return failed_; }

private:
    HWND player_;
    const std::function<bool()>& answered_;
    bool failed_ = false;
};

// Up to display::kMaxPlayerText characters from the player's memory, stopping at the NUL;
// read a page at a time, so a string that ends just before an unreadable page is still
// read. nullopt when the first byte cannot be read.
std::optional<std::string> ReadString(HANDLE process, int32_t address) {
    if (!process || address == 0) return std::nullopt;
    constexpr uintptr_t kPage = 4096;
    std::string text;
    uintptr_t at = static_cast<uint32_t>(address);
    char chunk[kPage];
    while (text.size() < display::kMaxPlayerText) {
        const std::size_t want = std::min<std::size_t>(kPage - at % kPage, display::kMaxPlayerText - text.size());
        SIZE_T got = 0;
        if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(at), chunk, want, &got) || got == 0)
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
        char* end = std::find(chunk, chunk + got, '\0');
        text.append(chunk, static_cast<std::size_t>(end - chunk));
        if (end != chunk + got) break;
        at += got;
    }
    return text;
}

}  // namespace

PlayerRound QueryPlayer(PlayerQueries which, const std::function<bool()>& answered) {
    PlayerRound round;
    HWND player = FindWindowA(kPlayerWindowClass, nullptr);
    if (!player) return round;
    round.outcome = PlayerRound::Outcome::NoAnswer;
    Asker ask(player, answered);
    auto& a = round.answers;
    a.version = ask.Ask(kGetVersion);
    a.playState = ask.Ask(kGetPlayState);
    a.positionMs = ask.Ask(kGetPosition, 0);
    if (which == PlayerQueries::Moving) {
        a.playlistPosition = ask.Ask(kGetListPosition);
        if (!ask.Failed()) round.outcome = PlayerRound::Outcome::Answered;
        return round;
    }
    a.lengthSeconds = ask.Ask(kGetPosition, 1);
    a.playlistLength = ask.Ask(kGetListLength);
    a.playlistPosition = ask.Ask(kGetListPosition);
    a.sampleRate = ask.Ask(kGetInfo, 0);
    a.bitRate = ask.Ask(kGetInfo, 1);
    a.channels = ask.Ask(kGetInfo, 2);
    for (WPARAM band = 0; band < a.eqBands.size(); ++band) a.eqBands[band] = ask.Ask(kGetEqData, band);
    a.eqPreamp = ask.Ask(kGetEqData, 10);
    a.eqOn = ask.Ask(kGetEqData, 11);
    if (!ask.Failed() && a.playlistPosition && *a.playlistPosition >= 0) {
        const auto fileAddress = ask.Ask(kGetListFile, static_cast<WPARAM>(*a.playlistPosition));
        const auto titleAddress = ask.Ask(kGetListTitle, static_cast<WPARAM>(*a.playlistPosition));
        DWORD pid = 0;
        GetWindowThreadProcessId(player, &pid);
        win32::UniqueKernelHandle process(pid ? OpenProcess(PROCESS_VM_READ, FALSE, pid) : nullptr);
        if (fileAddress) a.fileName = ReadString(process.get(), *fileAddress);
        if (titleAddress) a.title = ReadString(process.get(), *titleAddress);
    }
    if (!ask.Failed()) round.outcome = PlayerRound::Outcome::Answered;
    return round;
}

}  // namespace platform
