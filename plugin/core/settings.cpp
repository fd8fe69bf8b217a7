#include "plugin/core/settings.h"

#include <optional>
#include <string>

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
    settings.module.columns = layout::DwordFrom(layout::kColumns, read(layout::kColumns.name));
    settings.module.delayMultiplier = layout::DwordFrom(layout::kDelayMultiplier, read(layout::kDelayMultiplier.name));
    return settings;
}

}  // namespace quil_plugin
