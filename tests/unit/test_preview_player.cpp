// The preview with a player: it asks only while open, from its worker, and at most four times
// a second, shows the player's track while the player answers and the sample track
// otherwise, and keeps its pace whatever the player does. The player is scripted on the fake
// platform; while a query waits on a slow or hung player the window's timers go on firing,
// as they do beside a real worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "display/render.h"
#include "forms/CustomPortDlg.h"
#include "forms/DisplayPreview.h"
#include "forms/ModuleWindow.h"
#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

const char kTitle[] = "Fenwick Lane - Copper Skies Over Alder Bay";
const char kSampleTitle[] = "Orla Brightwater - Lanterns Over Kessel Quay";

// A player playing entry 3 of 7, 1:05 into a 4:00 track.
player::Answers Playing() {
    player::Answers a;
    a.version = 0x5666;
    a.playState = 1;
    a.positionMs = 65'000;
    a.lengthSeconds = 240;
    a.playlistLength = 7;
    a.playlistPosition = 2;
    a.sampleRate = 48;
    a.bitRate = 192;
    a.channels = 2;
    for (auto& band : a.eqBands) band = 31;
    a.eqPreamp = 31;
    a.eqOn = 1;
    a.fileName = "D:\\Tunes\\Copper Skies.mp3";
    a.title = kTitle;
    return a;
}

enum class Player { Answering, Slow, Gone, Hung, Nonsense };

constexpr uint64_t kSlowAnswerMs = 90;  // inside the query's timeout of 100 ms

struct PreviewWithPlayer : ::testing::Test {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    ui::Application app{host};
    forms::Tfvarlo fvarlo{app, platform, "www.vantrel.example"};
    forms::TCustomPortDialog dialog{app};
    Player player = Player::Answering;
    player::Answers answers = Playing();  // what it answers while it answers

    PreviewWithPlayer() {
        app.SetTitle(forms::kApplicationTitle);
        fvarlo.SetPortDialog(&dialog);
        platform.queryPlayer = [this](player::Queries which, const std::function<bool()>& answered) {
            player::Round round;
            const bool all = which == player::Queries::All;
            switch (player) {
                case Player::Answering:
                case Player::Slow:
                    // Each query as the real round sends them: 23 in all, 4 in a short round.
                    // What the player answers is read at the end of the round.
                    round.outcome = player::Round::Outcome::NoAnswer;
                    for (int query = 0; query < (all ? 23 : 4); ++query) {
                        if (player == Player::Slow) platform.Meanwhile(kSlowAnswerMs);
                        if (!answered()) return round;
                    }
                    round.outcome = player::Round::Outcome::Answered;
                    if (all) {
                        round.answers = answers;
                    } else {  // a short round: only what moves
                        round.answers.version = answers.version;
                        round.answers.playState = answers.playState;
                        round.answers.positionMs = answers.positionMs;
                        round.answers.playlistPosition = answers.playlistPosition;
                    }
                    break;
                case Player::Gone: break;
                case Player::Hung:  // the first query waits out its timeout and the round gives up
                    platform.Meanwhile(100);
                    round.outcome = player::Round::Outcome::NoAnswer;
                    break;
                case Player::Nonsense:  // answers, but none a player gives: no version, no play state
                    round.outcome = player::Round::Outcome::Answered;
                    break;
            }
            return round;
        };
        platform.meanwhile = [this](uint64_t ms) { Play(ms); };
        // One page: line 1 the title, scrolling left; line 2 the player's version.
        fvarlo.UserClick(fvarlo.SongButton1);
        fvarlo.UserClick(fvarlo.WampVButton2);
        fvarlo.UserClick(fvarlo.DisplayBothCheckBox);
    }
    forms::TDisplayPreview& P() { return *fvarlo.Preview(); }
    void Open() { fvarlo.UserClick(fvarlo.PreviewMenuItem); }
    // The fake clock moves on by `ms` in steps of 5 ms. At each step a due worker's step
    // runs, then each running timer of the preview fires when its interval has passed since
    // it last fired or was started, then `onStep` plays the user. While a worker's query
    // waits on the player, the steps go on from inside it.
    void Play(uint64_t ms) {
        const uint64_t end = platform.nowMs + ms;
        while (platform.nowMs < end) {
            platform.nowMs += 5;
            platform.RunWorkers();
            for (ui::Timer* timer : {&P().Timer_Follow, &P().Timer_Play}) {
                uint64_t& last = lastFired[timer];
                if (!timer->Enabled()) {
                    last = platform.nowMs;
                    continue;
                }
                if (platform.nowMs - last >= static_cast<uint64_t>(timer->Interval())) {
                    P().TimerTick(*timer);
                    ++fired[timer];
                    last = platform.nowMs;
                }
            }
            if (onStep) onStep();
        }
    }
    std::map<ui::Timer*, uint64_t> lastFired;
    std::map<ui::Timer*, int> fired;
    std::function<void()> onStep;
    std::string Line(int row) {
        const std::string& text = P().Display.Text();
        const auto crlf = text.find("\r\n");
        EXPECT_NE(crlf, std::string::npos) << text;
        return row == 0 ? text.substr(0, crlf) : text.substr(crlf + 2);
    }
    std::string Status() { return P().StatusLabel.Caption(); }
    bool EndsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    bool ShowsPlayer() { return EndsWith(Status(), " - Player's track"); }
    bool ShowsSample() { return EndsWith(Status(), " - Sample track"); }
    // The line is a 16-character window of the title scrolling round with its gap.
    static bool ScrollsOf(const std::string& line, const std::string& title) {
        const std::string cycle = title + std::string(display::kScrollGap, ' ');
        return (cycle + cycle).find(line) != std::string::npos;
    }
};

