// Numbers as text, zero-padded, without the printf family: in the Windows build the C
// runtime's own printf is replaced by mingw's, a whole formatter linked for a few digits.
#pragma once

#include <charconv>
#include <string>

namespace layout {

// `value` in `base` (upper-case letters), at least `width` digits with leading zeros.
inline std::string Digits(unsigned value, unsigned width = 1, int base = 10) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, base).ptr;
    std::string out(text, end);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (out.size() < width) out.insert(0, width - out.size(), '0');
    return out;
}

}  // namespace layout
