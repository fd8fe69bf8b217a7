// The player's window messages that the preview and the plugin ask, and the bounded read of a
// string the player hands over by address. Win32 only.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "player/answers.h"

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
    kGetListFile = 211,
    kGetListTitle = 212,
};

// Up to kMaxText characters at `address` in `process`, stopping at the NUL.
// The address may be anything, so it is read through the system's checked copy a page at a
// time: a string that ends just before an unreadable page is still read. nullopt when the
// first byte cannot be read.
inline std::optional<std::string> ReadPlayerString(HANDLE process, uintptr_t address) {
    if (!process || address == 0) return std::nullopt;
    constexpr uintptr_t kPage = 4096;
    std::string text;
    uintptr_t at = address;
    char chunk[kPage];
    while (text.size() < kMaxText) {
        const std::size_t want = std::min<std::size_t>(kPage - at % kPage, kMaxText - text.size());
        SIZE_T got = 0;
        if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(at), chunk, want, &got) || got == 0)
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
        const char* end = std::find(chunk, chunk + got, '\0');
        text.append(chunk, static_cast<std::size_t>(end - chunk));
        if (end != chunk + got) break;
        at += got;
    }
    return text;
}

}  // namespace player
