// The player's window messages that the preview and the plugin ask, and the bounded read of a
// string the player hands over by address, 8-bit or UTF-16. Win32 only.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "player/answers.h"
#include "player/commands.h"  // the buttons, posted as WM_COMMAND

namespace player {

// Query numbers, sent as WM_USER with the number in lParam.
enum : LPARAM {
    kGetVersion = 0,
    kGetPlayState = 104,
    kGetPosition = 105,  // wParam 0: ms; 1: length in seconds
    kGetListLength = 124,
    kGetListPosition = 125,
    kGetInfo = 126,    // wParam 0: sample rate; 1: bit rate; 2: channels
    kGetEqData = 127,  // wParam 0-9: bands; 10: preamp; 11: on
    kGetListFile = 211,   // wParam: the playlist entry; the answer: the address of 8-bit text
    kGetListTitle = 212,
    kGetListTitleW = 213,  // the same in UTF-16 (from version 5); older players answer 0 or 1
    kGetListFileW = 214,
};

// Up to kMaxText characters (bytes, or UTF-16 units) at `address` in `process`, stopping at
// the NUL. The address may be anything, so it is read through the system's checked copy a page
// at a time: a string that ends just before an unreadable page is still read. nullopt when the
// first character cannot be read, or for UTF-16 at an odd address (no player puts one there).
template <class Unit>
std::optional<std::basic_string<Unit>> ReadPlayerText(HANDLE process, uintptr_t address) {
    if (!process || address == 0 || address % sizeof(Unit) != 0) return std::nullopt;
    constexpr uintptr_t kPage = 4096;
    std::basic_string<Unit> text;
    uintptr_t at = address;
    Unit chunk[kPage / sizeof(Unit)];
    while (text.size() < kMaxText) {
        const std::size_t want = std::min<std::size_t>((kPage - at % kPage) / sizeof(Unit), kMaxText - text.size());
        SIZE_T got = 0;
        if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(at), chunk, want * sizeof(Unit), &got) ||
            got < sizeof(Unit))
            return text.empty() ? std::nullopt : std::optional<std::basic_string<Unit>>(text);
        const std::size_t units = got / sizeof(Unit);
        const Unit* end = std::find(chunk, chunk + units, Unit{});
        text.append(chunk, static_cast<std::size_t>(end - chunk));
        if (end != chunk + units) break;
        at += units * sizeof(Unit);
    }
    return text;
}

}  // namespace player
