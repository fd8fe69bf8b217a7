// The preview's side of a running player. A worker thread asks it, round after round, and
// hands each outcome to the source that picks the track; the window's thread only reads
// what the last rounds left, so a slow or hung player never holds the window.
#include "forms/DisplayPreview.h"

namespace forms {

PlayerFeed::PlayerFeed(platform::Platform& platform, uint64_t nowMs)
    : platform_(platform), lock_(platform.CreateLock()) {
    source_.Open(nowMs);
}

PlayerFeed::Shown PlayerFeed::Now(uint64_t nowMs) const {
    platform::Locked hold(*lock_);
    return {source_.Track(nowMs), std::string(source_.SourceText(nowMs))};
}

PlayerFeed::Shown PlayerFeed::Closed() {
    const display::PlayerSource closed;
    return {closed.Track(0), std::string(closed.SourceText(0))};
}

bool PlayerFeed::FirstRoundEnded() const {
    platform::Locked hold(*lock_);
    return rounds_ > 0;
}

unsigned PlayerFeed::Step(const std::atomic<bool>& stopping) {
    uint64_t now = platform_.TickMs();
    bool all = false;
    {
        platform::Locked hold(*lock_);
        if (!source_.ShouldAsk(now)) return WaitFrom(now);
        all = source_.AsksAll(now);
    }
    using player::Queries;
    const player::Round round =
        platform_.QueryPlayer(all ? player::Queries::All : player::Queries::Moving, [this, &stopping] {
            if (stopping) return false;
            const uint64_t answeredAt = platform_.TickMs();
            platform::Locked hold(*lock_);
            source_.StillAnswering(answeredAt);
            return true;
        });
    if (stopping) return 0;  // the preview has let go of the player
    // The round may have waited on a slow player: its outcome counts from when it ended.
    now = platform_.TickMs();
    platform::Locked hold(*lock_);
    ++rounds_;
    switch (round.outcome) {
        case player::Round::Outcome::Answered:
            if (all) {
                source_.Answered(now, round.answers);
            } else {
                source_.AnsweredMoving(now, round.answers);
            }
            break;
        case player::Round::Outcome::NoPlayer: source_.Missed(now, display::PlayerSource::Miss::NoPlayer); break;
        case player::Round::Outcome::NoAnswer: source_.Missed(now, display::PlayerSource::Miss::NoAnswer); break;
    }
    return WaitFrom(now);
}

// Called with the lock held.
unsigned PlayerFeed::WaitFrom(uint64_t nowMs) const {
    const uint64_t next = source_.NextAskAt();
    return next > nowMs ? static_cast<unsigned>(next - nowMs) : 0;
}

void TDisplayPreview::StartAskingPlayer(uint64_t nowMs) {
    StopAskingPlayer();
    feed_ = std::make_shared<PlayerFeed>(platform_, nowMs);
    // The step holds the feed, so a worker that outlives its stop still has it.
    worker_ = platform_.StartWorker([feed = feed_](const std::atomic<bool>& stopping) { return feed->Step(stopping); });
}

void TDisplayPreview::StopAskingPlayer() {
    worker_.reset();
    feed_.reset();
}

}  // namespace forms
