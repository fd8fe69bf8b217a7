// The plugin's settings: the layout through the library's own load (with the panel's
// defaults when nothing usable is stored), the port from it, and the plugin's own two values.
// Plain C++: the registry is read by the caller, which hands over what it found.
#pragma once

#include <cstdint>
#include <vector>

#include "display/render.h"
#include "layout/record.h"

namespace quil_plugin {

// The plugin's own values, beside the layout under HKEY_CURRENT_USER.
constexpr const char* kColumnsValue = "Columns";
constexpr const char* kDelayMultiplierValue = "DelayMultiplier";
constexpr const char* kStatusValue = "DisplayStatus";

constexpr int kDefaultColumns = 16;
constexpr int kMinColumns = 8;
constexpr int kMaxColumns = 40;
constexpr int kDefaultDelayMultiplier = 1;
constexpr int kMinDelayMultiplier = 1;
constexpr int kMaxDelayMultiplier = 16;

// A registry value as read: its type and bytes, or not found.
struct StoredValue {
    bool found = false;
    uint32_t type = 0;  // REG_DWORD is 4
    std::vector<uint8_t> data;
};
constexpr uint32_t kTypeDword = 4;

// A REG_DWORD of exactly four bytes within the range, else the default.
int ColumnsFrom(const StoredValue& value);
int DelayMultiplierFrom(const StoredValue& value);

struct Settings {
    display::LayoutShown layout;
    uint32_t port = layout::kPortLpt1;  // the I/O address; 0 when the stored "Other" has none
    int columns = kDefaultColumns;
    int delayMultiplier = kDefaultDelayMultiplier;

    bool operator==(const Settings&) const = default;
};

// The layout and port as the panel loads them from what QUIL_LoadRegistry gave: the
// default layout when the record does not load, the port as the panel's port box reads it.
Settings SettingsFrom(uint32_t loadedPort, const layout::RecordHeader& loaded, const StoredValue& columns,
                      const StoredValue& delayMultiplier);

}  // namespace quil_plugin
