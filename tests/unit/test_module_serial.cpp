// The serial module's driver against the model of a module with the Matrix Orbital command
// set: the start, frames ending up on the screen, what each frame costs, the full rewrite
// that heals a lost byte, a failed write, the stop; and a random driver over frames of the
// engine with bytes lost on the cable. QUIL_MODULE_SEED repeats a random run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display/render.h"
#include "module/serial.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/unit/module_frames.h"

namespace {

using display::Frame;
using module::SerialDriver;
using orbital::Model;
using orbital::ModelLink;
using testing_support::Faults;
using testing_support::Rendered;
using testing_support::Stripes;
using testing_support::TextFrame;
using Bytes = std::vector<uint8_t>;

// A link that keeps every write.
class RecordingLink : public module::Link {
public:
    bool Write(const uint8_t* bytes, std::size_t count) override {
        writes.emplace_back(bytes, bytes + count);
        return true;
    }
    std::size_t Read(uint8_t*, std::size_t, uint32_t) override { return 0; }
    Bytes All() const {
        Bytes all;
        for (const Bytes& w : writes) all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    std::vector<Bytes> writes;
};

// The screen shows the frame: every cell's code as the driver sends it, the pattern of every
// custom code in use, the light on.
::testing::AssertionResult Shows(const Model& m, const Frame& f) {
    for (int row = 0; row < f.RowCount(); ++row)
        for (int i = 0; i < f.width; ++i) {
            const uint8_t want = SerialDriver::SentCode(f, f.rows[row][i]), has = m.Line(row)[i];
            if (has != want)
                return ::testing::AssertionFailure()
                       << "row " << row << " column " << i << ": module has " << int(has) << ", frame " << int(want);
        }
    for (int n = 0; n < display::kCustomCells; ++n)
        if (f.custom[n] && m.Pattern(n) != f.custom[n]->rows)
            return ::testing::AssertionFailure() << "custom character " << n << " differs";
    if (!m.BacklightOn()) return ::testing::AssertionFailure() << "the light is off";
    return ::testing::AssertionSuccess();
}

Bytes PatternBytes(const display::Glyph& g) { return Bytes(g.rows.begin(), g.rows.end()); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(SerialModule, StartsWithTheModesTheLightAndAClearThenTheWholeFrame) {
    RecordingLink link;
    SerialDriver d(link);
    const Frame f = TextFrame(16, "Hi\1", "there", {{1, Stripes(1)}});
    d.Show(f, 0);
    EXPECT_TRUE(link.writes.empty()) << "nothing goes out before Start";
    d.Start();
    ASSERT_EQ(1u, link.writes.size());
    EXPECT_EQ(Bytes({0xFE, 0x52, 0xFE, 0x44, 0xFE, 0x4B, 0xFE, 0x54, 0xFE, 0x41, 0xFE, 0x42, 0x00, 0xFE, 0x58}), link.writes[0]);
    d.Show(f, 0);
    ASSERT_EQ(2u, link.writes.size()) << "a frame goes out in one write";
    const Bytes pattern = Join({{0xFE, 0x4E, 1}, PatternBytes(Stripes(1))});
    EXPECT_EQ(Join({pattern, {0xFE, 0x47, 1, 1}, Text("Hi"), {1}, Text(std::string(13, ' ')), {0xFE, 0x47, 1, 2},
                    Text("there" + std::string(11, ' '))}),
              link.writes[1]);

    Model m(16, 2);
    m.Feed(link.All().data(), link.All().size());
    EXPECT_EQ("", Faults(m));
    EXPECT_FALSE(m.AutoScroll());
    EXPECT_FALSE(m.LineWrap());
    EXPECT_FALSE(m.UnderlineCursor());
    EXPECT_FALSE(m.BlinkingCursor());
    EXPECT_TRUE(Shows(m, f));
}

TEST(SerialModule, ACommandByteInTheFrameGoesOutAsABlank) {
    Frame f = TextFrame(16, "", "");
    const uint8_t codes[] = {0, 3, 8, 0x1F, 0x20, 0x7F, 0x80, 0xA0, 0xFD, 0xFE, 0xFF};
    const uint8_t sent[] = {' ', 3, ' ', ' ', 0x20, 0x7F, ' ', 0xA0, 0xFD, ' ', 0xFF};
    for (std::size_t i = 0; i < std::size(codes); ++i) f.rows[0][i] = codes[i];
    f.rows[1].assign(16, 0xFE);
    f.custom[3] = Stripes(3);
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(sent[i], SerialDriver::SentCode(f, codes[i])) << int(codes[i]);
    Model m(16, 2);
    ModelLink link(m);
    SerialDriver d(link);
    d.Start();
    d.Show(f, 0);
    EXPECT_EQ("", Faults(m));
    EXPECT_TRUE(Shows(m, f));
    EXPECT_EQ(Bytes(16, ' '), m.Line(1));
}

TEST(SerialModule, OnlyTheChangedRunsAndCustomCharactersGoOut) {
    RecordingLink link;
    SerialDriver d(link);
    d.Start();
    const Frame before = TextFrame(20, "Hello world", "\2 bar", {{2, Stripes(2)}, {5, Stripes(5)}});
    d.Show(before, 0);
    link.writes.clear();
    d.Show(before, 9999);
    EXPECT_TRUE(link.writes.empty()) << "the same frame within 10 s costs nothing";

    struct Case {
        const char* name;
        Frame frame;
        Bytes sent;
    } cases[] = {
        {"two cells 3 apart on the top line: one run over the cell between",
         TextFrame(20, "HeLlO world", "\2 bar", {{2, Stripes(2)}, {5, Stripes(5)}}), Join({{0xFE, 0x47, 3, 1}, Text("LlO")})},
        {"two cells 5 apart: two runs, cheaper than sending the 4 between", TextFrame(20, "Hexlo wOrld", "\2 bar", {{2, Stripes(2)}, {5, Stripes(5)}}),
         Join({{0xFE, 0x47, 3, 1}, Text("x"), {0xFE, 0x47, 8, 1}, Text("O")})},
        {"a run to the end of the bottom line", TextFrame(20, "Hello world", "\2 bar" + std::string(14, ' ') + "!", {{2, Stripes(2)}, {5, Stripes(5)}}),
         Join({{0xFE, 0x47, 20, 2}, Text("!")})},
        {"a changed custom character and nothing else", TextFrame(20, "Hello world", "\2 bar", {{2, Stripes(7)}, {5, Stripes(5)}}),
         Join({{0xFE, 0x4E, 2}, PatternBytes(Stripes(7))})},
        {"a custom character no longer in use costs nothing", TextFrame(20, "Hello world", "\2 bar", {{2, Stripes(2)}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLink fresh;
        SerialDriver from(fresh);
        from.Start();
        from.Show(before, 0);
        fresh.writes.clear();
        from.Show(c.frame, 125);
        EXPECT_EQ(c.sent, fresh.All());
        Model m(20, 2);
        ModelLink replay(m);
        SerialDriver check(replay);
        check.Start();
        check.Show(before, 0);
        check.Show(c.frame, 125);
        EXPECT_TRUE(Shows(m, c.frame));
        EXPECT_EQ("", Faults(m));
    }
}

TEST(SerialModule, TheRewriteEveryTenSecondsHealsALostByte) {
    Model m(16, 2);
    ModelLink link(m);
    SerialDriver d(link);
    d.Start();
    const Frame first = TextFrame(16, "steady text", "\1 here", {{1, Stripes(1)}});
    d.Show(first, 1000);
    const Frame next = TextFrame(16, "steady TEXT", "\1 here", {{1, Stripes(1)}});
    link.LoseByteAt(link.Sent() + 4 + 1);  // the E of the run FE 47 08 01 T E X T
    d.Show(next, 1125);
    EXPECT_FALSE(Shows(m, next));
    m.ResetCounts();
    d.Show(next, 10999);
    EXPECT_EQ(0, m.Count().bytes);
    EXPECT_FALSE(Shows(m, next)) << "nothing heals it before the rewrite";
    d.Show(next, 11000);
    // FE 52, FE 44, FE 4B, FE 54, FE 41 and FE 42 00: 13 bytes of modes and the light.
    EXPECT_EQ(13 + 11 + 2 * (4 + 16), m.Count().bytes) << "the modes and the light, the custom character and both lines";
    EXPECT_TRUE(Shows(m, next));
    EXPECT_EQ("", Faults(m));
}

TEST(SerialModule, AModuleThatRestartedByItselfHasItsModesAndCellsBackAtTheNextRewrite) {
    Model m(20, 2);
    ModelLink link(m);
    SerialDriver d(link);
    d.Start();
    uint64_t now = 0;
    Frame f = Rendered(20, 18, now, 20);
    d.Show(f, now);
    ASSERT_TRUE(Shows(m, f));
    m.Restart();  // its own supply dipped: the port stayed open, nothing failed
    const uint64_t restartedAt = now;
    ASSERT_TRUE(m.AutoScroll());
    while (now - restartedAt < 10'600) {
        now += 125;
        f = Rendered(20, 18, now, 20);
        d.Show(f, now);
    }
    EXPECT_FALSE(m.AutoScroll());
    EXPECT_FALSE(m.LineWrap());
    EXPECT_FALSE(m.UnderlineCursor());
    EXPECT_FALSE(m.BlinkingCursor());
    EXPECT_TRUE(Shows(m, f));
    EXPECT_EQ(1, m.Count().clears) << "the start's alone: the rewrite clears nothing, so nothing flickers";
    EXPECT_EQ("", Faults(m));
}

TEST(SerialModule, StopClearsAndSwitchesTheLightOff) {
    Model m(20, 2);
    ModelLink link(m);
    SerialDriver d(link);
    d.Start();
    const Frame playing = TextFrame(20, "playing", "now");
    d.Show(playing, 0);
    m.ResetCounts();
    d.Stop();
    EXPECT_EQ(4, m.Count().bytes) << "FE 58, FE 46";
    EXPECT_FALSE(m.BacklightOn());
    for (int row = 0; row < 2; ++row) EXPECT_EQ(Bytes(20, ' '), m.Line(row));
    const long sent = link.Sent();
    d.Show(TextFrame(20, "after stop", ""), 100);
    d.Stop();
    EXPECT_EQ(sent, link.Sent()) << "nothing goes out after Stop";
    // Started again, the whole frame goes out, though it matches the one before the stop.
    d.Start();
    d.Show(playing, 200);
    EXPECT_TRUE(Shows(m, playing));
    EXPECT_EQ("", Faults(m));
}

TEST(SerialModule, AFailedWriteLeavesTheModuleToBeStartedAgain) {
    Model m(16, 2);
    ModelLink link(m);
    SerialDriver d(link);
    d.Start();
    d.Show(TextFrame(16, "one", "two"), 0);
    link.FailFrom(link.Sent() + 3);
    d.Show(TextFrame(16, "three", "four"), 125);
    EXPECT_FALSE(d.Started());
    const int writes = link.Writes();
    d.Show(TextFrame(16, "five", "six"), 250);
    d.Stop();
    EXPECT_EQ(writes, link.Writes()) << "a module that went away gets nothing until it is started again";
    link.FailFrom(-1);
    Model fresh(16, 2);
    ModelLink back(fresh);
    SerialDriver again(back);
    again.Start();
    const Frame f = TextFrame(16, "five", "six");
    again.Show(f, 375);
    EXPECT_TRUE(Shows(fresh, f));
}

TEST(SerialModuleRandom, TheScreenFollowsEveryFrameAndHealsWithinTenSeconds) {
    const uint64_t seed = testing_support::Seed();
    SCOPED_TRACE("QUIL_MODULE_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const auto Int = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto Chance = [&](int percent) { return Int(0, 99) < percent; };

    for (int run = 0; run < 20 && !HasFailure(); ++run) {
        const int width = Chance(50) ? 16 : 20;
        const int rows = Chance(50) ? 2 : 4;
        Model m(width, rows);
        ModelLink link(m);
        SerialDriver d(link);
        d.Start();
        int32_t top = Int(10, 20), bottom = Int(10, 20);
        uint64_t now = static_cast<uint64_t>(Int(0, 1'000'000)), played = static_cast<uint64_t>(Int(0, 400'000));
        std::optional<uint64_t> lostAt;  // a byte lost on the cable, and when
        std::size_t refusedBefore = 0;    // the model's refusals up to the last heal
        for (int step = 0; step < 300 && !HasFailure(); ++step) {
            const uint64_t dt = Chance(3) ? static_cast<uint64_t>(Int(10'000, 30'000)) : static_cast<uint64_t>(Int(0, 500));
            now += dt;
            played += dt;
            if (Chance(8)) {
                top = Int(10, 20);
                bottom = Int(10, 20);
            }
            Frame f;
            if (Chance(10)) {
                f = testing_support::RowsFrame(width, std::vector<std::string>(static_cast<std::size_t>(rows)));
                for (auto& row : f.rows)
                    for (auto& c : row) c = static_cast<uint8_t>(Chance(30) ? Int(0, 7) : Int(0x20, 0xFF));
                for (int n = 0; n < display::kCustomCells; ++n)
                    if (Chance(70)) f.custom[n] = Stripes(Int(0, 31));
            } else {
                f = Rendered(top, bottom, played, width, rows);
            }
            const long lostBefore = link.Lost();
            if (!lostAt && Chance(2)) link.LoseByteAt(link.Sent() + Int(0, 20));
            const int before = m.Count().bytes;
            d.Show(f, now);
            link.LoseByteAt(-1);
            if (link.Lost() != lostBefore) lostAt = now;
            // Never more than a full write: the modes and the light (13 bytes), each line's
            // cursor and cells, the custom characters.
            ASSERT_LE(m.Count().bytes - before, 13 + rows * (4 + width) + 11 * f.CustomInUse()) << "step " << step;
            // A byte lost inside a command may make the next bytes a wrong one until a full
            // write has come; the driver itself never sends one.
            if (lostAt && now - *lostAt >= 10'000) {  // a full write has come since
                lostAt.reset();
                refusedBefore = m.Faults().size();
            }
            if (!lostAt) {
                ASSERT_TRUE(Shows(m, f)) << "step " << step;
                ASSERT_EQ(refusedBefore, m.Faults().size()) << "step " << step << ": " << m.Faults().back();
            }
        }
        d.Stop();
        EXPECT_FALSE(m.BacklightOn());
    }
}

}  // namespace

namespace {

// Key bytes that the module sends come to the input hook as they arrive, after any write and
// on Poll, and do not disturb what is shown.
TEST(SerialModule, BytesFromTheModuleReachTheInputHook) {
    struct KeyLink : orbital::ModelLink {
        using orbital::ModelLink::ModelLink;
        std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t) override {
            const std::size_t n = std::min(capacity, keys.size());
            std::copy(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n), into);
            keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n));
            return n;
        }
        std::vector<uint8_t> keys;
    };
    Model m(16, 2);
    KeyLink link(m);
    SerialDriver d(link);
    std::vector<module::Input> inputs;
    d.SetInputHook([&](const module::Input& in) { inputs.push_back(in); });
    d.Start();
    link.keys = {'A', 'Y'};
    const Frame f = TextFrame(16, "keys", "");
    d.Show(f, 0);
    link.keys = {'C'};
    d.Poll();
    EXPECT_EQ((std::vector<module::Input>{{0, {'A', 'Y'}}, {0, {'C'}}}), inputs);
    EXPECT_TRUE(Shows(m, f));
}

}  // namespace
