// What outlives one init and quit of the plugin: the library's hold on itself and the owner
// of the module, one of each for as long as the library is in the process. Win32 only.
#pragma once

#include <windows.h>

#include <functional>

#include "plugin/core/library_hold.h"

namespace quil_plugin {

LibraryHold& SelfHold();

// For an output thread: waits on its wake-up (which any note and the stop set) until no
// earlier thread owns the module; false, without the module, once `stopped` says so first.
bool TakeTheModule(HANDLE wake, const std::function<bool()>& stopped);
void LeaveTheModule();

}  // namespace quil_plugin
