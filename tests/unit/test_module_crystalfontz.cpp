// The packet modules' driver against the model of a packet module: the start, frames on the
// glass, one text command per run, the rewrite, the characters, the stop; the model's own
// refusals; the answer awaited before the next command, split answers, a key report in the
// middle of an answer, a module that does not answer.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display/clock.h"
#include "module/crystalfontz.h"
#include "module/packet.h"
#include "tests/model/packet_model.h"
#include "tests/unit/module_frames.h"

namespace {

using display::Frame;
using module::PacketDriver;
using testing_support::Faults;
using testing_support::Stripes;
using testing_support::TextFrame;
using Bytes = std::vector<uint8_t>;

// A driver on a model, on a clock that only the waits for answers move.
struct Rig {
    Rig(int columns, int rows) : model(columns, rows), link(model, now), driver(link, [this] { return now; }) {}
    cfpacket::Model model;
    uint64_t now = 1000;
    cfpacket::ModelLink link;
    PacketDriver driver;
};

Bytes Glass(const cfpacket::Model& m, int row) { return m.Line(row); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(PacketModule, StartsWithClearNoCursorAndTheLightThenTheFrame) {
    struct Recorder : module::Link {
        bool Write(const uint8_t* b, std::size_t n) override {
            packets.emplace_back(b, b + n);
            // Each answered at once: 0x40 | command, no data.
            answer = module::EncodePacket(static_cast<uint8_t>(0x40 | b[0]));
            return true;
        }
        std::size_t Read(uint8_t* into, std::size_t, uint32_t) override {
            std::copy(answer.begin(), answer.end(), into);
            return std::exchange(answer, {}).size();
        }
        std::vector<Bytes> packets;
        Bytes answer;
    } rec;
    uint64_t clock = 0;
    PacketDriver d(rec, [&clock] { return clock += 10; });  // an answer that never matches ends the wait
    d.Start();
    // From the data sheets: clear is 06 00 97 5B; the others carry their byte and the CRC.
    ASSERT_EQ(3u, rec.packets.size());
    EXPECT_EQ(Bytes({0x06, 0x00, 0x97, 0x5B}), rec.packets[0]);
    EXPECT_EQ(Bytes({12, 1, 0}), Bytes(rec.packets[1].begin(), rec.packets[1].begin() + 3));
    EXPECT_EQ(Bytes({14, 1, 100}), Bytes(rec.packets[2].begin(), rec.packets[2].begin() + 3));
    rec.packets.clear();
    d.Show(TextFrame(16, "Hi\1", "there", {{1, Stripes(1)}}), 0);
    ASSERT_EQ(3u, rec.packets.size()) << "the custom character, then one text command a row";
    EXPECT_EQ(Bytes({9, 9, 1}), Bytes(rec.packets[0].begin(), rec.packets[0].begin() + 3));
    EXPECT_EQ(Bytes({31, 18, 0, 0, 'H', 'i', 1}), Bytes(rec.packets[1].begin(), rec.packets[1].begin() + 7));
    EXPECT_EQ(Bytes({31, 18, 0, 1, 't', 'h'}), Bytes(rec.packets[2].begin(), rec.packets[2].begin() + 6));

    Rig r(16, 2);
    r.driver.Start();
    EXPECT_EQ(0, r.model.CursorStyle());
    EXPECT_EQ(100, r.model.Backlight());
    r.driver.Show(TextFrame(16, "Hi\1", "there", {{1, Stripes(1)}}), 0);
    EXPECT_EQ(Text("Hi\1             "), Glass(r.model, 0));
    EXPECT_EQ(Text("there           "), Glass(r.model, 1));
    EXPECT_EQ(Stripes(1).rows, r.model.Pattern(1));
    EXPECT_EQ("", Faults(r.model));
}

TEST(PacketModule, FourRowsAndTwentyColumnsAtTheirColumnAndRowFromZero) {
    Rig r(20, 4);
    r.driver.Start();
    r.driver.Show(testing_support::RowsFrame(20, {"first row", "second", "third row of four", "fourth ends here...!"}), 0);
    EXPECT_EQ(Text("first row           "), Glass(r.model, 0));
    EXPECT_EQ(Text("second              "), Glass(r.model, 1));
    EXPECT_EQ(Text("third row of four   "), Glass(r.model, 2));
    EXPECT_EQ(Text("fourth ends here...!"), Glass(r.model, 3));
    EXPECT_EQ(4, r.model.Count().texts);
    EXPECT_EQ("", Faults(r.model));
    EXPECT_TRUE(r.driver.Started());
}

TEST(PacketModule, OnlyTheChangedRunsGoOutOneTextCommandEach) {
    const Frame before = TextFrame(20, "Hello world, again", "second line");
    struct Case {
        const char* name;
        const char* top;
        int texts, characters;
    } cases[] = {
        {"nothing changed", "Hello world, again", 0, 0},
        {"one cell", "Hello World, again", 1, 1},
        {"two cells with 5 unchanged between: one run over them", "HellX worlX, again", 1, 7},
        {"two cells with 6 unchanged between: two runs", "HXllo woXld, again", 2, 2},
        {"a run to the end of the row", "Hello world, again!!", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(20, 2);
        r.driver.Start();
        r.driver.Show(before, 0);
        r.model.ResetCounts();
        const Frame f = TextFrame(20, c.top, "second line");
        r.driver.Show(f, 125);
        EXPECT_EQ(c.texts, r.model.Count().texts);
        EXPECT_EQ(c.characters, r.model.Count().characters);
        EXPECT_EQ(Bytes(f.rows[0]), Glass(r.model, 0));
        EXPECT_EQ("", Faults(r.model));
    }
}

TEST(PacketModule, EverythingAgainEveryTenSecondsAndAtANewSize) {
    Rig r(20, 4);
    r.driver.Start();
    const Frame f = TextFrame(16, "steady \1", "text", {{1, Stripes(1)}});
    r.driver.Show(f, 1000);
    r.model.ResetCounts();
    r.driver.Show(f, 10'999);
    EXPECT_EQ(0, r.model.Count().commands) << "the same frame within 10 s costs nothing";
    r.driver.Show(f, 11'000);
    EXPECT_EQ(2, r.model.Count().texts);
    EXPECT_EQ(32, r.model.Count().characters);
    EXPECT_EQ(1, r.model.Count().customCharacters);
    r.model.ResetCounts();
    const Frame wide = TextFrame(20, "steady \1", "text", {{1, Stripes(1)}});
    r.driver.Show(wide, 11'125);
    EXPECT_EQ(40, r.model.Count().characters) << "a new width is written whole";
    EXPECT_EQ(Text("steady \1            "), Glass(r.model, 0));
    EXPECT_EQ("", Faults(r.model));
}

TEST(PacketModule, AModuleThatRestartedByItselfHasItsCursorAndCellsBackAtTheNextRewrite) {
    Rig r(16, 2);
    r.driver.Start();
    const Frame f = TextFrame(16, "steady", "text");
    r.driver.Show(f, 1000);
    r.model.Restart();
    ASSERT_EQ(1, r.model.CursorStyle());
    r.driver.Show(f, 10'999);
    EXPECT_EQ(1, r.model.CursorStyle());
    r.driver.Show(f, 11'000);
    EXPECT_EQ(0, r.model.CursorStyle());
    EXPECT_EQ(100, r.model.Backlight());
    EXPECT_EQ(Text("steady          "), Glass(r.model, 0));
    EXPECT_EQ(Text("text            "), Glass(r.model, 1));
    EXPECT_EQ(1, r.model.Count().clears) << "the start's alone";
    EXPECT_EQ("", Faults(r.model));
}

TEST(PacketModule, CharactersOutsideTheSharedAsciiBecomeThePlaceholder) {
    Frame f = TextFrame(16, "", "");
    const uint8_t codes[] = {0, 3, 8, 0x1F, 0x20, 'A', 0x7D, 0x7E, 0x7F, 0x80, 0xA5, 0xDF};
    const uint8_t glass[] = {' ', 3, '?', '?', ' ', 'A', '}', '?', '?', '?', '?', '?'};
    for (std::size_t i = 0; i < std::size(codes); ++i) f.rows[0][i] = codes[i];
    f.custom[3] = Stripes(3);
    f.rows[1][0] = f.rows[1][1] = display::kFullCell;  // the progress bar's full cells
    Rig r(16, 2);
    r.driver.Start();
    r.driver.Show(f, 0);
    for (std::size_t i = 0; i < std::size(codes); ++i) EXPECT_EQ(glass[i], Glass(r.model, 0)[i]) << int(codes[i]);
    EXPECT_EQ(7, Glass(r.model, 1)[0]) << "the full cell as a custom character";
    EXPECT_EQ(7, Glass(r.model, 1)[1]);
    const std::array<uint8_t, 8> full{0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
    EXPECT_EQ(full, r.model.Pattern(7));
    EXPECT_EQ("", Faults(r.model));
}

TEST(PacketModule, StopClearsAndSwitchesTheLightOff) {
    Rig r(16, 2);
    r.driver.Start();
    r.driver.Show(TextFrame(16, "playing", "now"), 0);
    r.driver.Stop();
    EXPECT_EQ(0, r.model.Backlight());
    EXPECT_EQ(Bytes(16, ' '), Glass(r.model, 0));
    const long sent = r.link.sent;
    r.driver.Show(TextFrame(16, "after stop", ""), 100);
    r.driver.Stop();
    EXPECT_EQ(sent, r.link.sent) << "nothing goes out after Stop";
    EXPECT_EQ("", Faults(r.model));
}

// Every command waits for its answer, however slow (within 250 ms) and however split.
TEST(PacketModule, EachCommandWaitsForItsAnswerWhateverItsDelayAndSplit) {
    for (uint32_t delay : {0u, 1u, 40u, 249u}) {
        for (std::size_t most : {0u, 1u, 3u}) {
            SCOPED_TRACE("answer after " + std::to_string(delay) + " ms, " + std::to_string(most) + " bytes a read");
            Rig r(20, 2);
            r.model.SetAnswerDelayMs(delay);
            r.link.SetMostPerRead(most);
            r.driver.Start();
            const Frame f = TextFrame(20, "slow \2 module", "answers late", {{2, Stripes(2)}});
            r.driver.Show(f, 0);
            EXPECT_EQ("", Faults(r.model));
            EXPECT_EQ(Text("slow \2 module       "), Glass(r.model, 0));
            EXPECT_TRUE(r.driver.Started());
            EXPECT_FALSE(r.driver.Silent());
        }
    }
}

TEST(PacketModule, AReportInTheMiddleOfAnAnswerReachesTheHookAndTheAnswerStillCounts) {
    Rig r(16, 2);
    std::vector<module::Input> inputs;
    r.driver.SetInputHook([&](const module::Input& in) { inputs.push_back(in); });
    r.driver.Start();
    r.link.SetMostPerRead(3);  // the report and the answer arrive in pieces, interleaved by the reads
    r.model.ReportBeforeNextAnswer({0x80, {5}});
    r.model.ReportBeforeNextAnswer({0x80, {12}});
    const uint64_t before = r.now;
    r.driver.Show(TextFrame(16, "key pressed", ""), 0);
    EXPECT_EQ((std::vector<module::Input>{{0x80, {5}}, {0x80, {12}}}), inputs);
    EXPECT_LT(r.now - before, 50u) << "the answer behind the reports was taken, not waited out";
    EXPECT_TRUE(r.driver.Started());
    EXPECT_EQ(Text("key pressed     "), Glass(r.model, 0));
    // A report that comes while nothing is sent reaches the hook through Poll.
    r.model.ReportBeforeNextAnswer({0x80, {7}});
    r.driver.Show(TextFrame(16, "key pressed!", ""), 125);
    r.driver.Poll();
    EXPECT_EQ(3u, inputs.size());
    EXPECT_EQ("", Faults(r.model));
}

TEST(PacketModule, TwoUnansweredCommandsInARowMakeItSilentOneDoesNot) {
    Rig r(16, 2);
    r.driver.Start();
    r.driver.Show(TextFrame(16, "playing", ""), 0);
    r.model.SetAnswering(false);
    uint64_t before = r.now;
    r.driver.Show(TextFrame(16, "Playing", "x"), 125);  // two runs: two commands
    EXPECT_TRUE(r.driver.Silent());
    EXPECT_FALSE(r.driver.Started());
    EXPECT_EQ(500u, r.now - before) << "250 ms for each, not repeated";
    const long sent = r.link.sent;
    r.driver.Show(TextFrame(16, "Playing", "y"), 250);
    EXPECT_EQ(sent, r.link.sent) << "a silent module gets nothing until it is started again";

    // One command lost, the next answered: not silent, and the lost one's cells come again.
    Rig one(16, 2);
    one.driver.Start();
    one.driver.Show(TextFrame(16, "playing", ""), 0);
    one.model.SetAnswering(false);
    one.driver.Show(TextFrame(16, "Playing", ""), 125);
    one.model.SetAnswering(true);
    one.driver.Show(TextFrame(16, "Playing", "z"), 250);
    EXPECT_FALSE(one.driver.Silent());
    EXPECT_TRUE(one.driver.Started());
    EXPECT_EQ(Text("Playing         "), Glass(one.model, 0));
    EXPECT_EQ(Text("z               "), Glass(one.model, 1));
    EXPECT_EQ("", Faults(one.model));
}

TEST(PacketModule, AFailedWriteLeavesItToBeStartedAgainNotSilent) {
    Rig r(16, 2);
    r.driver.Start();
    r.link.failing = true;
    r.driver.Show(TextFrame(16, "unplugged", ""), 0);
    EXPECT_FALSE(r.driver.Started());
    EXPECT_FALSE(r.driver.Silent());
    EXPECT_EQ(1, r.link.writes - 3) << "no second try on a failed write";
}

// The model refuses what a module would not take.
TEST(PacketModel, RefusesWhatTheModuleWouldNotTake) {
    using module::EncodePacket;
    const Bytes clear = EncodePacket(6), light = EncodePacket(14, Bytes{100});
    Bytes badCrc = EncodePacket(6);
    badCrc[2] ^= 1;
    Bytes tooLong = {31, 23};
    tooLong.resize(2 + 23 + 2, 'x');
    struct Case {
        const char* name;
        std::vector<Bytes> packets;  // each answered before the next, unless `hurry`
        bool hurry;
        const char* fault;
    } cases[] = {
        {"a good start and text", {clear, light, EncodePacket(31, Bytes{15, 1, 'x'})}, false, nullptr},
        {"a bad CRC", {badCrc}, false, "bad CRC"},
        {"a length over 22", {tooLong}, false, "over 22"},
        {"an unknown command", {EncodePacket(50)}, false, "unknown command 50"},
        {"an answer sent to the module", {EncodePacket(0x46)}, false, "not a command"},
        {"text outside the screen", {clear, light, EncodePacket(31, Bytes{16, 0, 'x'})}, false, "outside the screen"},
        {"text on row 2 of two", {clear, light, EncodePacket(31, Bytes{0, 2, 'x'})}, false, "outside the screen"},
        {"text past a row's end", {clear, light, EncodePacket(31, Bytes{14, 0, 'x', 'y', 'z'})}, false, "past the end"},
        {"text before a clear", {light, EncodePacket(31, Bytes{0, 0, 'x'})}, false, "before a clear and a backlight"},
        {"text before a backlight", {clear, EncodePacket(31, Bytes{0, 0, 'x'})}, false, "before a clear and a backlight"},
        {"a command before the answer to the one before", {clear, light}, true, "before the answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cfpacket::Model m(16, 2);
        uint64_t now = 0;
        for (const Bytes& p : c.packets) {
            m.Feed(p.data(), p.size(), now);
            if (!c.hurry) {
                now += 10;
                m.Take(now, 100);
            }
        }
        if (!c.fault) {
            EXPECT_EQ("", Faults(m));
            EXPECT_EQ('x', m.Line(1)[15]);
        } else {
            ASSERT_FALSE(m.Faults().empty());  // the bytes after a bad length are read as packets too
            EXPECT_NE(std::string::npos, m.Faults()[0].find(c.fault)) << m.Faults()[0];
        }
    }
}

}  // namespace

namespace {

// A random driver over the engine's frames and hand-made ones, with answers now and then late,
// missing or behind a key report: the model never refuses a packet, every report reaches the
// hook, and the glass shows the frame unless an answer went missing within the last 10 s (the
// rewrite heals it); a module silent by two in a row is started again, as the session does.
TEST(PacketModuleRandom, TheGlassFollowsEveryFrameAndHealsWithinTenSeconds) {
    const uint64_t seed = testing_support::Seed();
    SCOPED_TRACE("QUIL_MODULE_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const auto Int = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto Chance = [&](int percent) { return Int(0, 99) < percent; };
    for (int run = 0; run < 20 && !HasFailure(); ++run) {
        const int width = Chance(50) ? 16 : 20, rows = Chance(50) ? 2 : 4;
        Rig r(width, rows);
        int reports = 0, heard = 0;
        r.driver.SetInputHook([&](const module::Input& in) {
            ++heard;
            EXPECT_EQ(0x80, in.type);
        });
        r.driver.Start();
        int32_t top = Int(10, 20), bottom = Int(10, 20);
        uint64_t now = 0, played = static_cast<uint64_t>(Int(0, 400'000));
        std::optional<uint64_t> missedAt;
        for (int step = 0; step < 200 && !HasFailure(); ++step) {
            const uint64_t dt = Chance(3) ? static_cast<uint64_t>(Int(10'000, 30'000)) : static_cast<uint64_t>(Int(0, 500));
            now += dt;
            played += dt;
            r.now = std::max(r.now, now);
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
                f = testing_support::Rendered(top, bottom, played, width, rows);
            }
            r.model.SetAnswerDelayMs(static_cast<uint32_t>(Chance(10) ? Int(50, 240) : Int(0, 5)));
            if (Chance(5)) {
                r.model.ReportBeforeNextAnswer({0x80, {static_cast<uint8_t>(Int(1, 12))}});
                ++reports;
            }
            const bool missing = Chance(3);
            r.model.SetAnswering(!missing);
            r.link.SetMostPerRead(static_cast<std::size_t>(Int(0, 5)));
            r.driver.Show(f, now);
            r.model.SetAnswering(true);
            if (missing) missedAt = now;
            if (!r.driver.Started()) {
                ASSERT_TRUE(r.driver.Silent()) << "step " << step;
                r.driver.Start();
                r.driver.Show(f, now);
            }
            if (missedAt && now - *missedAt >= 10'000) missedAt.reset();
            ASSERT_EQ("", Faults(r.model)) << "step " << step;
            if (missedAt || !r.driver.Started()) continue;
            // The full cell goes out on the highest custom code that the frame leaves free.
            int freeSlot = 7;
            while (freeSlot >= 0 && f.custom[freeSlot]) --freeSlot;
            for (int row = 0; row < rows; ++row)
                for (int i = 0; i < width; ++i) {
                    const uint8_t code = f.rows[row][i];
                    // Written out as the packet modules' table says (CHARACTERS.md).
                    const uint8_t want = code < 8 ? (f.custom[code] ? code : ' ')
                                         : code == display::kFullCell && freeSlot >= 0 ? static_cast<uint8_t>(freeSlot)
                                         : code >= 0x20 && code <= 0x7D ? code
                                                                        : '?';
                    if (code == display::kFullCell && freeSlot >= 0)
                        ASSERT_EQ(0x1F, r.model.Pattern(freeSlot)[0]) << "step " << step << ": the full cell's pattern";
                    ASSERT_EQ(want, Glass(r.model, row)[i]) << "step " << step << ", row " << row << ", column " << i;
                }
        }
        r.driver.Stop();  // a report waiting for the next answer comes with the stop's
        EXPECT_EQ(reports, heard) << "every report reached the hook";
        EXPECT_EQ(0, r.model.Backlight());
    }
}

}  // namespace

// The packet modules have no full block where the HD44780 has it: the big clock's strokes
// (beside its four patterns on 4-7, and a progress bar's partial cell) still show lit, on a
// custom code that the frame leaves free, and every other cell shows what the frame holds.
TEST(PacketModule, TheBigClocksFullCellsShowLitBesideItsPatterns) {
    for (bool withBar : {false, true}) {
        SCOPED_TRACE(withBar ? "with a progress bar's partial cell" : "the clock alone");
        Frame clock;
        clock.width = 16;
        const auto rows = display::BigClockRows({12, 34, 0, 0}, 16);
        clock.rows = {rows[0], rows[1]};
        for (uint8_t c = display::kTopBarCode; c <= display::kColonDotCode; ++c) clock.custom[c] = display::ClockPattern(c);
        if (withBar) {
            clock.custom[0] = Stripes(0);
            clock.rows[1][0] = 0;
        }
        Rig r(16, 2);
        r.driver.Start();
        r.driver.Show(clock, 0);
        const std::array<uint8_t, 8> lit{0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F}, dark{};
        int full = 0;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 16; ++col) {
                const uint8_t want = clock.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
                const uint8_t shown = Glass(r.model, row)[static_cast<std::size_t>(col)];
                SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
                if (want == display::kFullCell) {
                    ++full;
                    ASSERT_LT(shown, 8) << "the full cell on a custom code";
                    EXPECT_EQ(lit, r.model.Pattern(shown));
                } else if (want < 8) {
                    EXPECT_EQ(want, shown);
                    EXPECT_EQ(clock.custom[want]->rows, r.model.Pattern(shown));
                } else {
                    EXPECT_EQ(' ', want);
                    EXPECT_TRUE(shown == ' ' || (shown < 8 && r.model.Pattern(shown) == dark));
                }
            }
        EXPECT_GT(full, 0);
        EXPECT_EQ("", Faults(r.model));
    }
}
