// The line selection rules: what a click in a line column does to that column's scroll
// pair, and what the page-2 switch does to page 2.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "forms/Winampform.h"
#include "layout/record.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// One line column as the user sees it.
struct Column {
    std::string row;  // stem of the checked content row, "" for none
    bool leftEnabled = false, rightEnabled = false;
    bool left = false, right = false;  // checked
    // Fixed and Scroll leave this at its default, so comparing against them also demands that Read
    // counts 12 enabled content rows in the column.
    int rowsEnabled = 12;
    bool operator==(const Column&) const = default;
};

// GoogleTest prints a Column through this operator when a comparison fails, so the message names
// the row and flags instead of dumping bytes.
std::ostream& operator<<(std::ostream& os, const Column& c) {
    return os << "{row '" << c.row << "' enabled L" << c.leftEnabled << " R" << c.rightEnabled << " checked L" << c.left
              << " R" << c.right << " rows enabled " << c.rowsEnabled << "}";
}

// Takes the state from the controls themselves, so a test compares what the window shows. If two
// rows were checked at once, the later one in kContentRows would be reported.
Column Read(const forms::Tfvarlo& w, int column) {
    Column c;
    // The count must start from zero, since a new Column already holds 12.
    c.rowsEnabled = 0;
    for (std::size_t r = 0; r < layout::kContentRows.size(); ++r) {
        const auto& radio = w.ContentRadio(r, column);
        if (radio.Checked()) c.row = std::string(layout::kContentRows[r].stem);
        if (radio.Enabled()) ++c.rowsEnabled;
    }
    c.leftEnabled = w.LeftRadio(column).Enabled();
    c.rightEnabled = w.RightRadio(column).Enabled();
    c.left = w.LeftRadio(column).Checked();
    c.right = w.RightRadio(column).Checked();
    return c;
}

// Puts a column into a state directly, whatever the rules would have made of it.
void Arrange(forms::Tfvarlo& w, int column, const Column& c) {
    // Sets each row explicitly, so the result does not depend on what was checked before. A row
    // that matches no stem leaves the whole column unchecked.
    for (std::size_t r = 0; r < layout::kContentRows.size(); ++r) {
        auto& radio = w.ContentRadio(r, column);
        if (c.row == layout::kContentRows[r].stem)
            radio.SetChecked(true);
        else
            radio.SetChecked(false);
    }
    w.LeftRadio(column).SetEnabled(c.leftEnabled);
    w.RightRadio(column).SetEnabled(c.rightEnabled);
    w.LeftRadio(column).SetChecked(c.left);
    w.RightRadio(column).SetChecked(c.right);
    // Reading back catches a setter that disturbed another control. Row enabling is compared but
    // not set here, so a column with greyed rows fails. A failed ASSERT leaves only this helper;
    // the calling test goes on unless it checks for the failure.
    ASSERT_EQ(Read(w, column), c) << "column " << column << " could not be arranged";
}

// Finds the control by name: "SongButton" and column 1 give "SongButton1". The stem may also be
// that of a scroll radio, such as "RightButton".
ui::RadioButton& Radio(forms::Tfvarlo& w, const std::string& stem, int column) {
    return w.Get<ui::RadioButton>(stem + std::to_string(column));
}

// The order of the members matters: app is built on host, and fvarlo on app and platform, so each
// must be declared after what it uses.
struct RulesWindow : ::testing::Test {
    FakePlatform platform;
    ScriptedHost host;
    ui::Application app{host};
    forms::Tfvarlo fvarlo{app, platform, "www.vantrel.example"};
};

// States written as row + pair: "on" pairs are enabled, L/R is the checked radio.
Column Fixed(const char* row) { return {row, false, false, false, false}; }
// Any dir other than L or R, such as '-', gives an enabled pair with neither radio checked.
Column Scroll(const char* row, char dir) { return {row, true, true, dir == 'L', dir == 'R'}; }

// The before state is arranged directly, so it may be one that clicks alone would not produce,
// such as a fixed row with a live pair.
struct Transition {
    const char* name;
    int column;
    Column before;
    const char* click;  // stem of the clicked radio
    Column after;
};

// Keeps the parameter readable in GoogleTest's output by printing the case name alone.
void PrintTo(const Transition& c, std::ostream* os) { *os << c.name; }

class LineRules : public RulesWindow, public ::testing::WithParamInterface<Transition> {};

