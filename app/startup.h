// The program from start to end: the single-instance guard, the two long-lived windows,
// the message loop. Written against the platform and host seams so the host tests run it.
#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/model.h"

namespace app {

constexpr const char* kMutexName = "QUILMP3_Configurator";

// Returns the process exit code, which is 0 on every path. `ended`, when given, is called
// with that code once the loop is over and the guard released, before the forms and their
// windows are taken down: a program may end its process there and leave all of that to the
// system.
int RunPanel(platform::Platform& platform, ui::Host& host, const std::string& webAddress,
             void (*ended)(int exitCode) = nullptr);

}  // namespace app
