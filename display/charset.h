// The display module's character set and how text reaches it: the 5 x 8 pattern of every
// code our frames can hold, the one mapping from Unicode text to module codes, and the ANSI
// stand-in of each code that the display control's window text uses.
// Plain C++: no Windows header; the preview window and the host tests share it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 8;
constexpr int kCustomCells = 8;  // codes 0-7: patterns the frame brings along

// Eight rows, top first; bit 4 is the leftmost dot of a row, bit 0 the rightmost.
struct Glyph {
    std::array<uint8_t, kGlyphRows> rows{};

    bool operator==(const Glyph&) const = default;
};

// The pattern of a code of the module's standard set. Codes 0-7 (custom cells) and codes
// the table leaves out give a blank pattern; HasGlyph says which codes the table holds.
const Glyph& GlyphFor(uint8_t code);
bool HasGlyph(uint8_t code);

// The full cell of the standard set (all 40 dots lit): the progress bar's full cell.
constexpr uint8_t kFullCell = 0xFF;

// Module codes for text in UTF-8 (player/text.h), after the table in CHARACTERS.md, in its
// order of preference: the ROM's own glyph (ASCII, the few Latin and Greek letters it has,
// katakana with their voicing marks), one Latin transliteration per script, an ASCII
// look-alike for punctuation, else kPlaceholder. A character may become several codes
// (ж is "zh", が is カ and the voicing mark) or none (a combining mark, a zero-width space).
// The character table of the module: the HD44780's A00 (the parallel module, the Matrix
// Orbital modules), or ASCII alone (the packet modules, whose upper half is a table of their
// own): then every character goes on to its transliteration, kana to their Hepburn romaji.
enum class CharacterTable { Hd44780, Ascii };
std::string ModuleText(std::string_view utf8, CharacterTable table = CharacterTable::Hd44780);
constexpr uint8_t kPlaceholder = '?';

// The ANSI stand-in of a code that a frame can hold: the character itself, for the progress
// bar's cells (custom codes 0-3 and the full cell) ` { } ~ and \, for the big clock's (4-7)
// ^ _ = :; '?' for a glyph of the upper half that ANSI lacks (katakana, most Greek letters);
// nullopt for a code that no frame contains.
// `, {, }, ^, _, = and : thus stand for two codes each, '?' for itself and those glyphs;
// CodesOfStandIn gives every code a character stands for (none, one, or a custom cell and
// then the character, or '?' and then the glyphs).
std::optional<char> StandIn(uint8_t code);
std::vector<uint8_t> CodesOfStandIn(char standIn);
std::string StandInText(std::string_view codes);  // '?' for a code without a stand-in

}  // namespace display
