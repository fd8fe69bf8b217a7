// A key's action as the player's button to press: the WM_COMMAND to post to its main window.
// Plain C++.
#pragma once

#include <cstdint>
#include <optional>

#include "layout/settings.h"
#include "module/keys.h"
#include "plugin/core/settings.h"

namespace quil_plugin {

// playState: the last answer to the play-state query that the plugin's rounds saw (1 playing,
// 3 paused, else stopped; nullopt when none yet). Play/pause pauses while a track plays or is
// paused, and plays when the player is stopped.
int PlayerCommandFor(layout::KeyAction action, std::optional<int32_t> playState);

// The button a key of the module presses, through the map of its command set; nullopt while
// the keys are off or for a key the map leaves out.
std::optional<int> PlayerCommandForKey(const KeySettings& keys, int commandSet, module::Key key,
                                       std::optional<int32_t> playState);

}  // namespace quil_plugin
