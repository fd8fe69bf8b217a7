// What the player answers: the raw answers of one round of queries, and what a round asks.
// The player's protocol, shared by the panel's preview (across processes) and the plugin (in
// the player's own process). Plain C++: no Windows header, so the engine and the host tests
// use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace player {

// The class of the player's main window: the one the preview asks and a save notifies.
constexpr const char* kWindowClass = "Winamp v1.x";

// The raw answers of one round of queries (the player's WM_USER queries, by number), each
// nullopt when that query was not answered. The strings were read from the player's memory,
// bounded, and are kept in UTF-8 (player/text.h); nullopt when the address could not be read.
struct Answers {
    std::optional<int32_t> version;           // 0
    std::optional<int32_t> playState;         // 104: 1 playing, 3 paused, 0 stopped
    std::optional<int32_t> positionMs;        // 105, wParam 0
    std::optional<int32_t> lengthSeconds;     // 105, wParam 1; -1 when unknown
    std::optional<int32_t> playlistLength;    // 124
    std::optional<int32_t> playlistPosition;  // 125, 0-based
    std::optional<int32_t> sampleRate;        // 126, wParam 0: kHz (older players: Hz)
    std::optional<int32_t> bitRate;           // 126, wParam 1: kbps
    std::optional<int32_t> channels;          // 126, wParam 2
    std::array<std::optional<int32_t>, 10> eqBands{};  // 127, wParam 0-9: 0-63
    std::optional<int32_t> eqPreamp;          // 127, wParam 10: 0-63
    std::optional<int32_t> eqOn;              // 127, wParam 11: non-zero when on
    std::optional<std::string> fileName;      // 214 with the playlist position, else 211
    std::optional<std::string> title;         // 213 with the playlist position, else 212

    bool operator==(const Answers&) const = default;
};

// The longest title or file name taken from the player, in characters (UTF-16 units as the
// player keeps them, bytes of an 8-bit answer): the query reads no more of its memory, and a
// longer answer is cut to it.
constexpr std::size_t kMaxText = 511;

// What a round asks: everything the display shows, or only what moves while a track plays
// (version, play state, position, playlist entry).
enum class Queries { All, Moving };

// The outcome of one round of queries to a running player.
struct Round {
    enum class Outcome { Answered, NoPlayer, NoAnswer } outcome = Outcome::NoPlayer;
    Answers answers;
};

}  // namespace player
