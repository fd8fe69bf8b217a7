// Scrolling, cutting and the frame's window text.
#include <gtest/gtest.h>

#include <string>

#include "display/render.h"
#include "layout/record.h"

namespace {

using namespace display;
using layout::kScrollLeft;
using layout::kScrollNone;
using layout::kScrollRight;

// A fixed noon keeps the system time row constant, so content 12 can be expected as "Time" and
// "12:00:00" in the four-row tables.
constexpr TimeOfDay kClock{12, 0, 0};

// Turns the codes of a scrolled line into a string, one char per code, so that the cases can be
// written as plain text. The default width is the narrowest one, where each expected string has
// eight characters.
std::string Line(std::string_view text, bool scrolling, int32_t scroll, uint64_t ms, int width = kMinWidth) {
    const auto codes = ScrolledLine(text, scrolling, scroll, ms, width);
    return std::string(codes.begin(), codes.end());
}

// Ten characters on the narrowest display: a ring of 10 + 4 places, 14 steps to a full cycle.
TEST(DisplayScroll, LeftAndRightOverAFullCycle) {
    // The table is worked out for a gap of four and steps of 250 ms, so a change to either
    // constant stops the build here instead of failing many comparisons.
    static_assert(kScrollGap == 4 && kScrollStepMs == 250);
    struct Case {
        // Left scrolling starts reading the ring at place step mod 14, right scrolling at (14 -
        // step) mod 14. At step 5 the left line starts at F, while the right one starts at place 9
        // and reads J, the four gap places, then ABC. At step 7 both start at H, so the two texts
        // are equal.
        int step;
        const char* left;
        const char* right;
    } cases[] = {
        {0, "ABCDEFGH", "ABCDEFGH"},  {1, "BCDEFGHI", " ABCDEFG"},  {2, "CDEFGHIJ", "  ABCDEF"},
        {3, "DEFGHIJ ", "   ABCDE"},  {4, "EFGHIJ  ", "    ABCD"},  {5, "FGHIJ   ", "J    ABC"},
        {6, "GHIJ    ", "IJ    AB"},  {7, "HIJ    A", "HIJ    A"},  {8, "IJ    AB", "GHIJ    "},
        {9, "J    ABC", "FGHIJ   "},  {10, "    ABCD", "EFGHIJ  "}, {11, "   ABCDE", "DEFGHIJ "},
        {12, "  ABCDEF", "CDEFGHIJ"}, {13, " ABCDEFG", "BCDEFGHI"}, {14, "ABCDEFGH", "ABCDEFGH"},
        {15, "BCDEFGHI", " ABCDEFG"},
    };
    for (const auto& c : cases) {
        // Both ends of a step are checked: step 3 runs from 750 to 999 ms, and a text that changed
        // a millisecond early or late would fail.
        const uint64_t start = c.step * 250ull, last = start + 249;
        EXPECT_EQ(c.left, Line("ABCDEFGHIJ", true, kScrollLeft, start)) << "left, step " << c.step;
        EXPECT_EQ(c.left, Line("ABCDEFGHIJ", true, kScrollLeft, last)) << "left, end of step " << c.step;
        EXPECT_EQ(c.right, Line("ABCDEFGHIJ", true, kScrollRight, start)) << "right, step " << c.step;
        EXPECT_EQ(c.right, Line("ABCDEFGHIJ", true, kScrollRight, last)) << "right, end of step " << c.step;
        // The flag decides whether the line moves at all; of the three directions just kScrollLeft
        // moves it left, so kScrollNone must give the same text as kScrollRight.
        EXPECT_EQ(c.right, Line("ABCDEFGHIJ", true, kScrollNone, start)) << "no direction scrolls right, step " << c.step;
    }
    // Far along the clock the cycle still holds.
    EXPECT_EQ("EFGHIJ  ", Line("ABCDEFGHIJ", true, kScrollLeft, (14ull * 1'000'000'007 + 4) * 250));
}

// Two separate reasons keep a line still: the text is no longer than the width, even with the flag
// set, or the flag is off and the rest is cut. Short text is filled up with spaces to the full
// width.
TEST(DisplayScroll, TextThatFitsAndFixedLinesStandStill) {
    struct Case {
        const char* name;
        std::string text;
        bool scrolling;
        int width;
        std::string want;
    } cases[] = {
        {"fits, scrolling", "Short", true, 16, "Short           "},
        {"exactly the width", "0123456789ABCDEF", true, 16, "0123456789ABCDEF"},
        {"fits at 20", "0123456789ABCDEFGHI", true, 20, "0123456789ABCDEFGHI "},
        {"fixed, cut", "0123456789ABCDEFGHIJKLMNOP", false, 16, "0123456789ABCDEF"},
        {"fixed, cut at 20", "0123456789ABCDEFGHIJKLMNOP", false, 20, "0123456789ABCDEFGHIJ"},
        {"empty", "", true, 16, std::string(16, ' ')},
    };
    // kScrollLeft is passed in every case, so for the fixed lines the flag alone has to stop the
    // movement.
    for (const auto& c : cases)
        for (uint64_t ms : {0ull, 250ull, 1'000ull, 123'456'789ull})
            EXPECT_EQ(c.want, Line(c.text, c.scrolling, kScrollLeft, ms, c.width)) << c.name << " at " << ms;
}

TEST(DisplayScroll, VeryLongTextStaysBounded) {
    const std::string text(100'000, 'x');
    // The text has 100,003 codes and the time puts the start at place 99,987. From there 13 x's
    // are left before END, and 13 + 3 fills the 16 places exactly.
    const auto line = ScrolledLine(text + "END", true, kScrollLeft, (100'000 - 13) * 250ull, 16);
    EXPECT_EQ("xxxxxxxxxxxxxEND", std::string(line.begin(), line.end()));
    // Zero, negative and oversized widths must still give a line whose length lies between
    // kMinWidth and kMaxWidth.
    for (int width : {0, -5, 8, 16, 20, 40, 41, 1'000}) {
        const auto l = ScrolledLine(text, true, kScrollRight, 1'000, width);
        EXPECT_GE(l.size(), size_t(kMinWidth));
        EXPECT_LE(l.size(), size_t(kMaxWidth));
    }
}

TEST(DisplayFrame, RowsOfAPageAtBothWidths) {
    LayoutShown layout;
    layout.bothPages = true;
    layout.lines = {{{10, 0}, {11, 0}, {16, kScrollLeft}, {17, kScrollRight}}};
    const TrackInfo track = SampleTrack(105'000);  // half way
    struct Case {
        int page, width;
        uint64_t scrollMs;
        // Half the track fills half the bar, 8 of 16 cells or 10 of 20, and a full cell reads as
        // one backslash in Text(). On page index 1, 500 ms is two steps: the title loses "Or" on
        // the left while the stats row gains two spaces.
        const char* text;
    } cases[] = {
        {0, 16, 0, "Playing     1:45\r\n\\\\\\\\\\\\\\\\        "},
        {0, 16, 5'000, "Playing     1:45\r\n\\\\\\\\\\\\\\\\        "},
        {0, 20, 0, "Playing         1:45\r\n\\\\\\\\\\\\\\\\\\\\          "},
        {1, 16, 0, "Orla Brightwater\r\n128 kbps  44 kHz"},
        {1, 16, 500, "la Brightwater -\r\n  128 kbps  44 k"},
        {1, 20, 0, "Orla Brightwater - L\r\n128 kbps  44 kHz  St"},
        {1, 20, 250, "rla Brightwater - La\r\n 128 kbps  44 kHz  S"},
        {7, 16, 0, "Playing     1:45\r\n\\\\\\\\\\\\\\\\        "},  // no such page: page 1
    };
    for (const auto& c : cases) {
        const Frame f = Render(layout, c.page, {c.scrollMs, c.scrollMs}, track, kClock, "1.0.0", c.width, 2);
        EXPECT_EQ(c.text, f.Text()) << "page " << c.page + 1 << " width " << c.width << " at " << c.scrollMs;
        EXPECT_EQ(c.width, f.width);
        for (const auto& row : f.rows) EXPECT_EQ(size_t(c.width), row.size());
    }
}

TEST(DisplayFrame, CustomPatternsComeWithTheCellsThatUseThem) {
    LayoutShown layout;
    layout.lines = {{{11, 0}, {16, kScrollLeft}, {}, {}}};
    TrackInfo track = SampleTrack(0);
    track.title = "no custom cells here";
    // 110,250 of 210,000 ms is 0.525 of the track, and 0.525 x 16 gives 8.4 cells. The 0.4 left
    // over is two columns out of five.
    track.positionMs = 110'250;  // eight full cells and a two-column cell
    const Frame f = Render(layout, 0, {0, 0}, track, kClock, "", 16, 2);
    EXPECT_EQ(1, f.CustomInUse());
    ASSERT_TRUE(f.custom[1].has_value());
    // Code 1 is drawn from the pattern stored in the frame. Full cells and letters have glyphs
    // outside the custom set, which is why the count above is one.
    EXPECT_EQ(PartialCell(1), f.CellGlyph(1));
    EXPECT_EQ(GlyphFor(kFullCell), f.CellGlyph(kFullCell));
    EXPECT_EQ(GlyphFor('n'), f.CellGlyph('n'));
    EXPECT_EQ(Glyph{}, f.CellGlyph(5)) << "a custom code not in use is blank";
}

// A title that fits the display in characters but not in what they become ("Щ" is four
// codes) scrolls, over the ring of its codes and the gap; one that becomes as short as it
// fits stands still.
TEST(DisplayFrame, ATitleThatGrowsScrollsAsTheTextItBecomes) {
    LayoutShown layout;
    layout.lines = {{{16, kScrollLeft}, {16, kScrollRight}, {}, {}}};
    TrackInfo track = SampleTrack(0);
    track.title = "Щука щи";  // seven characters; "Shchuka shchi", 13 codes, a ring of 17
    struct Case {
        // On the ring of 17, step 8 starts the left row at place 8, the s of "shchi", and the
        // right row at 17 - 8 = 9, the h after it. Step 17 brings both back to the start.
        int step;
        const char* text;
    } cases[] = {
        {0, "Shchuka \r\nShchuka "},  {1, "hchuka s\r\n Shchuka"},  {8, "shchi   \r\nhchi    "},
        {16, " Shchuka\r\nhchuka s"}, {17, "Shchuka \r\nShchuka "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Render(layout, 0, {c.step * 250ull, c.step * 250ull}, track, kClock, "", 8, 2).Text())
            << "step " << c.step;
    track.title = "ガガガガ";  // four characters, eight codes: fits exactly
    for (uint64_t ms : {0ull, 250ull, 2'000ull}) {
        const Frame f = Render(layout, 0, {ms, ms}, track, kClock, "", 8, 2);
        // Each character becomes two codes, B6 for the base kana and DE for the voicing mark, so 4
        // x 2 = 8 fills the row. These codes lie outside ASCII, so the raw row is compared.
        EXPECT_EQ("\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE", std::string(f.rows[0].begin(), f.rows[0].end())) << ms;
    }
}

}  // namespace

namespace {

using namespace display;
using layout::kScrollLeft;
using layout::kScrollRight;

// Four rows: the four lines at once, whatever the page. Each kind of content, on a row of its
// own, is the row it makes on two rows (on its page, at the same scroll time); the rows around
// it keep their own lines. The table below pins the texts; this adds the kinds it leaves out
// (the progress bar's pattern among them) and scrolling on rows 1 and 2.
TEST(DisplayFrameFourRows, EachKindOnEachRowAsOnTwoRows) {
    const TrackInfo track = SampleTrack(110'250);  // past half way: a partial progress cell
    const int32_t others[4] = {13, 14, 15, 12};    // fixed, and different on each row
    for (int width : {16, 20}) {
        for (int32_t code = 10; code <= 20; ++code) {
            const int row = (code + width / 4) % 4;  // another row for each kind at the other width
            LayoutShown layout;
            layout.bothPages = true;
            layout.delaySeconds = {1u, 1u};
            for (int r = 0; r < 4; ++r) layout.lines[r] = {others[r], 0};
            layout.lines[row] = {code, row % 2 ? kScrollRight : kScrollLeft};
            constexpr uint64_t kMs = 750;  // three steps into the scroll
            SCOPED_TRACE("content " + std::to_string(code) + " on row " + std::to_string(row + 1) + ", width " +
                         std::to_string(width));
            std::array<uint64_t, kMaxRows> scroll{};
            scroll[row] = kMs;
            for (int page : {0, 1}) {
                const Frame four = Render(layout, page, scroll, track, kClock, "1.0.0", width, 4);
                ASSERT_EQ(4, four.RowCount());
                EXPECT_EQ(width, four.width);
                for (int r = 0; r < 4; ++r) {
                    std::array<uint64_t, kMaxRows> onPage{};
                    onPage[r % 2] = scroll[r];
                    const Frame two = Render(layout, r / 2, onPage, track, kClock, "1.0.0", width, 2);
                    EXPECT_EQ(two.rows[r % 2], four.rows[r]) << "row " << r + 1 << " on page " << page + 1;
                    for (uint8_t c : four.rows[r])
                        if (c < kCustomCells) {
                            EXPECT_EQ(two.custom[c], four.custom[c]) << "pattern " << int(c);
                        }
                }
            }
        }
    }
}

TEST(DisplayFrameFourRows, ScrollingRowsThreeAndFourAndPageTwoOff) {
    LayoutShown layout;
    layout.bothPages = true;
    layout.lines = {{{10, 0}, {12, 0}, {16, kScrollLeft}, {18, kScrollRight}}};
    const TrackInfo track = SampleTrack(105'000);
    struct Case {
        bool both;
        int width;
        // Each row has its own time: with 250 and 1,000 ms, row 3 moves one step left and row 4
        // four steps right, which brings the whole gap into view.
        std::array<uint64_t, kMaxRows> scroll;
        std::string text;
    } cases[] = {
        {true, 20, {0, 0, 0, 0},
         "Playing         1:45\r\nTime        12:00:00\r\nOrla Brightwater - L\r\nC:/Music/Orla Bright"},
        {true, 20, {0, 0, 500, 500},
         "Playing         1:45\r\nTime        12:00:00\r\nla Brightwater - Lan\r\n  C:/Music/Orla Brig"},
        {true, 20, {0, 0, 250, 1'000},
         "Playing         1:45\r\nTime        12:00:00\r\nrla Brightwater - La\r\n    C:/Music/Orla Br"},
        {true, 16, {0, 0, 500, 250},
         "Playing     1:45\r\nTime    12:00:00\r\nla Brightwater -\r\n C:/Music/Orla B"},
        {false, 20, {0, 0, 500, 500}, "Playing         1:45\r\nTime        12:00:00\r\n" + std::string(20, ' ') +
                                          "\r\n" + std::string(20, ' ')},
        {false, 16, {}, "Playing     1:45\r\nTime    12:00:00\r\n" + std::string(16, ' ') + "\r\n" + std::string(16, ' ')},
    };
    for (const auto& c : cases) {
        layout.bothPages = c.both;
        for (int page : {0, 1}) {
            const Frame f = Render(layout, page, c.scroll, track, kClock, "1.0.0", c.width, 4);
            EXPECT_EQ(c.text, f.Text()) << (c.both ? "both pages" : "page 2 off") << ", width " << c.width << ", page "
                                        << page + 1;
        }
    }
}

// Only 4 and 2 are sizes; four rows are at most 20 wide, as one controller holds them; all
// rows share the eight custom patterns, and four progress bars need one between them.
TEST(DisplayFrameFourRows, SizesAndSharedPatterns) {
    LayoutShown layout;
    layout.bothPages = true;
    layout.lines = {{{11, 0}, {11, 0}, {11, 0}, {11, 0}}};
    const TrackInfo track = SampleTrack(110'250);
    struct Case {
        // The width limit depends on the row count: 40 stays 40 with two rows but becomes 20 with
        // four. The row counts 3, 0, 5 and -4 all fall back to two.
        int width, rows, wantWidth, wantRows;
    } cases[] = {{16, 4, 16, 4}, {20, 4, 20, 4}, {24, 4, 20, 4}, {40, 4, 20, 4}, {8, 4, 8, 4},
                 {40, 2, 40, 2}, {20, 3, 20, 2}, {20, 0, 20, 2}, {20, 5, 20, 2}, {20, -4, 20, 2}};
    for (const auto& c : cases) {
        const Frame f = Render(layout, 0, {}, track, kClock, "", c.width, c.rows);
        EXPECT_EQ(c.wantWidth, f.width) << c.width << " x " << c.rows;
        ASSERT_EQ(c.wantRows, f.RowCount()) << c.width << " x " << c.rows;
        for (const auto& row : f.rows) EXPECT_EQ(std::size_t(c.wantWidth), row.size());
        // At width 40 the bar covers 0.525 x 40 = 21 whole cells and needs no partial one, so zero
        // patterns is accepted. The four-row widths leave a fraction, 4.2 cells at 8, 8.4 at 16
        // and 10.5 at 20, so there the count is exactly one.
        EXPECT_LE(f.CustomInUse(), 1) << c.width << " x " << c.rows;
        if (c.wantRows == 4) {
            EXPECT_EQ(1, f.CustomInUse()) << c.width << " x " << c.rows;
        }
        // A row that took a slot of its own for the same pattern would hold a different code and
        // fail here.
        for (int r = 1; r < f.RowCount(); ++r) EXPECT_EQ(f.rows[0], f.rows[r]);
    }
}

}  // namespace
