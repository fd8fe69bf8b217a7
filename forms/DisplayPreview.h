// The display preview: a modeless window that plays the layout the configuration window
// shows right now on a simulated module of two or four rows, with the track of a running player or
// else a sample track. It reads the layout through its source on every tick, so it follows
// every edit without being told; it never stores anything, never calls the plugin and only
// asks the player, bounded and from a worker thread, while it is open.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/playback.h"
#include "display/player.h"
#include "platform/platform.h"
#include "ui/model.h"

namespace forms {

extern const ui::FormDesc kDisplayPreviewDesc;

// Where the preview gets what it plays, and whom it tells that it closed. The source tells
// the preview of each change with SourceChanged.
struct PreviewSource {
    std::function<display::LayoutShown()> layout;
    std::function<std::string()> port;
    std::function<void()> closed;
    // Whether the module shows the time in big digits while the player is stopped; on without it.
    std::function<bool()> bigClock;
};

// The module picture of a frame: codes, the dot pattern of every cell, the custom patterns.
ui::LcdFrame ToLcdFrame(const display::Frame& frame);

// What the preview's worker and its window share while it is open: the source that picks the
// track, under a lock that is never held while the player is asked.
class PlayerFeed {
public:
    PlayerFeed(platform::Platform& platform, uint64_t nowMs);

    // The worker's step: a round of queries when one is due; returns the ms until the next.
    unsigned Step(const std::atomic<bool>& stopping);

    // The window's reads: the track to show now and the status line's word for it.
    struct Shown {
        display::TrackInfo track;
        std::string source;
    };
    Shown Now(uint64_t nowMs) const;
    static Shown Closed();  // what shows with no feed
    bool FirstRoundEnded() const;

private:
    unsigned WaitFrom(uint64_t nowMs) const;

    platform::Platform& platform_;
    std::unique_ptr<platform::Lock> lock_;
    display::PlayerSource source_;
    unsigned rounds_ = 0;
};

class TDisplayPreview : public ui::Form {
public:
    TDisplayPreview(ui::Application& app, ui::Form* owner, platform::Platform& platform, PreviewSource source);
    ~TDisplayPreview() override;

    // Starts playing afresh from the source's layout and shows the window.
    void Open();
    // The source changed: the preview catches up at once, from the message loop.
    void SourceChanged();
    const display::Playback& Playing() const { return *playback_; }

    ui::LcdDisplay& Display = Get<ui::LcdDisplay>("Display");
    ui::Control& WidthBox = Get<ui::Control>("WidthBox");
    ui::RadioButton& Width16 = Get<ui::RadioButton>("Width16");
    ui::RadioButton& Width20 = Get<ui::RadioButton>("Width20");
    ui::RadioButton& Size16x4 = Get<ui::RadioButton>("Size16x4");
    ui::RadioButton& Size20x4 = Get<ui::RadioButton>("Size20x4");
    ui::Control& StatusLabel = Get<ui::Control>("StatusLabel");
    ui::Control& PortLabel = Get<ui::Control>("PortLabel");
    ui::Button& NextPageButton = Get<ui::Button>("NextPageButton");
    ui::Button& PauseButton = Get<ui::Button>("PauseButton");
    ui::Button& CloseButton = Get<ui::Button>("CloseButton");
    ui::Timer& Timer_Play = Get<ui::Timer>("Timer_Play");
    ui::Timer& Timer_Follow = Get<ui::Timer>("Timer_Follow");

    void FormClose(ui::Form* sender, ui::CloseAction& action);
    void Width16Click(ui::Control* sender);
    void Width20Click(ui::Control* sender);
    void Size16x4Click(ui::Control* sender);
    void Size20x4Click(ui::Control* sender);
    void NextPageButtonClick(ui::Control* sender);
    void PauseButtonClick(ui::Control* sender);
    void CloseButtonClick(ui::Control* sender);
    void Timer_PlayTimer(ui::Control* sender);
    void Timer_FollowTimer(ui::Control* sender);

private:
    // Reads the source, brings the playback up to now and mirrors what changed.
    void Refresh();
    // The worker that asks the player, from open to close (DisplayPreview_player.cpp).
    void StartAskingPlayer(uint64_t nowMs);
    void StopAskingPlayer();
    // The size the plugin drives the module at, its stored Columns and Rows (Winampform_preview.cpp).
    void StartAtPluginSize();
    void ShowSize(int columns, int rows);
    void FitRows();

    platform::Platform& platform_;
    PreviewSource source_;
    std::optional<display::Playback> playback_;
    std::shared_ptr<PlayerFeed> feed_;
    std::unique_ptr<platform::Worker> worker_;
    display::LayoutShown shown_;
    int width_ = 16;
    int rows_ = display::kMinRows;
};

}  // namespace forms
