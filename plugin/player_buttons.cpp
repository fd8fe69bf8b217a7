#include "plugin/player_buttons.h"

namespace quil_plugin {

bool PostPlayerButton(HWND player, int command) {
    return player && PostMessageW(player, WM_COMMAND, MAKEWPARAM(command, 0), 0) != 0;
}

}  // namespace quil_plugin
