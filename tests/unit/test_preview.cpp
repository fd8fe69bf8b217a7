// The display preview as the user meets it: opened and closed from the View menu and its
// own buttons, following every edit of the configuration window without saving, and
// playing the pages on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "forms/CustomPortDlg.h"
#include "forms/DisplayPreview.h"
#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// The window starts on the default layout: Play Status over Progress Bar, then Song Title
// scrolling left over Song Stats scrolling right, 10 seconds each, LPT1.
struct PreviewWindow : ::testing::Test {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    ui::Application app{host};
    forms::Tfvarlo fvarlo{app, platform, "www.vantrel.example"};
    forms::TCustomPortDialog dialog{app};

    PreviewWindow() {
        app.SetTitle(forms::kApplicationTitle);
        fvarlo.SetPortDialog(&dialog);
    }
    forms::TDisplayPreview& Open() {
        fvarlo.UserClick(fvarlo.PreviewMenuItem);
        EXPECT_NE(fvarlo.Preview(), nullptr);
        return *fvarlo.Preview();
    }
    forms::TDisplayPreview& P() { return *fvarlo.Preview(); }
    // The fake clock moves on by `ms` in steps of 5 ms; each running timer of the preview
    // fires when its interval has passed since it last fired (or was started).
    void Play(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 5) {
            platform.nowMs += 5;
            platform.RunWorkers();
            for (ui::Timer* timer : {&P().Timer_Follow, &P().Timer_Play}) {
                uint64_t& since = sinceFired[timer];
                if (!timer->Enabled()) {
                    since = 0;
                    continue;
                }
                since += 5;
                if (since >= static_cast<uint64_t>(timer->Interval())) {
                    since = 0;
                    P().TimerTick(*timer);
                }
            }
        }
    }
    std::map<ui::Timer*, uint64_t> sinceFired;
    std::string Line(int row) {
        const std::string& text = P().Display.Text();
        const auto crlf = text.find("\r\n");
        EXPECT_NE(crlf, std::string::npos) << text;
        return row == 0 ? text.substr(0, crlf) : text.substr(crlf + 2);
    }
    std::string Status() { return P().StatusLabel.Caption(); }
    bool Logged(const std::string& what) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(what, 0) == 0; });
    }
};

TEST_F(PreviewWindow, NothingOfItIsBuiltUntilTheMenuAsks) {
    EXPECT_EQ(fvarlo.Preview(), nullptr);
    EXPECT_EQ(std::count(host.views.begin(), host.views.end(), "DisplayPreview"), 0);
    EXPECT_FALSE(fvarlo.PreviewMenuItem.Checked());
    auto& preview = Open();
    EXPECT_EQ(host.shown, std::vector<std::string>{"DisplayPreview"});
    EXPECT_TRUE(preview.Visible());
    EXPECT_EQ(preview.Owner(), &fvarlo);
    EXPECT_EQ(preview.Caption(), "Display Preview");
    EXPECT_TRUE(fvarlo.PreviewMenuItem.Checked());
    EXPECT_TRUE(preview.Timer_Play.Enabled());
}

struct CloseWay {
    const char* name;
    std::function<void(forms::Tfvarlo&, forms::TDisplayPreview&)> close;
};
void PrintTo(const CloseWay& c, std::ostream* os) { *os << c.name; }

class PreviewClosing : public PreviewWindow, public ::testing::WithParamInterface<CloseWay> {};

