// Loading the stored layout: from what the plugin library hands over to what the window
// shows, and the page block going back on every path.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "forms/Winampform.h"
#include "layout/record.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// A line column: checked content row, pair enabled, checked scroll radio ('L', 'R', '-').
struct Line {
    // The stem of the checked content radio. It stays empty when no row of the column is checked,
    // which is how a line of a switched-off page reads.
    std::string row;
    bool pair = false;
    char scroll = '-';
    bool rows = true;  // its content radios can be chosen
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{'" << l.row << "' pair " << l.pair << " scroll " << l.scroll << " rows " << l.rows << "}";
}

struct Shown {
    Line lines[4];
    bool bothPages;
    bool page2Controls;  // page 2's delay field and labels enabled
    std::string delay1, delay2;
    std::string port;
    // The address read back for the port "Other"; the cases expect 0 here whenever the combo box
    // shows LPT1 or LPT2.
    uint16_t customPort;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    for (const auto& l : s.lines) os << l << " ";
    return os << "both " << s.bothPages << " page2 controls " << s.page2Controls << " delays '" << s.delay1 << "' '"
              << s.delay2 << "' port '" << s.port << "' custom " << s.customPort;
}

// Turns one column of the window into a Line that can be compared whole. The loop runs through all
// content rows without stopping, so with two radios checked the last one gives the name.
Line ReadLine(const forms::Tfvarlo& w, int column) {
    Line l;
    int enabledRows = 0;
    for (std::size_t r = 0; r < layout::kContentRows.size(); ++r) {
        const auto& radio = w.ContentRadio(r, column);
        if (radio.Checked()) l.row = std::string(layout::kContentRows[r].stem);
        enabledRows += radio.Enabled() ? 1 : 0;
    }
    // A column can be chosen from as a whole or not at all: 12 enabled radios give rows = true, 0
    // give false. A count in between fails here, because Line has no way to express it.
    EXPECT_TRUE(enabledRows == 0 || enabledRows == 12) << "column " << column << " half enabled";
    l.rows = enabledRows == 12;
    const auto& left = w.LeftRadio(column);
    const auto& right = w.RightRadio(column);
    EXPECT_EQ(left.Enabled(), right.Enabled()) << "column " << column << " pair half enabled";
    EXPECT_FALSE(left.Checked() && right.Checked());
    l.pair = left.Enabled();
    // The mark comes from the checked state alone, so the radios of a disabled pair must also be
    // unchecked to read as '-', as Fixed expects.
    l.scroll = left.Checked() ? 'L' : right.Checked() ? 'R' : '-';
    return l;
}

// Columns 1 and 2 are the lines of page 1, columns 3 and 4 those of page 2. One flag stands for
// all of page 2's controls: it is taken from the delay field, and both labels are then checked
// against it.
Shown Read(const forms::Tfvarlo& w) {
    Shown s{{ReadLine(w, 1), ReadLine(w, 2), ReadLine(w, 3), ReadLine(w, 4)},
            w.DisplayBothCheckBox.Checked(),
            w.Page2Delay.Enabled(),
            w.Page1Delay.Text(),
            w.Page2Delay.Text(),
            w.ComboBox1.Text(),
            w.CustomPortAddress()};
    EXPECT_EQ(w.Page2Label.Enabled(), s.page2Controls);
    EXPECT_EQ(w.Page2SecondsLabel.Enabled(), s.page2Controls);
    return s;
}

Line Fixed(const char* row) { return {row, false, '-'}; }
Line Scrolling(const char* row, char scroll) { return {row, true, scroll}; }
// Unlike Fixed, this line has rows = false: nothing is checked and no content radio can be chosen.
const Line kPageOff{"", false, '-', false};

// What nothing usable stored shows.
const Shown kDefaults{{Fixed("PlayButton"), Fixed("ProgressButton"), Scrolling("SongButton", 'L'),
                       Scrolling("StatsButton", 'R')},
                      true,
                      true,
                      "10 ",
                      "10 ",
                      "LPT1",
                      0};

