// The preview's queries, asked of the player that loaded the plugin, in its own process and
// on its main thread: plain SendMessage to its main window, strings read at their addresses
// in this process, bounded and NUL-terminated. Win32 only.
#pragma once

#include <windows.h>

#include "display/player.h"

namespace quil_plugin {

display::PlayerAnswers AskPlayerInProcess(HWND player);

}  // namespace quil_plugin
