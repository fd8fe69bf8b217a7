// The preview's side of a running player: a round of queries when the player is due to be
// asked (most of them short), its outcome handed to the source that picks the track.
#include "forms/DisplayPreview.h"

namespace forms {

void TDisplayPreview::AskPlayer() {
    const uint64_t asked = platform_.TickMs();
    if (!player_.ShouldAsk(asked)) return;
    const bool all = player_.AsksAll(asked);
    using platform::PlayerQueries;
    const platform::PlayerRound round = platform_.QueryPlayer(all ? PlayerQueries::All : PlayerQueries::Moving);
    // The round may have waited on a slow player: its outcome counts from when it ended.
    const uint64_t now = platform_.TickMs();
    switch (round.outcome) {
        case platform::PlayerRound::Outcome::Answered:
            if (all) {
                player_.Answered(now, round.answers);
            } else {
                player_.AnsweredMoving(now, round.answers);
            }
            break;
        case platform::PlayerRound::Outcome::NoPlayer: player_.Missed(now, display::PlayerSource::Miss::NoPlayer); break;
        case platform::PlayerRound::Outcome::NoAnswer: player_.Missed(now, display::PlayerSource::Miss::NoAnswer); break;
    }
}

}  // namespace forms
