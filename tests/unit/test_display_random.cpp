// A random driver over layouts, tracks, widths and times, through Render and Playback as the
// window calls them, checking what must hold whatever they show. QUIL_DISPLAY_SEED repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "display/clock.h"
#include "display/playback.h"
#include "display/player.h"
#include "player/text.h"

namespace {

using namespace display;

struct Driver {
    std::mt19937_64 rng;
    explicit Driver(uint64_t seed) : rng(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    uint64_t U64(uint64_t hi) { return std::uniform_int_distribution<uint64_t>(0, hi)(rng); }
    bool Chance(int percent) { return Int(0, 99) < percent; }

    std::string Text() {
        const int len = Chance(10) ? Int(0, 400) : Int(0, 40);
        std::string s(static_cast<std::size_t>(len), ' ');
        for (auto& c : s) c = static_cast<char>(Chance(70) ? Int(0x20, 0x7E) : Int(0, 255));
        return s;
    }

    LayoutShown Layout() {
        LayoutShown l;
        for (auto& line : l.lines) line = {Chance(90) ? Int(10, 20) : Int(-3, 25), Int(-1, 3)};
        l.bothPages = Chance(70);
        for (auto& d : l.delaySeconds)
            if (Chance(85)) d = Chance(80) ? Int(1, 5) : Int(0, 999);
        return l;
    }

    TrackInfo Track() {
        TrackInfo t = SampleTrack(U64(1'000'000));
        if (Chance(50)) return t;
        t.title = Text();
        t.fileName = Text();
        t.url = Text();
        t.playState = Int(-2, 5);
        t.lengthMs = Chance(20) ? 0 : static_cast<uint32_t>(U64(0xFFFFFFFF));
        t.positionMs = static_cast<uint32_t>(U64(0xFFFFFFFF));
        t.playlistPosition = Int(-5, 100'000);
        t.playlistLength = Int(-5, 100'000);
        t.sampleRateKHz = static_cast<unsigned>(U64(200'000));
        t.bitRateKbps = static_cast<unsigned>(U64(0xFFFFFFFF));
        t.channels = static_cast<unsigned>(U64(10));
        for (auto& b : t.eqBands) b = static_cast<uint8_t>(Int(0, 255));
        t.eqPreamp = static_cast<uint8_t>(Int(0, 255));
        t.eqOn = Chance(50);
        t.playerVersion = Chance(50) ? "" : Text();
        return t;
    }

    std::optional<int32_t> Answer() {
        if (Chance(10)) return std::nullopt;
        switch (Int(0, 3)) {
            case 0: return Int(-2, 70);
            case 1: return Int(-100'000, 100'000);
            case 2: return static_cast<int32_t>(U64(0xFFFFFFFF));
            default: return Chance(50) ? INT32_MIN : INT32_MAX;
        }
    }

    player::Answers Answers() {
        player::Answers a;
        for (auto* v : {&a.version, &a.playState, &a.positionMs, &a.lengthSeconds, &a.playlistLength,
                        &a.playlistPosition, &a.sampleRate, &a.bitRate, &a.channels, &a.eqPreamp, &a.eqOn})
            *v = Answer();
        if (Chance(70)) a.version = 0x2091;
        if (Chance(70)) a.playState = Int(0, 3);
        for (auto& b : a.eqBands) b = Answer();
        if (Chance(80)) a.fileName = Chance(10) ? std::string(Int(0, 3'000), 'f') : Text();
        if (Chance(80)) a.title = Chance(10) ? std::string(Int(0, 3'000), 't') : Text();
        return a;
    }

    // UTF-16 as a player might hand it over: letters of every script the table knows, kanji,
    // emoji as pairs, halves of pairs alone, and any unit at all.
    std::u16string Utf16() {
        static constexpr char16_t kFrom[][2] = {{0x20, 0x7E},     {0xA0, 0x17F},    {0x300, 0x36F},
                                                {0x370, 0x3FF},   {0x400, 0x4FF},   {0x2000, 0x206F},
                                                {0x3000, 0x30FF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},
                                                {0xFF00, 0xFFEF}, {0xD800, 0xDFFF}, {0, 0xFFFF}};
        const int len = Chance(5) ? Int(0, 1'200) : Int(0, 40);
        std::u16string s;
        while (static_cast<int>(s.size()) < len) {
            if (Chance(5)) {  // a pair, an emoji's or any
                const char32_t c = Chance(50) ? Int(0x1F300, 0x1FAFF) : Int(0x10000, 0x10FFFF);
                s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                continue;
            }
            const auto& range = kFrom[Int(0, std::size(kFrom) - 1)];
            s += static_cast<char16_t>(Int(range[0], range[1]));
        }
        return s;
    }

    TimeOfDay Clock() { return {Int(-30, 30), Int(-70, 70), Int(-70, 70), Int(-10, 1'010), Chance(50), Chance(50)}; }
    int Width() { return Chance(80) ? (Chance(50) ? 16 : 20) : Int(kMinWidth, kMaxWidth); }
};

uint64_t Seed() {
    if (const char* s = std::getenv("QUIL_DISPLAY_SEED")) return std::strtoull(s, nullptr, 10);
    return std::random_device{}();
}

// Every row is width codes that the module can show (four rows at most kMaxFourRowWidth), the
// text decodes back to them one to one.
void ExpectWellFormed(const Frame& f, int width, int rows = 2) {
    if (rows == 4) width = std::min(width, kMaxFourRowWidth);
    ASSERT_EQ(width, f.width);
    ASSERT_EQ(rows, f.RowCount());
    EXPECT_LE(f.CustomInUse(), kCustomCells);
    std::string text;
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(std::size_t(width), f.rows[r].size());
        for (uint8_t code : f.rows[r]) {
            if (code < kCustomCells) {
                ASSERT_TRUE(f.custom[code].has_value()) << "custom code " << int(code) << " without its pattern";
                EXPECT_EQ(code < kPartialCells ? PartialCell(code) : ClockPattern(code), *f.custom[code]);
            } else {
                ASSERT_TRUE(HasGlyph(code)) << "code " << int(code) << " has no pattern";
            }
        }
        for (int c = 0; c < kCustomCells; ++c) {
            if (!f.custom[c]) continue;
            bool used = false;
            for (const auto& row : f.rows)
                for (uint8_t code : row) used = used || code == c;
            EXPECT_TRUE(used) << "custom pattern " << c << " comes with the frame but no cell shows it";
        }
    }
    const std::string t = f.Text();
    ASSERT_EQ(std::size_t(rows * (width + 2) - 2), t.size());
    for (int r = 1; r < rows; ++r) ASSERT_EQ("\r\n", t.substr(r * (width + 2) - 2, 2));
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < width; ++i) {
            const char c = t[r * (width + 2) + i];
            ASSERT_TRUE(static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) << "row " << r << " column " << i;
            const auto codes = CodesOfStandIn(c);
            ASSERT_EQ(1, std::count(codes.begin(), codes.end(), f.rows[r][i])) << "row " << r << " column " << i;
        }
}

TEST(DisplayRandom, FramesOfRandomLayoutsTracksAndTimes) {
    const uint64_t seed = Seed();
    SCOPED_TRACE("QUIL_DISPLAY_SEED=" + std::to_string(seed));
    Driver d(seed);
    for (int round = 0; round < 3'000 && !HasFatalFailure(); ++round) {
        const LayoutShown layout = d.Layout();
        const TrackInfo track = d.Track();
        const TimeOfDay clock = d.Clock();
        const int width = d.Width(), page = d.Int(0, 1);
        const uint64_t t0 = d.U64(10'000'000);
        const Frame f0 = Render(layout, page, {t0, t0}, track, clock, "1.0.0", width, 2);
        ExpectWellFormed(f0, width);
        // One step later: a fixed row is unchanged; a scrolling row longer than the width has
        // moved one place in its direction; a row that fits is unchanged.
        const uint64_t t1 = t0 + kScrollStepMs;
        const Frame f1 = Render(layout, page, {t1, t1}, track, clock, "1.0.0", width, 2);
        ExpectWellFormed(f1, width);
        for (int r = 0; r < kMinRows; ++r) {
            const auto& line = layout.lines[page * 2 + r];
            const auto text = ContentText(line.content, track, clock, "1.0.0", width);
            const auto &a = f0.rows[r], &b = f1.rows[r];
            if (!IsScrollingContent(line.content) || text.size() <= std::size_t(width)) {
                EXPECT_EQ(a, b) << "a row that should stand still moved, content " << line.content;
            } else if (line.scroll == 1) {
                EXPECT_TRUE(std::equal(a.begin() + 1, a.end(), b.begin())) << "left scroll, content " << line.content;
            } else {
                EXPECT_TRUE(std::equal(a.begin(), a.end() - 1, b.begin() + 1)) << "right scroll, content " << line.content;
            }
        }
        // A fixed row shows the start of its text, whatever the time.
        for (int r = 0; r < kMinRows; ++r) {
            const auto& line = layout.lines[page * 2 + r];
            if (IsScrollingContent(line.content)) continue;
            const auto text = ContentText(line.content, track, clock, "1.0.0", width);
            const auto n = std::min(text.size(), std::size_t(width));
            EXPECT_TRUE(std::equal(text.begin(), text.begin() + n, f0.rows[r].begin(),
                                   [](char c, uint8_t code) { return static_cast<uint8_t>(c) == code; }));
        }
    }
}

// Arbitrary UTF-16 through the path the player's text takes (the round's conversion, the
// answers, the track, the frame): every code that reaches a frame is one the module shows, the
// window text stands for it, and no text is longer than the read's bound in characters.
TEST(DisplayRandom, PlayersUnicodeTextReachesFramesAsCodesTheModuleHas) {
    const uint64_t seed = Seed();
    SCOPED_TRACE("QUIL_DISPLAY_SEED=" + std::to_string(seed));
    Driver d(seed);
    for (int round = 0; round < 3'000 && !HasFatalFailure(); ++round) {
        player::Answers a;
        a.version = 0x5666;
        a.playState = kPlaying;
        const std::u16string title = d.Utf16(), file = d.Utf16();
        a.title = player::Utf8FromUtf16(title);
        a.fileName = player::Utf8FromUtf16(file);
        const auto t = TrackFromAnswers(a);
        ASSERT_TRUE(t.has_value());
        for (const std::string* text : {&t->title, &t->fileName}) {
            std::size_t characters = 0;
            for (std::size_t at = 0; at < text->size(); ++characters) player::NextCodePoint(*text, at);
            EXPECT_LE(characters, player::kMaxText);
            std::string again;  // well-formed UTF-8 decodes and encodes back to itself
            for (std::size_t at = 0; at < text->size();) player::AppendUtf8(player::NextCodePoint(*text, at), again);
            ASSERT_EQ(*text, again) << "the conversion made broken UTF-8";
        }
        LayoutShown layout = d.Layout();
        layout.lines[0] = {16, d.Int(0, 2)};
        layout.lines[1] = {18, d.Int(0, 2)};
        const int width = d.Width();
        const uint64_t ms = d.U64(10'000'000);
        ExpectWellFormed(Render(layout, 0, {ms, ms}, *t, d.Clock(), "1.0.0", width, 2), width);
        // Each character gives a few codes at most: a Hangul syllable such as "ssyaeng" seven.
        EXPECT_LE(ContentText(16, *t, d.Clock(), "1.0.0", width).size(), 7 * player::kMaxText);
    }
}

TEST(DisplayRandom, PlaybackOverRandomOperations) {
    const uint64_t seed = Seed();
    SCOPED_TRACE("QUIL_DISPLAY_SEED=" + std::to_string(seed));
    Driver d(seed);
    for (int run = 0; run < 200 && !HasFatalFailure(); ++run) {
        LayoutShown layout = d.Layout();
        uint64_t now = d.U64(1'000'000);
        Playback p(layout, now);
        const TrackInfo track = d.Track();
        const TimeOfDay clock = d.Clock();
        int width = d.Width();
        int rows = d.Chance(30) ? 4 : 2;
        bool bigClock = true;
        const bool stopped = track.playState != kPlaying && track.playState != kPaused;
        for (int op = 0; op < 200; ++op) {
            const int pageBefore = p.Page();
            const bool pausedBefore = p.Paused();
            const int what = d.Int(0, 99);
            bool mayChangePage = true;
            if (what < 5) {
                layout = d.Layout();
                p.SetLayout(layout, now);
            } else if (what < 10) {
                p.NextPage(now);
            } else if (what < 15) {
                p.Pause(now);
            } else if (what < 20) {
                p.Resume(now);
            } else if (what < 22) {
                width = d.Width();
            } else if (what < 24) {
                rows = 6 - rows;
            } else if (what < 26) {
                bigClock = d.Chance(50);
                p.SetBigClock(bigClock);
            } else {
                mayChangePage = !pausedBefore;
            }
            now += d.Chance(90) ? d.U64(400) : d.U64(2'000'000);
            p.Update(now, track, clock, "1.0.0", width, rows);
            const auto again = p.Update(now, track, clock, "1.0.0", width, rows);
            ASSERT_FALSE(again.frame || again.status) << "a second call at the same time changed something";
            ASSERT_TRUE(p.Page() == 0 || p.Page() == 1);
            if (p.Page() == 1) {
                ASSERT_TRUE(layout.bothPages) << "page 2 shows while page 2 is off";
            }
            if (!mayChangePage) {
                ASSERT_EQ(pageBefore, p.Page()) << "the page switched while paused";
            }
            const int shownWidth = rows == 4 ? std::min(width, kMaxFourRowWidth) : width;
            ASSERT_EQ(bigClock && stopped && shownWidth >= 13, p.ShowsClock());
            if (p.ShowsClock()) {
                ASSERT_EQ(0u, p.Status().rfind("Time (player stopped)", 0)) << p.Status();
            } else if (rows == 4) {
                ASSERT_EQ(0, p.Page()) << "four rows have no pages";
                ASSERT_EQ(layout.bothPages ? "Lines 1-4" : "Lines 1-2 only", p.Status().substr(0, layout.bothPages ? 9 : 14));
            } else {
                ASSERT_EQ(0u, p.Status().rfind("Page ", 0)) << p.Status();
            }
            ExpectWellFormed(p.CurrentFrame(), width, rows);
        }
    }
}

TEST(DisplayRandom, PlayerAnswersThroughTheSourceToFrames) {
    const uint64_t seed = Seed();
    SCOPED_TRACE("QUIL_DISPLAY_SEED=" + std::to_string(seed));
    Driver d(seed);
    PlayerSource source;
    std::optional<TrackInfo> lastFull;  // the track of the full round the source keeps
    uint64_t now = 0;
    source.Open(now);
    for (int round = 0; round < 3'000 && !HasFatalFailure(); ++round) {
        const player::Answers answers = d.Answers();
        if (const auto t = TrackFromAnswers(answers)) {
            if (t->lengthMs) {
                EXPECT_LE(t->positionMs, t->lengthMs);
            }
            EXPECT_LE(t->playlistPosition, t->playlistLength);
            EXPECT_GE(t->playlistPosition, 0);
            EXPECT_LE(t->eqPreamp, 63);
            for (uint8_t b : t->eqBands) EXPECT_LE(b, 63);
            EXPECT_LE(t->title.size(), player::kMaxText);
            EXPECT_LE(t->fileName.size(), player::kMaxText);
            EXPECT_TRUE(t->playState == kPlaying || t->playState == kPaused || t->playState == kStopped);
        }
        bool player = false;
        switch (d.Int(0, 4)) {
            case 0:
                source.Missed(now, PlayerSource::Miss::NoPlayer);
                lastFull.reset();
                break;
            case 1:
                source.Missed(now, PlayerSource::Miss::NoAnswer);
                lastFull.reset();
                break;
            case 2: {
                // A short round lays its answers over the last full one: never any title or
                // rate but the full round's, and no player's track without a full round.
                const bool askedAll = source.AsksAll(now);
                source.AnsweredMoving(now, answers);
                player = source.ShowsPlayer(now);
                if (player) {
                    ASSERT_TRUE(lastFull.has_value());
                    const TrackInfo t = source.Track(now);
                    EXPECT_EQ(lastFull->title, t.title);
                    EXPECT_EQ(lastFull->fileName, t.fileName);
                    EXPECT_EQ(lastFull->bitRateKbps, t.bitRateKbps);
                    EXPECT_EQ(lastFull->eqBands, t.eqBands);
                }
                if (!lastFull || askedAll) {
                    EXPECT_TRUE(source.AsksAll(now));
                }
                break;
            }
            default:
                source.Answered(now, answers);
                player = TrackFromAnswers(answers).has_value();
                lastFull = TrackFromAnswers(answers);
                break;
        }
        EXPECT_EQ(player, source.ShowsPlayer(now));
        EXPECT_EQ(player ? "Player's track" : "Sample track", source.SourceText(now));
        const LayoutShown layout = d.Layout();
        const int width = d.Width();
        const Frame f = Render(layout, d.Int(0, 1), {d.U64(100'000), d.U64(100'000)}, source.Track(now), d.Clock(),
                               "1.0.0", width, 2);
        ExpectWellFormed(f, width);
        now += d.U64(2'000);
    }
}

}  // namespace
