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

// The serial module's: Stopped is PortState's.
enum class SerialState {
    Driving,     // the port is open and the module takes what is sent
    CannotOpen,  // the port does not open (reason: the system's), tried again every 2 s
    WentAway,    // a write failed: the port is tried again every 2 s
    Silent,      // the port is open but the module answers nothing: started again every 2 s
    Stuck,       // quit came, but the port's open or settings did not return in time
};
// "Driving the display on COM3 at 19200 baud", with the module's note in brackets when it
// has one ("... at 115200 baud (Crystalfontz packet)"), "The port COM3 cannot be opened:
// <reason>", "The module on COM3 went away, trying again", "The module on COM3 does not
// answer", "Stopping: the port COM3 did not return in time; ...".
std::string SerialStatusText(SerialState state, const std::string& port, int baudRate, const std::string& reason = {},
                             const std::string& note = {});

// The status, then after "; " the stored values that counted as their defaults, when there
// are any ("Columns 99 ignored: 8-40").
std::string WithIgnored(const std::string& status, const std::string& ignored);

}  // namespace quil_plugin
