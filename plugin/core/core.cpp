#include "plugin/core/core.h"

#include "plugin/core/module_table.h"

namespace quil_plugin {

PluginCore::PluginCore(Environment& environment, ModuleOutput& output) : environment_(environment), output_(output) {}

void PluginCore::Start() {
    settings_ = environment_.ReadSettings();
    playback_.emplace(settings_.layout, environment_.TickMs());
    playback_->SetBigClock(settings_.bigClock);
    output_.Keys(settings_.keys);
    output_.Restart(settings_.module);
    Ask();
    Render(true);
}

void PluginCore::Tick() {
    if (!playback_) return;
    Ask();
    Render(false);
}

// A round that finds no player (no version or play state) shows a stopped, empty track, not
// the preview's sample: the module shows only what really plays.
void PluginCore::Ask() {
    const player::Answers answers = environment_.AskPlayer();
    const std::optional<display::TrackInfo> track = display::TrackFromAnswers(answers);
    track_ = track ? *track : display::TrackInfo{};
    if (answers.playState != playState_) {
        playState_ = answers.playState;
        output_.PlayState(playState_);
    }
}

void PluginCore::Reload() {
    if (!playback_) return;
    const Settings fresh = environment_.ReadSettings();
    const bool restart = ModuleRestarts(settings_.module, fresh.module);
    const bool keys = fresh.keys != settings_.keys;
    settings_ = fresh;
    if (keys) output_.Keys(settings_.keys);
    playback_.emplace(settings_.layout, environment_.TickMs());
    playback_->SetBigClock(settings_.bigClock);
    if (restart) output_.Restart(settings_.module);
    Render(true);
}

void PluginCore::Render(bool always) {
    const display::TimeOfDay time = environment_.LocalTime();
    const auto changes =
        playback_->Update(environment_.TickMs(), track_, time, QUIL_PROGRAM_VERSION, settings_.module.columns,
                          settings_.module.rows, CharactersOf(settings_.module));
    if (always || changes.frame) output_.Show(playback_->CurrentFrame());
}

}  // namespace quil_plugin
