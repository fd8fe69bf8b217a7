#include "plugin/connections.h"

#include "win32/clock.h"

namespace quil_plugin {

uint64_t ThreadConnections::NowMs() { return static_cast<uint64_t>(win32::CounterMicroseconds() / 1000); }

}  // namespace quil_plugin
