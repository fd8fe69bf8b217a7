// The time in big digits, shown while the player is stopped: hours and minutes over two rows,
// each digit three cells wide, built from the ROM's blank and full cell and four custom
// patterns (codes 4-7; the progress bar keeps 0-3), so every module and the preview show the
// same cells. Plain C++: the time and its format come in from the caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "display/charset.h"
#include "display/track.h"

namespace display {

constexpr int kBigDigitColumns = 3;
constexpr int kBigClockColumns = 4 * kBigDigitColumns + 1;  // two digits, the colon, two digits
constexpr int kBigClockRows = 2;
constexpr int kColonOnMs = 500;  // of each second, from its start

// The clock's custom codes and their patterns.
constexpr uint8_t kTopBarCode = 4, kBottomBarCode = 5, kBothBarsCode = 6, kColonDotCode = 7;
bool IsClockCode(uint8_t code);
Glyph ClockPattern(uint8_t code);  // blank for a code that is not the clock's

// The leftmost column of the clock, centred on the width; whether a width has room for it.
constexpr int BigClockLeft(int width) { return (width - kBigClockColumns) / 2; }
constexpr bool FitsBigClock(int width) { return width >= kBigClockColumns; }

// The codes of one digit (0-9): its top row and its bottom row, kBigDigitColumns each.
using BigDigit = std::array<std::array<uint8_t, kBigDigitColumns>, kBigClockRows>;
const BigDigit& BigDigitCells(int digit);

// The two rows of the clock at `width` (>= kBigClockColumns): the hours in the time's format
// (12 hours: 1-12; a single hour digit without a leading zero leaves its place blank), the
// colon lit for the first kColonOnMs of each second, the minutes.
std::array<std::vector<uint8_t>, kBigClockRows> BigClockRows(TimeOfDay time, int width);

// The hours of a time pattern as the system's locale gives it ("HH:mm:ss", "h:mm:ss tt"):
// H is 24 hours, h 12, doubled with a leading zero; text in single quotes is not a pattern.
// Nullopt for a pattern without hours.
struct HoursFormat {
    bool hours24 = true;
    bool leadingZero = true;
};
std::optional<HoursFormat> HoursFormatOf(std::string_view pattern);
// The clock as the system gives it: its local time and the locale's time pattern (24 hours
// with a leading zero where the pattern has no hours).
TimeOfDay TimeOfDayFrom(int hour, int minute, int second, int millisecond, std::string_view timePattern);

}  // namespace display
