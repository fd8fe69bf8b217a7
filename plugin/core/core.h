// The plugin's work on the player's main thread: every tick it asks the player, renders the
// frame with the display engine and hands a changed frame to the output, which never makes
// it wait. Plain C++: the player, the registry, the clock and the output thread are seams.
#pragma once

#include <cstdint>
#include <optional>

#include "display/player.h"
#include "display/playback.h"
#include "plugin/core/settings.h"

namespace quil_plugin {

constexpr unsigned kTickMs = 125;

// The outside world as the main thread sees it.
class Environment {
public:
    virtual ~Environment() = default;
    virtual Settings ReadSettings() = 0;
    // One round of the preview's queries, in the player's own process.
    virtual player::Answers AskPlayer() = 0;
    virtual uint64_t TickMs() = 0;
    virtual display::TimeOfDay LocalTime() = 0;
};

// The output thread's side: both calls only leave a note for it and return.
class ModuleOutput {
public:
    virtual ~ModuleOutput() = default;
    // (Re)initialises the module with these settings.
    virtual void Restart(const ModuleSettings& module) = 0;
    // The newest frame; one that the thread has not written yet is replaced.
    virtual void Show(const display::Frame& frame) = 0;
    // What the module's keys do, for the next key on; the module is not started again.
    virtual void Keys(const KeySettings& keys) = 0;
    // The play state the last round of queries saw (play/pause presses pause or play by it).
    virtual void PlayState(std::optional<int32_t> playState) = 0;
};

class PluginCore {
public:
    PluginCore(Environment& environment, ModuleOutput& output);

    // Reads the settings, starts the module and shows the first frame of what plays.
    void Start();
    void Tick();
    // The panel saved: the settings again, page 1 again, the module again when its
    // settings changed.
    void Reload();

    const display::Playback& Playing() const { return *playback_; }
    const ModuleSettings& Module() const { return settings_.module; }

private:
    void Ask();
    void Render(bool always);

    Environment& environment_;
    ModuleOutput& output_;
    Settings settings_;
    std::optional<display::Playback> playback_;
    display::TrackInfo track_;
    std::optional<int32_t> playState_;  // as last handed to the output
};

}  // namespace quil_plugin
