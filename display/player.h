// How the player's answers become the track that the engine shows, and when the preview asks
// and which track it shows. Plain C++: no Windows header; the queries themselves are made by
// the player's protocol (player/), on a clock the caller passes in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/track.h"
#include "player/answers.h"

namespace display {

// The track of a round of answers; nullopt when they are unusable (no version or no play
// state: the window that answered is no player). Nonsense degrades rather than shows: a
// length of 0 or less is unknown, a position is kept within 0 and the length, an unknown play
// state is stopped, values out of range become 0 (EQ values are kept within 0-63), an
// unreadable string is empty. A file name that is a stream address is the track's URL too.
std::optional<TrackInfo> TrackFromAnswers(const player::Answers& answers);

// The version answer as the player's documentation reads it: 0x20yx is 2.yx (0x2091 is
// "2.91"), 0x5666 is "5.666"; empty for a value that is no version.
std::string PlayerVersionText(int32_t raw);

// Decides when to ask the player and which track the preview shows. Closed (the preview is
// not open) it never asks. Open, it asks at once and then at most every kAskEveryMs; after a
// query that timed out or failed it waits kRetryAfterFailureMs, so a hung player costs at
// most one bounded query a second. The player's track shows from its first usable round
// until a round finds no player or gets no answer, or the player answered no query for
// kStaleMs; the sample track shows otherwise. A slow player's long round keeps its track
// showing as long as its queries are answered.
//
// Most rounds ask only what moves while a track plays (the version, play state, position and
// playlist entry: a few queries instead of some two dozen); a round asks everything when no
// full answers are kept, every kAskAllEveryMs, and as soon as a short round finds another
// entry or another version.
class PlayerSource {
public:
    static constexpr uint64_t kAskEveryMs = 250;
    static constexpr uint64_t kRetryAfterFailureMs = 1000;
    static constexpr uint64_t kStaleMs = 1000;
    static constexpr uint64_t kAskAllEveryMs = 2000;

    enum class Miss {
        NoPlayer,  // no window of the player's class
        NoAnswer,  // a query timed out or failed, or the answers were unusable
    };

    void Open(uint64_t nowMs);
    void Close();

    bool ShouldAsk(uint64_t nowMs) const;
    uint64_t NextAskAt() const { return nextAsk_; }
    // Whether the round due now asks everything, or only what moves.
    bool AsksAll(uint64_t nowMs) const;
    // The outcome of a round of queries, reported when the round ended: one that asked
    // everything, one that asked only what moves (the other answers are ignored), or none.
    void Answered(uint64_t nowMs, const player::Answers& answers);
    void AnsweredMoving(uint64_t nowMs, const player::Answers& moving);
    void Missed(uint64_t nowMs, Miss why);
    // A query of the round under way was answered: the player is still there.
    void StillAnswering(uint64_t nowMs);

    bool ShowsPlayer(uint64_t nowMs) const;
    // The track to show now: the player's, or the sample track on the time since Open.
    TrackInfo Track(uint64_t nowMs) const;
    // For the status line: "Player's track" or "Sample track".
    std::string_view SourceText(uint64_t nowMs) const;

private:
    bool open_ = false;
    uint64_t openedAt_ = 0;
    uint64_t nextAsk_ = 0;
    std::optional<TrackInfo> player_;
    uint64_t answeredAt_ = 0;
    std::optional<player::Answers> full_;  // the last full round's answers, while they hold
    uint64_t fullAt_ = 0;
};

}  // namespace display