TEST_P(LineRules, ClickChangesOnlyItsOwnColumn) {
    const auto& t = GetParam();
    // Every other column holds a live pair scrolling left, so a rule that reaches the
    // wrong column shows there.
    for (int c = 1; c <= layout::kLineCount; ++c) Arrange(fvarlo, c, Scroll("FilenameButton", 'L'));
    // Overwrites the scrolling state the loop has just given this column; the others keep it as
    // the reference for the last check.
    Arrange(fvarlo, t.column, t.before);
    // Without this, the click would run on a column that is not in its before state.
    if (HasFatalFailure()) return;

    // For example, PlayButton checked in column 1 with a greyed pair, then a click on SongButton1,
    // must give SongButton checked, both scroll radios enabled and left checked.
    fvarlo.UserClick(Radio(fvarlo, t.click, t.column));

    EXPECT_EQ(Read(fvarlo, t.column), t.after);
    for (int c = 1; c <= layout::kLineCount; ++c) {
        if (c == t.column) continue;
        EXPECT_EQ(Read(fvarlo, c), Scroll("FilenameButton", 'L')) << "column " << c;
    }
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, LineRules,
    ::testing::Values(
        Transition{"FixedToScrollingWakesThePairScrollingLeft", 1, Fixed("PlayButton"), "SongButton",
                   Scroll("SongButton", 'L')},
        Transition{"ScrollingToScrollingKeepsRight", 2, Scroll("SongButton", 'R'), "StatsButton",
                   Scroll("StatsButton", 'R')},
        Transition{"ScrollingToFixedGreysAndClearsThePair", 4, Scroll("URLButton", 'L'), "TimeButton",
                   Fixed("TimeButton")},
        Transition{"FixedRowClearsEvenALivePair", 3, Scroll("PlayButton", 'R'), "EmptyButton",
                   Fixed("EmptyButton")},
        Transition{"CheckedFixedRowClickedAgainRunsNothing", 1, Scroll("PlayButton", 'L'), "PlayButton",
                   Scroll("PlayButton", 'L')},
        Transition{"CheckedScrollingRowClickedAgainRunsNothing", 2, Fixed("SongButton"), "SongButton",
                   Fixed("SongButton")},
        // As the window is built: the pair is live and nothing is chosen yet.
        Transition{"FreshPairStaysUnchosen", 3, Scroll("", '-'), "WampStatsButton", Scroll("WampStatsButton", '-')},
        Transition{"OneLiveHalfIsEnoughToLeaveThePair", 4, {"PlayButton", false, true, false, false}, "EQButton",
                   {"EQButton", false, true, false, false}},
        Transition{"ScrollRightUnchecksLeftOfItsColumnOnly", 3, Scroll("SongButton", 'L'), "RightButton",
                   Scroll("SongButton", 'R')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesWindow, PageTwoSwitchClearsPageTwoAndBringsItBackBlank) {
    Arrange(fvarlo, 1, Scroll("SongButton", 'R'));
    Arrange(fvarlo, 2, Fixed("TimeButton"));
    Arrange(fvarlo, 3, Scroll("EQButton", 'L'));
    Arrange(fvarlo, 4, Scroll("URLButton", 'R'));
    // 7 and 42 differ from the texts the switch writes, "0  " and "10 ", so a delay that was kept
    // can be told from one that was reset.
    fvarlo.Page1Delay.SetText("7");
    fvarlo.Page2Delay.SetText("42");
    const Column page1[] = {Read(fvarlo, 1), Read(fvarlo, 2)};
    // Read back from the control, so the later comparison does not assume the text is held exactly
    // as it was set.
    const std::string page1Delay = fvarlo.Page1Delay.Text();
    // True only when all three controls agree with the argument, so a single one left behind fails
    // the check in either direction.
    const auto page2DelayControls = [&](bool enabled) {
        return fvarlo.Page2Delay.Enabled() == enabled && fvarlo.Page2Label.Enabled() == enabled &&
               fvarlo.Page2SecondsLabel.Enabled() == enabled;
    };
    const auto page1Untouched = [&] {
        EXPECT_EQ(Read(fvarlo, 1), page1[0]);
        EXPECT_EQ(Read(fvarlo, 2), page1[1]);
        EXPECT_EQ(fvarlo.Page1Delay.Text(), page1Delay);
        EXPECT_TRUE(fvarlo.Page1Delay.Enabled());
    };

    fvarlo.UserClick(fvarlo.DisplayBothCheckBox);
    // The window starts with the box checked, so the first click must turn page 2 off; the
    // expectations below mean nothing otherwise.
    ASSERT_FALSE(fvarlo.DisplayBothCheckBox.Checked());
    // The final 0 means that the content rows are greyed too, not just the scroll pair.
    const Column off{"", false, false, false, false, 0};
    EXPECT_EQ(Read(fvarlo, 3), off);
    EXPECT_EQ(Read(fvarlo, 4), off);
    EXPECT_TRUE(page2DelayControls(false));
    EXPECT_EQ(fvarlo.Page2Delay.Text(), "0  ");
    page1Untouched();

    fvarlo.UserClick(fvarlo.DisplayBothCheckBox);
    ASSERT_TRUE(fvarlo.DisplayBothCheckBox.Checked());
    EXPECT_EQ(Read(fvarlo, 3), Fixed("EmptyButton"));
    EXPECT_EQ(Read(fvarlo, 4), Fixed("EmptyButton"));
    EXPECT_TRUE(page2DelayControls(true));
    EXPECT_EQ(fvarlo.Page2Delay.Text(), "10 ");
    page1Untouched();

    // Page 2 works again: a scrolling row wakes its pair.
    fvarlo.UserClick(fvarlo.SongButton4);
    EXPECT_EQ(Read(fvarlo, 4), Scroll("SongButton", 'L'));
}

}  // namespace
