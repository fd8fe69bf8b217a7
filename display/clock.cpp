// The big digits: bars at the top and bottom of a cell, the full cell for the strokes.
#include "display/clock.h"

#include <algorithm>

namespace display {
namespace {

constexpr uint8_t F = kFullCell;
constexpr uint8_t _ = ' ';
constexpr uint8_t T = kTopBarCode;     // a bar along the top of the cell
constexpr uint8_t B = kBottomBarCode;  // along the bottom: the middle bar in the top row
constexpr uint8_t X = kBothBarsCode;

// As seven segments would draw them, the strokes a cell wide; the middle bar sits at the
// bottom of the top row, a little above the middle, as in print.
constexpr BigDigit kDigits[10] = {
    {{{F, T, F}, {F, B, F}}},  // 0
    {{{_, F, _}, {_, F, _}}},  // 1: in the middle, clear of its neighbours
    {{{X, X, F}, {F, B, B}}},  // 2
    {{{X, X, F}, {B, B, F}}},  // 3
    {{{F, B, F}, {_, _, F}}},  // 4
    {{{F, X, X}, {B, B, F}}},  // 5
    {{{F, X, X}, {F, B, F}}},  // 6
    {{{T, T, F}, {_, _, F}}},  // 7
    {{{F, X, F}, {F, B, F}}},  // 8
    {{{F, X, F}, {B, B, F}}},  // 9
};

constexpr uint8_t kBar = 0x1F;   // a row of five dots
constexpr uint8_t kDot = 0x0E;   // the middle three
constexpr int kBarRows = 3;

int Wrap(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

}  // namespace

bool IsClockCode(uint8_t code) { return code >= kTopBarCode && code <= kColonDotCode; }

Glyph ClockPattern(uint8_t code) {
    Glyph g;
    const bool top = code == kTopBarCode || code == kBothBarsCode;
    const bool bottom = code == kBottomBarCode || code == kBothBarsCode;
    for (int r = 0; r < kBarRows; ++r) {
        if (top) g.rows[r] = kBar;
        if (bottom) g.rows[kGlyphRows - 1 - r] = kBar;
    }
    // The same dot in both rows: two dots evenly either side of the digits' middle.
    if (code == kColonDotCode)
        for (int r = 2; r < 2 + kBarRows; ++r) g.rows[r] = kDot;
    return g;
}

const BigDigit& BigDigitCells(int digit) { return kDigits[Wrap(digit, 10)]; }

std::array<std::vector<uint8_t>, kBigClockRows> BigClockRows(TimeOfDay time, int width) {
    width = std::max(width, kBigClockColumns);
    std::array<std::vector<uint8_t>, kBigClockRows> rows;
    for (auto& row : rows) row.assign(static_cast<std::size_t>(width), ' ');
    int hour = Wrap(time.hour, 24);
    if (!time.hours24) hour = hour % 12 == 0 ? 12 : hour % 12;
    const int minute = Wrap(time.minute, 60);
    const int digits[4] = {hour / 10, hour % 10, minute / 10, minute % 10};
    const int left = BigClockLeft(width);
    const auto put = [&](int column, int r, uint8_t code) { rows[r][static_cast<std::size_t>(left + column)] = code; };
    for (int d = 0; d < 4; ++d) {
        if (d == 0 && digits[0] == 0 && !time.leadingZero) continue;
        const int at = d * kBigDigitColumns + (d >= 2 ? 1 : 0);
        for (int r = 0; r < kBigClockRows; ++r)
            for (int c = 0; c < kBigDigitColumns; ++c) put(at + c, r, BigDigitCells(digits[d])[r][c]);
    }
    if (Wrap(time.millisecond, 1000) < kColonOnMs)
        for (int r = 0; r < kBigClockRows; ++r) put(2 * kBigDigitColumns, r, kColonDotCode);
    return rows;
}

std::optional<HoursFormat> HoursFormatOf(std::string_view pattern) {
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'') quoted = !quoted;
        if (quoted || (c != 'H' && c != 'h')) continue;
        return HoursFormat{c == 'H', i + 1 < pattern.size() && pattern[i + 1] == c};
    }
    return std::nullopt;
}

TimeOfDay TimeOfDayFrom(int hour, int minute, int second, int millisecond, std::string_view timePattern) {
    const HoursFormat format = HoursFormatOf(timePattern).value_or(HoursFormat{});
    return TimeOfDay{hour, minute, second, millisecond, format.hours24, format.leadingZero};
}

}  // namespace display