struct Stored {
    // Handed over as the load call's return value, not through the header. With 0 the cases expect
    // the defaults even when a block comes along.
    uint32_t port;
    int32_t pageCount;
    bool block;  // whether a page block is handed over
    layout::PageEntry page1, page2;
};

struct LoadCase {
    const char* name;
    std::optional<Stored> stored;  // nullopt: the library leaves the header alone
    Shown shown;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, WindowShowsTheRecordAndTheBlockGoesBack) {
    const auto& c = GetParam();
    FakePlatform platform;
    ScriptedHost host;
    ui::Application app{host};
    // With nothing stored the fake's load hook stays unset, so the header is not touched from
    // here.
    if (c.stored) {
        platform.load = [&](layout::RecordHeader& h) {
            h.pageCount = c.stored->pageCount;
            h.pages = c.stored->block ? platform.HandOver({c.stored->page1, c.stored->page2}) : nullptr;
            return c.stored->port;
        };
    }

    // The constructor does the loading, so the hook has to be in place before this line, and
    // everything below can be checked without showing the window.
    forms::Tfvarlo fvarlo(app, platform, "www.vantrel.example");

    EXPECT_EQ(Read(fvarlo), c.shown);
    EXPECT_EQ(platform.loadCalls, 1);
    EXPECT_TRUE(platform.outstanding.empty());
    // The block is given back once, also when its contents are turned down, as in
    // PageCountZeroGetsTheDefaults; where no block was handed over, nothing may be freed.
    EXPECT_EQ(platform.frees, c.stored && c.stored->block ? 1 : 0);
    EXPECT_TRUE(host.modalRuns.empty()) << "loading an \"Other\" port asks nothing";
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty());
}

