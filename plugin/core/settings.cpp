#include "plugin/core/settings.h"

#include <algorithm>
#include <iterator>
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

// A stored DWORD through the schema; one that is there but unusable is named in `ignored`.
int DwordOf(const layout::DwordSetting& setting, const ValueReader& read, std::vector<std::string>& ignored) {
    const layout::StoredValue value = read(setting.name);
    const int v = layout::DwordFrom(setting, value);
    const auto f = static_cast<uint32_t>(setting.fallback);
    const std::vector<uint8_t> fallbackBytes = {uint8_t(f), uint8_t(f >> 8), uint8_t(f >> 16), uint8_t(f >> 24)};
    if (value.found && v == setting.fallback && (value.type != layout::kTypeDword || value.data != fallbackBytes))
        ignored.push_back(setting.name);
    return v;
}

void ReadSerial(ModuleSettings& module, const ValueReader& read) {
    module.kind = DwordOf(layout::kModule, read, module.ignored);
    module.baudRate = DwordOf(layout::kBaudRate, read, module.ignored);
    if (!layout::IsBaudRate(static_cast<uint32_t>(module.baudRate))) {
        module.baudRate = layout::kBaudRate.fallback;
        module.ignored.push_back(layout::kBaudRate.name);
    }
    module.startupWaitMs = DwordOf(layout::kStartupWaitMs, read, module.ignored);
    const layout::StoredValue port = read(layout::kSerialPortValue);
    if (!port.found) return;
    const std::optional<std::string> text = layout::TextFrom(port);
    const std::optional<std::string> name = text ? layout::SerialPortName(*text) : std::nullopt;
    if (name)
        module.serialPort = *name;
    else
        module.ignored.push_back(layout::kSerialPortValue);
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
    settings.columns = DwordOf(layout::kColumns, read, settings.module.ignored);
    settings.module.delayMultiplier = DwordOf(layout::kDelayMultiplier, read, settings.module.ignored);
    settings.module.rows = display::RowsOf(DwordOf(layout::kRows, read, settings.module.ignored));
    ReadSerial(settings.module, read);
    return settings;
}

}  // namespace quil_plugin
