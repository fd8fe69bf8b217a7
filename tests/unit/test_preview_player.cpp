// The preview with a player: it asks only while open and at most four times a second, shows
// the player's track while the player answers and the sample track otherwise, and keeps its
// pace whatever the player does. The player is scripted on the fake platform, whose clock a
// hung player's round moves by the query's timeout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "display/render.h"
#include "forms/CustomPortDlg.h"
#include "forms/DisplayPreview.h"
#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

const char kTitle[] = "Fenwick Lane - Copper Skies Over Alder Bay";
const char kSampleTitle[] = "Orla Brightwater - Lanterns Over Kessel Quay";

// A player playing entry 3 of 7, 1:05 into a 4:00 track.
display::PlayerAnswers Playing() {
    display::PlayerAnswers a;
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

enum class Player { Answering, Gone, Hung, Nonsense };

struct PreviewWithPlayer : ::testing::Test {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    ui::Application app{host};
    forms::Tfvarlo fvarlo{app, platform, "www.vantrel.example"};
    forms::TCustomPortDialog dialog{app};
    Player player = Player::Answering;
    display::PlayerAnswers answers = Playing();  // what it answers while it answers

    PreviewWithPlayer() {
        app.SetTitle(forms::kApplicationTitle);
        fvarlo.SetPortDialog(&dialog);
        platform.queryPlayer = [this](platform::PlayerQueries which) {
            platform::PlayerRound round;
            switch (player) {
                case Player::Answering:
                    round.outcome = platform::PlayerRound::Outcome::Answered;
                    if (which == platform::PlayerQueries::All) {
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
                    platform.nowMs += 100;
                    round.outcome = platform::PlayerRound::Outcome::NoAnswer;
                    break;
                case Player::Nonsense:  // answers, but none a player gives: no version, no play state
                    round.outcome = platform::PlayerRound::Outcome::Answered;
                    break;
            }
            return round;
        };
        // One page: line 1 the title, scrolling left; line 2 the player's version.
        fvarlo.UserClick(fvarlo.SongButton1);
        fvarlo.UserClick(fvarlo.WampVButton2);
        fvarlo.UserClick(fvarlo.DisplayBothCheckBox);
    }
    forms::TDisplayPreview& P() { return *fvarlo.Preview(); }
    void Open() { fvarlo.UserClick(fvarlo.DisplayPreview1); }
    // The fake clock moves on by `ms` in steps of 5 ms (and whatever the player's rounds
    // take); each running timer of the preview fires when its interval has passed since it
    // last fired or was started.
    void Play(uint64_t ms) {
        const uint64_t end = platform.nowMs + ms;
        while (platform.nowMs < end) {
            platform.nowMs += 5;
            for (ui::Timer* timer : {&P().Timer_Follow, &P().Timer_Play}) {
                uint64_t& last = lastFired[timer];
                if (!timer->Enabled()) {
                    last = platform.nowMs;
                    continue;
                }
                if (platform.nowMs - last >= static_cast<uint64_t>(timer->Interval())) {
                    P().TimerTick(*timer);
                    last = platform.nowMs;
                }
            }
        }
    }
    std::map<ui::Timer*, uint64_t> lastFired;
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
    ASSERT_EQ(platform.rounds.size(), 1u) << "asked at once";
    EXPECT_EQ(platform.rounds[0].which, platform::PlayerQueries::All);
    EXPECT_TRUE(ShowsPlayer()) << "the first frame is the player's: " << Status();
    EXPECT_TRUE(ScrollsOf(Line(0), kTitle)) << Line(0);

    Play(10'000);
    const auto& at = platform.rounds;
    EXPECT_GE(at.size(), 40u) << "asked all along";
    EXPECT_LE(at.size(), 41u);
    for (std::size_t i = 1; i < at.size(); ++i) ASSERT_GE(at[i].at - at[i - 1].at, 250u) << "round " << i;
    // Everything every two seconds, only what moves in between.
    std::vector<uint64_t> full;
    for (const auto& r : at)
        if (r.which == platform::PlayerQueries::All) full.push_back(r.at);
    EXPECT_GE(full.size(), 5u);
    for (std::size_t i = 1; i < full.size(); ++i) {
        EXPECT_GE(full[i] - full[i - 1], 2'000u);
        EXPECT_LE(full[i] - full[i - 1], 2'250u);
    }

    P().UserClick(P().CloseButton);
    const std::size_t asked = at.size();
    EXPECT_FALSE(P().Timer_Play.Enabled());
    platform.nowMs += 60'000;
    fvarlo.UserClick(fvarlo.StatsButton1);  // edits of the window reach no closed preview
    fvarlo.UserClick(fvarlo.Button1);
    EXPECT_EQ(at.size(), asked) << "closed: never asked";

    Open();
    EXPECT_EQ(at.size(), asked + 1) << "opened again: asked at once";
    EXPECT_EQ(at.back().which, platform::PlayerQueries::All);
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
    bool showedPlayer = true;  // opening asked it everything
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
            EXPECT_EQ(asked[0].which, platform::PlayerQueries::All) << "coming back, the player is asked everything";
        }
        showedPlayer = phase.showsPlayer;
    }
    EXPECT_TRUE(host.boxes.empty() && host.exceptions.empty());
    EXPECT_TRUE(platform.saves.empty());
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
    EXPECT_EQ(platform.rounds.back().which, platform::PlayerQueries::Moving);

    answers.playlistPosition = 3;
    answers.title = "Next One";
    answers.positionMs = 1'000;
    const std::size_t before = platform.rounds.size();
    Play(500);
    EXPECT_EQ(Line(0), "Next One        ");
    EXPECT_EQ(Line(1), "Playing     0:01");
    ASSERT_GE(platform.rounds.size(), before + 2);
    EXPECT_EQ(platform.rounds[before].which, platform::PlayerQueries::Moving);
    EXPECT_EQ(platform.rounds[before + 1].which, platform::PlayerQueries::All) << "the next tick asks everything";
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

}  // namespace