TEST(PreviewPlayerStartUp, NothingIsAskedWhileThePreviewWasNeverOpened) {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    host.onRun = [&](ui::Form& main) {
        auto& w = static_cast<forms::Tfvarlo&>(main);
        w.UserClick(w.SongButton1);
        w.UserClick(w.Button1);  // a save: the one message to the player
        w.UserClick(w.Button2);
    };
    EXPECT_EQ(app::RunPanel(platform, host, "www.vantrel.example"), 0);
    EXPECT_TRUE(platform.rounds.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "QueryPlayer"), 0);
}

TEST_F(PreviewWithPlayer, AsksAtOpenThenAtMostFourTimesASecondAndNeverWhileClosed) {
    EXPECT_TRUE(platform.rounds.empty()) << "nothing before the preview opens";
    Open();
    EXPECT_TRUE(P().Visible());
    EXPECT_TRUE(platform.rounds.empty()) << "the window opens without waiting for a round";
    ASSERT_EQ(platform.LiveWorkers(), 1);
    Play(10);
    ASSERT_EQ(platform.rounds.size(), 1u) << "the worker asked at once";
    EXPECT_EQ(platform.rounds[0].which, player::Queries::All);
    EXPECT_TRUE(ShowsPlayer()) << "its answer shows at the short timer's next tick: " << Status();
    EXPECT_TRUE(ScrollsOf(Line(0), kTitle)) << Line(0);
    EXPECT_FALSE(P().Timer_Follow.Enabled()) << "the short timer stops once the first round has ended";

    Play(10'000);
    const auto& at = platform.rounds;
    EXPECT_GE(at.size(), 40u) << "asked all along";
    EXPECT_LE(at.size(), 41u);
    for (std::size_t i = 1; i < at.size(); ++i) ASSERT_GE(at[i].at - at[i - 1].at, 250u) << "round " << i;
    // Everything every two seconds, only what moves in between.
    std::vector<uint64_t> full;
    for (const auto& r : at)
        if (r.which == player::Queries::All) full.push_back(r.at);
    EXPECT_GE(full.size(), 5u);
    for (std::size_t i = 1; i < full.size(); ++i) {
        EXPECT_GE(full[i] - full[i - 1], 2'000u);
        EXPECT_LE(full[i] - full[i - 1], 2'250u);
    }

    P().UserClick(P().CloseButton);
    const std::size_t asked = at.size();
    EXPECT_FALSE(P().Timer_Play.Enabled());
    EXPECT_EQ(platform.LiveWorkers(), 0);
    platform.nowMs += 60'000;
    fvarlo.UserClick(fvarlo.StatsButton1);  // edits of the window reach no closed preview
    fvarlo.UserClick(fvarlo.Button1);
    EXPECT_EQ(at.size(), asked) << "closed: never asked";

    Play(1'000);
    EXPECT_EQ(at.size(), asked) << "closed: never asked";

    Open();
    Play(10);
    EXPECT_EQ(at.size(), asked + 1) << "opened again: asked at once";
    EXPECT_EQ(at.back().which, player::Queries::All);
    EXPECT_TRUE(ShowsPlayer());
}

// The player's answers reach the lines; the clock and this program's version do not come
// from the player.
TEST_F(PreviewWithPlayer, EachLineFromThePlayerButTheClockAndTheProgramVersion) {
    struct Case {
        ui::RadioButton& button;
        std::string player, sample;
    } cases[] = {
        {fvarlo.PlayButton2, "Playing     1:05", ""},
        {fvarlo.WampVButton2, "WinAMP v5.666", "WinAMP v2.91"},
        {fvarlo.TimeButton2, "Time    12:34:56", "Time    12:34:56"},
        {fvarlo.QuilVButton2, std::string("QUIL v") + QUIL_TEST_PROGRAM_VERSION,
         std::string("QUIL v") + QUIL_TEST_PROGRAM_VERSION},
    };
    Open();
    for (auto& c : cases) {
        SCOPED_TRACE(c.player);
        player = Player::Answering;
        fvarlo.UserClick(c.button);
        Play(300);
        ASSERT_TRUE(ShowsPlayer()) << Status();
        EXPECT_EQ(Line(1), c.player + std::string(16 - c.player.size(), ' '));
        if (c.sample.empty()) continue;
        player = Player::Gone;
        Play(300);
        ASSERT_TRUE(ShowsSample()) << Status();
        EXPECT_EQ(Line(1), c.sample + std::string(16 - c.sample.size(), ' '));
    }
}

// Whatever the player does, the preview plays on at its pace; it falls back to the sample
// track within a second and takes the player's track again once it answers.
TEST_F(PreviewWithPlayer, ThereGoneHungNonsenseBack) {
    struct Phase {
        Player player;
        const char* name;
        bool showsPlayer;  // once settled
    } phases[] = {
        {Player::Answering, "there", true},  {Player::Gone, "gone", false},     {Player::Answering, "back", true},
        {Player::Hung, "hung", false},       {Player::Answering, "awake", true}, {Player::Nonsense, "nonsense", false},
        {Player::Answering, "back again", true}, {Player::Hung, "hung again", false},
        {Player::Gone, "gone for good", false},
    };
    Open();
    Play(10);
    bool showedPlayer = true;  // the first round asked it everything
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.name);
        player = phase.player;
        const uint64_t start = platform.nowMs;
        const std::size_t askedBefore = platform.rounds.size();
        uint64_t settledAt = 0;
        int steps = 0;
        std::string last = Line(0);
        while (platform.nowMs - start < 4'000) {
            Play(5);
            if (!settledAt && ShowsPlayer() == phase.showsPlayer) settledAt = platform.nowMs;
            if (Line(0) != last) ++steps;
            last = Line(0);
        }
        ASSERT_NE(settledAt, 0u);
        // Falling back: within a second. Coming back: a hung player is tried again after a
        // second, so its track is back within that and one round.
        EXPECT_LE(settledAt - start, phase.showsPlayer ? 1'300u : 1'000u);
        EXPECT_EQ(ShowsPlayer(), phase.showsPlayer) << Status();
        EXPECT_TRUE(ScrollsOf(Line(0), phase.showsPlayer ? kTitle : kSampleTitle)) << Line(0);
        EXPECT_EQ(Line(1), phase.showsPlayer ? "WinAMP v5.666   " : "WinAMP v2.91    ");
        // Scrolling kept its pace of four steps a second.
        EXPECT_GE(steps, 15) << "in 4 s";
        EXPECT_LE(steps, 17) << "in 4 s";
        const std::vector<FakePlatform::Round> asked(platform.rounds.begin() + static_cast<std::ptrdiff_t>(askedBefore),
                                                     platform.rounds.end());
        if (phase.player == Player::Hung || phase.player == Player::Nonsense) {
            EXPECT_LE(asked.size(), 5u) << "a failed round is tried again after a second";
            for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_GE(asked[i].at - asked[i - 1].at, 1'000u);
        }
        if (phase.showsPlayer && !showedPlayer) {
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0].which, player::Queries::All) << "coming back, the player is asked everything";
        }
        showedPlayer = phase.showsPlayer;
    }
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty());
    EXPECT_TRUE(platform.saves.empty());
}

