// The frame the module shows: a pure function of the layout as the window shows it, the
// page and the time each row has been scrolling, the track, the clock and the module's size.
// Plain C++: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/charset.h"
#include "display/module_size.h"
#include "display/track.h"

namespace display {

constexpr int kMinWidth = 8;
constexpr int kMaxWidth = 40;   // widths outside kMinWidth..kMaxWidth are clamped (four rows: kMaxFourRowWidth)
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
    std::vector<std::vector<uint8_t>> rows = std::vector<std::vector<uint8_t>>(kMinRows);  // 2 or 4, width codes each
    std::array<std::optional<Glyph>, kCustomCells> custom;  // patterns of the custom codes in use

    // The pattern a cell shows: the custom pattern for codes 0-7, else the standard set's.
    const Glyph& CellGlyph(uint8_t code) const;
    int CustomInUse() const;
    int RowCount() const { return static_cast<int>(rows.size()); }
    // The rows in ASCII stand-ins, each exactly width characters, joined by "\r\n".
    std::string Text() const;
    bool operator==(const Frame&) const = default;
};

// One line's codes after scrolling: a scrolling line longer than the width moves one
// character per kScrollStepMs over (text + kScrollGap blanks), leftwards for scroll code 1,
// rightwards otherwise; anything that fits, and every fixed line, stands left-aligned, cut
// at the width and padded with blanks.
std::vector<uint8_t> ScrolledLine(std::string_view codes, bool scrolling, int32_t scroll, uint64_t scrollMs,
                                  int width);

// The layout's line (0-3) a row shows: on two rows the page's top and bottom line (page 0
// or 1; anything else shows page 1), on four rows line `row` itself, whatever the page;
// -1 for a row that stays blank (rows 3 and 4 of four while page 2 is off).
int LineOfRow(const LayoutShown& layout, int page, int rows, int row);

// rows: 4, else 2 (RowsOf); rowScrollMs: how long each row's line has been scrolling. A
// four-row frame is at most kMaxFourRowWidth wide.
Frame Render(const LayoutShown& layout, int page, std::array<uint64_t, kMaxRows> rowScrollMs, const TrackInfo& track,
             TimeOfDay time, std::string_view programVersion, int width, int rows,
             CharacterTable table = CharacterTable::Hd44780);

// The frame while the player is stopped: the time in big digits (display/clock.h) on rows 1
// and 2; on four rows, rows 3 and 4 as Render shows them. Nullopt at a width too narrow
// for the clock, where the layout shows instead.
std::optional<Frame> RenderClock(const LayoutShown& layout, std::array<uint64_t, kMaxRows> rowScrollMs,
                                 const TrackInfo& track, TimeOfDay time, std::string_view programVersion, int width,
                                 int rows);

// The pattern of a custom code: the progress bar's partial cells (0-3), the clock's (4-7).
Glyph CustomPattern(uint8_t code);

bool IsScrollingContent(int32_t contentCode);

}  // namespace display
