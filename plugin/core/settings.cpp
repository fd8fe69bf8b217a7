#include "plugin/core/settings.h"

#include <optional>
#include <string>
#include <utility>

#include "layout/convert.h"
#include "layout/delay.h"

namespace quil_plugin {
namespace {

// The delay field's text as the save reads it: whole seconds above 0, else none (the page
// then stays).
std::optional<unsigned> SecondsOf(const std::string& text) {
    const layout::DelayReading reading = layout::ReadDelayText(text);
    if (reading.outcome != layout::DelayReading::kSeconds) return std::nullopt;
    return static_cast<unsigned>(reading.seconds);
}

}  // namespace

Settings SettingsFrom(uint32_t loadedPort, const layout::RecordHeader& loaded, const ValueReader& read) {
    const std::optional<layout::WindowLayout> stored = layout::RecordToWindow(loadedPort, loaded);
    const layout::WindowLayout window = stored ? *stored : layout::DefaultWindowLayout();
    Settings settings;
    for (std::size_t line = 0; line < window.lines.size(); ++line)
        settings.layout.lines[line] = {layout::ContentCodeOfRow(window.lines[line].row), window.lines[line].scroll};
    settings.layout.bothPages = window.bothPages;
    for (std::size_t page = 0; page < 2; ++page) settings.layout.delaySeconds[page] = SecondsOf(window.delayTexts[page]);
    settings.module.port = layout::PortValueForChoice(window.portText, window.customPort);
    for (const auto& [setting, field] : {std::pair{&layout::kColumns, &settings.module.columns},
                                         std::pair{&layout::kDelayMultiplier, &settings.module.delayMultiplier}}) {
        const layout::StoredValue value = read(setting->name);
        *field = layout::DwordFrom(*setting, value);
        const std::string ignored = IgnoredValue(*setting, value);
        if (!ignored.empty()) settings.module.ignored += (settings.module.ignored.empty() ? "" : "; ") + ignored;
    }
    return settings;
}

std::string IgnoredValue(const layout::DwordSetting& setting, const layout::StoredValue& value) {
    if (!value.found) return {};
    const std::string name = setting.name;
    if (value.type != layout::kTypeDword || value.data.size() != 4) return name + " ignored: not a REG_DWORD";
    const uint32_t v = static_cast<uint32_t>(value.data[0] | value.data[1] << 8 | value.data[2] << 16) |
                       static_cast<uint32_t>(value.data[3]) << 24;
    if (v >= static_cast<uint32_t>(setting.min) && v <= static_cast<uint32_t>(setting.max)) return {};
    return name + " " + std::to_string(v) + " ignored: " + std::to_string(setting.min) + "-" + std::to_string(setting.max);
}

}  // namespace quil_plugin
