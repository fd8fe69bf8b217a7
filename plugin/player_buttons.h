// Presses one of the player's buttons for a module's key: the WM_COMMAND posted to the
// player's main window. Posted, never sent: the output thread must not wait for the player's
// thread, which may itself be waiting for the output thread (at quit). Win32 only.
#pragma once

#include <windows.h>

namespace quil_plugin {

// command: a player::kCommand... number (plugin/core/player_keys.h picks it). False when the
// message could not be queued (no such window, a full queue).
bool PostPlayerButton(HWND player, int command);

}  // namespace quil_plugin
