// A page delay as the user typed it (or as the delay field shows a stored one), read the one
// way the panel's save, its preview and the plugin all read it. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace layout {

struct DelayReading {
    enum Outcome { kSeconds, kRefused, kNotANumber };
    Outcome outcome = kRefused;  // kRefused: blank, 0 or less
    int32_t seconds = 0;
    std::string conversionError;  // for kNotANumber: the message the user is shown
};

// The text without the blanks and control characters around it, as a field's number is read.
std::string_view TrimControls(std::string_view text);

// Blanks and control characters around the text are ignored; what is left is a decimal
// integer with an optional sign, within 32 bits, or not a number.
DelayReading ReadDelayText(std::string_view text);

}  // namespace layout
