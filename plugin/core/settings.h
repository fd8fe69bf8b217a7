// The plugin's settings: the layout through the library's own load (with the panel's
// defaults when nothing usable is stored), the port from it, and the plugin's own values
// (layout/settings.h).
// Plain C++: the registry is read by the caller, which hands over what it found.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/render.h"
#include "layout/record.h"
#include "layout/settings.h"

namespace quil_plugin {

// What the output thread drives the module with; a change of what the module uses starts it
// again (ModuleRestarts).
struct ModuleSettings {
    uint32_t port = layout::kPortLpt1;  // the I/O address; 0 when the stored "Other" has none
    int delayMultiplier = layout::kDelayMultiplier.fallback;
    // The width of the frames: a narrower one would leave the old width's cells standing.
    int columns = layout::kColumns.fallback;
    int rows = layout::kRows.fallback;  // 2 or 4: the frames' rows, and a new size clears the module
    int kind = layout::kModule.fallback;  // a layout::ModuleKind
    std::string serialPort = layout::kDefaultSerialPort;  // "COM1" ... "COM256"
    int baudRate = layout::kBaudRate.fallback;
    int startupWaitMs = layout::kStartupWaitMs.fallback;
    int commandSet = layout::kCommandSet.fallback;  // a serial module's: a layout::CommandSet
    // The stored values that counted as their defaults, for the status: "Columns 99 ignored:
    // 8-40"; empty when none.
    std::string ignored;

    bool operator==(const ModuleSettings&) const = default;
};

// Whether the module has to start again for the new settings: a new size or kind for any
// module, the port address or delay multiplier for the parallel one, the COM port, baud rate,
// start-up wait or command set for a serial one; never for what it does not use, nor for the
// names of ignored values (opening a COM port again restarts boards that reset on DTR).
bool ModuleRestarts(const ModuleSettings& was, const ModuleSettings& now);

// What the module's keys do (layout/settings.h); apart from ModuleSettings, so that a changed
// map does not start the module again.
struct KeySettings {
    bool on = layout::kKeys.fallback != 0;
    layout::KeyMap matrixOrbital = layout::kMatrixOrbitalKeys.fallback;
    layout::KeyMap packet = layout::kPacketKeys.fallback;

    // The map of the module's command set (a layout::CommandSet).
    const layout::KeyMap& For(int commandSet) const { return commandSet == layout::kCrystalfontzPacket ? packet : matrixOrbital; }
    bool operator==(const KeySettings&) const = default;
};

struct Settings {
    display::LayoutShown layout;
    ModuleSettings module;
    KeySettings keys;  // what cannot be used is named in module.ignored
    bool bigClock = layout::kBigClock.fallback != 0;  // the time in big digits while stopped
};

// Reads one of the plugin's values by name (layout/settings.h) from where they are kept.
using ValueReader = std::function<layout::StoredValue(const char* name)>;

// The layout and port as the panel loads them from what QUIL_LoadRegistry gave: the
// default layout when the record does not load, the port as the panel's port box reads it;
// the plugin's own values through `read`, each one out of range or of another type as its
// default (and named in `module.ignored`).
Settings SettingsFrom(uint32_t loadedPort, const layout::RecordHeader& loaded, const ValueReader& read);

// Why a stored value counts as the setting's default: "Columns 99 ignored: 8-40", "Columns
// ignored: not a REG_DWORD"; empty when it is missing or used.
std::string IgnoredValue(const layout::DwordSetting& setting, const layout::StoredValue& value);

}  // namespace quil_plugin
