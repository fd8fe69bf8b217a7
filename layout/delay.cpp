/*
 * Reads a typed delay in two steps, trimming what surrounds the number and then converting the
 * rest, and sorts the result into usable, refused or not a number.
 */
#include "layout/delay.h"

namespace layout {
namespace {

// A decimal integer with an optional sign; false when the text is none.
bool ToInteger(std::string_view text, int32_t& out) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    // The negative limit is one larger because -2147483648 fits in 32 bits. Testing after each
    // digit also keeps the 64-bit value from overflowing on long input.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > limit) return false;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

}  // namespace

// The unsigned casts keep bytes from 128 up from counting as negative and being trimmed.
std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

DelayReading ReadDelayText(std::string_view fieldText) {
    DelayReading reading;
    const std::string_view text = TrimControls(fieldText);
    // Blank text keeps the defaults, kRefused with 0 seconds, and sets no error message.
    if (text.empty()) return reading;
    if (!ToInteger(text, reading.seconds)) {
        reading.outcome = DelayReading::kNotANumber;
        reading.conversionError = "'" + std::string(text) + "' is not a valid integer value";
        return reading;
    }
    reading.outcome = reading.seconds < 1 ? DelayReading::kRefused : DelayReading::kSeconds;
    return reading;
}

}  // namespace layout
