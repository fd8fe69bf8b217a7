// The table of frames through every module family, each on its own model: after the frames,
// the glass shows what the table says, written out by hand, with the custom characters'
// patterns, and no model refused a byte on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "module/crystalfontz.h"
#include "module/hd44780.h"
#include "module/serial.h"
#include "tests/model/hd44780_model.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/model/packet_model.h"
#include "tests/unit/module_frames.h"

namespace {

using display::Frame;
using testing_support::Faults;

struct Glass {
    std::vector<std::vector<uint8_t>> rows;
    std::array<std::array<uint8_t, 8>, 8> patterns;
    std::string faults;
};

template <class Model>
void Read(const Model& m, Glass& g, int rows, const std::function<std::vector<uint8_t>(int)>& row) {
    for (int r = 0; r < rows; ++r) g.rows.push_back(row(r));
    for (int n = 0; n < 8; ++n) g.patterns[n] = m.Pattern(n);
    g.faults = Faults(m);
}

// The frames through one family, on a module as large as the largest of them; the glass of the
// last frame's size (what lies beyond it after a narrower frame is not the table's).
Glass Through(int family, const std::vector<Frame>& frames) {
    int columns = 0, rows = 0;
    for (const Frame& f : frames) {
        columns = std::max(columns, f.width);
        rows = std::max(rows, f.RowCount());
    }
    const int width = frames.back().width, shown = frames.back().RowCount();
    Glass g;
    uint64_t now = 0;
    if (family == 0) {
        chip::Model m;
        chip::ModelPort port(m);
        module::Driver d(port);
        d.Start();
        for (const Frame& f : frames) d.Show(f, now += 125);
        Read(m, g, shown, [&](int r) { return m.Row(r, width, shown); });
    } else if (family == 1) {
        orbital::Model m(columns, rows);
        orbital::ModelLink link(m);
        module::SerialDriver d(link);
        d.Start();
        for (const Frame& f : frames) d.Show(f, now += 125);
        Read(m, g, shown, [&](int r) { return std::vector<uint8_t>(m.Line(r).begin(), m.Line(r).begin() + width); });
    } else {
        cfpacket::Model m(columns, rows);
        uint64_t clock = 0;
        cfpacket::ModelLink link(m, clock);
        module::PacketDriver d(link, [&clock] { return clock; });
        d.Start();
        for (const Frame& f : frames) d.Show(f, now += 125);
        Read(m, g, shown, [&](int r) { return std::vector<uint8_t>(m.Line(r).begin(), m.Line(r).begin() + width); });
    }
    return g;
}

TEST(ModuleFrames, EveryFamilyShowsWhatTheTableSays) {
    const char* names[] = {"parallel HD44780", "Matrix Orbital", "Crystalfontz packet"};
    display::Glyph full;
    full.rows.fill(0x1F);
    for (const auto& c : testing_support::ModuleFrameCases()) {
        for (int family = 0; family < 3; ++family) {
            SCOPED_TRACE(std::string(c.name) + ", " + names[family]);
            const Frame& last = c.frames.back();
            const std::vector<std::string>& want = family == 2 && !c.packetGlass.empty() ? c.packetGlass : c.glass;
            const Glass g = Through(family, c.frames);
            EXPECT_EQ("", g.faults);
            ASSERT_EQ(want.size(), g.rows.size());
            for (std::size_t r = 0; r < want.size(); ++r) {
                ASSERT_EQ(static_cast<std::size_t>(last.width), want[r].size()) << "the table's row " << r;
                EXPECT_EQ(std::vector<uint8_t>(want[r].begin(), want[r].end()), g.rows[r]) << "row " << r;
                for (uint8_t code : want[r]) {
                    if (code >= display::kCustomCells) continue;
                    const display::Glyph& pattern = last.custom[code] ? *last.custom[code] : full;
                    EXPECT_EQ(pattern.rows, g.patterns[code]) << "custom character " << int(code);
                }
            }
        }
    }
}

}  // namespace
