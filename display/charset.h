// The display module's character set and how text reaches it: the 5 x 8 pattern of every
// code our frames can hold, the mapping from 8-bit ANSI text to module codes, and the ASCII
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

    bool Dot(int row, int column) const { return (rows[row] >> (kGlyphColumns - 1 - column)) & 1; }
    bool operator==(const Glyph&) const = default;
};

// The pattern of a code of the module's standard set. Codes 0-7 (custom cells) and codes
// the table leaves out give a blank pattern; HasGlyph says which codes the table holds.
const Glyph& GlyphFor(uint8_t code);
bool HasGlyph(uint8_t code);

// The full cell of the standard set (all 40 dots lit): the progress bar's full cell.
constexpr uint8_t kFullCell = 0xFF;

// Module code for one ANSI character, after the table in CHARACTERS.md: what the set shows
// as ASCII stays, the few others it has (degree sign, umlauts, ...) get the module's code;
// what it lacks or shows differently becomes a look-alike or '?'.
uint8_t ModuleCode(char ansi);
std::string ModuleText(std::string_view ansi);  // code for code, same length

// The ANSI stand-in of a code that a frame can hold: the character itself, and for the
// progress bar's cells (custom codes 0-3 and the full cell) ` { } ~ and \; nullopt for a code
// that no frame contains. `, { and } thus stand for two codes each; CodesOfStandIn gives
// every code a character stands for (none, one, or a progress cell and then the character).
std::optional<char> StandIn(uint8_t code);
std::vector<uint8_t> CodesOfStandIn(char standIn);
std::string StandInText(std::string_view codes);  // '?' for a code without a stand-in

}  // namespace display
