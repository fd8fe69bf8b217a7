#include "plugin/core/status.h"

#include "layout/digits.h"

namespace quil_plugin {

namespace {

std::string StateText(PortState state, uint32_t port) {
    switch (state) {
        case PortState::Driving: return "Driving the display at 0x" + layout::Digits(port & 0xFFFFu, 3, 16);
        case PortState::NoLibrary: return "No port access: inpout32.dll was not found";
        case PortState::NoDriver: return "No port access: the driver of inpout32.dll is not running";
        case PortState::NoAddress: return "No port access: the Other port has no address";
        case PortState::Stopped: return "Stopped";
        case PortState::Stuck:
            return "Stopping: the port library did not return in time; the plugin stays loaded until Winamp closes";
    }
    return "Stopped";
}

}  // namespace

std::string StatusText(PortState state, uint32_t port, const std::string& ignored) {
    return ignored.empty() ? StateText(state, port) : StateText(state, port) + "; " + ignored;
}

}  // namespace quil_plugin