// A page entry holds content and scroll code of its first line, the same for its second, then the
// delay in milliseconds. In OnePageOnLpt2, {16, 2, 10, 0, 5000} gives the song row scrolling
// right, the play row fixed and "5  ". Delays are cut to whole seconds, so 1500 shows "1  ", and
// 1000000, which is 1000 seconds, shows "999". Port 632 is 0x278 and 888 is 0x378.
INSTANTIATE_TEST_SUITE_P(
    Records, Load,
    ::testing::Values(
        LoadCase{"NothingStored", std::nullopt, kDefaults},
        LoadCase{"OnePageOnLpt2",
                 Stored{632, 1, true, {16, 2, 10, 0, 5000}, {}},
                 {{Scrolling("SongButton", 'R'), Fixed("PlayButton"), kPageOff, kPageOff},
                  false, false, "5  ", "0  ", "LPT2", 0}},
        LoadCase{"TwoPages",
                 Stored{888, 2, true, {15, 1, 12, 2, 3000}, {19, 1, 0, 0, 20000}},
                 {{Scrolling("WampStatsButton", 'L'), Fixed("TimeButton"), Scrolling("URLButton", 'L'),
                   Fixed("EmptyButton")},
                  true, true, "3  ", "20 ", "LPT1", 0}},
        LoadCase{"PageCountThreeReadsAsTwo",
                 Stored{888, 3, true, {17, 2, 18, 1, 1000}, {20, 2, 13, 1, 2000}},
                 {{Scrolling("StatsButton", 'R'), Scrolling("FilenameButton", 'L'), Scrolling("EQButton", 'R'),
                   Fixed("WampVButton")},
                  true, true, "1  ", "2  ", "LPT1", 0}},
        // A scroll code other than left means right; on a fixed row it means nothing.
        LoadCase{"ScrollCodesOtherThanLeft",
                 Stored{632, 2, true, {16, 0, 11, 1, 4000}, {18, 7, 14, 2, 4000}},
                 {{Scrolling("SongButton", 'R'), Fixed("ProgressButton"), Scrolling("FilenameButton", 'R'),
                   Fixed("QuilVButton")},
                  true, true, "4  ", "4  ", "LPT2", 0}},
        LoadCase{"UnknownContentIsEmptyLine",
                 Stored{888, 2, true, {5, 1, 21, 2, 6000}, {-1, 1, 9, 1, 6000}},
                 {{Fixed("EmptyButton"), Fixed("EmptyButton"), Fixed("EmptyButton"), Fixed("EmptyButton")},
                  true, true, "6  ", "6  ", "LPT1", 0}},
        LoadCase{"OtherPort",
                 Stored{0x2F8, 1, true, {14, 1, 20, 1, 10000}, {}},
                 {{Fixed("QuilVButton"), Scrolling("EQButton", 'L'), kPageOff, kPageOff},
                  false, false, "10 ", "0  ", "Other", 0x2F8}},
        LoadCase{"OtherPortKeepsTheLow16Bits",
                 Stored{0x102BC, 1, true, {14, 1, 20, 1, 10000}, {}},
                 {{Fixed("QuilVButton"), Scrolling("EQButton", 'L'), kPageOff, kPageOff},
                  false, false, "10 ", "0  ", "Other", 0x2BC}},
        LoadCase{"SecondsAreWholeAndCappedAtThreePlaces",
                 Stored{888, 2, true, {10, 0, 11, 0, 999}, {12, 0, 13, 0, 1500}},
                 {{Fixed("PlayButton"), Fixed("ProgressButton"), Fixed("TimeButton"), Fixed("WampVButton")},
                  true, true, "0  ", "1  ", "LPT1", 0}},
        LoadCase{"LongDelaysShowTheLongestTheFieldHolds",
                 Stored{888, 2, true, {10, 0, 11, 0, 1000000}, {12, 0, 13, 0, 999999}},
                 {{Fixed("PlayButton"), Fixed("ProgressButton"), Fixed("TimeButton"), Fixed("WampVButton")},
                  true, true, "999", "999", "LPT1", 0}},
        LoadCase{"PageCountZeroGetsTheDefaults", Stored{888, 0, true, {19, 1, 19, 1, 5000}, {}}, kDefaults},
        LoadCase{"NegativePageCountGetsTheDefaults", Stored{632, -1, true, {19, 1, 19, 1, 5000}, {}}, kDefaults},
        LoadCase{"NoPortButABlockGetsTheDefaults", Stored{0, 2, true, {19, 1, 19, 1, 5000}, {}}, kDefaults},
        LoadCase{"PortButNoBlockGetsTheDefaults", Stored{632, 1, false, {}, {}}, kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });

// A window system that fails while the stored layout is being shown.
class FailingHost : public ScriptedHost {
public:
    std::unique_ptr<ui::FormView> CreateView(ui::Form&) override { return std::make_unique<View>(); }

private:
    struct View : ui::FormView {
        // Page1Delay's text is set while the layout is being shown, so throwing on it interrupts
        // the load with the page block still in hand.
        void ControlChanged(ui::Control& c, ui::Prop p) override {
            if (c.Name() == "Page1Delay" && p == ui::Prop::Text) throw std::runtime_error("window system failed");
        }
        void FormChanged(ui::FormProp) override {}
    };
};

// The exception has to leave the constructor, and a window that was never fully constructed gets
// no destructor call. The block therefore has to go back during unwinding, exactly once.
TEST(LoadFailure, BlockGoesBackWhenShowingTheLayoutThrows) {
    FakePlatform platform;
    FailingHost host;
    ui::Application app{host};
    platform.load = [&](layout::RecordHeader& h) {
        h.pageCount = 2;
        h.pages = platform.HandOver({{16, 1, 10, 0, 5000}, {17, 2, 11, 0, 5000}});
        return 888u;
    };
    EXPECT_THROW(forms::Tfvarlo(app, platform, "www.vantrel.example"), std::runtime_error);
    EXPECT_TRUE(platform.outstanding.empty());
    EXPECT_EQ(platform.frees, 1);
}

}  // namespace
