/*
 * Runs one round of questions to a player window in another process and collects the replies as
 * optionals. QueryPlayer sends its queries through a single Asker, whose failure flag lasts for
 * the round, so the list needs no check after each line: once a query fails, the rest return
 * nullopt at once. The file name and title come last because they need the playlist position, and
 * the player answers them with addresses that are then read from its memory.
 */
#include "platform/player_query.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/player_messages.h"
#include "win32/handle.h"

namespace platform {
namespace {

class Asker {
public:
    Asker(HWND player, const std::function<bool()>& answered) : player_(player), answered_(answered) {}

    // nullopt once any query of the round has failed or the caller ended the round; later
    // queries are not sent.
    std::optional<int32_t> Ask(LPARAM query, WPARAM data = 0) {
        if (failed_) return std::nullopt;
        DWORD_PTR result = 0;
        // The return value tells whether the query was answered, and `result` holds the answer, so
        // a genuine answer of 0 is not taken for a failure.
        if (!SendMessageTimeoutA(player_, WM_USER, data, query, SMTO_ABORTIFHUNG | SMTO_BLOCK, kPlayerQueryTimeoutMs,
                                 &result)) {
            failed_ = true;
            return std::nullopt;
        }
        // The answer in hand is still returned when the callback ends the round; only later
        // queries are dropped, and the outcome stays NoAnswer.
        if (answered_ && !answered_()) failed_ = true;
        return static_cast<int32_t>(result);
    }
    bool Failed() const { return failed_; }

private:
    HWND player_;
    const std::function<bool()>& answered_;
    bool failed_ = false;
};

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
    // A negative position, such as -1, would turn into a huge WPARAM and name no playlist entry.
    if (!ask.Failed() && a.playlistPosition && *a.playlistPosition >= 0) {
        const auto fileAddress = ask.Ask(kGetListFile, static_cast<WPARAM>(*a.playlistPosition));
        const auto titleAddress = ask.Ask(kGetListTitle, static_cast<WPARAM>(*a.playlistPosition));
        DWORD pid = 0;
        GetWindowThreadProcessId(player, &pid);
        win32::UniqueKernelHandle process(pid ? OpenProcess(PROCESS_VM_READ, FALSE, pid) : nullptr);
        if (fileAddress) a.fileName = ReadPlayerString(process.get(), static_cast<uint32_t>(*fileAddress));
        if (titleAddress) a.title = ReadPlayerString(process.get(), static_cast<uint32_t>(*titleAddress));
    }
    if (!ask.Failed()) round.outcome = PlayerRound::Outcome::Answered;
    return round;
}

}  // namespace platform
