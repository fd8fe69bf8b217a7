#include "plugin/core/status.h"

#include "layout/digits.h"

namespace quil_plugin {

std::string StatusText(PortState state, uint32_t port) {
    switch (state) {
        case PortState::Driving: return "Driving the display at 0x" + layout::Digits(port & 0xFFFFu, 3, 16);
        case PortState::NoLibrary: return "No port access: inpout32.dll was not found";
        case PortState::NoDriver: return "No port access: the driver of inpout32.dll is not running";
        case PortState::NoAddress: return "No port access: the Other port has no address";
        case PortState::Stopped: return "Stopped";
    }
    return "Stopped";
}

std::string SerialStatusText(SerialState state, const std::string& port, int baudRate, const std::string& reason) {
    switch (state) {
        case SerialState::Driving: return "Driving the display on " + port + " at " + std::to_string(baudRate) + " baud";
        case SerialState::CannotOpen: return "The port " + port + " cannot be opened: " + reason;
        case SerialState::WentAway: return "The module on " + port + " went away, trying again";
    }
    return "Stopped";
}

std::string WithIgnored(const std::string& status, const std::vector<std::string>& ignored) {
    if (ignored.empty()) return status;
    std::string names;
    for (const std::string& name : ignored) names += (names.empty() ? "" : ", ") + name;
    return status + " (stored values out of range or of another type, read as their defaults: " + names + ")";
}

}  // namespace quil_plugin
