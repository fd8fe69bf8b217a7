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

std::string SerialStatusText(SerialState state, const std::string& port, int baudRate, const std::string& reason,
                             const std::string& note) {
    switch (state) {
        case SerialState::Driving:
            return "Driving the display on " + port + " at " + std::to_string(baudRate) + " baud" +
                   (note.empty() ? "" : " (" + note + ")");
        case SerialState::CannotOpen: return "The port " + port + " cannot be opened: " + reason;
        case SerialState::WentAway: return "The module on " + port + " went away, trying again";
        case SerialState::Silent: return "The module on " + port + " does not answer";
        case SerialState::Stuck:
            return "Stopping: the port " + port + " did not return in time; the plugin stays loaded until Winamp closes";
    }
    return "Stopped";
}

std::string WithIgnored(const std::string& status, const std::string& ignored) {
    return ignored.empty() ? status : status + "; " + ignored;
}

std::string StatusText(PortState state, uint32_t port, const std::string& ignored) {
    return WithIgnored(StateText(state, port), ignored);
}

}  // namespace quil_plugin
