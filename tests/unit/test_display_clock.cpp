// The time in big digits while the player is stopped, judged by the cells' patterns: where
// the clock stands, that each digit always looks the same and unlike the others, the colon's
// blink, the patterns it shares with a progress bar on four rows, and the switch between
// clock and layout on the play state.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/clock.h"
#include "display/playback.h"
#include "layout/record.h"

namespace {

using namespace display;

using Block = std::array<Glyph, 6>;  // a digit's 3 x 2 cells, top row first

TrackInfo Stopped() {
    TrackInfo t = SampleTrack(0);
    t.playState = kStopped;
    return t;
}

LayoutShown FixedLines(bool bothPages = true) {
    LayoutShown l;
    l.bothPages = bothPages;
    l.lines = {{{layout::kPlayStatusCode, 0}, {layout::kWinampVersionCode, 0}, {layout::kQuilVersionCode, 0},
                {layout::kPlayStatusCode, 0}}};
    l.delaySeconds = {10u, 10u};
    return l;
}

TimeOfDay At(int hour, int minute, int ms = 0, bool hours24 = true, bool leadingZero = true) {
    return TimeOfDay{hour, minute, 0, ms, hours24, leadingZero};
}

// What the module shows while stopped, through the path the preview and the plugin take.
Frame Shown(TimeOfDay time, int width, int rows = 2, const LayoutShown& layout = FixedLines(),
            const TrackInfo& track = Stopped()) {
    Playback p(layout, 0);
    p.Update(0, track, time, "1.0.0", width, rows);
    return p.CurrentFrame();
}

bool Blank(const Glyph& g) { return g == Glyph{}; }

Block BlockAt(const Frame& f, int column) {
    Block b;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) b[r * 3 + c] = f.CellGlyph(f.rows[r][column + c]);
    return b;
}

bool AllBlank(const Block& b) {
    for (const Glyph& g : b)
        if (!Blank(g)) return false;
    return true;
}

// The digits take 3 columns, the colon 1 between hours and minutes, the whole 13 centred:
// from column 1 on 16 columns, 3 on 20 (counted from 0).
struct Width {
    int columns, left;
};
constexpr Width kWidths[] = {{16, 1}, {20, 3}};
constexpr int kDigitAt[4] = {0, 3, 7, 10};  // from the left column
constexpr int kColonAt = 6;

TEST(DisplayClock, DigitsStandWhereTheyShouldAndEachDigitLooksTheSameEverywhere) {
    struct Case {
        TimeOfDay time;
        const char* shows;  // "HH:MM", a blank for a digit left out
    } cases[] = {
        {At(0, 0), "00:00"},
        {At(9, 59), "09:59"},
        {At(12, 34), "12:34"},
        {At(23, 59), "23:59"},
        {At(16, 48), "16:48"},
        {At(9, 5, 0, false, false), " 9:05"},
        {At(21, 5, 0, false, false), " 9:05"},
        {At(12, 0, 0, false, false), "12:00"},
        {At(0, 0, 0, false, false), "12:00"},
        {At(18, 27, 0, false, false), " 6:27"},
        {At(13, 7, 0, false, true), "01:07"},
        {At(9, 5, 0, true, false), " 9:05"},
        {At(23, 59, 0, false, false), "11:59"},
    };
    std::map<char, Block> digits;
    for (const auto& c : cases) {
        for (const Width w : kWidths) {
            const std::string name = std::string(c.shows) + " on " + std::to_string(w.columns);
            const Frame f = Shown(c.time, w.columns);
            ASSERT_EQ(2, f.RowCount()) << name;
            ASSERT_EQ(w.columns, f.width) << name;
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < w.columns; ++col) {
                    const uint8_t code = f.rows[r][col];
                    // Custom cells, the ROM's blank and its full cell; nothing else.
                    EXPECT_TRUE(code == ' ' || code == kFullCell || (code < kCustomCells && f.custom[code]))
                        << name << ": code " << int(code) << " at row " << r << " column " << col;
                    if (col < w.left || col >= w.left + 13) {
                        EXPECT_TRUE(Blank(f.CellGlyph(code))) << name << ": lit outside the clock, column " << col;
                    }
                }
            for (int r = 0; r < 2; ++r)
                EXPECT_FALSE(Blank(f.CellGlyph(f.rows[r][w.left + kColonAt]))) << name << ": colon, row " << r;
            for (int d = 0; d < 4; ++d) {
                const char digit = c.shows[d < 2 ? d : d + 1];
                const Block block = BlockAt(f, w.left + kDigitAt[d]);
                if (digit == ' ') {
                    EXPECT_TRUE(AllBlank(block)) << name << ": the hour's first digit is left out";
                    continue;
                }
                EXPECT_FALSE(AllBlank(block)) << name << ": digit " << d;
                const auto [known, fresh] = digits.emplace(digit, block);
                EXPECT_TRUE(fresh || known->second == block) << name << ": a " << digit << " unlike the earlier ones";
            }
        }
    }
    ASSERT_EQ(10u, digits.size()) << "every digit is in the table";
    for (auto a = digits.begin(); a != digits.end(); ++a)
        for (auto b = std::next(a); b != digits.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " look the same";
}

