// The plugin's settings: the layout through the library's own load (with the panel's
// defaults when nothing usable is stored), the port from it, and the plugin's own values
// (layout/settings.h).
// Plain C++: the registry is read by the caller, which hands over what it found.
#pragma once

#include <cstdint>
#include <vector>

#include "display/render.h"
#include "layout/record.h"
#include "layout/settings.h"

namespace quil_plugin {

struct Settings {
    display::LayoutShown layout;
    uint32_t port = layout::kPortLpt1;  // the I/O address; 0 when the stored "Other" has none
    int columns = layout::kColumns.fallback;
    int delayMultiplier = layout::kDelayMultiplier.fallback;

    bool operator==(const Settings&) const = default;
};

// The layout and port as the panel loads them from what QUIL_LoadRegistry gave: the
// default layout when the record does not load, the port as the panel's port box reads it.
Settings SettingsFrom(uint32_t loadedPort, const layout::RecordHeader& loaded, const layout::StoredValue& columns,
                      const layout::StoredValue& delayMultiplier);

}  // namespace quil_plugin
