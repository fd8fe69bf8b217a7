// The frame the module shows: a pure function of the layout as the window shows it, the
// page and the time each line has been scrolling, the track, the clock and the width.
// Plain C++: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/charset.h"
#include "display/module.h"
#include "display/track.h"

namespace display {

constexpr int kMinWidth = 8;
constexpr int kMaxWidth = 40;   // widths outside kMinWidth..kMaxWidth are clamped
constexpr int kScrollStepMs = 250;  // one character per step
constexpr int kScrollGap = 4;       // blanks between the end of a text and its next start

// The layout as the window shows it right now, saved or not. Lines 1,2 are page 1 (top,
// bottom), lines 3,4 page 2. A delay is nullopt when its field would not pass the save's
// validation (blank, 0, a blank inside).
struct LayoutShown {
    struct Line {
        int32_t content = 0;  // content code; anything but 10-20 shows as "Empty Line"
        int32_t scroll = 0;   // 1 left; 2, and 0 on a scrolling row, right (as a load reads it)
        bool operator==(const Line&) const = default;
    };
    std::array<Line, 4> lines{};
    bool bothPages = false;
    std::array<std::optional<unsigned>, 2> delaySeconds{};

    bool operator==(const LayoutShown&) const = default;
};

struct Frame {
    int width = 16;
    std::array<std::vector<uint8_t>, kRows> rows;  // exactly width codes each
    std::array<std::optional<Glyph>, kCustomCells> custom;  // patterns of the custom codes in use

    // The pattern a cell shows: the custom pattern for codes 0-7, else the standard set's.
    const Glyph& CellGlyph(uint8_t code) const;
    int CustomInUse() const;
    // The two rows in ASCII stand-ins, each exactly width characters, joined by "\r\n".
    std::string Text() const;
    bool operator==(const Frame&) const = default;
};

// One line's codes after scrolling: a scrolling line longer than the width moves one
// character per kScrollStepMs over (text + kScrollGap blanks), leftwards for scroll code 1,
// rightwards otherwise; anything that fits, and every fixed line, stands left-aligned, cut
// at the width and padded with blanks.
std::vector<uint8_t> ScrolledLine(std::string_view codes, bool scrolling, int32_t scroll, uint64_t scrollMs,
                                  int width);

// page: 0 or 1 (anything else shows page 1); rowScrollMs: how long the top and bottom line
// of that page have been scrolling.
Frame Render(const LayoutShown& layout, int page, std::array<uint64_t, kRows> rowScrollMs, const TrackInfo& track,
             TimeOfDay time, std::string_view programVersion, int width);

bool IsScrollingContent(int32_t contentCode);

}  // namespace display
