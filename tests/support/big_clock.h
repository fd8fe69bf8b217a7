// Reads the time in big digits back from what a module shows: the cells' dot patterns (of
// its character memory, or of a picture of it), matched against the digits as
// display/CHARACTERS.md draws them, written out here. Plain C++, for the Wine tests of the
// plugin and the preview alike.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

using CellDots = std::array<uint8_t, 8>;  // top row first, bit 4 the leftmost dot

// The kinds of cell the digits are made of: F full, _ blank, T a bar of three rows along the
// top, B along the bottom, X both; and the colon's dot, three by three in the middle of rows 2-4.
inline CellDots ClockCell(char kind) {
    CellDots d{};
    for (int r = 0; r < 8; ++r) {
        const bool top = r < 3 && (kind == 'T' || kind == 'X'), bottom = r >= 5 && (kind == 'B' || kind == 'X');
        if (kind == 'F' || top || bottom) d[r] = 0x1F;
        if (kind == ':' && r >= 2 && r <= 4) d[r] = 0x0E;
    }
    return d;
}

// Each digit's top row, then its bottom row.
constexpr const char* kBigDigits[10] = {"FTFFBF", "_F__F_", "XXFFBB", "XXFBBF", "FBF__F",
                                        "FXXBBF", "FXXFBF", "TTF__F", "FXFFBF", "FXFBBF"};

// The clock on rows 1 and 2 (0 and 1 here) of a module `width` wide, from cell(row, column):
// "12:34", a blank for an hour digit left out and for the colon while it is off; empty when
// those rows hold no clock (a cell that is no digit's, or anything lit beside the clock).
inline std::string ReadBigClock(const std::function<CellDots(int row, int column)>& cell, int width) {
    const int left = (width - 13) / 2;
    if (left < 0) return {};
    const CellDots blank{};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < width; ++c)
            if ((c < left || c >= left + 13) && cell(r, c) != blank) return {};
    std::string text;
    const int at[4] = {0, 3, 7, 10};
    for (int d = 0; d < 4; ++d) {
        if (d == 2) {
            const CellDots top = cell(0, left + 6), bottom = cell(1, left + 6);
            if (top == ClockCell(':') && bottom == ClockCell(':')) text += ':';
            else if (top == blank && bottom == blank) text += ' ';
            else return {};
        }
        char found = 0;
        for (int digit = -1; digit < 10 && !found; ++digit) {
            bool same = true;
            for (int i = 0; i < 6 && same; ++i)
                same = cell(i / 3, left + at[d] + i % 3) == ClockCell(digit < 0 ? '_' : kBigDigits[digit][i]);
            if (same) found = digit < 0 ? ' ' : static_cast<char>('0' + digit);
        }
        if (!found) return {};
        text += found;
    }
    return text == "     " ? std::string() : text;
}

// The shown clock with its colon lit, for comparing what blinks.
inline std::string ColonLit(std::string clock) {
    if (clock.size() == 5) clock[2] = ':';
    return clock;
}

#ifdef _WIN32
// The clock the module should show at t, in the hours of the user's locale as the system's
// documentation describes its time pattern: H 24 hours, h 12, doubled with a leading zero.
inline std::string ExpectedBigClock(const SYSTEMTIME& t) {
    char pattern[80] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, pattern, sizeof pattern);
    char hours = 'H';
    bool two = true, quoted = false;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '\'') quoted = !quoted;
        if (quoted || (*p != 'H' && *p != 'h')) continue;
        hours = *p;
        two = p[1] == *p;
        break;
    }
    int hour = t.wHour;
    if (hours == 'h') hour = hour % 12 ? hour % 12 : 12;
    char text[16];
    std::snprintf(text, sizeof text, two ? "%02d:%02d" : "%2d:%02d", hour, t.wMinute);
    return text;
}
#endif

}  // namespace testing_support
