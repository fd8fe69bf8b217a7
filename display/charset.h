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

// Module code for one ANSI character, after the table in CHARACTERS.md: what the set shows
// as ASCII stays; what it lacks or shows differently becomes a look-alike or '?'.
uint8_t ModuleCode(char ansi);
std::string ModuleText(std::string_view ansi);  // code for code, same length

// The ASCII stand-in of a code that a frame can hold, one-to-one: nullopt for a code that
// no frame contains. Custom cells 0-3 are the progress bar's partial cells.
std::optional<char> StandIn(uint8_t code);
std::optional<uint8_t> CodeOfStandIn(char standIn);
std::string StandInText(std::string_view codes);  // '?' for a code without a stand-in

}  // namespace display
