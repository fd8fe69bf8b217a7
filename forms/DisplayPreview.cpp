// The display preview's handlers: it plays on its own timer, catches up with each edit of
// the configuration window on a short one, and mirrors each frame into the module
// picture, the status line and the port line.
#include "forms/DisplayPreview.h"

#include <stdexcept>

#include "display/track.h"
#include "ui/lcd_picture.h"

#ifndef QUIL_PROGRAM_VERSION
#error "QUIL_PROGRAM_VERSION comes from the build"
#endif

namespace forms {

ui::LcdFrame ToLcdFrame(const display::Frame& frame) {
    ui::LcdFrame out;
    out.columns = frame.width;
    out.rows = frame.RowCount();
    out.cells.clear();
    for (const auto& row : frame.rows) {
        if (static_cast<int>(row.size()) != frame.width) throw std::logic_error("a frame row is not as wide as the frame");
        for (uint8_t code : row) out.cells.push_back(frame.CellGlyph(code).rows);
    }
    out.text = frame.Text();
    return out;
}

TDisplayPreview::TDisplayPreview(ui::Application& app, ui::Form* owner, platform::Platform& platform,
                                 PreviewSource source)
    : ui::Form(app, kDisplayPreviewDesc, owner), platform_(platform), source_(std::move(source)) {
    RegisterHandler("FormClose", ui::CloseEvent([this](ui::Form* s, ui::CloseAction& a) { FormClose(s, a); }));
    BindHandlers(this, {{"Width16Click", &TDisplayPreview::Width16Click},
                        {"Width20Click", &TDisplayPreview::Width20Click},
                        {"Size16x4Click", &TDisplayPreview::Size16x4Click},
                        {"Size20x4Click", &TDisplayPreview::Size20x4Click},
                        {"NextPageButtonClick", &TDisplayPreview::NextPageButtonClick},
                        {"PauseButtonClick", &TDisplayPreview::PauseButtonClick},
                        {"CloseButtonClick", &TDisplayPreview::CloseButtonClick},
                        {"Timer_PlayTimer", &TDisplayPreview::Timer_PlayTimer},
                        {"Timer_FollowTimer", &TDisplayPreview::Timer_FollowTimer}});
    BindEvents();
    StartAtPluginSize();
}

TDisplayPreview::~TDisplayPreview() { StopAskingPlayer(); }

// Opens at once: the player's track shows when the worker's first round has ended, caught
// by the short timer, which runs until then.
void TDisplayPreview::Open() {
    const uint64_t now = platform_.TickMs();
    shown_ = source_.layout();
    playback_.emplace(shown_, now);
    StartAskingPlayer(now);
    PauseButton.SetCaption("Pause");
    Refresh();  // the first frame is there before the window first paints
    Timer_Play.SetEnabled(true);
    Timer_Follow.SetEnabled(true);
    Show();
}

void TDisplayPreview::SourceChanged() {
    if (Visible()) Timer_Follow.SetEnabled(true);
}

void TDisplayPreview::Refresh() {
    if (!playback_) return;
    const uint64_t now = platform_.TickMs();
    const display::LayoutShown layout = source_.layout();
    if (!(layout == shown_)) {
        shown_ = layout;
        playback_->SetLayout(shown_, now);
    }
    const PlayerFeed::Shown player = feed_ ? feed_->Now(now) : PlayerFeed::Closed();
    playback_->SetBigClock(!source_.bigClock || source_.bigClock());
    const platform::ClockTime clock = platform_.LocalTime();
    const auto changes = playback_->Update(now, player.track,
                                           display::TimeOfDay{clock.hour, clock.minute, clock.second,
                                                              clock.millisecond, clock.hours24, clock.leadingZero},
                                           QUIL_PROGRAM_VERSION, width_, rows_);
    // Cheap to compare: the frame is a few dozen codes, the lines a few dozen characters.
    const display::Frame& frame = playback_->CurrentFrame();
    if (changes.frame || Display.Frame().columns != frame.width || Display.Frame().rows != frame.RowCount())
        Display.SetFrame(ToLcdFrame(frame));
    StatusLabel.SetCaption(playback_->Status() + " - " + player.source);
    PortLabel.SetCaption(source_.port ? source_.port() : std::string());
    NextPageButton.SetEnabled(playback_->HasTwoPages());
}

// Hidden, not destroyed: it opens again as it was left, with its size.
void TDisplayPreview::FormClose(ui::Form*, ui::CloseAction&) {
    Timer_Play.SetEnabled(false);
    Timer_Follow.SetEnabled(false);
    StopAskingPlayer();
    if (source_.closed) source_.closed();
}

void TDisplayPreview::ShowSize(int columns, int rows) {
    width_ = columns;
    rows_ = display::RowsOf(rows);
    FitRows();
    Refresh();
}

// Two rows as designed; each more row makes the window one row of the picture taller.
void TDisplayPreview::FitRows() {
    const ui::LcdGeometry at96;
    const int rowHeight = at96.DotY(1, 0) - at96.DotY(0, 0);
    const int height = Desc().clientHeight + (rows_ - display::kMinRows) * rowHeight;
    if (ClientHeight() != height) SetClientHeight(height);
}

void TDisplayPreview::Width16Click(ui::Control*) { ShowSize(16, 2); }
void TDisplayPreview::Width20Click(ui::Control*) { ShowSize(20, 2); }
void TDisplayPreview::Size16x4Click(ui::Control*) { ShowSize(16, 4); }
void TDisplayPreview::Size20x4Click(ui::Control*) { ShowSize(20, 4); }

void TDisplayPreview::NextPageButtonClick(ui::Control*) {
    if (!playback_) return;
    playback_->NextPage(platform_.TickMs());
    Refresh();
}

void TDisplayPreview::PauseButtonClick(ui::Control*) {
    if (!playback_) return;
    if (playback_->Paused()) {
        playback_->Resume(platform_.TickMs());
        PauseButton.SetCaption("Pause");
    } else {
        playback_->Pause(platform_.TickMs());
        PauseButton.SetCaption("Resume");
    }
    Refresh();
}

void TDisplayPreview::CloseButtonClick(ui::Control*) { Close(); }

void TDisplayPreview::Timer_PlayTimer(ui::Control*) { Refresh(); }

// One shot: the handlers of the configuration window have finished by now. After opening it
// goes on until the player's first round has ended.
void TDisplayPreview::Timer_FollowTimer(ui::Control*) {
    Timer_Follow.SetEnabled(worker_ && !feed_->FirstRoundEnded());
    Refresh();
}

}  // namespace forms
