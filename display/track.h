// What the preview shows about a track, the made-up track it plays when no player answers,
// and the text of each content kind. Plain C++: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/charset.h"

namespace display {

enum PlayState : int { kStopped = 0, kPlaying = 1, kPaused = 3 };

struct TrackInfo {
    std::string title;     // UTF-8 (player/text.h)
    std::string fileName;  // UTF-8, as the player gives it (a full path)
    std::string url;       // stream address; empty for a local file
    int playState = kStopped;
    uint32_t positionMs = 0;
    uint32_t lengthMs = 0;         // 0: unknown
    int playlistPosition = 0;      // 1-based; 0 when there is no entry
    int playlistLength = 0;
    unsigned sampleRateKHz = 0;
    unsigned bitRateKbps = 0;
    unsigned channels = 0;
    std::array<uint8_t, 10> eqBands{};  // 0-63 raw as the player gives them: 0 is +20 dB, 63 is -20 dB
    uint8_t eqPreamp = 31;
    bool eqOn = false;
    std::string playerVersion;  // e.g. "2.91"; empty when unknown

    bool operator==(const TrackInfo&) const = default;
};

// The PC's local time and the user's format for it, as the caller reads them from the system.
struct TimeOfDay {
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    bool hours24 = true;     // else 1-12
    bool leadingZero = true;  // of the hours: "09:05", else " 9:05"
};

// A made-up track of 3:30 that plays in real time and starts over; title and file name
// are longer than 20 characters, and it comes from a stream, so "Current URL" has an address.
constexpr uint32_t kSampleLengthMs = 210000;
TrackInfo SampleTrack(uint64_t elapsedMs);

// The line of one content code (layout::kContentRows) as module codes (charset.h), before
// scrolling and cutting: fixed kinds are laid out for the width, scrolling kinds are their
// whole text. A code that is no content code gives an empty line, as "Empty Line" does.
// "Progress Bar" is exactly width cells: the full cell, one partial cell of 1-4 lit
// columns (custom codes 0-3) and blanks.
std::string ContentText(int32_t contentCode, const TrackInfo& track, TimeOfDay time,
                        std::string_view programVersion, int width,
                        CharacterTable table = CharacterTable::Hd44780);

// The patterns of the partial cells: code c lights the c+1 leftmost columns.
Glyph PartialCell(uint8_t code);
constexpr int kPartialCells = 4;

}  // namespace display