// On for the first half of each second, off for the second; the digits stay as they are.
TEST(DisplayClock, TheColonBlinksOnceASecond) {
    for (const Width w : kWidths) {
        Playback p(FixedLines(), 0);
        const Frame lit = Shown(At(12, 34, 0), w.columns);
        struct Step {
            int ms;
            bool on;
        } steps[] = {{0, true}, {250, true}, {499, true}, {500, false}, {999, false}, {1'000, true}, {1'600, false}};
        bool wasOn = false;
        for (const auto& s : steps) {
            const auto changes = p.Update(s.ms, Stopped(), At(12, 34, s.ms % 1000), "1.0.0", w.columns, 2);
            const Frame& f = p.CurrentFrame();
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(s.on, !Blank(f.CellGlyph(f.rows[r][w.left + kColonAt]))) << s.ms << " ms, row " << r;
                for (int col = 0; col < w.columns; ++col)
                    if (col != w.left + kColonAt) {
                        EXPECT_EQ(lit.CellGlyph(lit.rows[r][col]), f.CellGlyph(f.rows[r][col])) << s.ms << " ms";
                    }
            }
            if (s.ms > 0) {
                EXPECT_EQ(s.on != wasOn, changes.frame) << s.ms << " ms";
            }
            wasOn = s.on;
        }
    }
}

// Rows 3 and 4 of a four-line module show page 2 as ever, a progress bar too: each of its
// partial cells keeps its own pattern beside the clock's, within the eight.
TEST(DisplayClock, FourRowsShowPageTwoBesideTheClockAProgressBarIncluded) {
    for (const Width w : kWidths) {
        const Frame clock = Shown(At(10, 48), w.columns);
        LayoutShown layout = FixedLines();
        layout.lines[2] = {layout::kProgressBarCode, 0};
        for (int partial = 1; partial <= 4; ++partial) {
            TrackInfo track = Stopped();
            track.lengthMs = static_cast<uint32_t>(w.columns) * 5 * 1000;  // a second per lit column
            track.positionMs = (40 + partial) * 1000;                     // eight full cells and a partial one
            const std::string name = std::to_string(w.columns) + " x 4, " + std::to_string(partial) + " columns lit";
            const Frame f = Shown(At(10, 48), w.columns, 4, layout, track);
            const Frame playing = Render(layout, 0, {}, track, At(10, 48), "1.0.0", w.columns, 4);
            ASSERT_EQ(4, f.RowCount()) << name;
            std::set<std::array<uint8_t, kGlyphRows>> patterns;
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < w.columns; ++col) {
                    const uint8_t code = f.rows[r][col];
                    const Glyph& want = r < 2 ? clock.CellGlyph(clock.rows[r][col]) : playing.CellGlyph(playing.rows[r][col]);
                    EXPECT_EQ(want, f.CellGlyph(code)) << name << ": row " << r << " column " << col;
                    if (code < kCustomCells) patterns.insert(f.CellGlyph(code).rows);
                }
            EXPECT_LE(patterns.size(), 8u) << name;
            EXPECT_EQ(f.CustomInUse(), static_cast<int>(patterns.size())) << name;
        }
        layout.bothPages = false;
        const Frame pageOne = Shown(At(10, 48), w.columns, 4, layout);
        for (int r = 2; r < 4; ++r)
            for (uint8_t code : pageOne.rows[r]) EXPECT_TRUE(Blank(pageOne.CellGlyph(code))) << "page 2 off, row " << r;
    }
}

