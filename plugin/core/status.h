// The one line the plugin keeps for the user (value DisplayStatus beside the layout), and
// the panel's preview shows after its port line. Plain C++.
#pragma once

#include <cstdint>
#include <string>

namespace quil_plugin {

enum class PortState {
    Driving,    // the port library is loaded and the module is driven
    NoLibrary,  // inpout32.dll was not found
    NoDriver,   // inpout32.dll is there but its driver is not running
    NoAddress,  // the stored port is "Other" without an address
    Stopped,    // the player unloaded the plugin
    Stuck,      // quit came, but the output thread did not end in time: the library stays loaded
};

// "Driving the display at 0x378", "No port access: inpout32.dll was not found", ...
// ignored, when not empty, follows after "; " (the stored values that counted as defaults).
std::string StatusText(PortState state, uint32_t port, const std::string& ignored = {});

}  // namespace quil_plugin
