// The sample track and the text of each content kind.
#include "display/track.h"

#include <algorithm>
#include "display/render.h"
#include "layout/digits.h"
#include "layout/record.h"

namespace display {
namespace {

std::string MinutesSeconds(uint32_t ms) {
    const uint32_t s = ms / 1000;
    using layout::Digits;
    if (s >= 3600) return Digits(s / 3600) + ":" + Digits(s / 60 % 60, 2) + ":" + Digits(s % 60, 2);
    return Digits(s / 60) + ":" + Digits(s % 60, 2);
}

// A label at the left and a value at the right of a fixed line; one blank between them
// when the width is too small (the line is cut later).
std::string Spread(std::string_view left, std::string_view right, int width) {
    std::string line(left);
    const auto used = left.size() + right.size();
    line.append(used < static_cast<std::size_t>(width) ? width - used : 1, ' ');
    line += right;
    return line;
}

std::string StateWord(int state) {
    switch (state) {
        case kPlaying: return "Playing";
        case kPaused: return "Paused";
        default: return "Stopped";
    }
}

// 0 is +20 dB and 63 is -20 dB, in steps of 40/63 dB; shown to the nearest whole dB.
std::string Decibels(uint8_t raw) {
    const int tenths = 200 - (std::min<int>(raw, 63) * 400 + 31) / 63;
    const int db = (tenths >= 0 ? tenths + 5 : tenths - 5) / 10;
    std::string text = db > 0 ? "+" : "";
    text += std::to_string(db);  // appended: the "+" + string form draws a false -Wrestrict
    return text;
}

std::string EqualiserText(const TrackInfo& t) {
    if (!t.eqOn) return "EQ off";
    static constexpr const char* kBands[10] = {"60", "170", "310", "600", "1k", "3k", "6k", "12k", "14k", "16k"};
    std::string text = "EQ on, preamp " + Decibels(t.eqPreamp) + " dB:";
    for (int i = 0; i < 10; ++i) text += std::string(i ? ", " : " ") + kBands[i] + " " + Decibels(t.eqBands[i]);
    return text;
}

std::string ChannelsText(unsigned channels) {
    if (channels == 1) return "Mono";
    if (channels == 2) return "Stereo";
    return std::to_string(channels) + " ch";
}

std::string ProgressCells(uint32_t positionMs, uint32_t lengthMs, int width) {
    const uint64_t steps = static_cast<uint64_t>(width) * kGlyphColumns;
    const uint64_t lit = lengthMs == 0 ? 0 : std::min<uint64_t>(positionMs, lengthMs) * steps / lengthMs;
    std::string cells(static_cast<std::size_t>(width), ' ');
    const std::size_t full = lit / kGlyphColumns;
    std::fill_n(cells.begin(), full, static_cast<char>(kFullCell));
    if (const auto partial = lit % kGlyphColumns; partial != 0) cells[full] = static_cast<char>(partial - 1);
    return cells;
}

int Wrap(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

}  // namespace

TrackInfo SampleTrack(uint64_t elapsedMs) {
    TrackInfo t;
    t.title = "Orla Brightwater - Lanterns Over Kessel Quay";
    t.fileName = "C:\\Music\\Orla Brightwater\\04 - Lanterns Over Kessel Quay.mp3";
    t.url = "http://radio.example.org:8000/kessel-quay";
    t.playState = kPlaying;
    t.lengthMs = kSampleLengthMs;
    t.positionMs = static_cast<uint32_t>(elapsedMs % kSampleLengthMs);
    t.playlistPosition = 4;
    t.playlistLength = 12;
    t.sampleRateKHz = 44;
    t.bitRateKbps = 128;
    t.channels = 2;
    t.eqBands = {22, 25, 28, 33, 31, 30, 27, 24, 23, 26};
    t.eqPreamp = 31;
    t.eqOn = true;
    t.playerVersion = "2.91";
    return t;
}

Glyph PartialCell(uint8_t code) {
    Glyph g;
    if (code < kPartialCells) {
        const uint8_t lit = static_cast<uint8_t>(((1u << (code + 1)) - 1) << (kGlyphColumns - 1 - code));
        g.rows.fill(lit);
    }
    return g;
}

std::string ContentText(int32_t contentCode, const TrackInfo& t, TimeOfDay time, std::string_view programVersion,
                        int width, CharacterTable table) {
    width = std::clamp(width, kMinWidth, kMaxWidth);
    std::string text;
    switch (contentCode) {
        case layout::kPlayStatusCode:
            text = t.playState == kPlaying || t.playState == kPaused
                       ? Spread(StateWord(t.playState), MinutesSeconds(t.positionMs), width)
                       : StateWord(t.playState);
            break;
        case layout::kProgressBarCode: return ProgressCells(t.positionMs, t.lengthMs, width);
        case layout::kSystemTimeCode: {
            using layout::Digits;
            const std::string clock = Digits(Wrap(time.hour, 24), 2) + ":" + Digits(Wrap(time.minute, 60), 2) + ":" +
                                      Digits(Wrap(time.second, 60), 2);
            text = Spread("Time", clock, width);
            break;
        }
        case layout::kWinampVersionCode: text = t.playerVersion.empty() ? "WinAMP" : "WinAMP v" + t.playerVersion; break;
        case layout::kQuilVersionCode: text = "QUIL v" + std::string(programVersion); break;
        case layout::kWinampStatsCode:
            text = t.playlistLength > 0 ? "Track " + std::to_string(t.playlistPosition) + " of " +
                                              std::to_string(t.playlistLength) + " - " + StateWord(t.playState)
                                        : "Playlist empty - " + StateWord(t.playState);
            break;
        case layout::kSongTitleCode: text = t.title; break;
        case layout::kSongStatsCode:
            text = std::to_string(t.bitRateKbps) + " kbps  " + std::to_string(t.sampleRateKHz) + " kHz  " +
                   ChannelsText(t.channels);
            break;
        case layout::kSongFilenameCode: text = t.fileName; break;
        case layout::kCurrentUrlCode: text = t.url.empty() ? "No URL" : t.url; break;
        case layout::kEqInfoCode: text = EqualiserText(t); break;
        default: break;
    }
    return ModuleText(text, table);
}

}  // namespace display
