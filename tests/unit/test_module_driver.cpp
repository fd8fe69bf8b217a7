// The module driver against the model of the chip: initialisation from every state a module
// can be in, frames ending up in the chip's RAM, what each frame costs, the waits, the
// multiplier, the full rewrite, the stop; and a random driver over frames of the engine.
// QUIL_MODULE_SEED repeats a random run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "display/render.h"
#include "module/hd44780.h"
#include "tests/model/hd44780_model.h"
#include "tests/unit/module_frames.h"

namespace {

using chip::kMs;
using chip::kUs;
using chip::Model;
using chip::ModelPort;
using chip::Prior;
using display::Frame;
using module::Driver;
using testing_support::Faults;
using testing_support::Rendered;
using testing_support::RowsFrame;
using testing_support::Seed;
using testing_support::Stripes;
using testing_support::TextFrame;

// What the model shows is the frame: every cell's code (as the driver sends it) and the
// pattern of every custom code in use.
::testing::AssertionResult Shows(const Model& m, const Frame& f) {
    for (int row = 0; row < f.RowCount(); ++row) {
        const auto line = m.Row(row, f.width, f.RowCount());
        for (int i = 0; i < f.width; ++i) {
            const uint8_t want = Driver::SentCode(f, f.rows[row][i]);
            if (line[i] != want)
                return ::testing::AssertionFailure() << "row " << row << " column " << i << ": chip has "
                                                     << int(line[i]) << ", frame " << int(want);
        }
    }
    for (int n = 0; n < display::kCustomCells; ++n)
        if (f.custom[n] && m.Pattern(n) != f.custom[n]->rows)
            return ::testing::AssertionFailure() << "custom pattern " << n << " differs";
    if (!m.DisplayOn()) return ::testing::AssertionFailure() << "display is off";
    if (!m.TwoLines()) return ::testing::AssertionFailure() << "one-line mode: the bottom line does not show";
    return ::testing::AssertionSuccess();
}

// The latched bytes, decoded from the port writes on E's falling edge, with their times.
struct Latched {
    bool data;
    uint8_t value;
    int64_t ns;
};
class RecordingPort : public module::Port {
public:
    void Write(module::Register reg, uint8_t value) override {
        if (reg == module::Register::Data) {
            data_ = value;
            return;
        }
        const chip::wiring::Pins was = chip::wiring::PinsOf(control_), now = chip::wiring::PinsOf(value);
        control_ = value;
        if (was.e && !now.e) latched.push_back({now.rs, data_, now_});
    }
    void WaitMicroseconds(uint32_t us) override { now_ += int64_t(us) * kUs; }
    std::vector<Latched> latched;

private:
    uint8_t control_ = 0x03, data_ = 0;
    int64_t now_ = 0;
};

TEST(ModuleDriver, InitialisesFromEveryPriorState) {
    const Frame hello = TextFrame(16, "Hello", "  world");
    for (Prior prior : {Prior::PoweredOn, Prior::EightBit, Prior::FourBitHigh, Prior::FourBitLowClear,
                        Prior::FourBitLowAddress, Prior::Busy, Prior::EnableHigh}) {
        SCOPED_TRACE("prior state " + std::to_string(int(prior)));
        Model m(prior);
        ModelPort port(m);
        Driver d(port);
        d.Start();
        EXPECT_EQ("", Faults(m));
        EXPECT_TRUE(m.EightBit());
        EXPECT_TRUE(m.TwoLines());
        EXPECT_TRUE(m.FiveByEight());
        EXPECT_TRUE(m.Increment());
        EXPECT_FALSE(m.Shift());
        EXPECT_TRUE(m.DisplayOn());
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(std::vector<uint8_t>(module::kLineLength, ' '), m.Line(row, module::kLineLength));
        d.Show(hello, 0);
        EXPECT_TRUE(Shows(m, hello));
        EXPECT_EQ("", Faults(m));
    }
}

TEST(ModuleDriver, InitialisationSequenceAndItsWaitsStretchWithTheMultiplier) {
    for (int multiplier : {1, 3, 16}) {
        SCOPED_TRACE("multiplier " + std::to_string(multiplier));
        RecordingPort port;
        Driver d(port, multiplier);
        d.Start();
        const std::vector<uint8_t> want = {0x30, 0x30, 0x30, 0x38, 0x08, 0x01, 0x06, 0x0C};
        ASSERT_EQ(want.size(), port.latched.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_FALSE(port.latched[i].data);
            EXPECT_EQ(want[i], port.latched[i].value) << i;
        }
        const auto gap = [&](std::size_t i) { return port.latched[i].ns - (i ? port.latched[i - 1].ns : 0); };
        EXPECT_GE(gap(0), 15 * kMs * multiplier);
        EXPECT_GE(gap(1), 4100 * kUs * multiplier);
        EXPECT_GE(gap(2), 100 * kUs * multiplier);
        for (std::size_t i = 3; i < want.size(); ++i) EXPECT_GE(gap(i), 40 * kUs * multiplier) << i;
        EXPECT_GE(gap(6), 1640 * kUs * multiplier) << "after Clear";
    }
}

TEST(ModuleDriver, SlowChipNeedsTheMultiplier) {
    const Frame f = TextFrame(20, "slow module", "long cable", {{0, Stripes(0)}});
    {
        Model slow(Prior::PoweredOn, 1.5);
        ModelPort port(slow);
        Driver d(port, 1);
        d.Start();
        d.Show(f, 0);
        EXPECT_NE("", Faults(slow)) << "a chip at two thirds of the clock misses writes at multiplier 1";
    }
    Model slow(Prior::PoweredOn, 1.5);
    ModelPort port(slow);
    Driver d(port, 2);
    d.Start();
    d.Show(f, 0);
    EXPECT_EQ("", Faults(slow));
    EXPECT_TRUE(Shows(slow, f));

    struct Case {
        int asked, used;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {7, 7}, {16, 16}, {17, 16}, {1000, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.used, Driver(port, c.asked).DelayMultiplier()) << c.asked;
        Driver later(port);
        later.SetDelayMultiplier(c.asked);
        EXPECT_EQ(c.used, later.DelayMultiplier()) << c.asked;
    }
}

TEST(ModuleDriver, WhatAFrameCosts) {
    Model m;
    ModelPort port(m);
    Driver d(port);
    d.Start();
    Frame f = TextFrame(20, "Full twenty columns.", "and the second line!");
    m.ResetCounts();
    d.Show(f, 0);
    EXPECT_EQ(2, m.Count().addressSets) << "one per line";
    EXPECT_EQ(40, m.Count().dataWrites);
    EXPECT_EQ(5, m.Count().instructions) << "function set, entry mode and display on come with every full write";

    f.rows[1][7] = 'X';
    m.ResetCounts();
    d.Show(f, 100);
    EXPECT_EQ(1, m.Count().addressSets);
    EXPECT_EQ(1, m.Count().dataWrites);

    m.ResetCounts();
    d.Show(f, 200);
    EXPECT_EQ(0, m.Count().Total()) << "nothing changed";

    // Two cells one apart: one run over the unchanged cell between them; further apart: two runs.
    f.rows[0][2] = 'a';
    f.rows[0][4] = 'b';
    f.rows[0][10] = 'c';
    m.ResetCounts();
    d.Show(f, 300);
    EXPECT_EQ(2, m.Count().addressSets);
    EXPECT_EQ(4, m.Count().dataWrites);
    EXPECT_TRUE(Shows(m, f));

    // A new pattern for a code the cells already show: the pattern only.
    f.custom[5] = Stripes(1);
    f.rows[1][0] = 5;
    d.Show(f, 400);
    f.custom[5] = Stripes(2);
    m.ResetCounts();
    d.Show(f, 500);
    EXPECT_EQ(1, m.Count().addressSets);
    EXPECT_EQ(8, m.Count().dataWrites);
    EXPECT_TRUE(Shows(m, f));
    EXPECT_EQ("", Faults(m));
}

// Four-line modules: rows 3 and 4 go where the module shows them, right after rows 1 and 2
// in the controller's two lines; a change costs what it costs on two rows.
TEST(ModuleDriver, FourRowsLandAtTheFourLineAddresses) {
    struct Case {
        int width;
        uint8_t starts[4];
    } cases[] = {{16, {0x00, 0x40, 0x10, 0x50}}, {20, {0x00, 0x40, 0x14, 0x54}},
                 {8, {0x00, 0x40, 0x08, 0x48}}, {12, {0x00, 0x40, 0x0C, 0x4C}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x 4");
        Model m;
        ModelPort port(m);
        Driver d(port);
        d.Start();
        Frame f = RowsFrame(c.width, {"1st row of four....", "2nd row, \1 custom", "3rd row here", "4th and last row!!!"},
                            {{1, Stripes(1)}});
        f.rows[1][c.width - 1] = 1;
        f.rows[3][0] = 1;
        m.ResetCounts();
        d.Show(f, 0);
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < c.width; ++i)
                ASSERT_EQ(Driver::SentCode(f, f.rows[row][i]), m.Ddram(static_cast<uint8_t>(c.starts[row] + i)))
                    << "row " << row + 1 << " column " << i;
        EXPECT_TRUE(Shows(m, f));
        EXPECT_EQ(4 + 1, m.Count().addressSets) << "one per row and the pattern's";
        EXPECT_EQ(4 * c.width + 8, m.Count().dataWrites);
        EXPECT_EQ(3 + 4 + 1, m.Count().instructions) << "function set, entry mode, display on, the address sets";

        // Rows 3 and 4 alone change: one run each, at their own address.
        f.rows[2][3] = 'x';
        f.rows[3][c.width - 2] = 'y';
        m.ResetCounts();
        d.Show(f, 100);
        EXPECT_EQ(2, m.Count().addressSets);
        EXPECT_EQ(2, m.Count().dataWrites);
        EXPECT_EQ(f.rows[2][3], m.Ddram(static_cast<uint8_t>(c.starts[2] + 3)));
        EXPECT_EQ(f.rows[3][c.width - 2], m.Ddram(static_cast<uint8_t>(c.starts[3] + c.width - 2)));
        EXPECT_TRUE(Shows(m, f));

        // The 10 s rewrite: all four rows again, with the pattern.
        m.ResetCounts();
        d.Show(f, 9'999);
        EXPECT_EQ(0, m.Count().Total());
        d.Show(f, 10'000);
        EXPECT_EQ(3 + 3 + 4 + 4 * c.width + 9, m.Count().Total()) << "the reset, function set, entry, display on";
        EXPECT_EQ("", Faults(m));
    }
}

// Frames of the engine on 16 x 4 and 20 x 4: the title scrolls on row 3, the file name on row
// 4; a frame of two rows after four, or wider than a four-row module, comes out whole.
TEST(ModuleDriver, FourRowFramesOfTheEngineAndChangesOfSize) {
    for (int width : {16, 20}) {
        SCOPED_TRACE(width);
        Model m;
        ModelPort port(m);
        Driver d(port);
        d.Start();
        int steps = 0;
        for (uint64_t ms = 0; ms <= 5'000; ms += 125) {
            const Frame f = Rendered(10, 11, ms, width, 4);
            const int before = m.Count().dataWrites;
            d.Show(f, ms);
            ASSERT_TRUE(Shows(m, f)) << ms;
            steps += m.Count().dataWrites > before;
        }
        EXPECT_GE(steps, 20) << "rows 3 and 4 step every 250 ms";
        const Frame two = Rendered(12, 16, 6'000, width, 2);
        d.Show(two, 6'000);
        EXPECT_TRUE(Shows(m, two));
        const Frame four = Rendered(12, 16, 6'125, width, 4);
        m.ResetCounts();
        d.Show(four, 6'125);
        EXPECT_TRUE(Shows(m, four));
        EXPECT_EQ(4 * width, m.Count().dataWrites) << "a new size is written whole";
        EXPECT_EQ("", Faults(m));
    }
    // A hand-made frame wider than 20 on four rows: the module's 20 columns of each row.
    Model m;
    ModelPort port(m);
    Driver d(port);
    d.Start();
    const Frame wide = RowsFrame(24, {std::string(24, 'a'), std::string(24, 'b'), std::string(24, 'c'), std::string(24, 'd')});
    d.Show(wide, 0);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(std::vector<uint8_t>(20, static_cast<uint8_t>('a' + row)), m.Row(row, 20, 4)) << row;
    EXPECT_EQ("", Faults(m));
}

TEST(ModuleDriver, PatternsReachTheChipBeforeTheCellsThatShowThem) {
    Model m;
    ModelPort port(m);
    Driver d(port);
    d.Start();
    Frame f = TextFrame(16, "abc", "def", {{2, Stripes(2)}});
    d.Show(f, 0);
    for (int step = 1; step < 6; ++step) {
        f.custom[2] = Stripes(step + 2);
        f.custom[6] = Stripes(step + 6);
        f.rows[0][step] = 2;
        f.rows[1][step] = 6;
        m.ClearCustomCellWrites();
        d.Show(f, 100 * step);
        ASSERT_FALSE(m.CustomCellWrites().empty());
        for (const auto& w : m.CustomCellWrites())
            EXPECT_EQ(f.custom[w.code]->rows, w.pattern) << "cell " << int(w.address) << " showed an old pattern";
    }
    EXPECT_EQ("", Faults(m));
}

// A glitch on the cable: an extra E pulse that writes a byte somewhere.
void Glitch(ModelPort& port, bool data, uint8_t value) {
    port.Advance(2 * kMs);
    const uint8_t rs = data ? module::kControlData : 0;
    port.Write(module::Register::Control, module::kControlWrite | rs | module::kControlEnableLow);
    port.Write(module::Register::Data, value);
    port.Write(module::Register::Control, module::kControlWrite | rs);
    port.Advance(2 * kUs);
    port.Write(module::Register::Control, module::kControlWrite | rs | module::kControlEnableLow);
    port.Advance(2 * kMs);
}

TEST(ModuleDriver, FullRewriteEveryTenSecondsHealsGlitches) {
    Model m;
    ModelPort port(m);
    Driver d(port);
    d.Start();
    const Frame f = TextFrame(16, "steady", "\1 text", {{1, Stripes(1)}});
    d.Show(f, 1000);
    Glitch(port, true, '#');           // a stray character where the address points
    Glitch(port, false, 0x80 | 0x45);  // and a stray address set
    Glitch(port, true, '%');
    Glitch(port, false, 0x40 | 0x09);  // a stray pattern row
    Glitch(port, true, 0x1F);
    Glitch(port, false, 0x04);  // entry mode: the address runs backwards
    Glitch(port, false, 0x08);  // display off
    EXPECT_FALSE(Shows(m, f));
    EXPECT_FALSE(m.Increment());
    m.ResetCounts();
    d.Show(f, 10999);
    EXPECT_EQ(0, m.Count().Total()) << "the same frame within 10 s costs nothing";
    d.Show(f, 11000);
    EXPECT_EQ(3 + 3 + 2 + 32 + 9, m.Count().Total())
        << "the reset's three function sets, function set, entry mode, display on, two address sets, the cells, and "
           "the pattern with its address";
    EXPECT_TRUE(Shows(m, f));
    EXPECT_TRUE(m.Increment());
    EXPECT_EQ("", Faults(m));
}

TEST(ModuleDriver, ModulePoweredOnLateShowsBothLinesAgainWithinTheFullRewrite) {
    for (int width : {16, 40}) {
        SCOPED_TRACE("width " + std::to_string(width));
        Model m;
        ModelPort port(m);
        Driver d(port);
        d.Start();
        uint64_t now = 0;
        const auto step = [&] {  // one tick of a scrolling layout
            now += 125;
            port.Advance(125 * kMs);
            const Frame f = Rendered(16, 18, now, width);
            d.Show(f, now);
            return f;
        };
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(Shows(m, step()));
        m.PowerOff();  // a loose supply: out for two seconds, then back
        for (int i = 0; i < 16; ++i) step();
        m.PowerOn(port.Now());
        const int64_t cameAt = port.Now();
        Frame f = step();
        EXPECT_FALSE(Shows(m, f)) << "the module came back blank and off";
        while (port.Now() - cameAt < 10'600 * kMs && !Shows(m, f)) f = step();
        EXPECT_TRUE(Shows(m, f)) << "both lines within 10.6 s of the power coming back";
        // Until then a line of 40 runs past the one line's end; from then on nothing is refused.
        if (width <= 20) {
            EXPECT_EQ("", Faults(m));
        }
        const std::size_t faults = m.Faults().size();
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(Shows(m, step()));
        EXPECT_EQ(faults, m.Faults().size()) << Faults(m);
    }
}

TEST(ModuleDriver, AChipThatFellIntoFourBitModeShowsBothRowsAgainWithinTheFullRewrite) {
    // A steady frame: only the rewrite's own bytes reach the chip, none that heal it by chance.
    const Frame f = TextFrame(20, "Artist - A Title", "Playing     1:23");
    for (bool lowNext : {false, true}) {
        SCOPED_TRACE(lowNext ? "a low nibble next" : "a high nibble next");
        Model m(Prior::EightBit);
        ModelPort port(m);
        Driver d(port);
        d.Start();
        uint64_t now = 1000;
        d.Show(f, now);
        ASSERT_TRUE(Shows(m, f));
        m.FallIntoFourBit(lowNext);
        const uint64_t fellAt = now;
        while (now - fellAt < 10'600) {
            now += 125;
            port.Advance(125 * kMs);
            d.Show(f, now);
        }
        EXPECT_TRUE(m.EightBit());
        EXPECT_TRUE(Shows(m, f)) << "both rows within 10.6 s";
    }
}

TEST(ModuleDriver, StopClearsAndSwitchesOff) {
    Model m;
    ModelPort port(m);
    Driver d(port);
    d.Show(TextFrame(16, "before start", ""), 0);
    EXPECT_EQ(0, port.PortWrites()) << "nothing goes out before Start";
    d.Start();
    d.Show(TextFrame(16, "playing", "now"), 0);
    d.Stop();
    EXPECT_FALSE(m.DisplayOn());
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::vector<uint8_t>(module::kLineLength, ' '), m.Line(row, module::kLineLength));
    const int writes = port.PortWrites();
    d.Show(TextFrame(16, "after stop", ""), 100);
    d.Stop();
    EXPECT_EQ(writes, port.PortWrites()) << "nothing goes out after Stop";
    // Started again, it shows the whole frame even where it matches the frame before the stop.
    d.Start();
    const Frame again = TextFrame(16, "playing", "now");
    d.Show(again, 200);
    EXPECT_TRUE(Shows(m, again));
    EXPECT_EQ("", Faults(m));
}

TEST(ModuleDriver, RegistersOfThePort) {
    for (uint16_t base : {0x378, 0x278, 0x3BC}) {
        EXPECT_EQ(base, module::RegisterAddress(base, module::Register::Data));
        EXPECT_EQ(base + 2, module::RegisterAddress(base, module::Register::Control));
    }
}

TEST(ModuleDriver, SendsOnlyCodesTheModuleDefines) {
    Frame f = TextFrame(16, "", "");
    const uint8_t codes[] = {0, 3, 7, 8, 15, 0x10, 0x1F, 0x20, 0x7F, 0x80, 0x9F, 0xA0, 0xDF, 0xFF};
    for (std::size_t i = 0; i < std::size(codes); ++i) f.rows[0][i] = codes[i];
    f.custom[3] = Stripes(3);
    const uint8_t sent[] = {' ', 3, ' ', ' ', ' ', ' ', ' ', 0x20, 0x7F, ' ', ' ', 0xA0, 0xDF, 0xFF};
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(sent[i], Driver::SentCode(f, codes[i])) << int(codes[i]);
    Model m;
    ModelPort port(m);
    Driver d(port);
    d.Start();
    d.Show(f, 0);
    EXPECT_TRUE(Shows(m, f));
}

TEST(ModuleDriverRandom, ChipFollowsEveryFrame) {
    const uint64_t seed = Seed();
    SCOPED_TRACE("QUIL_MODULE_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const auto Int = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto Chance = [&](int percent) { return Int(0, 99) < percent; };

    for (int run = 0; run < 20 && !HasFailure(); ++run) {
        Model m(static_cast<Prior>(Int(0, 6)));
        ModelPort port(m);
        Driver d(port, Chance(80) ? 1 : Int(1, 16));
        d.Start();
        int width = Chance(50) ? 16 : 20;
        int rows = Chance(50) ? 4 : 2;
        int32_t top = Int(10, 20), bottom = Int(10, 20);
        // The driver's clock is the port's, waits included, as a real clock would be.
        const uint64_t from = static_cast<uint64_t>(Int(0, 1'000'000));
        uint64_t now = from, played = static_cast<uint64_t>(Int(0, 400'000));
        Frame last;
        for (int step = 0; step < 300 && !HasFailure(); ++step) {
            const uint64_t dt = Chance(3) ? static_cast<uint64_t>(Int(10'000, 30'000)) : static_cast<uint64_t>(Int(0, 500));
            played += dt;
            port.Advance(static_cast<int64_t>(dt) * kMs);
            now = from + static_cast<uint64_t>(port.Now() / kMs);
            Frame f;
            const int kind = Int(0, 99);
            if (kind < 3) width = std::vector<int>{8, 16, 20, 24, 40}[Int(0, 4)];
            if (kind >= 3 && kind < 5) rows = 6 - rows;
            if (kind < 8) {
                top = Int(10, 20);
                bottom = Int(10, 20);
            }
            bool oneCell = false;
            if (kind >= 90 && step > 0) {
                f = last;  // one cell changes, to any code the module defines
                const int row = Int(0, f.RowCount() - 1), column = Int(0, f.width - 1);
                const uint8_t was = Driver::SentCode(f, f.rows[row][column]);
                do f.rows[row][column] = static_cast<uint8_t>(Int(0x20, 0x7F));
                while (f.rows[row][column] == was);  // a cell the module shows differently
                oneCell = true;
            } else if (kind >= 85) {
                f = RowsFrame(rows == 4 ? std::min(width, 20) : width, std::vector<std::string>(rows));
                for (auto& row : f.rows)
                    for (auto& c : row) c = static_cast<uint8_t>(Chance(40) ? Int(0, 7) : Int(0x20, 0xFF));
                for (int n = 0; n < display::kCustomCells; ++n)
                    if (Chance(70)) f.custom[n] = Stripes(Int(0, 31));
            } else {
                f = Rendered(top, bottom, played, width, rows);
            }
            const auto before = m.Count();
            m.ClearCustomCellWrites();
            d.Show(f, now);
            const int addressSets = m.Count().addressSets - before.addressSets;
            const int dataWrites = m.Count().dataWrites - before.dataWrites;
            ASSERT_TRUE(Shows(m, f)) << "step " << step;
            ASSERT_EQ("", Faults(m)) << "step " << step;
            for (const auto& w : m.CustomCellWrites())
                ASSERT_EQ(f.custom[w.code]->rows, w.pattern) << "step " << step << ": a cell showed an old pattern";
            // Every cell on the display was written within the last 10 s, whatever changed.
            for (int row = 0; row < f.RowCount(); ++row)
                for (int i = 0; i < f.width; ++i)
                    ASSERT_GE(m.LastWritten(static_cast<uint8_t>(Model::RowStart(row, f.width, f.RowCount()) + i)),
                              port.Now() - 10'600 * kMs)
                        << "step " << step << ", row " << row + 1 << " of " << f.RowCount() << ", column " << i << " of "
                        << f.width;
            // Never more than a full rewrite: the reset, the function set, entry mode and display
            // on, an address set a row, the cells, the patterns.
            const int cells = f.RowCount() * f.width;
            ASSERT_LE(m.Count().Total() - before.Total(), 3 + 3 + f.RowCount() + cells + 9 * f.CustomInUse())
                << "step " << step;
            if (oneCell && dataWrites < cells) {  // not the full rewrite that came due
                ASSERT_EQ(1, dataWrites) << "step " << step;
                ASSERT_LE(addressSets, 1) << "step " << step;
            }
            last = f;
        }
        d.Stop();
        EXPECT_FALSE(m.DisplayOn());
        EXPECT_EQ("", Faults(m));
    }
}

}  // namespace

namespace {

// The model itself: what a real chip would not take, it refuses and says so.
struct RawWrites {
    Model& m;
    int64_t now = 0;
    void Control(uint8_t v) { m.Write(module::Register::Control, v, now); }
    void Byte(bool data, uint8_t value, int64_t pulseNs = 2 * kUs) {
        const uint8_t rs = data ? module::kControlData : 0;
        Control(module::kControlWrite | rs | module::kControlEnableLow);
        m.Write(module::Register::Data, value, now);
        Control(module::kControlWrite | rs);
        now += pulseNs;
        Control(module::kControlWrite | rs | module::kControlEnableLow);
    }
};

TEST(ChipModel, RefusesWhatTheChipWouldNotTake) {
    struct Case {
        const char* name;
        Prior prior;
        void (*writes)(RawWrites&);
        const char* fault;  // part of the first fault; "" for none
    } cases[] = {
        {"a good byte", Prior::EightBit, [](RawWrites& w) { w.Byte(true, 'A'); }, ""},
        {"E high 400 ns", Prior::EightBit, [](RawWrites& w) { w.Byte(true, 'A', 400); }, "less than 450 ns"},
        {"function set at 10 ms after power-on", Prior::PoweredOn,
         [](RawWrites& w) { w.now = 10 * kMs; w.Byte(false, 0x30); }, "while busy"},
        {"second reset byte 1 ms after the first", Prior::PoweredOn,
         [](RawWrites& w) { w.now = 16 * kMs; w.Byte(false, 0x30); w.now += 1 * kMs; w.Byte(false, 0x30); },
         "while busy"},
        {"anything but a function set after power-on", Prior::PoweredOn,
         [](RawWrites& w) { w.now = 16 * kMs; w.Byte(false, 0x01); }, "before the reset sequence"},
        {"a byte 20 us after another", Prior::EightBit,
         [](RawWrites& w) { w.Byte(true, 'A'); w.now += 20 * kUs; w.Byte(true, 'B'); }, "while busy"},
        {"a byte 1 ms after Clear", Prior::EightBit,
         [](RawWrites& w) { w.Byte(false, 0x01); w.now += 1 * kMs; w.Byte(true, 'B'); }, "while busy"},
        {"address 0x28", Prior::EightBit, [](RawWrites& w) { w.Byte(false, 0x80 | 0x28); }, "past the line"},
        {"address 0x68", Prior::EightBit, [](RawWrites& w) { w.Byte(false, 0x80 | 0x68); }, "past the line"},
        {"writing on past 0x27", Prior::EightBit,
         [](RawWrites& w) {
             w.Byte(false, 0x80 | 0x27);
             for (char c : {'a', 'b'}) {
                 w.now += 50 * kUs;
                 w.Byte(true, static_cast<uint8_t>(c));
             }
         },
         "past the end of a line"},
        {"RS set with E's rise", Prior::EightBit,
         [](RawWrites& w) {
             w.Control(module::kControlWrite | module::kControlEnableLow);
             w.Control(module::kControlWrite | module::kControlData);
         },
         "raises E"},
        {"a read cycle", Prior::EightBit,
         [](RawWrites& w) {
             w.Control(module::kControlEnableLow);
             w.Control(0);
             w.now += 2 * kUs;
             w.Control(module::kControlEnableLow);
         },
         "read cycle"},
        {"control bit 5 set", Prior::EightBit, [](RawWrites& w) { w.Control(0x20 | 0x03); }, "bits 3-5"},
        {"a shift", Prior::EightBit, [](RawWrites& w) { w.Byte(false, 0x18); }, "shift"},
    };
    for (const auto& c : cases) {
        Model m(c.prior);
        RawWrites w{m};
        c.writes(w);
        if (*c.fault == 0) {
            EXPECT_EQ("", Faults(m)) << c.name;
        } else {
            ASSERT_FALSE(m.Faults().empty()) << c.name;
            EXPECT_NE(std::string::npos, m.Faults()[0].find(c.fault)) << c.name << ": " << m.Faults()[0];
        }
    }
}

TEST(ChipModel, FourBitModeReadsTheHighNibbles) {
    Model m(Prior::FourBitHigh);
    RawWrites w{m};
    for (uint8_t b : {0x80, 0x50}) {  // address set 0x85 in two nibbles
        w.Byte(false, b);
        w.now += 50 * kUs;
    }
    for (uint8_t b : {0x40, 0x10}) {  // 'A'
        w.Byte(true, b);
        w.now += 50 * kUs;
    }
    EXPECT_EQ('A', m.Ddram(0x05));
    EXPECT_FALSE(m.EightBit());
    EXPECT_EQ("", Faults(m));
}

}  // namespace