// The clock shows from the first frame after the player stops, the layout from the first
// one after it plays or pauses; not when turned off, nor on a module too narrow for it.
TEST(DisplayClock, ClockWhileStoppedLayoutWhilePlaying) {
    const LayoutShown layout = FixedLines();
    TrackInfo playing = Stopped(), paused = Stopped();
    playing.playState = kPlaying;
    paused.playState = kPaused;
    const TimeOfDay time = At(7, 30);
    const Frame clock = *RenderClock(layout, {}, Stopped(), time, "1.0.0", 20, 2);
    EXPECT_NE(Render(layout, 0, {}, Stopped(), time, "1.0.0", 20, 2), clock);
    Playback p(layout, 0);
    const auto look = [&](const TrackInfo& track, int width = 20) {
        return p.Update(0, track, time, "1.0.0", width, 2).frame;
    };
    look(playing);
    EXPECT_FALSE(p.ShowsClock());
    EXPECT_EQ(Render(layout, 0, {}, playing, time, "1.0.0", 20, 2), p.CurrentFrame());
    EXPECT_TRUE(look(Stopped()));
    EXPECT_TRUE(p.ShowsClock());
    EXPECT_EQ(clock, p.CurrentFrame());
    EXPECT_EQ("Time (player stopped)", p.Status());
    EXPECT_FALSE(look(Stopped())) << "nothing changes while it stays stopped in the same second half";
    EXPECT_TRUE(look(paused));
    EXPECT_FALSE(p.ShowsClock());
    EXPECT_EQ(Render(layout, 0, {}, paused, time, "1.0.0", 20, 2), p.CurrentFrame());
    EXPECT_EQ("Page 1 of 2, page 2 in 10 s", p.Status());
    EXPECT_TRUE(look(Stopped()));
    EXPECT_EQ(clock, p.CurrentFrame());
    EXPECT_TRUE(look(playing));
    EXPECT_EQ(Render(layout, 0, {}, playing, time, "1.0.0", 20, 2), p.CurrentFrame());

    p.SetBigClock(false);
    look(Stopped());
    EXPECT_FALSE(p.ShowsClock());
    EXPECT_EQ(Render(layout, 0, {}, Stopped(), time, "1.0.0", 20, 2), p.CurrentFrame());
    p.SetBigClock(true);
    look(Stopped(), 12);
    EXPECT_FALSE(p.ShowsClock()) << "12 columns have no room for 13";
    EXPECT_EQ(Render(layout, 0, {}, Stopped(), time, "1.0.0", 12, 2), p.CurrentFrame());
    look(Stopped(), 13);
    EXPECT_TRUE(p.ShowsClock());
    EXPECT_FALSE(Blank(p.CurrentFrame().CellGlyph(p.CurrentFrame().rows[0][0]))) << "13 columns: from column 0";

    look(Stopped(), 20);
    p.Update(0, Stopped(), time, "1.0.0", 20, 4);
    EXPECT_EQ("Time (player stopped), lines 3-4", p.Status());
}

// The locale's time patterns as the system's documentation writes them.
TEST(DisplayClock, HoursFormatOfTheLocalesTimePattern) {
    struct Case {
        const char* pattern;
        std::optional<HoursFormat> want;
    } cases[] = {
        {"HH:mm:ss", HoursFormat{true, true}},     {"H:mm:ss", HoursFormat{true, false}},
        {"h:mm:ss tt", HoursFormat{false, false}}, {"hh:mm:ss tt", HoursFormat{false, true}},
        {"tt h:mm:ss", HoursFormat{false, false}}, {"'heure' HH'h'mm", HoursFormat{true, true}},
        {"H.mm", HoursFormat{true, false}},        {"mm:ss", std::nullopt},
        {"", std::nullopt},                        {"'hh'", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = HoursFormatOf(c.pattern);
        ASSERT_EQ(c.want.has_value(), got.has_value()) << c.pattern;
        if (!got) continue;
        EXPECT_EQ(c.want->hours24, got->hours24) << c.pattern;
        EXPECT_EQ(c.want->leadingZero, got->leadingZero) << c.pattern;
    }
    const TimeOfDay twelve = TimeOfDayFrom(21, 5, 7, 300, "h:mm:ss tt");
    EXPECT_EQ((std::array<int, 4>{21, 5, 7, 300}), (std::array<int, 4>{twelve.hour, twelve.minute, twelve.second, twelve.millisecond}));
    EXPECT_FALSE(twelve.hours24);
    EXPECT_FALSE(twelve.leadingZero);
    const TimeOfDay none = TimeOfDayFrom(9, 5, 0, 0, "mm:ss");
    EXPECT_TRUE(none.hours24 && none.leadingZero) << "no hours in the pattern: 24 hours with a leading zero";
}

}  // namespace
