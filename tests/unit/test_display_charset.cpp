// The module's character set, the text mapping and the window text's stand-ins.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "display/charset.h"
#include "display/track.h"

namespace {

using namespace display;

// A glyph drawn as eight strings of five dots, for cases that read like the table.
Glyph Drawn(std::initializer_list<const char*> rows) {
    Glyph g;
    int r = 0;
    for (const char* row : rows) {
        for (int c = 0; c < kGlyphColumns; ++c)
            if (row[c] == '#') g.rows[r] |= static_cast<uint8_t>(1 << (kGlyphColumns - 1 - c));
        ++r;
    }
    return g;
}

TEST(DisplayCharset, PatternsOfCodesThatDifferFromAscii) {
    struct Case {
        uint8_t code;
        Glyph want;
    } cases[] = {
        {'A', Drawn({".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "....."})},
        {'g', Drawn({".....", ".####", "#...#", "#...#", ".####", "....#", ".###.", "....."})},
        {0x5C, Drawn({"#...#", ".#.#.", "#####", "..#..", "#####", "..#..", "..#..", "....."})},  // yen
        {0x7E, Drawn({".....", "..#..", "...#.", "#####", "...#.", "..#..", ".....", "....."})},  // arrow right
        {0x7F, Drawn({".....", "..#..", ".#...", "#####", ".#...", "..#..", ".....", "....."})},  // arrow left
        {kFullCell, Drawn({"#####", "#####", "#####", "#####", "#####", "#####", "#####", "#####"})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, GlyphFor(c.code)) << "code " << int(c.code);
}

TEST(DisplayCharset, TableCoversPrintableAsciiWithDistinctPatterns) {
    std::set<std::array<uint8_t, kGlyphRows>> seen;
    for (int code = 0x20; code <= 0x7F; ++code) {
        ASSERT_TRUE(HasGlyph(static_cast<uint8_t>(code))) << code;
        const Glyph& g = GlyphFor(static_cast<uint8_t>(code));
        EXPECT_EQ(0, g.rows[7]) << "cursor row lit in code " << code;
        for (uint8_t row : g.rows) EXPECT_EQ(0, row & ~0x1F) << "dot outside the cell in code " << code;
        EXPECT_TRUE(seen.insert(g.rows).second) << "code " << code << " repeats another pattern";
    }
    for (int code : {0, 7, 0x1F, 0x80, 0xA5, 0xFE}) EXPECT_FALSE(HasGlyph(static_cast<uint8_t>(code))) << code;
}

TEST(DisplayCharset, AnsiToModuleCodes) {
    struct Case {
        std::string ansi;
        std::string codes;
    } cases[] = {
        {"Hello, World! 123", "Hello, World! 123"},
        {"C:\\Music\\a.mp3", "C:/Music/a.mp3"},
        {"~home", "-home"},
        {"`q` {x}", "'q' (x)"},
        {"\xC0\xC9\xEE\xF6\xFC\xD1\xE7\xDF", "AEiouNc?"},  // accented letters to their base, sharp s has none
        {"\x93quoted\x94 \x96 dash", "\"quoted\" - dash"},
        {std::string("\x01\t\x7F\x80\xA5\xFF", 6), "???\?\?y"},
        {std::string("a\0b", 3), "a?b"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.codes, ModuleText(c.ansi)) << c.ansi;
    // Every ANSI character lands on a code that has a pattern and a stand-in.
    for (int c = 0; c < 256; ++c) {
        const uint8_t code = ModuleCode(static_cast<char>(c));
        EXPECT_TRUE(HasGlyph(code)) << c;
        EXPECT_TRUE(StandIn(code).has_value()) << c;
    }
}

TEST(DisplayCharset, StandInsAreOneToOne) {
    std::set<char> used;
    int codes = 0;
    for (int code = 0; code < 256; ++code) {
        const auto s = StandIn(static_cast<uint8_t>(code));
        if (!s) continue;
        ++codes;
        EXPECT_GE(*s, 0x20);
        EXPECT_LT(*s, 0x7F);
        EXPECT_TRUE(used.insert(*s).second) << "stand-in " << *s << " used twice";
        EXPECT_EQ(code, CodeOfStandIn(*s)) << *s;
    }
    EXPECT_EQ(95, codes) << "every printable ASCII character stands for exactly one code";
    struct Case {
        uint8_t code;
        char standIn;
    } cases[] = {{0, '`'}, {1, '{'}, {2, '}'}, {3, '~'}, {kFullCell, '\\'}, {'#', '#'}, {' ', ' '}};
    for (const auto& c : cases) EXPECT_EQ(c.standIn, StandIn(c.code)) << int(c.code);
    for (int code : {4, 7, 0x5C, 0x60, 0x7B, 0x7D, 0x7E, 0x7F, 0x80}) EXPECT_FALSE(StandIn(static_cast<uint8_t>(code)));
}

TEST(DisplayCharset, PartialCellsLightColumnsFromTheLeft) {
    EXPECT_EQ(Drawn({"#....", "#....", "#....", "#....", "#....", "#....", "#....", "#...."}), PartialCell(0));
    EXPECT_EQ(Drawn({"###..", "###..", "###..", "###..", "###..", "###..", "###..", "###.."}), PartialCell(2));
    EXPECT_EQ(Drawn({"####.", "####.", "####.", "####.", "####.", "####.", "####.", "####."}), PartialCell(3));
}

}  // namespace
