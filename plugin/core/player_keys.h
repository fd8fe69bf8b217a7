// A key's action as the player's button to press: the WM_COMMAND to post to its main window.
// Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "layout/settings.h"
#include "module/keys.h"
#include "module/module.h"
#include "plugin/core/settings.h"

namespace quil_plugin {

// While the keys are on, a serial module's line is read at least this often, so that a key
// reaches the player within 150 ms also while the display stands still.
constexpr uint32_t kKeyReadMs = 50;
// The output thread's wait after a step that asked for nextMs: no longer than kKeyReadMs for
// a module with keys while they are on; untouched otherwise, so the keys cost nothing then.
uint32_t KeyReadWait(uint32_t nextMs, bool hasKeys, bool keysOn);

// playState: the last answer to the play-state query that the plugin's rounds saw (1 playing,
// 3 paused, else stopped; nullopt when none yet). Play/pause pauses while a track plays or is
// paused, and plays when the player is stopped.
int PlayerCommandFor(layout::KeyAction action, std::optional<int32_t> playState);

// The button a key of the module presses, through the map of its command set; nullopt while
// the keys are off or for a key the map leaves out.
std::optional<int> PlayerCommandForKey(const KeySettings& keys, int commandSet, module::Key key,
                                       std::optional<int32_t> playState);

// What a key needs at the moment it arrives: the map and switch as last read, and the play
// state the plugin's last round saw.
struct KeyState {
    KeySettings keys;
    std::optional<int32_t> playState;
};

// The module's input hook on the output thread: each key press that arrives, in order, as
// the player's button, handed to `press` (which posts it). A byte family's input (type 0) is
// read as Matrix Orbital key bytes, a packet family's report as a packet key; the map is the
// one of that command set. The state is read once per input, so a new map is followed from
// the next key on without starting the module again.
class PlayerKeys {
public:
    PlayerKeys(std::function<KeyState()> state, std::function<void(int command)> press)
        : state_(std::move(state)), press_(std::move(press)) {}
    void operator()(const module::Input& input) const;
    module::InputHook Hook() const {
        return [this](const module::Input& input) { (*this)(input); };
    }

private:
    std::function<KeyState()> state_;
    std::function<void(int)> press_;
};

}  // namespace quil_plugin
