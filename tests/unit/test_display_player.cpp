// The player's answers as the preview shows them, and the switching between the player's
// track and the sample track on a fake clock.
#include <gtest/gtest.h>

#include <string>

#include "display/player.h"
#include "display/render.h"

namespace {

using namespace display;

// A player playing entry 3 of 7, 1:05 into a 4:00 track.
player::Answers Playing() {
    // Raw values in the player's own units: position in milliseconds but length in seconds, and a
    // playlist position counted from 0, so 2 comes out as track 3.
    player::Answers a;
    a.version = 0x2091;
    a.playState = 1;
    a.positionMs = 65'000;
    a.lengthSeconds = 240;
    a.playlistLength = 7;
    a.playlistPosition = 2;
    a.sampleRate = 48;
    a.bitRate = 192;
    a.channels = 2;
    // The equalizer scale runs downwards: 0 reads as +20 dB, 31 as 0 dB and 63 as -20 dB. Band 0
    // differs from the rest so that a mix-up in band order would show.
    for (int i = 0; i < 10; ++i) a.eqBands[i] = 31;
    a.eqBands[0] = 0;
    a.eqPreamp = 31;
    a.eqOn = 1;
    a.fileName = "D:\\Tunes\\Fenwick Lane - Copper Skies Over Alder Bay.mp3";
    a.title = "Fenwick Lane - Copper Skies Over Alder Bay";
    return a;
}

// Gives the characters the window shows for one content code, with the clock, program version and
// 16-cell width fixed. Long titles come back whole. A backslash in a text comes back as a slash,
// since the bar uses the backslash for a full cell.
std::string Kind(int32_t code, const TrackInfo& t) {
    return StandInText(ContentText(code, t, TimeOfDay{8, 30, 0}, "1.0.0", 16));
}

// The top hex digit is the major version and the three below it the minor one, less a leading
// zero: 0x2091 splits into 2 and 091 and gives 2.91, while 0x5666 keeps all three. Zero, negative
// values, more than four digits and a major digit of 0 give an empty text.
TEST(DisplayPlayer, VersionAnswers) {
    struct Case {
        int32_t raw;
        const char* text;
    } cases[] = {{0x2091, "2.91"}, {0x2000, "2.00"}, {0x5010, "5.10"}, {0x5666, "5.666"}, {0x1551, "1.551"},
                 {0, ""},          {-1, ""},         {0x10000, ""},     {0x0091, ""}};
    for (const auto& c : cases) EXPECT_EQ(c.text, PlayerVersionText(c.raw)) << std::hex << c.raw;
}

TEST(DisplayPlayer, EachContentKindFromTheAnswers) {
    const auto t = TrackFromAnswers(Playing());
    ASSERT_TRUE(t);
    // In the bar each of the 16 cells has five steps, 80 in all. 65 * 80 / 240 is 21.67, cut to
    // 21: four full cells, written as backslashes, and one cell with a single step, written as a
    // backquote.
    struct Case {
        int32_t code;
        std::string want;
    } cases[] = {
        {10, "Playing     1:05"},
        {11, "\\\\\\\\`           "},  // 65 of 240 s: 21 of 80 steps
        {12, "Time    08:30:00"},
        {13, "WinAMP v2.91"},
        {14, "QUIL v1.0.0"},
        {15, "Track 3 of 7 - Playing"},
        {16, "Fenwick Lane - Copper Skies Over Alder Bay"},
        {17, "192 kbps  48 kHz  Stereo"},
        {18, "D:/Tunes/Fenwick Lane - Copper Skies Over Alder Bay.mp3"},
        {19, "No URL"},
        {20, "EQ on, preamp 0 dB: 60 +20, 170 0, 310 0, 600 0, 1k 0, 3k 0, 6k 0, 12k 0, 14k 0, 16k 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, Kind(c.code, *t)) << "content " << c.code;
}

TEST(DisplayPlayer, NonsenseAnswers) {
    // Odd values are held to a range, not refused. 900,000 ms is cut to the 240 s length and reads
    // 4:00, and -1 reads 0:00. Playlist position 7 is one past the last index of 7 entries and
    // becomes track 0. With length 0 the bar is blank, but the time still shows.
    struct Case {
        const char* name;
        void (*change)(player::Answers&);
        int32_t code;
        // 0x7FFFFFFF ms is 2,147,483 s, or 596 h 31 min 23 s, which makes a text one character
        // longer than the row. Equalizer values are held to 0..63, so -50 reads +20 and 1,000
        // reads -20. The literal with the NUL is given its length of 9, or std::string itself
        // would stop at the NUL.
        std::string want;
    } cases[] = {
        {"title unreadable", [](player::Answers& a) { a.title.reset(); }, 16, ""},
        {"file name unreadable", [](player::Answers& a) { a.fileName.reset(); }, 18, ""},
        {"length 0", [](player::Answers& a) { a.lengthSeconds = 0; }, 11, std::string(16, ' ')},
        {"length unknown", [](player::Answers& a) { a.lengthSeconds = -1; }, 11, std::string(16, ' ')},
        {"length 0, time still shows", [](player::Answers& a) { a.lengthSeconds = 0; }, 10, "Playing     1:05"},
        {"position past the length", [](player::Answers& a) { a.positionMs = 900'000; }, 10, "Playing     4:00"},
        {"position past the length, bar", [](player::Answers& a) { a.positionMs = 900'000; }, 11, std::string(16, '\\')},
        {"negative position", [](player::Answers& a) { a.positionMs = -1; }, 10, "Playing     0:00"},
        {"huge length", [](player::Answers& a) { a.lengthSeconds = 0x7FFFFFFF; a.positionMs = 0x7FFFFFFF; }, 10,
         "Playing 596:31:23"},
        {"unknown play state", [](player::Answers& a) { a.playState = 2; }, 10, "Stopped"},
        {"paused", [](player::Answers& a) { a.playState = 3; }, 10, "Paused      1:05"},
        {"stopped", [](player::Answers& a) { a.playState = 0; }, 15, "Track 3 of 7 - Stopped"},
        {"position outside the playlist", [](player::Answers& a) { a.playlistPosition = 7; }, 15, "Track 0 of 7 - Playing"},
        {"negative playlist", [](player::Answers& a) { a.playlistLength = -4; a.playlistPosition = -1; }, 15,
         "Playlist empty - Playing"},
        {"sample rate in Hz", [](player::Answers& a) { a.sampleRate = 44'100; }, 17, "192 kbps  44 kHz  Stereo"},
        {"negative rates", [](player::Answers& a) { a.sampleRate = -3; a.bitRate = -1; a.channels = -2; }, 17,
         "0 kbps  0 kHz  0 ch"},
        {"no info answers", [](player::Answers& a) { a.sampleRate.reset(); a.bitRate.reset(); a.channels.reset(); }, 17,
         "0 kbps  0 kHz  0 ch"},
        {"eq out of range", [](player::Answers& a) { a.eqBands[0] = -50; a.eqBands[1] = 1'000; a.eqPreamp = 64; }, 20,
         "EQ on, preamp -20 dB: 60 +20, 170 -20, 310 0, 600 0, 1k 0, 3k 0, 6k 0, 12k 0, 14k 0, 16k 0"},
        {"eq unanswered", [](player::Answers& a) { a.eqOn.reset(); }, 20, "EQ off"},
        {"no such version", [](player::Answers& a) { a.version = -7; }, 13, "WinAMP"},
        {"a stream", [](player::Answers& a) { a.fileName = "http://listen.example.net:8010/live"; }, 19,
         "http://listen.example.net:8010/live"},
        {"not a stream", [](player::Answers& a) { a.fileName = "C:\\a://b.mp3"; }, 19, "No URL"},
        {"characters outside ASCII", [](player::Answers& a) { a.title = "Se\u00F1or \\ Gr\u00FC\u00DF \u00C0"; }, 16, "Se\xF1or / Gr\xFC\xDF A"},
        {"string with a NUL inside", [](player::Answers& a) { a.title = std::string("Keep\0Drop", 9); }, 16, "Keep"},
    };
    for (const auto& c : cases) {
        player::Answers a = Playing();
        c.change(a);
        const auto t = TrackFromAnswers(a);
        // No case removes the version or the play state, so a track must come back; even version
        // -7 and play state 2 count as answers.
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(c.want, Kind(c.code, *t)) << c.name;
    }
    player::Answers longTitle = Playing();
    longTitle.title = std::string(5'000, 'y');
    EXPECT_EQ(player::kMaxText, TrackFromAnswers(longTitle)->title.size());
    // A window that answers neither the version nor the play state is no player.
    player::Answers noVersion = Playing(), noState = Playing();
    noVersion.version.reset();
    noState.playState.reset();
    EXPECT_FALSE(TrackFromAnswers(noVersion));
    EXPECT_FALSE(TrackFromAnswers(noState));
    EXPECT_FALSE(TrackFromAnswers(player::Answers{}));
}

// ---- switching ------------------------------------------------------------------------------

TEST(DisplayPlayerSource, AsksOnlyWhileOpenAndAtMostFourTimesASecond) {
    PlayerSource s;
    EXPECT_FALSE(s.ShouldAsk(0));
    EXPECT_FALSE(s.ShouldAsk(1'000'000)) << "closed: never";
    s.Open(1'000);
    EXPECT_TRUE(s.ShouldAsk(1'000)) << "open: at once";
    int asked = 0;
    // Asked at 1,000, 1,250 and so on up to 10,750, which makes 40. The end is exclusive, or a
    // round at 11,000 would be the 41st.
    for (uint64_t t = 1'000; t < 11'000; t += 10) {
        if (!s.ShouldAsk(t)) continue;
        ++asked;
        // The report starts the next 250 ms wait. ShouldAsk alone uses nothing up: it was already
        // called for 1,000 above, and the loop's first turn still counts.
        s.Answered(t, Playing());
    }
    EXPECT_EQ(40, asked) << "ten seconds, asked every 250 ms";
    s.Close();
    EXPECT_FALSE(s.ShouldAsk(20'000));
    s.Answered(20'000, Playing());
    EXPECT_FALSE(s.ShowsPlayer(20'000)) << "an answer after closing is dropped";
}

TEST(DisplayPlayerSource, ThereGoneHungBack) {
    PlayerSource s;
    s.Open(0);
    EXPECT_EQ("Sample track", s.SourceText(0)) << "until the player answers";
    EXPECT_EQ(SampleTrack(0), s.Track(0));

    // The steps run in order on one source, so each starts from the state the earlier ones left.
    // The wait depends on the report: 250 ms after an answer or a vanished window, a full second
    // after a timeout or answers that make no track.
    struct Step {
        uint64_t at;
        enum { Answer, Gone, Hung, Nonsense, Look } what;
        bool player;      // the player's track shows afterwards
        bool askAgainAt;  // ShouldAsk at `at + 250`
    } steps[] = {
        {0, Step::Answer, true, true},
        {250, Step::Answer, true, true},
        {500, Step::Gone, false, true},        // the window went away: sample track at once, asked again soon
        {750, Step::Gone, false, true},
        {1'000, Step::Answer, true, true},     // back
        {1'250, Step::Hung, false, false},     // a query timed out: sample track, next try in a second
        {2'250, Step::Hung, false, false},
        {3'250, Step::Nonsense, false, false}, // answers that are no player's
        {4'250, Step::Answer, true, true},     // it answers again
        {4'500, Step::Look, true, true},
        {5'500, Step::Look, false, true},      // no report for over a second: sample track
        {5'600, Step::Answer, true, true},
    };
    for (const auto& st : steps) {
        if (st.what != Step::Look) {
            ASSERT_TRUE(s.ShouldAsk(st.at)) << "at " << st.at;
        }
        switch (st.what) {
            case Step::Answer: s.Answered(st.at, Playing()); break;
            case Step::Gone: s.Missed(st.at, PlayerSource::Miss::NoPlayer); break;
            case Step::Hung: s.Missed(st.at, PlayerSource::Miss::NoAnswer); break;
            // Empty answers arrive through Answered, not Missed, yet must count as a failed round,
            // with the sample track and the one-second wait.
            case Step::Nonsense: s.Answered(st.at, player::Answers{}); break;
            case Step::Look: break;
        }
        EXPECT_EQ(st.player, s.ShowsPlayer(st.at)) << "at " << st.at;
        EXPECT_EQ(st.player ? "Player's track" : "Sample track", s.SourceText(st.at)) << "at " << st.at;
        EXPECT_EQ(st.player ? *TrackFromAnswers(Playing()) : SampleTrack(st.at), s.Track(st.at)) << "at " << st.at;
        // A Look step reports nothing and so starts no wait to measure. After a report 249 ms is
        // too early whatever its kind, 250 depends on the kind, and 1,000 is late enough for each.
        if (st.what != Step::Look) {
            EXPECT_FALSE(s.ShouldAsk(st.at + 249)) << "at " << st.at;
            EXPECT_EQ(st.askAgainAt, s.ShouldAsk(st.at + 250)) << "at " << st.at;
            EXPECT_TRUE(s.ShouldAsk(st.at + 1'000)) << "at " << st.at;
        }
    }
}

TEST(DisplayPlayerSource, FallsBackWithinASecondOfAHang) {
    // The player stops answering at 10 s; each round then times out after 100 ms.
    PlayerSource s;
    s.Open(0);
    uint64_t sampleFrom = 0;
    for (uint64_t t = 0; t < 20'000; t += 50) {
        if (s.ShouldAsk(t)) {
            if (t < 10'000) {
                s.Answered(t, Playing());
            } else {
                // The timeout is reported with the time it ends, 100 ms ahead of the loop's clock,
                // so the next turns pass times earlier than the last report.
                s.Missed(t + 100, PlayerSource::Miss::NoAnswer);
            }
        }
        // Keeps the first moment the sample shows after the hang. 0 can mean "not yet" because no
        // time below 10,000 is recorded.
        if (t >= 10'000 && !sampleFrom && !s.ShowsPlayer(t)) sampleFrom = t;
    }
    ASSERT_NE(0u, sampleFrom);
    EXPECT_LE(sampleFrom - 10'000, 1'000u);
    // A sample track that keeps its own time since the preview opened.
    EXPECT_EQ(SampleTrack(19'000).positionMs, s.Track(19'000).positionMs);
}

// A slow player's round takes seconds; each query it answers keeps its track showing, and a
// second without one brings the sample back. Answered queries bring back no track that a
// miss took away, nor make one before the first round.
TEST(DisplayPlayerSource, AnsweredQueriesOfALongRoundKeepThePlayersTrack) {
    PlayerSource s;
    s.Open(0);
    s.StillAnswering(50);
    EXPECT_FALSE(s.ShowsPlayer(60)) << "no round has ended yet";
    s.Answered(100, Playing());
    // Queries are answered at 350, 440 and so on up to 2,330, over two seconds after the only full
    // round. Looking 89 ms after each one checks the moment just before the next.
    uint64_t t = 350;
    for (; t <= 2'400; t += 90) {
        s.StillAnswering(t);
        EXPECT_TRUE(s.ShowsPlayer(t + 89)) << "at " << t;
    }
    const uint64_t last = t - 90;  // then the player stops answering mid-round
    // The limit is inclusive: exactly kStaleMs after the last answered query the track still
    // shows, and one millisecond later it is gone.
    EXPECT_TRUE(s.ShowsPlayer(last + PlayerSource::kStaleMs));
    EXPECT_FALSE(s.ShowsPlayer(last + PlayerSource::kStaleMs + 1));
    s.StillAnswering(last - 10);  // a clock read before the last one
    EXPECT_FALSE(s.ShowsPlayer(last + PlayerSource::kStaleMs + 1));

    s.Answered(5'000, Playing());
    s.Missed(5'100, PlayerSource::Miss::NoAnswer);
    s.StillAnswering(5'200);
    EXPECT_FALSE(s.ShowsPlayer(5'200));
}

// Short rounds ask only what moves; they lay their answers over the last full round's.
TEST(DisplayPlayerSource, ShortRoundsBetweenFullOnes) {
    // Paused and 70,000 ms differ from the full round's playing and 65,000 ms, so the checks can
    // tell whose value shows. Version and playlist position match the full round, which marks this
    // as the same entry.
    const auto Moving = [] {
        player::Answers m;
        m.version = 0x2091;
        m.playState = 3;
        m.positionMs = 70'000;
        m.playlistPosition = 2;
        return m;
    };
    struct Case {
        const char* name;
        void (*change)(player::Answers&);
        bool player;     // the player's track shows afterwards
        bool asksAll;    // the next round asks everything
        // 0 means the kept full round is out of date and another must follow at once; 1,000 is the
        // wait after a failed round.
        uint64_t next;   // ms after the round until the next one
        // Compared only where the player's track shows. A short round brings no length, so 900,000
        // ms is cut to the full round's 240 s. After a change of entry or version nothing is laid
        // over, and the full round's 65,000 ms stays.
        uint32_t positionMs;
    } cases[] = {
        {"what moved", [](player::Answers&) {}, true, false, 250, 70'000},
        {"past the length", [](player::Answers& m) { m.positionMs = 900'000; }, true, false, 250, 240'000},
        {"another entry", [](player::Answers& m) { m.playlistPosition = 3; }, true, true, 0, 65'000},
        {"another version", [](player::Answers& m) { m.version = 0x5666; }, true, true, 0, 65'000},
        {"no version", [](player::Answers& m) { m.version.reset(); }, false, true, 1'000, 0},
        {"no play state", [](player::Answers& m) { m.playState.reset(); }, false, true, 1'000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSource s;
        s.Open(0);
        ASSERT_TRUE(s.AsksAll(0));
        s.Answered(0, Playing());
        ASSERT_FALSE(s.AsksAll(250));
        player::Answers m = Moving();
        c.change(m);
        s.AnsweredMoving(250, m);
        EXPECT_EQ(c.player, s.ShowsPlayer(250));
        EXPECT_EQ(c.asksAll, s.AsksAll(250 + c.next));
        EXPECT_EQ(c.next == 0, s.ShouldAsk(250));
        EXPECT_TRUE(s.ShouldAsk(250 + c.next));
        if (c.player) {
            const TrackInfo t = s.Track(250);
            const TrackInfo full = *TrackFromAnswers(Playing());
            EXPECT_EQ(c.positionMs, t.positionMs);
            EXPECT_EQ(full.title, t.title) << "the title is the full round's";
            EXPECT_EQ(full.bitRateKbps, t.bitRateKbps);
            EXPECT_EQ(full.eqBands, t.eqBands);
            // Where asksAll is set the short round was not laid over, so the full round's play
            // state stays; otherwise its answer of 3 shows as paused.
            EXPECT_EQ(c.asksAll ? full.playState : int(kPaused), t.playState);
        }
    }
    // Everything again every two seconds while it answers; at once after a miss; never a
    // player's track from short rounds alone.
    PlayerSource s;
    s.Open(0);
    s.Answered(0, Playing());
    // A short round just before the limit does not put the full one off: the two seconds count
    // from the full round at 0.
    s.AnsweredMoving(1'999, Moving());
    EXPECT_FALSE(s.AsksAll(1'999));
    EXPECT_TRUE(s.AsksAll(2'000));
    s.Missed(2'000, PlayerSource::Miss::NoPlayer);
    EXPECT_TRUE(s.AsksAll(2'250));
    PlayerSource fresh;
    fresh.Open(0);
    // With no full round there is no title or length to lay these answers over, so the sample
    // stays and a full round is due without a wait.
    fresh.AnsweredMoving(0, Moving());
    EXPECT_FALSE(fresh.ShowsPlayer(0));
    EXPECT_TRUE(fresh.AsksAll(0));
    EXPECT_TRUE(fresh.ShouldAsk(0));
}

}  // namespace
