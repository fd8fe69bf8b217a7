// Frames that both module drivers' tests show: hand-made ones, the engine's for a layout at a
// time, and the table of frame sequences that each driver has to bring its module to.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "display/render.h"

namespace testing_support {

// A frame of text (module codes), one string a row, and the custom patterns it names.
inline display::Frame RowsFrame(int width, std::vector<std::string> rows,
                                std::initializer_list<std::pair<int, display::Glyph>> custom = {}) {
    display::Frame f;
    f.width = width;
    f.rows.clear();
    for (std::string& row : rows) {
        row.resize(static_cast<std::size_t>(width), ' ');
        f.rows.emplace_back(row.begin(), row.end());
    }
    for (const auto& [n, g] : custom) f.custom[n] = g;
    return f;
}

inline display::Frame TextFrame(int width, std::string top, std::string bottom,
                                std::initializer_list<std::pair<int, display::Glyph>> custom = {}) {
    return RowsFrame(width, {std::move(top), std::move(bottom)}, custom);
}

inline display::Glyph Stripes(int n) {
    display::Glyph g;
    for (int r = 0; r < display::kGlyphRows; ++r) g.rows[r] = static_cast<uint8_t>((n * 5 + r * 3 + 1) & 0x1F);
    return g;
}

// The frames of the engine for a layout at a time: what the plugin sends. On four rows lines
// 3 and 4 hold the title scrolling left and the file name scrolling right.
inline display::Frame Rendered(int32_t top, int32_t bottom, uint64_t ms, int width, int rows = 2) {
    display::LayoutShown l;
    l.lines = {{{top, 1}, {bottom, 2}, {16, 1}, {18, 2}}};
    l.bothPages = true;
    l.delaySeconds = {10u, 10u};
    display::TrackInfo t = display::SampleTrack(ms);
    t.positionMs = static_cast<uint32_t>(ms % display::kSampleLengthMs);
    return display::Render(l, 0, {ms, ms, ms / 2, ms}, t, {12, 34, 56}, "1.0.0", width, rows);
}

// Sequences of frames, shown one after the other 125 ms apart, and what the module's glass
// shows after the last one, written out by hand: the parallel and the Matrix Orbital module
// show the HD44780's character table; a packet module shows '?' for what its table has not
// where the HD44780's has it, and the full cell as a custom character (code 7) of its own.
struct FrameCase {
    const char* name;
    std::vector<display::Frame> frames;
    std::vector<std::string> glass;
    std::vector<std::string> packetGlass = {};  // empty: as glass
};
inline std::vector<FrameCase> ModuleFrameCases() {
    display::Frame allCustom = TextFrame(20, std::string("\0\1\2\3\4\5\6\7", 8) + "custom", "\7\6\5\4\3\2\1\0");
    for (int n = 0; n < display::kCustomCells; ++n) allCustom.custom[n] = Stripes(n);
    display::Frame upperHalf = TextFrame(16, "\xDF\xE1\xEF\xF5\xE2\xEE\xE4", "\xFF\xA5\xFD");
    display::Frame wide = TextFrame(40, std::string(40, 'W'), "forty columns end at 0x27 and 0x67.....!");
    display::Frame undefined = TextFrame(16, "\x08\x10\x1F\x80\x9F|", "\x02 unused ~\x7F", {{1, Stripes(1)}});
    display::Frame progress = TextFrame(16, "\xFF\xFF\xFF\1 \7", "Playing     1:05", {{1, Stripes(1)}});
    return {
        {"fixed 16", {Rendered(10, 12, 1000, 16)}, {"Playing     0:01", "Time    12:34:56"}},
        {"fixed 20", {Rendered(13, 14, 1000, 20)}, {"WinAMP v2.91        ", "QUIL v1.0.0         "}},
        {"scrolling title, 16", {Rendered(16, 18, 0, 16), Rendered(16, 18, 250, 16), Rendered(16, 18, 500, 16),
                                 Rendered(16, 18, 750, 16)},
         {"a Brightwater - ", "   C:/Music/Orla"}},
        {"scrolling, 20", {Rendered(19, 15, 0, 20), Rendered(19, 15, 250, 20), Rendered(19, 15, 5000, 20)},
         {".org:8000/kessel-qua", " of 12 - Playing    "}},
        {"progress bar with its partial cells", {Rendered(11, 10, 1000, 20), Rendered(11, 10, 3000, 20),
                                                  Rendered(11, 10, 5500, 20), Rendered(11, 10, 9000, 20)},
         {"\3                   ", "Playing         0:09"}},
        {"the progress bar's full cells, and code 7 without a pattern", {progress},
         {"\xFF\xFF\xFF\1            ", "Playing     1:05"}, {"\7\7\7\1            ", "Playing     1:05"}},
        {"all 8 custom codes", {allCustom},
         {std::string("\0\1\2\3\4\5\6\7custom      ", 20), std::string("\7\6\5\4\3\2\1             ", 20)}},
        {"upper half of the ROM", {upperHalf}, {"\xDF\xE1\xEF\xF5\xE2\xEE\xE4         ", "\xFF\xA5\xFD             "},
         {"???????         ", "\7??             "}},
        {"codes no table defines, and a custom code without a pattern", {undefined},
         {"     |          ", "  unused ~\x7F     "}, {"?????|          ", "  unused ??     "}},
        {"40 columns", {wide},
         {std::string(40, 'W'), "forty columns end at 0x27 and 0x67.....!"}},
        {"width changes", {Rendered(16, 17, 0, 16), Rendered(16, 17, 0, 20), Rendered(16, 17, 0, 8)},
         {"Orla Bri", "128 kbps"}},
    };
}

// A model's faults, one a line: empty when it took everything.
template <class Model>
std::string Faults(const Model& m) {
    std::string all;
    for (const auto& f : m.Faults()) all += f + "\n";
    return all;
}

// The random drivers' seed: QUIL_MODULE_SEED repeats a run.
inline uint64_t Seed() {
    if (const char* s = std::getenv("QUIL_MODULE_SEED")) return std::strtoull(s, nullptr, 10);
    return std::random_device{}();
}

}  // namespace testing_support
