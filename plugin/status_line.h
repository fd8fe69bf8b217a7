// The plugin's status line for the user (DisplayStatus beside the layout). Win32 only.
#pragma once

#include <string>

namespace quil_plugin {

// Writes it when it differs from the last one written. Only the output thread calls it.
void WriteStatus(const std::string& text);
// The same for the main thread, at once.
bool WriteStatusValue(const std::string& text);

}  // namespace quil_plugin
