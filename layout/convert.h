// The layout as the window shows it, and its conversions to and from the record the plugin
// library stores. Plain data and plain C++: the window code and the host tests share it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "layout/record.h"

namespace layout {

constexpr int kNoRow = -1;  // a line with no content radio checked

// Index of "Empty Line" in kContentRows, found rather than assumed.
constexpr int EmptyRowIndex() {
    for (std::size_t i = 0; i < kContentRows.size(); ++i)
        if (kContentRows[i].code == kEmptyCode) return static_cast<int>(i);
    return kNoRow;
}
inline constexpr int kEmptyRow = EmptyRowIndex();
static_assert(kEmptyRow != kNoRow, "the rows include Empty Line");

inline constexpr std::string_view kPortTextLpt1 = "LPT1";
inline constexpr std::string_view kPortTextLpt2 = "LPT2";
inline constexpr std::string_view kPortTextOther = "Other";

// One column of the grid: which content row is checked and which scroll radio.
struct LineState {
    int row = kNoRow;              // index into kContentRows, or kNoRow
    int32_t scroll = kScrollNone;  // kScrollNone, kScrollLeft or kScrollRight

    bool operator==(const LineState&) const = default;
};

// What the window shows. Lines 1,2 are page 1 (top, bottom), lines 3,4 page 2. When a record
// is loaded with one page, lines 3,4 stay kNoRow and the page 2 delay text stays empty: the
// window leaves those controls as they are.
struct WindowLayout {
    std::array<LineState, kLineCount> lines{};
    bool bothPages = false;
    std::array<std::string, kMaxPages> delayTexts;  // whole seconds, as the delay fields show them
    std::string portText;                           // "LPT1", "LPT2", "Other", or whatever was typed
    uint16_t customPort = 0;                        // meaningful with "Other"

    bool operator==(const WindowLayout&) const = default;
};

// A record with its page block held by value, 40 bytes; entries past pageCount are zero.
struct LayoutRecord {
    int32_t pageCount = 0;
    std::array<PageEntry, kMaxPages> pages{};
    uint32_t port = kPortNone;

    // A header pointing at this record's own block, valid while the record lives.
    RecordHeader Header() { return RecordHeader{pageCount, pages.data()}; }
};

bool operator==(const PageEntry& a, const PageEntry& b);
bool operator==(const LayoutRecord& a, const LayoutRecord& b);

// Rows.
int32_t ContentCodeOfRow(int row);             // 0 for kNoRow, Empty Line or out of range
int RowIndexForCode(int32_t code);             // any code but 10..20 gives kEmptyRow
bool IsScrollingRow(int row);                  // false for kNoRow or out of range
std::optional<int> RowIndexForStem(std::string_view stem);

// Content radio names: stem + column digit 1..4, e.g. "SongButton3".
struct RadioRef {
    int row;
    int column;  // 1..kLineCount

    bool operator==(const RadioRef&) const = default;
};
std::string ContentRadioName(int row, int column);  // empty when either is out of range
std::optional<RadioRef> ParseContentRadioName(std::string_view name);

// One line from a page entry's codes: the scroll code counts only on a scrolling row,
// where 1 is left and every other value right.
LineState LineFromCodes(int32_t content, int32_t scroll);

// Stored milliseconds as the delay field shows them: whole seconds, remainder dropped,
// no leading zeros; 1,000,000 ms or more shows "999".
std::string DelayText(uint32_t delayMs);

// Stored port as the port box shows it; nullopt for port 0.
struct PortChoice {
    std::string text;
    uint16_t customPort = 0;
};
std::optional<PortChoice> PortChoiceForValue(uint32_t port);
uint32_t PortValueForChoice(std::string_view text, uint16_t customPort);  // 0 for any other text

// Loading. nullopt when the record is unusable (page count 0 or less, port 0, no page
// block); the window then shows DefaultWindowLayout(). Page counts above 2 count as 2.
std::optional<WindowLayout> RecordToWindow(uint32_t port, const RecordHeader& header);

// Saving. The delays come as whole seconds that the window has already read and checked
// from its delay fields; delayTexts is not looked at. Seconds are multiplied modulo 2^32.
LayoutRecord WindowToRecord(const WindowLayout& window, uint32_t page1Seconds, uint32_t page2Seconds);

// The layout shown when nothing usable is stored.
LayoutRecord DefaultRecord();
WindowLayout DefaultWindowLayout();

}  // namespace layout