// Every way of closing it hides it, clears the check mark, stops its clock and ends the
// worker that asks the player; it opens again as the same window, playing from the start,
// with a worker of its own, and the configuration window stays.
TEST_P(PreviewClosing, HidesUnchecksStopsAndOpensAgain) {
    auto& preview = Open();
    forms::TDisplayPreview* first = &preview;
    Play(12000);
    EXPECT_EQ(preview.Playing().Page(), 1);
    for (int round = 0; round < 3; ++round) {
        GetParam().close(fvarlo, preview);
        EXPECT_FALSE(preview.Visible());
        EXPECT_FALSE(fvarlo.PreviewMenuItem.Checked());
        EXPECT_FALSE(preview.Timer_Play.Enabled()) << "no ticks while closed";
        EXPECT_EQ(platform.LiveWorkers(), 0);
        fvarlo.UserClick(fvarlo.PreviewMenuItem);
        EXPECT_EQ(platform.LiveWorkers(), 1);
        EXPECT_EQ(platform.workers.size(), static_cast<std::size_t>(round + 2));
        EXPECT_EQ(fvarlo.Preview(), first) << "one preview for the whole run";
        EXPECT_TRUE(preview.Visible());
        EXPECT_TRUE(fvarlo.PreviewMenuItem.Checked());
        EXPECT_EQ(preview.Playing().Page(), 0) << "playing starts over on page 1";
    }
    EXPECT_EQ(std::count(host.views.begin(), host.views.end(), "DisplayPreview"), 1);
    EXPECT_FALSE(host.terminated);
    EXPECT_TRUE(platform.registryWrites.empty());
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PreviewClosing,
    ::testing::Values(CloseWay{"MenuAgain", [](forms::Tfvarlo& w, forms::TDisplayPreview&) { w.UserClick(w.PreviewMenuItem); }},
                      CloseWay{"CloseButton", [](forms::Tfvarlo&, forms::TDisplayPreview& p) { p.UserClick(p.CloseButton); }},
                      CloseWay{"EscapeIsTheCancelButton",
                               [](forms::Tfvarlo&, forms::TDisplayPreview& p) {
                                   ASSERT_TRUE(p.CloseButton.IsCancel());
                                   p.UserClick(p.CloseButton);
                               }},
                      CloseWay{"CloseBox", [](forms::Tfvarlo&, forms::TDisplayPreview& p) { p.UserClose(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing the configuration window, whichever way, closes the preview first and records the
// panel's path exactly once.
TEST(PreviewWithTheProgram, ClosesWithTheConfigurationWindowAndThePathIsRecordedOnce) {
    const std::pair<const char*, std::function<void(forms::Tfvarlo&)>> ways[] = {
        {"Close", [](forms::Tfvarlo& w) { w.UserClick(w.Button2); }},
        {"Exit", [](forms::Tfvarlo& w) { w.UserClick(w.Exit1); }},
        {"close box", [](forms::Tfvarlo& w) { w.UserClose(); }},
        {"Save Config && Close", [](forms::Tfvarlo& w) { w.UserClick(w.Button3); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        EventLog log;
        FakePlatform platform{&log};
        ScriptedHost host{&log};
        bool previewOpenAtClose = false;
        host.onRun = [&](ui::Form& main) {
            auto& w = static_cast<forms::Tfvarlo&>(main);
            w.UserClick(w.PreviewMenuItem);
            previewOpenAtClose = w.Preview()->Visible();
            close(w);
            EXPECT_FALSE(w.Preview()->Visible());
            EXPECT_FALSE(w.Preview()->Timer_Play.Enabled());
            EXPECT_EQ(platform.LiveWorkers(), 0) << "the worker ends with the preview";
        };
        EXPECT_EQ(app::RunPanel(platform, host, "www.vantrel.example"), 0);
        EXPECT_TRUE(previewOpenAtClose);
        EXPECT_TRUE(host.terminated);
        EXPECT_EQ(platform.registryWrites.size(), 1u);
        const auto hide = std::find(log.begin(), log.end(), "Hide DisplayPreview");
        const auto path = std::find(log.begin(), log.end(), "RegisterPath");
        EXPECT_TRUE(hide != log.end() && hide < path) << "the preview goes before the path is recorded";
        EXPECT_EQ(std::count(log.begin(), log.end(), "RegisterPath"), 1);
    }
}

// Each edit of the configuration window shows within 20 ms of the fake clock, unsaved; and
// the preview never reaches the plugin library or the player.
struct FollowCase {
    const char* name;
    std::function<void(forms::Tfvarlo&)> edit;
    std::function<void(PreviewWindow&)> expect;
};
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }
class PreviewFollows : public PreviewWindow, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(PreviewFollows, WithinOneTickWithoutSaving) {
    Open();
    Play(100);
    log.clear();
    fvarlo.Guard([&] { GetParam().edit(fvarlo); });
    Play(20);
    GetParam().expect(*this);
    Play(3000);
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty());
    EXPECT_TRUE(platform.saves.empty());
    for (const char* outside : {"LoadRegistry", "SaveRegistry", "FindWindow", "RegisterMessage", "SendMessage"})
        EXPECT_FALSE(Logged(outside)) << outside;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PreviewFollows,
    ::testing::Values(
        FollowCase{"EmptyLine", [](auto& w) { w.UserClick(w.EmptyButton1); },
                   [](PreviewWindow& t) { EXPECT_EQ(t.Line(0), std::string(16, ' ')); }},
        FollowCase{"SystemTime", [](auto& w) { w.UserClick(w.TimeButton2); },
                   [](PreviewWindow& t) { EXPECT_NE(t.Line(1).find("12:34:56"), std::string::npos) << t.Line(1); }},
        FollowCase{"QuilVersion", [](auto& w) { w.UserClick(w.QuilVButton1); },
                   [](PreviewWindow& t) { EXPECT_NE(t.Line(0).find(QUIL_TEST_PROGRAM_VERSION), std::string::npos) << t.Line(0); }},
        FollowCase{"PageTwoOff", [](auto& w) { w.UserClick(w.DisplayBothCheckBox); },
                   [](PreviewWindow& t) {
                       EXPECT_EQ(t.Status(), "Page 1 only - Sample track");
                       EXPECT_FALSE(t.P().NextPageButton.Enabled());
                   }},
        FollowCase{"Page1DelayNotANumber", [](auto& w) { w.Page1Delay.SetText("1 2"); },
                   [](PreviewWindow& t) { EXPECT_EQ(t.Status(), "Page 1 delay is not a number of seconds: page 1 stays - Sample track"); }},
        FollowCase{"Page1DelayBlank", [](auto& w) { w.Page1Delay.SetText(""); },
                   [](PreviewWindow& t) { EXPECT_EQ(t.Status(), "Page 1 delay is not a number of seconds: page 1 stays - Sample track"); }},
        FollowCase{"Page1DelayShorter", [](auto& w) { w.Page1Delay.SetText("3"); },
                   [](PreviewWindow& t) { EXPECT_EQ(t.Status().rfind("Page 1 of 2, page 2 in ", 0), 0u) << t.Status(); }},
        FollowCase{"PortLpt2", [](auto& w) { w.UserPick(w.ComboBox1, 1); },
                   [](PreviewWindow& t) { EXPECT_EQ(t.P().PortLabel.Caption(), "Port: LPT2 (0x278)"); }},
        FollowCase{"PortTyped", [](auto& w) { w.UserEdit(w.ComboBox1, "lpt1"); },
                   [](PreviewWindow& t) {
                       EXPECT_EQ(t.P().PortLabel.Caption(), "Port: \"lpt1\" is not one of LPT1, LPT2, Other");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A line whose content or direction changes starts its scroll again, on the page on show.
TEST_F(PreviewWindow, ScrollDirectionFollowsOnThePageOnShow) {
    Open();
    fvarlo.UserClick(fvarlo.SongButton1);  // long title, scrolling left
    Play(20);
    const std::string start = Line(0);
    Play(1200);  // four steps of 250 ms (and a bit), seen on the 125 ms ticks
    const std::string left = Line(0);
    EXPECT_NE(left, start) << "a long title scrolls";
    EXPECT_EQ(left.substr(0, 12), start.substr(4, 12)) << "leftwards: four steps";
    fvarlo.UserClick(fvarlo.RightButton1);
    Play(20);
    EXPECT_EQ(Line(0), start) << "a new direction starts the line again";
    Play(1200);
    EXPECT_EQ(Line(0).substr(4, 12), start.substr(0, 12)) << "rightwards";
}

// Page 2 after the page 1 delay and back after the page 2 delay; never while page 2 is off.
TEST_F(PreviewWindow, PagesFollowTheDelaysShown) {
    fvarlo.Page1Delay.SetText("1");
    fvarlo.Page2Delay.SetText("2");
    Open();
    Play(900);
    EXPECT_EQ(P().Playing().Page(), 0);
    EXPECT_EQ(Status(), "Page 1 of 2, page 2 in 1 s - Sample track");
    Play(150);
    EXPECT_EQ(P().Playing().Page(), 1);
    Play(2000);
    EXPECT_EQ(P().Playing().Page(), 0);

    fvarlo.UserClick(fvarlo.DisplayBothCheckBox);  // off
    for (int second = 0; second < 30; ++second) {
        Play(1000);
        ASSERT_EQ(P().Playing().Page(), 0) << "after " << second << " s";
    }
    EXPECT_EQ(Status(), "Page 1 only - Sample track");
    P().UserClick(P().NextPageButton);
    EXPECT_EQ(P().Playing().Page(), 0) << "one page: Next Page does nothing";
}

TEST_F(PreviewWindow, NextPageAndPause) {
    Open();
    Play(100);
    P().UserClick(P().NextPageButton);
    EXPECT_EQ(P().Playing().Page(), 1) << "at once";
    const std::string title = Line(0);  // Song Title, scrolling
    P().UserClick(P().PauseButton);
    EXPECT_EQ(P().PauseButton.Caption(), "Resume");
    EXPECT_EQ(Status(), "Page 2 of 2, paused - Sample track");
    Play(15000);
    EXPECT_EQ(P().Playing().Page(), 1) << "page timing stands still";
    EXPECT_EQ(Line(0), title) << "scrolling stands still";
    P().UserClick(P().PauseButton);
    EXPECT_EQ(P().PauseButton.Caption(), "Pause");
    Play(1000);
    EXPECT_NE(Line(0), title);
    for (int i = 0; i < 100; ++i) P().UserClick(P().NextPageButton);
    EXPECT_EQ(P().Playing().Page(), 1) << "an even number of switches";
}

// The width is a choice of the run: both rows follow it, and it survives closing.
TEST_F(PreviewWindow, WidthSixteenOrTwentyKeptForTheRun) {
    Open();
    Play(100);
    for (int row = 0; row < 2; ++row) EXPECT_EQ(Line(row).size(), 16u);
    P().UserClick(P().Width20);
    EXPECT_EQ(P().Display.Frame().columns, 20);
    for (int row = 0; row < 2; ++row) EXPECT_EQ(Line(row).size(), 20u);
    fvarlo.UserClick(fvarlo.PreviewMenuItem);
    fvarlo.UserClick(fvarlo.PreviewMenuItem);
    Play(100);
    EXPECT_EQ(P().Display.Frame().columns, 20);
    EXPECT_TRUE(P().Width20.Checked());
    EXPECT_EQ(Line(0).size(), 20u);
}

// The picture holds, cell for cell, the pattern of its code, and the text is the frame's.
TEST_F(PreviewWindow, PictureCellsCarryTheirPatterns) {
    fvarlo.UserClick(fvarlo.ProgressButton1);
    Open();
    Play(25000);  // page 1 again, some way into the track: a partial progress cell
    const ui::LcdFrame& f = P().Display.Frame();
    ASSERT_EQ(f.cells.size(), 32u);
    const display::Frame& frame = P().Playing().CurrentFrame();
    EXPECT_EQ(f.text, frame.Text());
    bool custom = false;
    for (int row = 0; row < frame.RowCount(); ++row) {
        for (int column = 0; column < 16; ++column) {
            const uint8_t code = frame.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            const auto& cell = f.cells[static_cast<std::size_t>(row * 16 + column)];
            EXPECT_EQ(cell, frame.CellGlyph(code).rows) << "cell " << row << "," << column;
            if (code < display::kCustomCells) {
                custom = true;
                ASSERT_TRUE(frame.custom[code].has_value());
                EXPECT_EQ(cell, frame.custom[code]->rows);
            }
        }
    }
    EXPECT_TRUE(custom) << "the progress bar uses a custom cell: " << f.text;
}

// The preview takes a delay exactly when the save would: same field, same answer.
TEST_F(PreviewWindow, DelayTakenExactlyWhenTheSaveTakesIt) {
    for (const char* text : {"", "0", "00", "1 2", " 5", "10", "999", "1  ", " 0 ", "5 5"}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        fvarlo.Page1Delay.SetText(text);
        const bool previewTakesIt = fvarlo.PreviewLayout().delaySeconds[0].has_value();
        host.boxes.clear();
        host.exceptions.clear();
        platform.saves.clear();
        fvarlo.UserClick(fvarlo.Button1);
        EXPECT_EQ(previewTakesIt, !platform.saves.empty());
        if (previewTakesIt) {
            EXPECT_EQ(*fvarlo.PreviewLayout().delaySeconds[0] * 1000, platform.saves[0].pages[0].delayMs);
        }
    }
}

}  // namespace

namespace {

// The plugin's own values, as the preview finds them beside the stored layout.
TEST_F(PreviewWindow, OpensAtThePluginsWidthAndShowsItsStatusOnThePortLine) {
    struct Case {
        const char* what;
        std::vector<uint8_t> columns;
        uint32_t type;
        int width;
        bool at16, at20;
    } cases[] = {
        {"nothing stored", {}, 0, 16, true, false},
        {"20", {20, 0, 0, 0}, 4, 20, false, true},
        {"16", {16, 0, 0, 0}, 4, 16, true, false},
        {"24, a width of its own", {24, 0, 0, 0}, 4, 24, false, false},
        {"41, out of range", {41, 0, 0, 0}, 4, 16, true, false},
        {"20 as text", {'2', '0', 0}, 1, 16, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform fresh;
        if (c.type) fresh.pluginValues["Columns"] = {c.type, c.columns};
        forms::Tfvarlo window{app, fresh, "www.vantrel.example"};
        window.UserClick(window.PreviewMenuItem);
        ASSERT_NE(window.Preview(), nullptr);
        forms::TDisplayPreview& preview = *window.Preview();
        EXPECT_EQ(c.at16, preview.Width16.Checked());
        EXPECT_EQ(c.at20, preview.Width20.Checked());
        const std::string& text = preview.Display.Text();
        EXPECT_EQ(static_cast<std::size_t>(c.width), text.find("\r\n"));
        preview.Close();
    }

    platform.pluginValues["DisplayStatus"] = {1, {'S', 't', 'o', 'p', 'p', 'e', 'd', 0, 'x'}};
    auto& preview = Open();
    EXPECT_EQ("Port: LPT1 (0x378); plugin: Stopped", preview.PortLabel.Caption());
    platform.pluginValues["DisplayStatus"] = {1, {'N', 'o', ' ', 'p', 'o', 'r', 't', 0}};
    Play(600);
    EXPECT_EQ("Port: LPT1 (0x378); plugin: No port", preview.PortLabel.Caption()) << "read again as it changes";
    platform.pluginValues["DisplayStatus"] = {4, {1, 0, 0, 0}};  // not text: no status
    Play(600);
    EXPECT_EQ("Port: LPT1 (0x378)", preview.PortLabel.Caption());
}

TEST_F(PreviewWindow, ShowsThePluginsStatusOnlyWhileThePluginRunsAndReadsItTwiceASecondAtMost) {
    const std::vector<uint8_t> driving = {'D', 'r', 'i', 'v', 'i', 'n', 'g', ' ', 'a', 't', 0};
    platform.pluginValues["DisplayStatus"] = {1, driving};
    platform.pluginRunning = false;  // the player crashed and left its status
    auto& preview = Open();
    EXPECT_EQ("Port: LPT1 (0x378); plugin: not running", preview.PortLabel.Caption());
    platform.pluginRunning = true;
    Play(600);
    EXPECT_EQ("Port: LPT1 (0x378); plugin: Driving at", preview.PortLabel.Caption());

    // Over 10 s, with the panel changing the layout all along (each change makes the
    // preview follow at once): at most twice a second.
    platform.pluginValueReads.clear();
    for (int second = 0; second < 10; ++second) {
        fvarlo.UserClick(fvarlo.DisplayBothCheckBox);
        Play(1000);
    }
    EXPECT_LE(platform.pluginValueReads["DisplayStatus"], 21);
    EXPECT_GE(platform.pluginValueReads["DisplayStatus"], 18) << "it does follow the status";
    preview.Close();
}

}  // namespace

namespace {

std::vector<std::string> RowsOf(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t from = 0;;) {
        const auto crlf = text.find("\r\n", from);
        rows.push_back(text.substr(from, crlf == std::string::npos ? std::string::npos : crlf - from));
        if (crlf == std::string::npos) return rows;
        from = crlf + 2;
    }
}

// Stored Rows of 4: the preview opens on four rows, all four lines at once with no page
// timer, one picture row taller per row with the lines and buttons under it; the size choice
// goes between two and four rows.
TEST_F(PreviewWindow, FourRowsShowAllFourLinesAtOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> columns, rows;
        int width, shownRows;
        const char* checked;
    } cases[] = {
        {"20 x 4", {20, 0, 0, 0}, {4, 0, 0, 0}, 20, 4, "Size20x4"},
        {"16 x 4", {16, 0, 0, 0}, {4, 0, 0, 0}, 16, 4, "Size16x4"},
        {"16, rows 3", {16, 0, 0, 0}, {3, 0, 0, 0}, 16, 2, "Width16"},
        {"18 x 4, a size of its own", {18, 0, 0, 0}, {4, 0, 0, 0}, 18, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform fresh;
        fresh.pluginValues["Columns"] = {4, c.columns};
        fresh.pluginValues["Rows"] = {4, c.rows};
        forms::Tfvarlo window{app, fresh, "www.vantrel.example"};
        window.UserClick(window.PreviewMenuItem);
        ASSERT_NE(window.Preview(), nullptr);
        forms::TDisplayPreview& preview = *window.Preview();
        for (ui::RadioButton* r : {&preview.Width16, &preview.Width20, &preview.Size16x4, &preview.Size20x4})
            EXPECT_EQ(r->Name() == c.checked, r->Checked()) << r->Name();
        const std::vector<std::string> rows = RowsOf(preview.Display.Text());
        ASSERT_EQ(std::size_t(c.shownRows), rows.size()) << preview.Display.Text();
        for (const auto& row : rows) EXPECT_EQ(std::size_t(c.width), row.size());
        EXPECT_EQ(c.shownRows, preview.Display.Frame().rows);
        const int taller = (c.shownRows - 2) * 36;
        EXPECT_EQ(preview.Desc().clientHeight + taller, preview.ClientHeight());
        EXPECT_EQ(116 + taller, preview.StatusLabel.Top());
        EXPECT_EQ(156 + taller, preview.CloseButton.Top());
        EXPECT_EQ(8, preview.Display.Top()) << "the picture itself stays where it is";
        preview.Close();
    }

    // The default layout on 20 x 4: Play Status, Progress Bar, the title scrolling left and
    // the song's figures scrolling right, past both page delays.
    platform.pluginValues["Columns"] = {4, {20, 0, 0, 0}};
    platform.pluginValues["Rows"] = {4, {4, 0, 0, 0}};
    fvarlo.Page1Delay.SetText("1");
    fvarlo.Page2Delay.SetText("1");
    Open();
    std::string title = RowsOf(P().Display.Text())[2], stats = RowsOf(P().Display.Text())[3];
    int steps = 0, statsSteps = 0;
    for (int i = 0; i < 40; ++i) {
        Play(250);
        const std::vector<std::string> rows = RowsOf(P().Display.Text());
        ASSERT_EQ(4u, rows.size());
        EXPECT_EQ("Playing", rows[0].substr(0, 7)) << "at " << i;
        steps += rows[2] != title;
        statsSteps += rows[3] != stats;
        title = rows[2];
        stats = rows[3];
        ASSERT_EQ(0, P().Playing().Page());
    }
    EXPECT_GE(steps, 38) << "the title scrolls on through the page delays";
    EXPECT_GE(statsSteps, 38);
    EXPECT_EQ("Lines 1-4 - Sample track", Status());
    EXPECT_FALSE(P().NextPageButton.Enabled());
    fvarlo.UserClick(fvarlo.DisplayBothCheckBox);  // page 2 off: rows 3 and 4 blank
    Play(150);
    EXPECT_EQ("Lines 1-2 only - Sample track", Status());
    EXPECT_EQ(std::string(20, ' '), RowsOf(P().Display.Text())[2]);
    EXPECT_EQ(std::string(20, ' '), RowsOf(P().Display.Text())[3]);

    P().UserClick(P().Width16);  // back to two rows: the window as designed
    EXPECT_EQ(2u, RowsOf(P().Display.Text()).size());
    EXPECT_EQ(P().Desc().clientHeight, P().ClientHeight());
    EXPECT_EQ(116, P().StatusLabel.Top());
    EXPECT_EQ("Page 1 only - Sample track", Status());
    P().UserClick(P().Size16x4);
    EXPECT_EQ(4u, RowsOf(P().Display.Text()).size());
    EXPECT_EQ(16u, RowsOf(P().Display.Text())[0].size());
}

}  // namespace