// A player that takes 90 ms over every answer, inside the timeout: a full round takes over
// two seconds. Its track shows once that round has ended and stays, only its updates come
// slower; the window never waits on it: its timers keep their pace and a click shows at the
// short timer's next tick, while the worker is inside a round. Closing ends the worker
// within the query under way.
TEST_F(PreviewWithPlayer, ASlowPlayerSlowsOnlyItsOwnUpdates) {
    player = Player::Slow;
    fvarlo.UserClick(fvarlo.PlayButton2);
    const uint64_t opened = platform.nowMs;
    Open();
    EXPECT_TRUE(P().Visible());
    EXPECT_TRUE(ShowsSample()) << Status();
    const auto& worker = *platform.workers.back();

    uint64_t firstShown = 0, movedAt = 0, clickedAt = 0, clickShownAt = 0;
    bool fellBack = false;
    onStep = [&] {
        const uint64_t now = platform.nowMs;
        if (ShowsPlayer() && !firstShown) firstShown = now;
        if (firstShown && !ShowsPlayer()) fellBack = true;
        if (!movedAt && now - opened >= 4'000) {
            answers.positionMs = 70'000;
            movedAt = now;
        }
        if (!clickedAt && now - opened >= 6'000 && worker.inStep) {
            fvarlo.UserClick(fvarlo.WampVButton2);
            clickedAt = now;
        }
        if (clickedAt && !clickShownAt && Line(1) == "WinAMP v5.666   ") clickShownAt = now;
    };
    fired.clear();
    Play(10'000);
    onStep = nullptr;

    ASSERT_NE(firstShown, 0u) << Status();
    EXPECT_GE(firstShown - opened, 23 * kSlowAnswerMs) << "after the first full round";
    EXPECT_LE(firstShown - opened, 23 * kSlowAnswerMs + 15) << "and at once after it";
    EXPECT_FALSE(fellBack) << "a long round of answered queries keeps the player's track";
    EXPECT_TRUE(ShowsPlayer()) << Status();
    EXPECT_GE(fired[&P().Timer_Play], 79) << "the play timer kept its pace of 125 ms";
    ASSERT_NE(clickedAt, 0u) << "no click came while the worker was inside a round";
    ASSERT_NE(clickShownAt, 0u) << Line(1);
    EXPECT_LE(clickShownAt - clickedAt, 15u);
    EXPECT_GT(platform.rounds.size(), 4u);
    EXPECT_LE(platform.rounds.size(), 10u) << "a slow player is asked less often";

    // The position moved at 4 s; the slow rounds brought it, later than a quick player would.
    fvarlo.UserClick(fvarlo.PlayButton2);
    Play(15);
    EXPECT_EQ(Line(1), "Playing     1:10");

    // Closed in the middle of a round: the worker ends after the query under way.
    bool closed = false;
    onStep = [&] {
        if (closed || !worker.inStep) return;
        closed = true;
        P().UserClick(P().CloseButton);
    };
    Play(3'000);
    onStep = nullptr;
    ASSERT_TRUE(closed);
    EXPECT_TRUE(worker.stoppedInStep);
    EXPECT_FALSE(worker.inStep);
    EXPECT_LE(worker.stepEndedAfterStop, kSlowAnswerMs);
    EXPECT_EQ(platform.LiveWorkers(), 0);
}

// No thread to ask from: the preview plays the sample track and stops its short timer.
TEST_F(PreviewWithPlayer, WithoutAWorkerThePreviewStillPlays) {
    platform.workersStart = false;
    Open();
    Play(2'000);
    EXPECT_TRUE(ShowsSample()) << Status();
    EXPECT_TRUE(ScrollsOf(Line(0), kSampleTitle)) << Line(0);
    EXPECT_FALSE(P().Timer_Follow.Enabled());
    EXPECT_TRUE(platform.rounds.empty());
}

// Between full rounds the position moves on; another entry brings its title at once.
TEST_F(PreviewWithPlayer, ShortRoundsMoveThePositionAndANewEntryIsAskedInFull) {
    fvarlo.UserClick(fvarlo.PlayButton2);
    Open();
    Play(300);
    EXPECT_EQ(Line(1), "Playing     1:05");
    answers.positionMs = 66'000;
    Play(300);
    EXPECT_EQ(Line(1), "Playing     1:06") << "a short round brought the position";
    EXPECT_EQ(platform.rounds.back().which, player::Queries::Moving);

    answers.playlistPosition = 3;
    answers.title = "Next One";
    answers.positionMs = 1'000;
    const std::size_t before = platform.rounds.size();
    Play(500);
    EXPECT_EQ(Line(0), "Next One        ");
    EXPECT_EQ(Line(1), "Playing     0:01");
    ASSERT_GE(platform.rounds.size(), before + 2);
    EXPECT_EQ(platform.rounds[before].which, player::Queries::Moving);
    EXPECT_EQ(platform.rounds[before + 1].which, player::Queries::All) << "then everything, at once";
    EXPECT_LE(platform.rounds[before + 1].at - platform.rounds[before].at, 125u);
}

// Pausing freezes the lines, whichever track they show; the source still switches.
TEST_F(PreviewWithPlayer, PausedWhileThePlayerGoes) {
    Open();
    Play(500);
    P().UserClick(P().PauseButton);
    EXPECT_EQ(Status(), "Page 1 only, paused - Player's track");
    player = Player::Gone;
    Play(500);
    EXPECT_EQ(Status(), "Page 1 only, paused - Sample track");
    EXPECT_EQ(Line(1), "WinAMP v2.91    ");
}

// A stopped player: the time in big digits from the next tick, the cells the engine makes
// for the PC's time, as the module shows them; the layout again once it plays, and while it
// is stopped with the module window's switch off.
TEST_F(PreviewWithPlayer, StoppedPlayerShowsTheClockAndTheLayoutWhenItPlays) {
    const platform::ClockTime now{21, 7, 3, 0, true, true};
    platform.localTime = now;
    Open();
    Play(300);
    ASSERT_TRUE(ShowsPlayer());
    ASSERT_FALSE(P().Playing().ShowsClock());
    answers.playState = 0;
    Play(300);  // the next short round and the tick after it
    EXPECT_TRUE(P().Playing().ShowsClock());
    EXPECT_EQ(Status(), "Time (player stopped) - Player's track");
    display::TrackInfo stopped;
    const display::TimeOfDay time{now.hour, now.minute, now.second, 0, true, true};
    const auto clock = display::RenderClock({}, {}, stopped, time, "", 16, 2);
    ASSERT_TRUE(clock);
    EXPECT_EQ(forms::ToLcdFrame(*clock).cells, P().Display.Frame().cells);
    platform.localTime.millisecond = 600;  // the colon's half second off
    Play(200);
    EXPECT_NE(forms::ToLcdFrame(*clock).cells, P().Display.Frame().cells);

    answers.playState = 1;
    Play(300);
    EXPECT_FALSE(P().Playing().ShowsClock());
    EXPECT_TRUE(ScrollsOf(Line(0), kTitle)) << Line(0);

    answers.playState = 0;
    host.modalScripts.push_back([](ui::Form& f) {
        auto& w = static_cast<forms::TModuleWindow&>(f);
        w.UserClick(w.BigClockCheckBox);
        w.UserClick(w.OkButton);
    });
    fvarlo.UserClick(fvarlo.ModuleMenuItem);
    Play(300);
    EXPECT_FALSE(P().Playing().ShowsClock()) << "turned off in the module window, not yet saved";
    EXPECT_EQ(Line(1), "WinAMP v5.666   ");
}

}  // namespace
