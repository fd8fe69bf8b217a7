// The preview's side of a running player: a round of queries when the player is due to be
// asked, its outcome handed to the source that picks the track.
#include "forms/DisplayPreview.h"

namespace forms {

void TDisplayPreview::AskPlayer() {
    if (!player_.ShouldAsk(platform_.TickMs())) return;
    const platform::PlayerRound round = platform_.QueryPlayer();
    // The round may have waited on a slow player: its outcome counts from when it ended.
    const uint64_t now = platform_.TickMs();
    switch (round.outcome) {
        case platform::PlayerRound::Outcome::Answered: player_.Answered(now, round.answers); break;
        case platform::PlayerRound::Outcome::NoPlayer: player_.Missed(now, display::PlayerSource::Miss::NoPlayer); break;
        case platform::PlayerRound::Outcome::NoAnswer: player_.Missed(now, display::PlayerSource::Miss::NoAnswer); break;
    }
}

}  // namespace forms
