/*
 * Puts a fixed series of WM_USER queries to the player window, one synchronous message each, and
 * gathers the replies in a single PlayerAnswers. Numbers are the message result cut to 32 bits,
 * while the file name and title come back as addresses and go through the string reader. The
 * playlist position has to be asked before those two, because it picks the entry they are asked
 * for.
 */
#include "plugin/player_in_process.h"

#include <optional>
#include <string>

#include "platform/player_messages.h"

namespace quil_plugin {
namespace {

using namespace platform;  // the query numbers

// The player gives its strings as addresses in this process.
std::optional<std::string> ReadOwnString(LRESULT address) {
    return ReadPlayerString(GetCurrentProcess(), static_cast<uintptr_t>(address));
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
    // A negative position names no entry, and cast to WPARAM it would turn into a huge index, so
    // the strings are not asked for.
    if (*a.playlistPosition >= 0) {
        const WPARAM entry = static_cast<WPARAM>(*a.playlistPosition);
        a.fileName = ReadOwnString(SendMessageA(player, WM_USER, entry, kGetListFile));
        a.title = ReadOwnString(SendMessageA(player, WM_USER, entry, kGetListTitle));
    }
    return a;
}

}  // namespace quil_plugin
