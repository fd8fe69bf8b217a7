// The conversions between the stored record and what the window shows.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "layout/convert.h"

namespace {

using namespace layout;

// Rows are named by caption in the cases, so a reordered row table cannot hide a wrong pick.
int Row(std::string_view caption) {
    // The result is an index into kContentRows, the same numbering that LineState::row uses, and
    // not a content code.
    for (std::size_t i = 0; i < kContentRows.size(); ++i)
        if (kContentRows[i].caption == caption) return static_cast<int>(i);
    // ADD_FAILURE marks the test as failed and carries on; the ASSERT macros cannot be used in a
    // function that returns a value. The -100 lies outside the table, so a mistyped caption cannot
    // pass for a real row.
    ADD_FAILURE() << "no row captioned " << caption;
    return -100;
}

LineState Line(std::string_view caption, int32_t scroll) { return LineState{Row(caption), scroll}; }
// A line with no choice made, as on page 2 after a one-page record is loaded. It differs from
// Empty Line, which is a row of the table, although both are saved as content 0.
constexpr LineState kUnset{kNoRow, kScrollNone};

std::string Describe(const LineState& l) {
    // kNoRow is handled first because at() throws for an index outside the table. The text is
    // built only when a comparison fails, so passing cases do not get here.
    return (l.row == kNoRow ? std::string("<none>") : std::string(kContentRows.at(l.row).caption)) + "/" +
           std::to_string(l.scroll);
}

// Prints the fields in the order of the brace lists in the tables, so a failure message can be
// held directly against its case.
std::string Describe(const PageEntry& e) {
    return "{" + std::to_string(e.topContent) + "," + std::to_string(e.topScroll) + "," +
           std::to_string(e.bottomContent) + "," + std::to_string(e.bottomScroll) + "," + std::to_string(e.delayMs) +
           "}";
}

// The checks do not stop at the first difference, so one run reports each field that is wrong. The
// custom port is compared for named ports too, where the cases expect 0.
void ExpectWindow(const WindowLayout& expected, const WindowLayout& actual) {
    for (int i = 0; i < kLineCount; ++i)
        EXPECT_EQ(expected.lines[i], actual.lines[i])
            << "line " << i + 1 << ": want " << Describe(expected.lines[i]) << ", got " << Describe(actual.lines[i]);
    EXPECT_EQ(expected.bothPages, actual.bothPages);
    EXPECT_EQ(expected.delayTexts, actual.delayTexts);
    EXPECT_EQ(expected.portText, actual.portText);
    EXPECT_EQ(expected.customPort, actual.customPort);
}

void ExpectRecord(const LayoutRecord& expected, const LayoutRecord& actual) {
    EXPECT_EQ(expected.pageCount, actual.pageCount);
    // Both entries are compared whatever the page count is, so a one-page record must also have
    // its second entry zeroed.
    for (int p = 0; p < kMaxPages; ++p)
        EXPECT_EQ(expected.pages[p], actual.pages[p])
            << "page " << p + 1 << ": want " << Describe(expected.pages[p]) << ", got " << Describe(actual.pages[p]);
    EXPECT_EQ(expected.port, actual.port);
}

// ---- loading -------------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    // The name is chosen from all 32 bits, but the window keeps just 16. So 888 shows as LPT1,
    // while 0x10378, whose low half is also 888, shows as Other with custom port 0x378.
    uint32_t port;
    int32_t pageCount;
    PageEntry page1, page2;
    WindowLayout want;
};

