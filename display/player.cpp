// The player's answers to a track, and the choice between the player's and the sample track.
#include "display/player.h"

#include "player/text.h"

#include <algorithm>
#include <cctype>

namespace display {
namespace {

// Unset, negative and zero answers all come out as 0, so the cast never sees a negative number.
unsigned NonNegative(const std::optional<int32_t>& v) { return v && *v > 0 ? static_cast<unsigned>(*v) : 0; }

// An out-of-range answer is clamped before it is narrowed to a byte: 70 gives 63 and -5 gives 0.
// Only an unset one gives `missing`.
uint8_t EqValue(const std::optional<int32_t>& v, uint8_t missing) {
    return v ? static_cast<uint8_t>(std::clamp<int32_t>(*v, 0, 63)) : missing;
}

std::string PlayerText(const std::optional<std::string>& s) {
    if (!s) return {};
    // Without a NUL, find returns npos, the largest size, so min keeps the whole string.
    const std::string_view text(s->data(), std::min(s->size(), s->find('\0')));
    return std::string(player::FirstCharacters(text, player::kMaxText));
}

// "http://...", "mms://...": a scheme of letters, then "://".
bool IsStreamAddress(std::string_view name) {
    const auto colon = name.find("://");
    // The colon == 0 test matters because all_of accepts an empty range: "://x" would otherwise
    // pass as an address.
    if (colon == std::string_view::npos || colon == 0) return false;
    return std::all_of(name.begin(), name.begin() + colon, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string PlayerVersionText(int32_t raw) {
    // A zero top digit means no version, so 0x0291 gives an empty text.
    if (raw <= 0 || raw > 0xFFFF || (raw >> 12) == 0) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = std::to_string(raw >> 12) + ".";
    const bool dropFirst = ((raw >> 8) & 0xF) == 0;  // 0x20yx: the 0 is no digit of the version
    for (int shift = dropFirst ? 4 : 8; shift >= 0; shift -= 4) text += kHex[(raw >> shift) & 0xF];
    return text;
}

std::optional<TrackInfo> TrackFromAnswers(const player::Answers& a) {
    if (!a.version || !a.playState) return std::nullopt;
    TrackInfo t;
    t.playerVersion = PlayerVersionText(*a.version);
    t.playState = *a.playState == kPlaying || *a.playState == kPaused ? *a.playState : kStopped;
    // Capping at 4294967 seconds keeps the multiplication by 1000 within 32 bits.
    const uint32_t lengthSeconds = std::min<uint32_t>(NonNegative(a.lengthSeconds), 0xFFFFFFFFu / 1000);
    t.lengthMs = lengthSeconds * 1000;
    t.positionMs = NonNegative(a.positionMs);
    // With an unknown length (0) the position stays as answered; min would force it to 0.
    if (t.lengthMs != 0) t.positionMs = std::min(t.positionMs, t.lengthMs);
    t.playlistLength = static_cast<int>(NonNegative(a.playlistLength));
    // The answer counts from 0 and the track from 1: with 5 entries, 4 becomes 5, while 5 is
    // refused. playlistLength must be set before this test.
    if (a.playlistPosition && *a.playlistPosition >= 0 && *a.playlistPosition < t.playlistLength)
        t.playlistPosition = *a.playlistPosition + 1;
    unsigned rate = NonNegative(a.sampleRate);
    // 44100 becomes 44, while an answer of 44 is kept.
    if (rate >= 1000) rate /= 1000;  // an answer in Hz
    t.sampleRateKHz = rate;
    t.bitRateKbps = NonNegative(a.bitRate);
    t.channels = NonNegative(a.channels);
    for (std::size_t i = 0; i < t.eqBands.size(); ++i) t.eqBands[i] = EqValue(a.eqBands[i], 31);
    t.eqPreamp = EqValue(a.eqPreamp, 31);
    t.eqOn = a.eqOn && *a.eqOn != 0;
    t.title = PlayerText(a.title);
    t.fileName = PlayerText(a.fileName);
    if (IsStreamAddress(t.fileName)) t.url = t.fileName;
    return t;
}

void PlayerSource::Open(uint64_t nowMs) {
    // A repeated Open changes nothing, so the sample track's time base and the ask schedule do not
    // restart.
    if (open_) return;
    open_ = true;
    openedAt_ = nowMs;
    nextAsk_ = nowMs;
    player_.reset();
    full_.reset();
}

void PlayerSource::Close() {
    open_ = false;
    player_.reset();
    full_.reset();
}

bool PlayerSource::ShouldAsk(uint64_t nowMs) const { return open_ && nowMs >= nextAsk_; }

bool PlayerSource::AsksAll(uint64_t nowMs) const {
    // The first comparison keeps the unsigned subtraction from wrapping when the clock is behind
    // fullAt_.
    return !full_ || (nowMs >= fullAt_ && nowMs - fullAt_ >= kAskAllEveryMs);
}

void PlayerSource::Answered(uint64_t nowMs, const player::Answers& answers) {
    if (!open_) return;
    auto track = TrackFromAnswers(answers);
    if (!track) {
        Missed(nowMs, Miss::NoAnswer);
        return;
    }
    player_ = std::move(track);
    full_ = answers;
    fullAt_ = nowMs;
    answeredAt_ = nowMs;
    nextAsk_ = nowMs + kAskEveryMs;
}

void PlayerSource::AnsweredMoving(uint64_t nowMs, const player::Answers& moving) {
    if (!open_) return;
    if (!full_) {  // nothing to lay the answers over: ask everything next
        nextAsk_ = nowMs;
        return;
    }
    // The moving answers go over a copy, so full_ keeps the last full round as the basis for the
    // comparison below.
    player::Answers merged = *full_;
    merged.playState = moving.playState;
    merged.positionMs = moving.positionMs;
    auto track = TrackFromAnswers(merged);
    // merged carries the old version, so a round that lacks one has to be caught on `moving`
    // itself.
    if (!track || !moving.version) {
        Missed(nowMs, Miss::NoAnswer);
        return;
    }
    if (moving.version != full_->version || moving.playlistPosition != full_->playlistPosition) {
        // Another entry or another player: its title and the rest are not known yet. The old
        // ones show until the full round, asked at once.
        full_.reset();
        // player_ and answeredAt_ stay as they are, so the old track still expires after kStaleMs
        // if no further answer comes.
        nextAsk_ = nowMs;
        return;
    }
    player_ = std::move(track);
    // fullAt_ is left alone: short rounds must not put off the next full one.
    answeredAt_ = nowMs;
    nextAsk_ = nowMs + kAskEveryMs;
}

void PlayerSource::Missed(uint64_t nowMs, Miss why) {
    if (!open_) return;
    player_.reset();
    full_.reset();
    nextAsk_ = nowMs + (why == Miss::NoAnswer ? kRetryAfterFailureMs : kAskEveryMs);
}

void PlayerSource::StillAnswering(uint64_t nowMs) {
    // This only prolongs a track already held, and max keeps an earlier time from shortening its
    // life.
    if (open_ && player_) answeredAt_ = std::max(answeredAt_, nowMs);
}

bool PlayerSource::ShowsPlayer(uint64_t nowMs) const {
    // A clock behind the last answer counts as fresh.
    return open_ && player_ && (nowMs < answeredAt_ || nowMs - answeredAt_ <= kStaleMs);
}

TrackInfo PlayerSource::Track(uint64_t nowMs) const {
    if (ShowsPlayer(nowMs)) return *player_;
    // The sample track runs on the time since Open; a clock behind openedAt_ gives 0 instead of
    // wrapping.
    return SampleTrack(nowMs >= openedAt_ ? nowMs - openedAt_ : 0);
}

std::string_view PlayerSource::SourceText(uint64_t nowMs) const {
    return ShowsPlayer(nowMs) ? "Player's track" : "Sample track";
}

}  // namespace display
