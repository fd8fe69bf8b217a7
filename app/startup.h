// The program from start to end: the single-instance guard, the two long-lived windows,
// the message loop. Written against the platform and host seams so the host tests run it.
#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/model.h"

namespace app {

constexpr const char* kMutexName = "QUILMP3_Configurator";

// Returns the process exit code, which is 0 on every path.
int RunPanel(platform::Platform& platform, ui::Host& host, const std::string& webAddress);

}  // namespace app
