// Page timing, scroll times and pause over the caller's clock. Every time kept here is on
// the play clock, which stands still while paused; pages switch on a fixed schedule from
// the moment a page came up, so a late call catches up without drifting.
#include "display/playback.h"

namespace display {
namespace {

// A refused delay, and 0 (which the window never lets through), keep the page shown.
std::optional<uint64_t> DelayMs(const LayoutShown& layout, int page) {
    const auto& d = layout.delaySeconds[page];
    if (!d || *d == 0) return std::nullopt;
    return uint64_t{*d} * 1000;
}

}  // namespace

Playback::Playback(const LayoutShown& layout, uint64_t nowMs) : layout_(layout), lastNow_(nowMs) { ShowPage(0, 0); }

uint64_t Playback::PlayClock(uint64_t nowMs) {
    if (!paused_ && nowMs > lastNow_) playMs_ += nowMs - lastNow_;
    lastNow_ = nowMs;
    return playMs_;
}

void Playback::ShowPage(int page, uint64_t playMs) {
    page_ = page;
    pageStart_ = playMs;
    rowStart_.fill(playMs);
}

void Playback::Advance(uint64_t playMs) {
    if (!HasTwoPages()) return;
    const auto here = DelayMs(layout_, page_);
    if (!here || playMs - pageStart_ < *here) return;
    // Whole cycles of both pages that went by are skipped in one go; the page then came up
    // again at the start of the cycle it is in.
    if (const auto there = DelayMs(layout_, 1 - page_)) {
        const uint64_t cycle = *here + *there;
        const uint64_t cycles = (playMs - pageStart_) / cycle;
        if (cycles) ShowPage(page_, pageStart_ + cycles * cycle);
        if (playMs - pageStart_ < *here) return;
        ShowPage(1 - page_, pageStart_ + *here);
        return;
    }
    ShowPage(1 - page_, pageStart_ + *here);  // the other page stays
}

void Playback::SetLayout(const LayoutShown& layout, uint64_t nowMs) {
    const uint64_t play = PlayClock(nowMs);
    Advance(play);
    const LayoutShown old = layout_;
    layout_ = layout;
    if (page_ == 1 && !layout_.bothPages) {
        ShowPage(0, play);
        return;
    }
    if (old.bothPages != layout_.bothPages || old.delaySeconds[page_] != layout_.delaySeconds[page_])
        pageStart_ = play;
    // A row whose line changed (or came or went) starts its scroll again.
    const auto lineOn = [this](const LayoutShown& l, int r) {
        const int at = LineOfRow(l, page_, rows_, r);
        return at < 0 ? std::optional<LayoutShown::Line>() : l.lines[static_cast<std::size_t>(at)];
    };
    for (int r = 0; r < rows_; ++r)
        if (lineOn(old, r) != lineOn(layout_, r)) rowStart_[r] = play;
}

void Playback::NextPage(uint64_t nowMs) {
    const uint64_t play = PlayClock(nowMs);
    Advance(play);
    if (HasTwoPages()) ShowPage(1 - page_, play);
}

void Playback::Pause(uint64_t nowMs) {
    Advance(PlayClock(nowMs));
    paused_ = true;
}

void Playback::Resume(uint64_t nowMs) {
    PlayClock(nowMs);
    paused_ = false;
}

Playback::Changes Playback::Update(uint64_t nowMs, const TrackInfo& track, TimeOfDay time,
                                   std::string_view programVersion, int width, int rows, CharacterTable table) {
    const uint64_t play = PlayClock(nowMs);
    if (RowsOf(rows) != rows_) {
        rows_ = RowsOf(rows);
        ShowPage(0, play);
    }
    Advance(play);
    std::array<uint64_t, kMaxRows> scrolled{};
    for (int r = 0; r < rows_; ++r) scrolled[r] = play - rowStart_[r];
    std::optional<Frame> clock;
    // Any state but playing and paused reads as stopped, as the play status line says.
    if (bigClock_ && track.playState != kPlaying && track.playState != kPaused)
        clock = RenderClock(layout_, scrolled, track, time, programVersion, width, rows_);
    showsClock_ = clock.has_value();
    Frame frame = clock ? std::move(*clock) : Render(layout_, page_, scrolled, track, time, programVersion, width, rows_, table);
    std::string status = StatusAt(play);
    Changes changes{frame != frame_, status != status_};
    if (changes.frame) frame_ = std::move(frame);
    if (changes.status) status_ = std::move(status);
    return changes;
}

std::string Playback::StatusAt(uint64_t playMs) const {
    if (showsClock_) {
        const std::string clock = "Time (player stopped)";
        return rows_ == kMaxRows && layout_.bothPages ? clock + ", lines 3-4" : clock;
    }
    if (rows_ == kMaxRows) {
        const std::string lines = layout_.bothPages ? "Lines 1-4" : "Lines 1-2 only";
        return paused_ ? lines + ", paused" : lines;
    }
    const std::string page = std::to_string(page_ + 1);
    if (!layout_.bothPages) return paused_ ? "Page 1 only, paused" : "Page 1 only";
    if (paused_) return "Page " + page + " of 2, paused";
    const auto delay = DelayMs(layout_, page_);
    if (!delay) return "Page " + page + " delay is not a number of seconds: page " + page + " stays";
    const uint64_t left = *delay - (playMs - pageStart_);
    return "Page " + page + " of 2, page " + std::to_string(2 - page_) + " in " + std::to_string((left + 999) / 1000) +
           " s";
}

}  // namespace display
