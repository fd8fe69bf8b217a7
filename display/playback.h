// Plays a layout over time: which page shows, how long each row has scrolled, pause, and
// the status line. On four rows all four lines show at once: no page switches, the page
// delays are not used. Driven by a millisecond clock the caller passes in, so tests run it on a
// fake one. Plain C++: no Windows header. Cheap enough to call every 50-100 ms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/render.h"

namespace display {

class Playback {
public:
    Playback(const LayoutShown& layout, uint64_t nowMs);

    // The window's layout changed. A line of the page on display whose content or direction
    // changed starts its scroll again; a change of the shown page's delay starts its time
    // again; page 2 going away brings page 1 back.
    void SetLayout(const LayoutShown& layout, uint64_t nowMs);
    void NextPage(uint64_t nowMs);  // the other page at once, with its full delay; one page or four rows: nothing
    void Pause(uint64_t nowMs);     // freezes scrolling and page timing
    void Resume(uint64_t nowMs);
    bool Paused() const { return paused_; }
    bool HasTwoPages() const { return layout_.bothPages && rows_ == kMinRows; }  // pages that take turns

    struct Changes {
        bool frame = false;   // Frame() differs from the one of the previous Update
        bool status = false;  // Status() differs
    };
    // Brings pages and scrolling up to nowMs and renders at the module's size (rows: 4, else
    // 2). A change of rows starts again at page 1. A clock that goes backwards counts as
    // standing still.
    Changes Update(uint64_t nowMs, const TrackInfo& track, TimeOfDay time, std::string_view programVersion,
                   int width, int rows, CharacterTable table = CharacterTable::Hd44780);

    // The time in big digits while the track's play state is stopped (RenderClock), from the
    // next Update on; on unless turned off.
    void SetBigClock(bool on) { bigClock_ = on; }
    bool ShowsClock() const { return showsClock_; }

    int Page() const { return page_; }  // 0 or 1
    const Frame& CurrentFrame() const { return frame_; }
    // "Page 1 of 2, page 2 in 7 s", "Page 1 only", "Page 1 delay is not a number of seconds:
    // page 1 stays", "Page 1 of 2, paused", "Page 1 only, paused"; on four rows "Lines 1-4",
    // "Lines 1-2 only" (page 2 off), each with ", paused" while paused. While the clock
    // shows: "Time (player stopped)", on four rows with ", lines 3-4" while page 2 is on.
    const std::string& Status() const { return status_; }

private:
    uint64_t PlayClock(uint64_t nowMs);
    void ShowPage(int page, uint64_t playMs);
    void Advance(uint64_t playMs);
    std::string StatusAt(uint64_t playMs) const;

    LayoutShown layout_;
    int rows_ = kMinRows;
    int page_ = 0;
    bool paused_ = false;
    bool bigClock_ = true;
    bool showsClock_ = false;
    uint64_t lastNow_ = 0;    // caller's clock at the last call
    uint64_t playMs_ = 0;     // time played, paused time left out
    uint64_t pageStart_ = 0;  // play time the page came up (or its delay changed)
    std::array<uint64_t, kMaxRows> rowStart_{};
    Frame frame_;
    std::string status_;
};

}  // namespace display
