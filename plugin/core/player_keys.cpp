#include "plugin/core/player_keys.h"

#include "player/commands.h"

namespace quil_plugin {

int PlayerCommandFor(layout::KeyAction action, std::optional<int32_t> playState) {
    switch (action) {
        case layout::kKeyPrevious: return player::kCommandPrevious;
        case layout::kKeyNext: return player::kCommandNext;
        case layout::kKeyVolumeUp: return player::kCommandVolumeUp;
        case layout::kKeyVolumeDown: return player::kCommandVolumeDown;
        case layout::kKeyStop: return player::kCommandStop;
        case layout::kKeyPlayPause: break;
    }
    const bool started = playState == 1 || playState == 3;
    return started ? player::kCommandPause : player::kCommandPlay;
}

std::optional<int> PlayerCommandForKey(const KeySettings& keys, int commandSet, module::Key key,
                                       std::optional<int32_t> playState) {
    if (!keys.on) return std::nullopt;
    const std::optional<layout::KeyAction> action = module::ActionOfKey(keys.For(commandSet), key);
    if (!action) return std::nullopt;
    return PlayerCommandFor(*action, playState);
}

}  // namespace quil_plugin
