// The text of each content kind, the progress bar's cells and the frame's rows and stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "display/render.h"
#include "display/track.h"

namespace {

using namespace display;

constexpr TimeOfDay kClock{9, 5, 7};
constexpr std::string_view kVersion = "1.0.0";

std::string Shown(int32_t code, const TrackInfo& track, int width = 16) {
    return StandInText(ContentText(code, track, kClock, kVersion, width));
}

TEST(DisplayContent, EachKindOfTheSampleTrack) {
    const TrackInfo track = SampleTrack(83'000);  // 1:23 into the track
    struct Case {
        int32_t code;
        const char* name;
        std::string want16, want20;
    } cases[] = {
        {10, "Play Status", "Playing     1:23", "Playing         1:23"},
        {12, "System Time", "Time    09:05:07", "Time        09:05:07"},
        {13, "WinAMP Version", "WinAMP v2.91", "WinAMP v2.91"},
        {14, "QUIL Version", "QUIL v1.0.0", "QUIL v1.0.0"},
        {15, "WinAMP Stats", "Track 4 of 12 - Playing", "Track 4 of 12 - Playing"},
        {16, "Song Title", "Orla Brightwater - Lanterns Over Kessel Quay", "Orla Brightwater - Lanterns Over Kessel Quay"},
        {17, "Song Stats", "128 kbps  44 kHz  Stereo", "128 kbps  44 kHz  Stereo"},
        {18, "Song Filename", "C:/Music/Orla Brightwater/04 - Lanterns Over Kessel Quay.mp3",
         "C:/Music/Orla Brightwater/04 - Lanterns Over Kessel Quay.mp3"},
        {19, "Current URL", "http://radio.example.org:8000/kessel-quay", "http://radio.example.org:8000/kessel-quay"},
        {20, "EQ Info", "EQ on, preamp 0 dB: 60 +6, 170 +4, 310 +2, 600 -1, 1k 0, 3k +1, 6k +3, 12k +5, 14k +5, 16k +4",
         "EQ on, preamp 0 dB: 60 +6, 170 +4, 310 +2, 600 -1, 1k 0, 3k +1, 6k +3, 12k +5, 14k +5, 16k +4"},
        {0, "Empty Line", "", ""},
        {5, "no content code", "", ""},
        {21, "no content code", "", ""},
        {-1, "no content code", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want16, Shown(c.code, track, 16)) << c.name;
        EXPECT_EQ(c.want20, Shown(c.code, track, 20)) << c.name;
    }
}

TEST(DisplayContent, SampleTrackPlaysInRealTimeAndLoops) {
    EXPECT_GT(SampleTrack(0).title.size(), 20u);
    EXPECT_GT(SampleTrack(0).fileName.size(), 20u);
    EXPECT_FALSE(SampleTrack(0).url.empty());
    EXPECT_EQ(SampleTrack(0).positionMs, 0u);
    EXPECT_EQ(SampleTrack(61'500).positionMs, 61'500u);
    EXPECT_EQ(SampleTrack(kSampleLengthMs + 2'000).positionMs, 2'000u);
    EXPECT_EQ(SampleTrack(1000ull * kSampleLengthMs + 7).positionMs, 7u);
    EXPECT_GE(kSampleLengthMs, 200'000u);
    EXPECT_LE(kSampleLengthMs, 220'000u);
}

TEST(DisplayContent, TextsOfOtherStatesAndOddValues) {
    TrackInfo t = SampleTrack(0);
    struct Case {
        const char* name;
        void (*change)(TrackInfo&);
        int32_t code;
        std::string want;
    } cases[] = {
        {"paused", [](TrackInfo& x) { x.playState = kPaused; x.positionMs = 3'723'000; }, 10, "Paused   1:02:03"},
        {"stopped", [](TrackInfo& x) { x.playState = kStopped; }, 10, "Stopped"},
        {"unknown state", [](TrackInfo& x) { x.playState = 7; }, 10, "Stopped"},
        {"stats stopped", [](TrackInfo& x) { x.playState = kStopped; }, 15, "Track 4 of 12 - Stopped"},
        {"empty playlist", [](TrackInfo& x) { x.playlistLength = 0; x.playlistPosition = 0; }, 15,
         "Playlist empty - Playing"},
        {"mono", [](TrackInfo& x) { x.channels = 1; x.bitRateKbps = 64; x.sampleRateKHz = 22; }, 17,
         "64 kbps  22 kHz  Mono"},
        {"six channels", [](TrackInfo& x) { x.channels = 6; }, 17, "128 kbps  44 kHz  6 ch"},
        {"eq off", [](TrackInfo& x) { x.eqOn = false; }, 20, "EQ off"},
        {"eq extremes", [](TrackInfo& x) { x.eqBands = {0, 63, 255, 31, 32, 0, 0, 0, 0, 0}; x.eqPreamp = 0; }, 20,
         "EQ on, preamp +20 dB: 60 +20, 170 -20, 310 -20, 600 0, 1k 0, 3k +20, 6k +20, 12k +20, 14k +20, 16k +20"},
        {"no player version", [](TrackInfo& x) { x.playerVersion.clear(); }, 13, "WinAMP"},
        {"local file", [](TrackInfo& x) { x.url.clear(); }, 19, "No URL"},
        {"title outside the set", [](TrackInfo& x) { x.title = "Caf\u00E9 \\ Na\u00EFve ~ \u00BF?"; }, 16, "Cafe / Naive - ??"},
    };
    for (const auto& c : cases) {
        TrackInfo x = t;
        c.change(x);
        EXPECT_EQ(c.want, Shown(c.code, x)) << c.name;
    }
    EXPECT_EQ("Time    23:59:00", StandInText(ContentText(12, t, TimeOfDay{-1, 59, 60}, kVersion, 16)));
}

TEST(DisplayContent, ProgressBarCells) {
    const uint32_t len = kSampleLengthMs;  // 16 cells = 80 steps of 2625 ms
    struct Case {
        const char* name;
        uint32_t position, length;
        int width;
        std::string want;
    } cases[] = {
        {"0%", 0, len, 16, "                "},
        {"just under one step", 2'624, len, 16, "                "},
        {"one column", 2'625, len, 16, "`               "},
        {"half", len / 2, len, 16, "\\\\\\\\\\\\\\\\        "},
        {"half and one column", 107'625, len, 16, "\\\\\\\\\\\\\\\\`       "},
        {"half and two columns", 110'250, len, 16, "\\\\\\\\\\\\\\\\{       "},
        {"half and three columns", 112'875, len, 16, "\\\\\\\\\\\\\\\\}       "},
        {"half and four columns", 115'500, len, 16, "\\\\\\\\\\\\\\\\~       "},
        {"100%", len, len, 16, std::string(16, '\\')},
        {"past the end", len + 5'000, len, 16, std::string(16, '\\')},
        {"unknown length", 5'000, 0, 16, "                "},
        {"100% at 20", len, len, 20, std::string(20, '\\')},
        {"quarter at 20", len / 4, len, 20, "\\\\\\\\\\               "},
        {"longest track", 0xFFFFFFFFu, 0xFFFFFFFFu, 20, std::string(20, '\\')},
    };
    for (const auto& c : cases) {
        TrackInfo t = SampleTrack(0);
        t.positionMs = c.position;
        t.lengthMs = c.length;
        EXPECT_EQ(c.want, Shown(11, t, c.width)) << c.name;
    }
}

TEST(DisplayContent, ProgressBarUsesAtMostOnePartialPattern) {
    LayoutShown layout;
    layout.lines[0] = {11, 0};
    layout.lines[1] = {11, 0};
    for (uint32_t pos = 0; pos <= kSampleLengthMs; pos += 1'000) {
        TrackInfo t = SampleTrack(pos);
        t.positionMs = pos;
        const Frame f = Render(layout, 0, {0, 0}, t, kClock, kVersion, 16, 2);
        EXPECT_LE(f.CustomInUse(), 1) << pos;
        for (int code = 0; code < kCustomCells; ++code) {
            if (!f.custom[code]) continue;
            EXPECT_EQ(PartialCell(static_cast<uint8_t>(code)), *f.custom[code]);
        }
    }
}

}  // namespace
