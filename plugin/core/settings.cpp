#include "plugin/core/settings.h"

#include <algorithm>
#include <iterator>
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

void Note(std::string& ignored, const std::string& what) {
    if (!what.empty()) ignored += (ignored.empty() ? "" : "; ") + what;
}

// A stored DWORD through the schema; one that is there but unusable is named in `ignored`.
int DwordOf(const layout::DwordSetting& setting, const ValueReader& read, std::string& ignored) {
    const layout::StoredValue value = read(setting.name);
    Note(ignored, IgnoredValue(setting, value));
    return layout::DwordFrom(setting, value);
}

void ReadSerial(ModuleSettings& module, const ValueReader& read) {
    module.kind = DwordOf(layout::kModule, read, module.ignored);
    module.baudRate = DwordOf(layout::kBaudRate, read, module.ignored);
    if (!layout::IsBaudRate(static_cast<uint32_t>(module.baudRate))) {
        Note(module.ignored, std::string(layout::kBaudRate.name) + " " + std::to_string(module.baudRate) +
                                 " ignored: " + layout::BaudRatesText());
        module.baudRate = layout::kBaudRate.fallback;
    }
    module.startupWaitMs = DwordOf(layout::kStartupWaitMs, read, module.ignored);
    module.commandSet = DwordOf(layout::kCommandSet, read, module.ignored);
    const layout::StoredValue port = read(layout::kSerialPortValue);
    if (!port.found) return;
    if (const std::optional<std::string> name = layout::SerialPortFrom(port)) {
        module.serialPort = *name;
        return;
    }
    const std::optional<std::string> text = layout::TextFrom(port);
    Note(module.ignored,
         std::string(layout::kSerialPortValue) + (text ? " " + *text + " ignored: COM1-COM256" : " ignored: not a REG_SZ"));
}

// A key map, or its default when the stored one makes no sense (named in `ignored`).
layout::KeyMap KeyMapOf(const layout::KeyMapSetting& setting, const ValueReader& read, std::string& ignored) {
    const layout::StoredValue value = read(setting.name);
    if (const std::optional<layout::KeyMap> map = layout::KeyMapFrom(setting, value)) return *map;
    if (value.found) {
        const std::optional<std::string> text = layout::TextFrom(value);
        Note(ignored, std::string(setting.name) +
                          (text ? " " + *text + " ignored: six of " + setting.keysText + " or " + layout::kNoKey + ", none twice"
                                : " ignored: not a REG_SZ"));
    }
    return setting.fallback;
}

void ReadKeys(Settings& settings, const ValueReader& read) {
    std::string& ignored = settings.module.ignored;
    settings.keys.on = DwordOf(layout::kKeys, read, ignored) != 0;
    settings.keys.matrixOrbital = KeyMapOf(layout::kMatrixOrbitalKeys, read, ignored);
    settings.keys.packet = KeyMapOf(layout::kPacketKeys, read, ignored);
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
    settings.module.columns = DwordOf(layout::kColumns, read, settings.module.ignored);
    settings.module.delayMultiplier = DwordOf(layout::kDelayMultiplier, read, settings.module.ignored);
    const int rows = DwordOf(layout::kRows, read, settings.module.ignored);
    settings.module.rows = display::RowsOf(rows);
    if (rows != settings.module.rows) Note(settings.module.ignored, "Rows " + std::to_string(rows) + " ignored: 2 or 4");
    ReadSerial(settings.module, read);
    ReadKeys(settings, read);
    settings.bigClock = DwordOf(layout::kBigClock, read, settings.module.ignored) != 0;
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

bool ModuleRestarts(const ModuleSettings& was, const ModuleSettings& now) {
    if (was.columns != now.columns || was.rows != now.rows || was.kind != now.kind) return true;
    if (now.kind == layout::kSerialModule)
        return was.serialPort != now.serialPort || was.baudRate != now.baudRate ||
               was.startupWaitMs != now.startupWaitMs || was.commandSet != now.commandSet;
    return was.port != now.port || was.delayMultiplier != now.delayMultiplier;
}

}  // namespace quil_plugin
