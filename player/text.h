// The player's text as the program keeps it: Unicode, in UTF-8, from the query that read it
// to the one place that turns it into module codes (display/charset.h). Plain C++: no
// Windows header, so the engine and the host tests use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace player {

constexpr char32_t kReplacement = 0xFFFD;  // what a broken UTF-8 sequence decodes to

inline void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 as the player gives it to UTF-8. A surrogate without its other half (a hostile
// answer, or a pair cut by the read's bound) is dropped.
inline std::string Utf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
                ++i;
            }
        } else if (u < 0xDC00 || u >= 0xE000) {
            AppendUtf8(u, out);
        }
    }
    return out;
}

// The code point at `at`, moving `at` past it; kReplacement for a byte that starts no
// well-formed sequence (overlong forms, surrogates and values past U+10FFFF included), which
// then counts as one character.
inline char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0 || lead > 0xF4) return kReplacement;
    char32_t c = lead & (0x3F >> more);
    std::size_t i = at;
    for (int k = 0; k < more; ++k, ++i) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        c = c << 6 | (byte(i) & 0x3F);
    }
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kReplacement;
    at = i;
    return c;
}

// The text cut after `count` characters (code points, or broken bytes).
inline std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) NextCodePoint(text, at);
    return text.substr(0, at);
}

}  // namespace player
