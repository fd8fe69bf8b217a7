// Page timing, pause, Next Page, layout changes and the status line, on a fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/playback.h"
#include "layout/record.h"

namespace {

using namespace display;
using layout::kScrollLeft;
using layout::kScrollRight;

constexpr TimeOfDay kClock{12, 0, 0};
// The track stands at 0 ms whatever time a test passes to Update, so unless a test hands in
// another track, a frame changes only through paging, scrolling, layout or size.
const TrackInfo kTrack = SampleTrack(0);

LayoutShown TwoPages(std::optional<unsigned> d1, std::optional<unsigned> d2, bool both = true) {
    LayoutShown l;
    l.bothPages = both;
    l.lines = {{{10, 0}, {11, 0}, {16, kScrollLeft}, {17, kScrollRight}}};
    l.delaySeconds = {d1, d2};
    return l;
}

enum class Do { Look, Next, Pause, Resume, Layout };
struct Step {
    // Milliseconds on the fake clock, counted from the start of the playback and not from the step
    // before.
    uint64_t at;
    Do action;
    int page;  // 1 or 2, after the action
    std::string status;
    LayoutShown layout{};  // for Do::Layout
};

// Runs all steps on one Playback, so each step starts from the state the earlier ones left. The
// action comes before Update at the same time, which means the expected page and status already
// include its effect.
void Play(const char* name, const LayoutShown& start, const std::vector<Step>& steps, int rows = 2) {
    Playback p(start, 0);
    for (const auto& s : steps) {
        switch (s.action) {
            case Do::Look: break;
            case Do::Next: p.NextPage(s.at); break;
            case Do::Pause: p.Pause(s.at); break;
            case Do::Resume: p.Resume(s.at); break;
            case Do::Layout: p.SetLayout(s.layout, s.at); break;
        }
        p.Update(s.at, kTrack, kClock, "1.0.0", 16, rows);
        // Page() counts from 0, the tables from 1.
        EXPECT_EQ(s.page, p.Page() + 1) << name << " at " << s.at << " ms";
        EXPECT_EQ(s.status, p.Status()) << name << " at " << s.at << " ms";
    }
}

TEST(DisplayPlayback, PageTiming) {
    // The seconds left are rounded up: at 3,001 ms 6.999 s remain and show as 7, and at 9,999 ms
    // it is still 1. The status never reaches 0, because at 10,000 ms the page has switched.
    Play("two pages of 10 s", TwoPages(10, 10),
         {{0, Do::Look, 1, "Page 1 of 2, page 2 in 10 s"},
          {3'000, Do::Look, 1, "Page 1 of 2, page 2 in 7 s"},
          {3'001, Do::Look, 1, "Page 1 of 2, page 2 in 7 s"},
          {9'999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {10'000, Do::Look, 2, "Page 2 of 2, page 1 in 10 s"},
          {19'999, Do::Look, 2, "Page 2 of 2, page 1 in 1 s"},
          {20'000, Do::Look, 1, "Page 1 of 2, page 2 in 10 s"},
          {25'500, Do::Look, 1, "Page 1 of 2, page 2 in 5 s"}});
    Play("unequal delays", TwoPages(1, 3),
         {{999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {1'000, Do::Look, 2, "Page 2 of 2, page 1 in 3 s"},
          {3'999, Do::Look, 2, "Page 2 of 2, page 1 in 1 s"},
          {4'000, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {5'000, Do::Look, 2, "Page 2 of 2, page 1 in 3 s"}});
    Play("page 1 only", TwoPages(10, 10, false),
         {{0, Do::Look, 1, "Page 1 only"}, {10'000, Do::Look, 1, "Page 1 only"}, {1'000'000, Do::Look, 1, "Page 1 only"}});
    // With page 2 off its delay is never used, so a refused one must not show up in the status.
    Play("page 1 only, page 2 delay refused", TwoPages(5, std::nullopt, false),
         {{0, Do::Look, 1, "Page 1 only"}, {6'000, Do::Look, 1, "Page 1 only"}});
    Play("page 1 delay refused", TwoPages(std::nullopt, 10),
         {{0, Do::Look, 1, "Page 1 delay is not a number of seconds: page 1 stays"},
          {1'000'000, Do::Look, 1, "Page 1 delay is not a number of seconds: page 1 stays"}});
    // A delay of 0 is treated like a refused one, otherwise the page would be due to leave the
    // moment it came up.
    Play("page 1 delay 0", TwoPages(0u, 10),
         {{50'000, Do::Look, 1, "Page 1 delay is not a number of seconds: page 1 stays"}});
    // A refused delay holds only its own page: page 1 still leaves after its second, then page 2
    // stays.
    Play("page 2 delay refused", TwoPages(1, std::nullopt),
         {{999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {1'000, Do::Look, 2, "Page 2 delay is not a number of seconds: page 2 stays"},
          {500'000, Do::Look, 2, "Page 2 delay is not a number of seconds: page 2 stays"}});
    Play("999 s", TwoPages(999, 999),
         {{998'999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {999'000, Do::Look, 2, "Page 2 of 2, page 1 in 999 s"},
          {1'998'000, Do::Look, 1, "Page 1 of 2, page 2 in 999 s"}});
    // One cycle lasts 3 s, so the first look comes a million cycles late. 3,000,000,500 leaves 500
    // ms into a cycle, on page 1 with half a second to go; 3,000,002,500 leaves 2,500 ms, on page
    // 2 with half a second to go.
    Play("a late call catches up on whole cycles", TwoPages(1, 2),
         {{3'000'000'500, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {3'000'002'500, Do::Look, 2, "Page 2 of 2, page 1 in 1 s"},
          {3'000'003'000, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"}});
}

TEST(DisplayPlayback, PauseNextPageAndTheClock) {
    // The pause comes after 4 s of the 10, so 6 s are left however long it lasts. Resumed at
    // 60,000, the page switches at 66,000.
    Play("pause freezes page timing", TwoPages(10, 10),
         {{4'000, Do::Pause, 1, "Page 1 of 2, paused"},
          {60'000, Do::Look, 1, "Page 1 of 2, paused"},
          {60'000, Do::Resume, 1, "Page 1 of 2, page 2 in 6 s"},
          {65'999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {66'000, Do::Look, 2, "Page 2 of 2, page 1 in 10 s"}});
    Play("pause with one page", TwoPages(10, 10, false),
         {{1'000, Do::Pause, 1, "Page 1 only, paused"}, {2'000, Do::Resume, 1, "Page 1 only"}});
    // The second Pause must not move the start of the pause, nor the second Resume shift the time
    // again: 2 s are played by 5,000, which leaves 8, and 4 s by 7,000, which leaves 6.
    Play("pausing twice, resuming twice", TwoPages(10, 10),
         {{2'000, Do::Pause, 1, "Page 1 of 2, paused"},
          {3'000, Do::Pause, 1, "Page 1 of 2, paused"},
          {5'000, Do::Resume, 1, "Page 1 of 2, page 2 in 8 s"},
          {7'000, Do::Resume, 1, "Page 1 of 2, page 2 in 6 s"}});
    // Next Page gives the new page its full delay and drops what was left of the old one: page 2
    // comes up at 3,000 and stays until 13,000. Two calls at the same moment are two switches.
    Play("next page", TwoPages(10, 10),
         {{3'000, Do::Next, 2, "Page 2 of 2, page 1 in 10 s"},
          {12'999, Do::Look, 2, "Page 2 of 2, page 1 in 1 s"},
          {13'000, Do::Look, 1, "Page 1 of 2, page 2 in 10 s"},
          {14'000, Do::Next, 2, "Page 2 of 2, page 1 in 10 s"},
          {14'000, Do::Next, 1, "Page 1 of 2, page 2 in 10 s"}});
    // The second already played on page 1 is not carried over, so page 2 has its full 10 s when
    // playback resumes.
    Play("next page while paused", TwoPages(10, 10),
         {{1'000, Do::Pause, 1, "Page 1 of 2, paused"},
          {2'000, Do::Next, 2, "Page 2 of 2, paused"},
          {50'000, Do::Resume, 2, "Page 2 of 2, page 1 in 10 s"}});
    // A refused delay stops the timer but not the button, which is the way off such a page.
    Play("next page onto a refused delay", TwoPages(10, std::nullopt),
         {{1'000, Do::Next, 2, "Page 2 delay is not a number of seconds: page 2 stays"},
          {60'000, Do::Next, 1, "Page 1 of 2, page 2 in 10 s"}});
    Play("next page with one page does nothing", TwoPages(10, 10, false),
         {{1'000, Do::Next, 1, "Page 1 only"}});
    // The step back to 1,000 adds nothing, and time then counts on from there: 5,000 ms played
    // before it and 5,000 more by 6,000 make the 10 s of page 1.
    Play("a clock that goes back stands still", TwoPages(10, 10),
         {{5'000, Do::Look, 1, "Page 1 of 2, page 2 in 5 s"},
          {1'000, Do::Look, 1, "Page 1 of 2, page 2 in 5 s"},
          {5'999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {6'000, Do::Look, 2, "Page 2 of 2, page 1 in 10 s"}});
}

TEST(DisplayPlayback, LayoutChanges) {
    // Switching page 2 off while it shows must fall back to page 1 at once. When it is switched on
    // again at 30,000, page 1 starts its delay anew, although it has been showing for 28 s.
    Play("page 2 switched off while it shows", TwoPages(1, 10),
         {{1'500, Do::Look, 2, "Page 2 of 2, page 1 in 10 s"},
          {2'000, Do::Layout, 1, "Page 1 only", TwoPages(1, 10, false)},
          {30'000, Do::Look, 1, "Page 1 only"},
          {30'000, Do::Layout, 1, "Page 1 of 2, page 2 in 1 s", TwoPages(1, 10)},
          {31'000, Do::Look, 2, "Page 2 of 2, page 1 in 10 s"}});
    // A new delay for the shown page counts from the moment of the change. Counted from when the
    // page came up, 1 s would be long over at 9,000 and the page would switch immediately.
    Play("the shown page's delay typed anew", TwoPages(10, 10),
         {{5'000, Do::Layout, 1, "Page 1 delay is not a number of seconds: page 1 stays", TwoPages(std::nullopt, 10)},
          {9'000, Do::Layout, 1, "Page 1 of 2, page 2 in 1 s", TwoPages(1, 10)},
          {9'999, Do::Look, 1, "Page 1 of 2, page 2 in 1 s"},
          {10'000, Do::Look, 2, "Page 2 of 2, page 1 in 10 s"}});
    // Page 1 keeps the 6 s it has left, and the new 3 s apply once page 2 comes up at 10,000.
    Play("the other page's delay leaves the timing", TwoPages(10, 10),
         {{4'000, Do::Layout, 1, "Page 1 of 2, page 2 in 6 s", TwoPages(10, 3)},
          {10'000, Do::Look, 2, "Page 2 of 2, page 1 in 3 s"},
          {13'000, Do::Look, 1, "Page 1 of 2, page 2 in 10 s"}});
}

// The top line of page 2 scrolls the title; what it shows tells how long it has scrolled.
std::string TopRow(const Playback& p) { return p.CurrentFrame().Text().substr(0, 16); }

TEST(DisplayPlayback, ScrollRestartsWhenItsPageComesUpOrItsLineChanges) {
    LayoutShown l = TwoPages(1, 1);
    l.lines[0] = {16, kScrollLeft};
    Playback p(l, 0);
    // A scroll step takes 250 ms and moves one character, so 500 ms drop the "Or" of the title.
    const std::string start = "Orla Brightwater", twoSteps = "la Brightwater -";
    p.Update(500, kTrack, kClock, "", 16, 2);
    EXPECT_EQ(twoSteps, TopRow(p));
    // Page 1 left at 1,000 and is back at 2,000, so its scroll time starts from 0. The steps up to
    // the pause stay before 3,000, when page 2 would come up and change the top row.
    p.Update(2'000, kTrack, kClock, "", 16, 2);  // page 1 again
    EXPECT_EQ(start, TopRow(p));
    p.Update(2'500, kTrack, kClock, "", 16, 2);
    EXPECT_EQ(twoSteps, TopRow(p));

    LayoutShown other = l;  // a line of page 2 changes: page 1 scrolls on
    other.lines[2] = {18, kScrollLeft};
    // The new layout is compared line by line with the old one, and only a line that differs loses
    // its scroll time.
    p.SetLayout(other, 2'500);
    p.Update(2'500, kTrack, kClock, "", 16, 2);
    EXPECT_EQ(twoSteps, TopRow(p));

    LayoutShown right = other;  // its direction changes: it starts again
    right.lines[0].scroll = kScrollRight;
    p.SetLayout(right, 2'500);
    p.Update(2'500, kTrack, kClock, "", 16, 2);
    EXPECT_EQ(start, TopRow(p));
    p.Update(2'750, kTrack, kClock, "", 16, 2);
    // Scrolling right brings in what stands before the start, here a blank, and pushes the last
    // letter out of the row.
    EXPECT_EQ(" Orla Brightwate", TopRow(p));

    LayoutShown url = right;  // its content changes: it starts again
    url.lines[0] = {19, kScrollRight};
    p.SetLayout(url, 2'900);
    p.Update(2'900, kTrack, kClock, "", 16, 2);
    EXPECT_EQ("http://radio.exa", TopRow(p));

    p.Pause(2'900);  // paused: it stays where it is
    // The pause came 100 ms before the page switch, so this late call shows that page time and
    // scroll time are both frozen.
    p.Update(60'000, kTrack, kClock, "", 16, 2);
    EXPECT_EQ("http://radio.exa", TopRow(p));
}

TEST(DisplayPlayback, ReportsOnlyChanges) {
    LayoutShown l = TwoPages(10, 10);
    // The scrolling title replaces the progress bar, so that the scroll is the one thing that
    // moves while the track stands still.
    l.lines[1] = {16, kScrollLeft};
    Playback p(l, 0);
    // The first Update has nothing to compare with and must report both parts, or a caller that
    // redraws only on change would start out blank.
    auto c = p.Update(0, kTrack, kClock, "", 16, 2);
    EXPECT_TRUE(c.frame);
    EXPECT_TRUE(c.status);
    // 100 ms is less than a scroll step of 250 ms, and the wait still rounds up to 10 s.
    c = p.Update(100, kTrack, kClock, "", 16, 2);
    EXPECT_FALSE(c.frame) << "same step, same track";
    EXPECT_FALSE(c.status);
    c = p.Update(250, kTrack, kClock, "", 16, 2);
    EXPECT_TRUE(c.frame) << "the title moved a step";
    EXPECT_FALSE(c.status);
    c = p.Update(1'000, kTrack, kClock, "", 16, 2);
    EXPECT_TRUE(c.status) << "a second less to wait";
    c = p.Update(1'000, kTrack, kClock, "", 20, 2);
    EXPECT_TRUE(c.frame) << "the width changed";
    c = p.Update(1'000, SampleTrack(60'000), kClock, "", 20, 2);
    EXPECT_TRUE(c.frame) << "the track moved on";
    p.Pause(1'000);
    c = p.Update(1'000, SampleTrack(60'000), kClock, "", 20, 2);
    EXPECT_TRUE(c.status);
    // The loop runs past the 10 s page delay and many scroll steps, so a timer that ran on during
    // the pause would be caught. The track passed in stays the same, since a new position would
    // change the frame even then.
    for (uint64_t t = 1'050; t < 20'000; t += 50) {
        c = p.Update(t, SampleTrack(60'000), kClock, "", 20, 2);
        ASSERT_FALSE(c.frame || c.status) << "paused, nothing moves, at " << t;
    }
}

TEST(DisplayPlayback, HundredPageSwitchesInARow) {
    // The delays are far longer than the 100 ms the loop covers, so only NextPage can switch the
    // page.
    Playback p(TwoPages(999, 999), 0);
    for (int i = 1; i <= 100; ++i) {
        p.NextPage(i);
        p.Update(i, kTrack, kClock, "", 16, 2);
        ASSERT_EQ(i % 2, p.Page());
        ASSERT_EQ(i % 2 ? "Page 2 of 2, page 1 in 999 s" : "Page 1 of 2, page 2 in 999 s", p.Status());
        // Two rows of 16 with a separator of two characters between them and none after the last,
        // 34 in all.
        ASSERT_EQ(size_t(16 * 2 + 2), p.CurrentFrame().Text().size());
    }
}

// Four rows: no page timer, whatever the delays; the status says which lines show.
TEST(DisplayPlaybackFourRows, NoPagesTheStatusSaysWhichLines) {
    // All four lines are visible at once, so there is nothing to switch: Next Page leaves the
    // status as it is, and delays that are refused or 0 raise no message. Switching page 2 off
    // only shortens the range of lines.
    Play("delays of 1 s", TwoPages(1, 1),
         {{0, Do::Look, 1, "Lines 1-4"},
          {1'000, Do::Look, 1, "Lines 1-4"},
          {2'500, Do::Look, 1, "Lines 1-4"},
          {3'000, Do::Next, 1, "Lines 1-4"},
          {3'000, Do::Pause, 1, "Lines 1-4, paused"},
          {9'000, Do::Resume, 1, "Lines 1-4"},
          {9'000, Do::Layout, 1, "Lines 1-2 only", TwoPages(1, 1, false)},
          {20'000, Do::Layout, 1, "Lines 1-4", TwoPages(std::nullopt, 0u)},
          {90'000, Do::Look, 1, "Lines 1-4"}},
         4);
    Play("page 2 off", TwoPages(std::nullopt, std::nullopt, false),
         {{0, Do::Look, 1, "Lines 1-2 only"}, {5'000, Do::Pause, 1, "Lines 1-2 only, paused"}}, 4);
    Playback p(TwoPages(1, 1), 0);
    p.Update(0, kTrack, kClock, "", 16, 4);
    // The answer depends on the number of rows given to the last Update, so Update has to run
    // before each question.
    EXPECT_FALSE(p.HasTwoPages()) << "Next Page has nothing to switch";
    p.Update(0, kTrack, kClock, "", 16, 2);
    EXPECT_TRUE(p.HasTwoPages());
}

// Every row scrolls from the start on, through what would be page switches on two rows: each
// frame is the frame of all four lines scrolled for the time played.
TEST(DisplayPlaybackFourRows, RowsScrollOnThroughThePageDelays) {
    LayoutShown l = TwoPages(1, 1);
    l.lines = {{{16, kScrollRight}, {10, 0}, {16, kScrollLeft}, {18, kScrollRight}}};
    Playback p(l, 0);
    // Steps of 125 ms are half a scroll step, so frames between two steps are compared as well,
    // and 3,000 is hit exactly for the Next Page call.
    for (uint64_t t = 0; t <= 12'000; t += 125) {
        if (t == 3'000) p.NextPage(t);
        p.Update(t, kTrack, kClock, "", 20, 4);
        // The expected frame is drawn directly, with the time played as the scroll time of each of
        // the four rows. A row that restarted at a page delay or at Next Page would fall behind
        // it.
        const Frame want = Render(l, 0, {t, t, t, t}, kTrack, kClock, "", 20, 4);
        ASSERT_EQ(want.Text(), p.CurrentFrame().Text()) << "at " << t << " ms";
    }
    // A line that changes starts its own row again; the others scroll on.
    LayoutShown changed = l;
    changed.lines[3].scroll = kScrollLeft;
    p.SetLayout(changed, 12'000);
    p.Update(12'500, kTrack, kClock, "", 20, 4);
    // The fourth line changed at 12,000 and has scrolled for 500 ms; the other three keep the full
    // 12,500.
    const Frame on = Render(changed, 0, {12'500, 12'500, 12'500, 500}, kTrack, kClock, "", 20, 4);
    EXPECT_EQ(on.Text(), p.CurrentFrame().Text());
    // Page 2 off and on again: rows 3 and 4 come back from their start.
    LayoutShown off = changed;
    off.bothPages = false;
    p.SetLayout(off, 13'000);
    p.Update(13'000, kTrack, kClock, "", 20, 4);
    // Row 3 begins at 44, after two rows of 20 characters and their separators of two. With page 2
    // off it must be blank.
    EXPECT_EQ(std::string(20, ' '), p.CurrentFrame().Text().substr(44, 20));
    p.SetLayout(changed, 14'000);
    p.Update(14'250, kTrack, kClock, "", 20, 4);
    // Rows 3 and 4 came back at 14,000 and count 250 ms, while rows 1 and 2 never stopped and
    // stand at 14,250.
    const Frame back = Render(changed, 0, {14'250, 14'250, 250, 250}, kTrack, kClock, "", 20, 4);
    EXPECT_EQ(back.Text(), p.CurrentFrame().Text());
}

// A change of rows starts again at page 1 with every row from its start.
TEST(DisplayPlaybackFourRows, AChangeOfRowsStartsAgain) {
    LayoutShown l = TwoPages(1, 1);
    l.lines = {{{10, 0}, {11, 0}, {16, kScrollLeft}, {17, kScrollRight}}};
    Playback p(l, 0);
    // With delays of 1 s, 1,500 ms falls on page 2, so the change to four rows has a page and
    // running scroll times to reset.
    p.Update(1'500, kTrack, kClock, "", 16, 2);
    EXPECT_EQ(1, p.Page());
    p.Update(1'500, kTrack, kClock, "", 16, 4);
    EXPECT_EQ(0, p.Page());
    EXPECT_EQ(4, p.CurrentFrame().RowCount());
    // The empty list sets all four scroll times to 0, though the clock already stands at 1,500.
    EXPECT_EQ(Render(l, 0, {}, kTrack, kClock, "", 16, 4).Text(), p.CurrentFrame().Text());
    p.Update(2'000, kTrack, kClock, "", 16, 4);
    EXPECT_EQ(Render(l, 0, {500, 500, 500, 500}, kTrack, kClock, "", 16, 4).Text(), p.CurrentFrame().Text());
    // Going back to two rows resets too: page 1 has its whole second again and does not go on from
    // the time played on four rows.
    p.Update(2'000, kTrack, kClock, "", 16, 2);
    EXPECT_EQ(0, p.Page());
    EXPECT_EQ("Page 1 of 2, page 2 in 1 s", p.Status());
    EXPECT_EQ(2, p.CurrentFrame().RowCount());
}

}  // namespace
