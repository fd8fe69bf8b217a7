#include "plugin/core/settings.h"

#include <optional>
#include <string>

#include "layout/convert.h"

namespace quil_plugin {
namespace {

int DwordIn(const StoredValue& value, int low, int high, int fallback) {
    if (!value.found || value.type != kTypeDword || value.data.size() != 4) return fallback;
    const uint32_t v = static_cast<uint32_t>(value.data[0]) | static_cast<uint32_t>(value.data[1]) << 8 |
                       static_cast<uint32_t>(value.data[2]) << 16 | static_cast<uint32_t>(value.data[3]) << 24;
    if (v < static_cast<uint32_t>(low) || v > static_cast<uint32_t>(high)) return fallback;
    return static_cast<int>(v);
}

// The delay field's text as the preview reads a field that passes the save: whole seconds
// above 0, else none (the page then stays).
std::optional<unsigned> SecondsOf(const std::string& text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    unsigned seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + static_cast<unsigned>(c - '0');
    }
    if (seconds == 0) return std::nullopt;
    return seconds;
}

}  // namespace

int ColumnsFrom(const StoredValue& value) { return DwordIn(value, kMinColumns, kMaxColumns, kDefaultColumns); }

int DelayMultiplierFrom(const StoredValue& value) {
    return DwordIn(value, kMinDelayMultiplier, kMaxDelayMultiplier, kDefaultDelayMultiplier);
}

Settings SettingsFrom(uint32_t loadedPort, const layout::RecordHeader& loaded, const StoredValue& columns,
                      const StoredValue& delayMultiplier) {
    const std::optional<layout::WindowLayout> stored = layout::RecordToWindow(loadedPort, loaded);
    const layout::WindowLayout window = stored ? *stored : layout::DefaultWindowLayout();
    Settings settings;
    for (std::size_t line = 0; line < window.lines.size(); ++line)
        settings.layout.lines[line] = {layout::ContentCodeOfRow(window.lines[line].row), window.lines[line].scroll};
    settings.layout.bothPages = window.bothPages;
    for (std::size_t page = 0; page < 2; ++page) settings.layout.delaySeconds[page] = SecondsOf(window.delayTexts[page]);
    settings.port = layout::PortValueForChoice(window.portText, window.customPort);
    settings.columns = ColumnsFrom(columns);
    settings.delayMultiplier = DelayMultiplierFrom(delayMultiplier);
    return settings;
}

}  // namespace quil_plugin
