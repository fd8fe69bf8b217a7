#include "plugin/core/player_keys.h"

#include <algorithm>
#include <vector>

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

uint32_t KeyReadWait(uint32_t nextMs, bool hasKeys, bool keysOn) {
    return hasKeys && keysOn ? std::min(nextMs, kKeyReadMs) : nextMs;
}

void PlayerKeys::operator()(const module::Input& input) const {
    std::vector<module::Key> pressed;
    int commandSet = layout::kMatrixOrbital;
    if (input.type == 0) {
        module::MatrixOrbitalKeysIn(input.bytes.data(), input.bytes.size(), pressed);
    } else {
        commandSet = layout::kCrystalfontzPacket;
        if (const std::optional<module::Key> key = module::PacketKeyOf({input.type, input.bytes})) pressed.push_back(*key);
    }
    if (pressed.empty()) return;  // noise, a release, an answer: the state is not even read
    const KeyState now = state_();
    for (const module::Key key : pressed)
        if (const std::optional<int> command = PlayerCommandForKey(now.keys, commandSet, key, now.playState)) press_(*command);
}

}  // namespace quil_plugin