// Loading adjusts odd values instead of refusing them: scroll 7 on content 17 becomes right,
// scroll 1 on content 10 becomes none, and content 21 becomes Empty Line.
TEST(RecordToWindow, ShowsUsableRecords) {
    const LoadCase cases[] = {
        {"two pages, LPT1",
         888, 2,
         {10, 0, 11, 0, 10000},
         {16, 1, 17, 2, 5000},
         {{Line("Play Status", kScrollNone), Line("Progress Bar", kScrollNone), Line("Song Title", kScrollLeft),
           Line("Song Stats", kScrollRight)},
          true,
          {"10", "5"},
          "LPT1",
          0}},
        {"one page leaves page 2 untouched",
         632, 1,
         {15, 1, 20, 2, 3000},
         {16, 1, 17, 2, 5000},
         {{Line("WinAMP Stats", kScrollLeft), Line("EQ Info", kScrollRight), kUnset, kUnset},
          false,
          {"3", ""},
          "LPT2",
          0}},
        {"page count 3 counts as two",
         888, 3,
         {12, 0, 13, 0, 1000},
         {14, 0, 18, 1, 2000},
         {{Line("System Time", kScrollNone), Line("WinAMP Version", kScrollNone), Line("QUIL Version", kScrollNone),
           Line("Song Filename", kScrollLeft)},
          true,
          {"1", "2"},
          "LPT1",
          0}},
        {"page count INT_MAX counts as two",
         888, INT_MAX,
         {19, 2, 0, 0, 1000},
         {0, 0, 0, 0, 0},
         {{Line("Current URL", kScrollRight), Line("Empty Line", kScrollNone), Line("Empty Line", kScrollNone),
           Line("Empty Line", kScrollNone)},
          true,
          {"1", "0"},
          "LPT1",
          0}},
        {"scroll other than 1 on a scrolling row is right",
         888, 2,
         {16, 0, 17, 7, 1000},
         {18, -1, 19, INT_MIN, 1000},
         {{Line("Song Title", kScrollRight), Line("Song Stats", kScrollRight), Line("Song Filename", kScrollRight),
           Line("Current URL", kScrollRight)},
          true,
          {"1", "1"},
          "LPT1",
          0}},
        {"scroll on a fixed row is none",
         888, 2,
         {10, 1, 11, 2, 1000},
         {14, 1, 0, 1, 1000},
         {{Line("Play Status", kScrollNone), Line("Progress Bar", kScrollNone), Line("QUIL Version", kScrollNone),
           Line("Empty Line", kScrollNone)},
          true,
          {"1", "1"},
          "LPT1",
          0}},
        {"codes outside 10..20 are Empty Line",
         888, 2,
         {5, 1, 21, 2, 1000},
         {-1, 1, 9, 2, 1000},
         {{Line("Empty Line", kScrollNone), Line("Empty Line", kScrollNone), Line("Empty Line", kScrollNone),
           Line("Empty Line", kScrollNone)},
          true,
          {"1", "1"},
          "LPT1",
          0}},
        {"port above 16 bits keeps its low half",
         0x10378, 1,
         {10, 0, 11, 0, 1000},
         {},
         {{Line("Play Status", kScrollNone), Line("Progress Bar", kScrollNone), kUnset, kUnset},
          false,
          {"1", ""},
          "Other",
          0x0378}},
        {"COM2-like port is Other",
         0x2F8, 1,
         {10, 0, 11, 0, 1000},
         {},
         {{Line("Play Status", kScrollNone), Line("Progress Bar", kScrollNone), kUnset, kUnset},
          false,
          {"1", ""},
          "Other",
          0x2F8}},
        {"port with only high bits is Other 0",
         0x10000, 1,
         {10, 0, 11, 0, 1000},
         {},
         {{Line("Play Status", kScrollNone), Line("Progress Bar", kScrollNone), kUnset, kUnset},
          false,
          {"1", ""},
          "Other",
          0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageEntry block[kMaxPages] = {c.page1, c.page2};
        const auto window = RecordToWindow(c.port, RecordHeader{c.pageCount, block});
        // The optional has to hold a value before it is dereferenced below. A failure here ends
        // the whole test, so the cases after it do not run.
        ASSERT_TRUE(window.has_value());
        ExpectWindow(c.want, *window);
    }
}

// A refusal is an empty optional, given for a page count below 1, a port of 0 or a null block. The
// port is tested at its full width: 0x10000 is accepted above, as Other with custom port 0.
TEST(RecordToWindow, RefusesUnusableRecords) {
    PageEntry block[kMaxPages] = {{10, 0, 11, 0, 1000}, {16, 1, 17, 2, 1000}};
    const struct {
        const char* name;
        uint32_t port;
        RecordHeader header;
    } cases[] = {
        {"page count 0", 888, {0, block}},
        {"page count -1", 888, {-1, block}},
        {"page count INT_MIN", 888, {INT_MIN, block}},
        {"port 0", 0, {2, block}},
        {"port 0, one page", 0, {1, block}},
        {"no page block", 888, {2, nullptr}},
        {"no page block, one page", 632, {1, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RecordToWindow(c.port, c.header).has_value());
    }
}

TEST(RecordToWindow, OnePageReadsOnlyTheFirstEntry) {
    // A one-page block may be only one entry long; ASan catches a read past it.
    auto* block = new PageEntry[1]{{16, 1, 17, 2, 4000}};
    const auto window = RecordToWindow(888, RecordHeader{1, block});
    // Freed before the ASSERT, which returns from the test when it fails and would then leak the
    // block.
    delete[] block;
    ASSERT_TRUE(window.has_value());
    EXPECT_FALSE(window->bothPages);
}

// The remainder is dropped and the result stops at 999: 1,500 ms gives 1, 998,999 gives 998, and
// the largest 32-bit value, over four million seconds, gives 999.
TEST(DelayText, WholeSecondsThatThreeDigitsHold) {
    const struct {
        uint32_t ms;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "0"},          {1000, "1"},          {1500, "1"},
        {10000, "10"},      {100000, "100"},     {998999, "998"},      {999999, "999"},
        {1000000, "999"},   {1000999, "999"},    {4294967295u, "999"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, DelayText(c.ms)) << c.ms << " ms";
}

// ---- saving --------------------------------------------------------------------------------

WindowLayout Window(std::array<LineState, kLineCount> lines, bool both, std::string port, uint16_t custom = 0) {
    WindowLayout w;
    w.lines = lines;
    w.bothPages = both;
    // These are no numbers because WindowToRecord gets the delays as separate arguments; the
    // window's own delay texts must have no effect on the record.
    w.delayTexts = {"text", "not read"};
    w.portText = std::move(port);
    w.customPort = custom;
    return w;
}

// Saving is more literal than loading. The scroll is taken from the line without regard to its
// row, so Play Status with left is stored as {10, 1} and a line with no row but left as {0, 1}. It
// is loading that clears such values.
TEST(WindowToRecord, StoresWhatTheWindowShows) {
    const struct {
        const char* name;
        WindowLayout window;
        // Seconds are stored as milliseconds, so 7 becomes 7,000 and 999 becomes 999,000. With one
        // page the second value is ignored: the case that passes 30 still expects a zero delay on
        // page 2.
        uint32_t seconds1, seconds2;
        LayoutRecord want;
    } cases[] = {
        {"two pages",
         Window({Line("WinAMP Stats", kScrollLeft), Line("Play Status", kScrollNone), Line("EQ Info", kScrollRight),
                 Line("System Time", kScrollNone)},
                true, "LPT2"),
         7, 999,
         {2, {{{15, 1, 10, 0, 7000}, {20, 2, 12, 0, 999000}}}, 632}},
        {"one page keeps page 2 zero",
         Window({Line("Song Title", kScrollRight), Line("Song Stats", kScrollLeft), Line("EQ Info", kScrollLeft),
                 Line("Current URL", kScrollRight)},
                false, "LPT1"),
         1, 30,
         {1, {{{16, 2, 17, 1, 1000}, {0, 0, 0, 0, 0}}}, 888}},
        {"no row checked and Empty Line store 0",
         Window({kUnset, Line("Empty Line", kScrollNone), LineState{kNoRow, kScrollLeft}, Line("Empty Line", kScrollRight)},
                true, "LPT1"),
         1, 2,
         {2, {{{0, 0, 0, 0, 1000}, {0, 1, 0, 2, 2000}}}, 888}},
        {"scroll is read on fixed rows too",
         Window({Line("Play Status", kScrollLeft), Line("Progress Bar", kScrollRight), kUnset, kUnset}, false,
                "LPT1"),
         5, 0,
         {1, {{{10, 1, 11, 2, 5000}, {}}}, 888}},
        {"scroll values other than left and right store 0",
         Window({Line("Song Title", 3), Line("Song Stats", -1), kUnset, kUnset}, false, "LPT1"), 5, 0,
         {1, {{{16, 0, 17, 0, 5000}, {}}}, 888}},
        {"rows out of range store 0",
         Window({LineState{12, kScrollNone}, LineState{-7, kScrollNone}, kUnset, kUnset}, false, "LPT1"), 5, 0,
         {1, {{{0, 0, 0, 0, 5000}, {}}}, 888}},
        {"custom port", Window({kUnset, kUnset, kUnset, kUnset}, false, "Other", 0x2F8), 1, 0,
         {1, {{{0, 0, 0, 0, 1000}, {}}}, 0x2F8}},
        {"custom port widens without sign", Window({kUnset, kUnset, kUnset, kUnset}, false, "Other", 0xFFFF), 1, 0,
         {1, {{{0, 0, 0, 0, 1000}, {}}}, 0xFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRecord(c.want, WindowToRecord(c.window, c.seconds1, c.seconds2));
    }
}

// LPT1 and LPT2 ignore the custom value, and Other returns it even when it is 888. Differences in
// case or spacing give 0, a port that RecordToWindow refuses, so a record saved with it would not
// load again.
TEST(PortValueForChoice, ComparesTextExactly) {
    const struct {
        const char* text;
        uint16_t custom;
        uint32_t port;
    } cases[] = {
        {"LPT1", 0x2F8, 888}, {"LPT2", 0x2F8, 632}, {"Other", 0x2F8, 0x2F8}, {"Other", 888, 888},
        {"Other", 0, 0},      {"lpt1", 0, 0},       {"Lpt2", 0, 0},         {"other", 0x2F8, 0},
        {"LPT1 ", 0, 0},      {" LPT1", 0, 0},      {"", 0x2F8, 0},         {"LPT3", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.port, PortValueForChoice(c.text, c.custom)) << '"' << c.text << '"';
}

// ---- both ways -----------------------------------------------------------------------------

// Record -> window -> record, with the delays read back as the window would read its fields.
LayoutRecord RoundTrip(uint32_t port, int32_t pageCount, PageEntry page1, PageEntry page2) {
    PageEntry block[kMaxPages] = {page1, page2};
    const auto window = RecordToWindow(port, RecordHeader{pageCount, block});
    // A refused record leaves nothing to dereference, so the failure is noted and an empty record
    // goes back to the caller.
    if (!window) {
        ADD_FAILURE() << "record refused";
        return {};
    }
    // A one-page window has an empty second delay text, and stoul throws on an empty string, so
    // empty counts as 0 seconds. That value is not stored, because page 2 stays zero.
    const auto seconds = [](const std::string& text) { return text.empty() ? 0u : static_cast<uint32_t>(std::stoul(text)); };
    return WindowToRecord(*window, seconds(window->delayTexts[0]), seconds(window->delayTexts[1]));
}

// A delay of 1,500 ms shows as "1", reads back as one second and is saved as 1,000 ms. Port
// 0x10378 loads as Other with 0x378 and is saved as 888, so the next load would show LPT1.
TEST(RoundTrip, NormalisesWhatItCannotShow) {
    const struct {
        const char* name;
        uint32_t port;
        int32_t pageCount;
        PageEntry page1, page2;
        LayoutRecord want;
    } cases[] = {
        {"one page drops page 2", 888, 1, {16, 1, 17, 2, 2000}, {18, 1, 19, 2, 3000},
         {1, {{{16, 1, 17, 2, 2000}, {0, 0, 0, 0, 0}}}, 888}},
        {"scrolling row with scroll 0 becomes right", 888, 2, {16, 0, 20, 0, 1000}, {15, 5, 18, -3, 1000},
         {2, {{{16, 2, 20, 2, 1000}, {15, 2, 18, 2, 1000}}}, 888}},
        {"unknown content becomes empty, scroll 0", 888, 2, {5, 1, 21, 2, 1000}, {-1, 2, 0, 1, 1000},
         {2, {{{0, 0, 0, 0, 1000}, {0, 0, 0, 0, 1000}}}, 888}},
        {"fixed row scroll becomes 0", 888, 2, {10, 1, 11, 2, 1000}, {13, 1, 14, 2, 1000},
         {2, {{{10, 0, 11, 0, 1000}, {13, 0, 14, 0, 1000}}}, 888}},
        {"delays lose their remainder", 632, 2, {10, 0, 11, 0, 1500}, {10, 0, 11, 0, 999},
         {2, {{{10, 0, 11, 0, 1000}, {10, 0, 11, 0, 0}}}, 632}},
        {"long delays stop at 999 s", 632, 2, {10, 0, 11, 0, 1000000}, {10, 0, 11, 0, 4294967295u},
         {2, {{{10, 0, 11, 0, 999000}, {10, 0, 11, 0, 999000}}}, 632}},
        {"page count 3 saves as 2", 888, 3, {12, 0, 13, 0, 4000}, {16, 1, 17, 2, 6000},
         {2, {{{12, 0, 13, 0, 4000}, {16, 1, 17, 2, 6000}}}, 888}},
        {"high port bits are dropped", 0x10378, 1, {10, 0, 11, 0, 1000}, {}, {1, {{{10, 0, 11, 0, 1000}, {}}}, 888}},
        {"custom port survives", 0x2F8, 1, {10, 0, 11, 0, 1000}, {}, {1, {{{10, 0, 11, 0, 1000}, {}}}, 0x2F8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRecord(c.want, RoundTrip(c.port, c.pageCount, c.page1, c.page2));
    }
}

TEST(RoundTrip, EveryContentAndScrollCode) {
    // Every code in and around 10..20 with every scroll code: a stable record survives unchanged.
    for (int32_t content = 8; content <= 22; ++content) {
        for (int32_t scroll = -1; scroll <= 3; ++scroll) {
            // Top and bottom get the same codes, and the delay is a whole second, so content and
            // scroll are all that the trip can change.
            const LayoutRecord once = RoundTrip(888, 1, {content, scroll, content, scroll, 1000}, {});
            const PageEntry& e = once.pages[0];
            const bool known = content >= 10 && content <= 20;
            const bool scrolling = content >= 15 && content <= 20;
            EXPECT_EQ(known ? content : 0, e.topContent) << content << "/" << scroll;
            // Content 16 keeps scroll 1 and turns -1, 0, 2 and 3 into 2, while content 12 ends
            // with 0 for each of them. Unknown content such as 9 or 21 also ends with 0, as it has
            // become Empty Line.
            EXPECT_EQ(scrolling ? (scroll == 1 ? 1 : 2) : 0, e.topScroll) << content << "/" << scroll;
            // Normalising once must be enough: {16, 3} becomes {16, 2} on the first trip and has
            // to stay so on the second.
            ExpectRecord(once, RoundTrip(once.port, once.pageCount, once.pages[0], once.pages[1]));
        }
    }
}

// ---- default layout ------------------------------------------------------------------------

TEST(DefaultLayout, RecordAndWindow) {
    ExpectRecord({2, {{{10, 0, 11, 0, 10000}, {16, 1, 17, 2, 10000}}}, 888}, DefaultRecord());

    // Written out by hand and not converted from the record, so both defaults are held to fixed
    // values. The custom port is left at its initial value, as LPT1 does not use it.
    WindowLayout want;
    want.lines = {Line("Play Status", kScrollNone), Line("Progress Bar", kScrollNone), Line("Song Title", kScrollLeft),
                  Line("Song Stats", kScrollRight)};
    want.bothPages = true;
    want.delayTexts = {"10", "10"};
    want.portText = "LPT1";
    ExpectWindow(want, DefaultWindowLayout());
}

TEST(LayoutRecord, HeaderPointsAtItsOwnBlock) {
    LayoutRecord record = DefaultRecord();
    // The header carries a pointer to the record's own array, not a copy. It is valid only while
    // this record exists, and a copy of the record needs a header of its own.
    const RecordHeader header = record.Header();
    EXPECT_EQ(2, header.pageCount);
    EXPECT_EQ(record.pages.data(), header.pages);
}

// ---- rows and radio names ------------------------------------------------------------------

TEST(Rows, HelpersAgreeWithTheRowTable) {
    for (std::size_t i = 0; i < kContentRows.size(); ++i) {
        const auto& r = kContentRows[i];
        SCOPED_TRACE(std::string(r.caption));
        const int row = static_cast<int>(i);
        EXPECT_EQ(r.code, ContentCodeOfRow(row));
        EXPECT_EQ(r.kind == RowKind::Scrolling, IsScrollingRow(row));
        // Going from index to code and back must end on the same row, which works only if no two
        // rows share a code. The stem lookup below asks the same of the stems.
        EXPECT_EQ(row, RowIndexForCode(r.code));
        EXPECT_EQ(std::optional<int>(row), RowIndexForStem(r.stem));
    }
    EXPECT_EQ(Row("Empty Line"), kEmptyRow);
    // A row outside the table counts as empty and fixed, with code 0. kNoRow is treated the same
    // way, which is how an unset line comes to be saved as content 0.
    for (int bad : {kNoRow, -2, static_cast<int>(kContentRows.size()), INT_MAX}) {
        EXPECT_EQ(0, ContentCodeOfRow(bad)) << bad;
        EXPECT_FALSE(IsScrollingRow(bad)) << bad;
    }
    // 9 and 21 are the direct neighbours of the known range. 0 is left out because it is the code
    // of Empty Line itself.
    for (int32_t code : {-1, 1, 9, 21, INT_MIN, INT_MAX}) EXPECT_EQ(kEmptyRow, RowIndexForCode(code)) << code;
    // Stems match in full and by case, and a stem with its column digit still attached is not
    // accepted.
    for (const char* stem : {"", "songbutton", "SongButton1", "LeftButton", "RightButton"})
        EXPECT_FALSE(RowIndexForStem(stem).has_value()) << stem;
}

TEST(RadioNames, EveryRowAndColumn) {
    for (int row = 0; row < static_cast<int>(kContentRows.size()); ++row) {
        // Rows count from 0 but columns from 1, one for each line of the window. Names are built
        // and parsed again, so the two functions must stay exact inverses.
        for (int column = 1; column <= kLineCount; ++column) {
            const std::string name = ContentRadioName(row, column);
            EXPECT_EQ(std::string(kContentRows[row].stem) + std::to_string(column), name);
            EXPECT_EQ(std::optional<RadioRef>(RadioRef{row, column}), ParseContentRadioName(name)) << name;
        }
    }
    // A row or column out of range gives an empty name, which the parser rejects in the next test.
    EXPECT_EQ("", ContentRadioName(kNoRow, 1));
    EXPECT_EQ("", ContentRadioName(0, 0));
    EXPECT_EQ("", ContentRadioName(0, kLineCount + 1));
    EXPECT_EQ("", ContentRadioName(static_cast<int>(kContentRows.size()), 1));
}

TEST(RadioNames, RejectsOtherNames) {
    // "SongButton12" fails however it is split: column 12 is beyond kLineCount, and "SongButton1"
    // is no stem. Columns 0 and 5 lie just outside the valid range, and a trailing space is not
    // trimmed away.
    for (const char* name : {"", "1", "SongButton", "SongButton0", "SongButton5", "SongButton12", "songButton1",
                             "LeftButton1", "RightButton4", "Song1", "SongButton1 ", "DisplayBothCheckBox"})
        EXPECT_FALSE(ParseContentRadioName(name).has_value()) << '"' << name << '"';
}

}  // namespace
