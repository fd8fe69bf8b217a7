// The module window's logic, and the module's values read and written with the library's
// schema (layout/settings.h).
#include "forms/ModuleWindow.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "display/module_size.h"
#include "layout/delay.h"
#include "layout/settings.h"

namespace forms {

namespace {

std::vector<uint8_t> DwordBytes(int v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

std::vector<uint8_t> TextBytes(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A whole number of at most six digits, nothing else; nullopt otherwise.
std::optional<int> WholeNumber(std::string_view text) {
    text = layout::TrimControls(text);
    if (text.empty() || text.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string SizeText(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

// The keys as the window names them: a Matrix Orbital key by its letter, a packet module's by
// its name (the maps hold its initial), and none.
constexpr const char* kNoKeyName = "None";
constexpr std::pair<char, const char*> kPacketKeyNames[] = {{'U', "Up"},    {'D', "Down"},  {'L', "Left"},
                                                            {'R', "Right"}, {'E', "Enter"}, {'X', "Exit"}};
constexpr const char* kActionNames[layout::kKeyActions] = {"Previous track", "Next track", "Volume up",
                                                            "Volume down",    "Play/pause", "Stop"};
constexpr const char* kKeyLabels[layout::kKeyActions] = {"KeyPreviousLabel",   "KeyNextLabel",      "KeyVolumeUpLabel",
                                                         "KeyVolumeDownLabel", "KeyPlayPauseLabel", "KeyStopLabel"};

std::string KeyName(bool packet, char key) {
    if (key == layout::kNoKey) return kNoKeyName;
    if (!packet) return std::string(1, key);
    for (const auto& [initial, name] : kPacketKeyNames)
        if (initial == key) return name;
    return kNoKeyName;
}

std::vector<std::string> KeyNames(bool packet) {
    const layout::KeyMapSetting& setting = packet ? layout::kPacketKeys : layout::kMatrixOrbitalKeys;
    std::vector<std::string> names{kNoKeyName};
    for (const char* key = setting.keys; *key; ++key) names.push_back(KeyName(packet, *key));
    return names;
}

// The key a typed or chosen name stands for, in any case; nullopt for a name of no key.
std::optional<char> KeyOfName(bool packet, std::string_view text) {
    text = layout::TrimControls(text);
    const auto same = [text](std::string_view name) {
        return name.size() == text.size() &&
               std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) { return (a | 0x20) == (b | 0x20); });
    };
    if (same(kNoKeyName)) return layout::kNoKey;
    const layout::KeyMapSetting& setting = packet ? layout::kPacketKeys : layout::kMatrixOrbitalKeys;
    for (const char* key = setting.keys; *key; ++key)
        if (same(KeyName(packet, *key))) return *key;
    return std::nullopt;
}

}  // namespace

layout::StoredValue PluginValue(platform::Platform& platform, const char* name) {
    layout::StoredValue value;
    value.found = platform.ReadPluginValue(name, value.type, value.data);
    return value;
}

bool ModuleValues::Serial() const { return module == layout::kSerialModule; }

ModuleValues StoredModuleValues(platform::Platform& platform) {
    const auto dword = [&](const layout::DwordSetting& s) { return layout::DwordFrom(s, PluginValue(platform, s.name)); };
    ModuleValues v;
    v.columns = dword(layout::kColumns);
    v.rows = display::RowsOf(dword(layout::kRows));
    v.module = dword(layout::kModule);
    v.serialPort = layout::SerialPortFrom(PluginValue(platform, layout::kSerialPortValue)).value_or(layout::kDefaultSerialPort);
    v.baudRate = dword(layout::kBaudRate);
    if (!layout::IsBaudRate(static_cast<uint32_t>(v.baudRate))) v.baudRate = layout::kBaudRate.fallback;
    v.startupWaitMs = dword(layout::kStartupWaitMs);
    v.delayMultiplier = dword(layout::kDelayMultiplier);
    v.commandSet = dword(layout::kCommandSet);
    v.keys.on = dword(layout::kKeys) != 0;
    for (auto [setting, map] : {std::pair{&layout::kMatrixOrbitalKeys, &v.keys.matrixOrbital}, std::pair{&layout::kPacketKeys, &v.keys.packet}})
        *map = layout::KeyMapFrom(*setting, PluginValue(platform, setting->name)).value_or(setting->fallback);
    v.bigClock = dword(layout::kBigClock) != 0;
    return v;
}

// Nothing is written while nothing changed; otherwise the whole set, so the registry says
// what the plugin drives without a default to know.
bool StoreModuleValues(platform::Platform& platform, const ModuleValues& chosen) {
    if (StoredModuleValues(platform) == chosen) return true;
    const auto dword = [&](const layout::DwordSetting& s, int v) {
        platform.WritePluginValue(s.name, layout::kTypeDword, DwordBytes(v));
    };
    dword(layout::kColumns, chosen.columns);
    dword(layout::kRows, chosen.rows);
    dword(layout::kModule, chosen.module);
    platform.WritePluginValue(layout::kSerialPortValue, layout::kTypeString, TextBytes(chosen.serialPort));
    dword(layout::kBaudRate, chosen.baudRate);
    dword(layout::kStartupWaitMs, chosen.startupWaitMs);
    dword(layout::kDelayMultiplier, chosen.delayMultiplier);
    dword(layout::kCommandSet, chosen.commandSet);
    dword(layout::kKeys, chosen.keys.on ? 1 : 0);
    platform.WritePluginValue(layout::kMatrixOrbitalKeys.name, layout::kTypeString, TextBytes(layout::KeyMapText(chosen.keys.matrixOrbital)));
    platform.WritePluginValue(layout::kPacketKeys.name, layout::kTypeString, TextBytes(layout::KeyMapText(chosen.keys.packet)));
    dword(layout::kBigClock, chosen.bigClock ? 1 : 0);
    return StoredModuleValues(platform) == chosen;
}

std::string DescribeSerialModule(const ModuleValues& v) {
    return SizeText(v.columns, v.rows) + " serial on " + v.serialPort + " at " + std::to_string(v.baudRate) + " baud" +
           (v.commandSet == layout::kCrystalfontzPacket ? " (Crystalfontz packet)" : "");
}

TModuleWindow::TModuleWindow(ui::Application& app, ui::Form* owner) : ui::Form(app, kModuleWindowDesc, owner) {
    BindHandlers(this, {{"ParallelButtonClick", &TModuleWindow::ParallelButtonClick},
                        {"SerialButtonClick", &TModuleWindow::SerialButtonClick},
                        {"OkButtonClick", &TModuleWindow::OkButtonClick},
                        {"KeysOnBoxClick", &TModuleWindow::KeysOnBoxClick},
                        {"RestoreKeysButtonClick", &TModuleWindow::RestoreKeysButtonClick},
                        {"CommandSetClick", &TModuleWindow::CommandSetClick}});
    BindEvents();
    std::vector<std::string> rates;
    for (uint32_t rate : layout::kBaudRates) rates.push_back(std::to_string(rate));
    BaudBox.SetItems(std::move(rates));
}

std::optional<ModuleValues> TModuleWindow::Edit(const ModuleValues& values, const std::vector<std::string>& ports) {
    SerialPortBox.SetItems(ports);
    Show(values);
    if (ShowModal() != ui::mrOk) return std::nullopt;
    return accepted_;
}

std::array<TModuleWindow::SizeChoice, 4> TModuleWindow::SizeChoices() {
    return {{{&Size16x2, 16, 2}, {&Size20x2, 20, 2}, {&Size16x4, 16, 4}, {&Size20x4, 20, 4}}};
}

void TModuleWindow::Show(const ModuleValues& v) {
    shown_ = v;
    ui::RadioButton* size = &SizeStored;
    for (const auto& [radio, columns, rows] : SizeChoices())
        if (v.columns == columns && v.rows == rows) size = radio;
    // A width of its own (the registry's, set by hand) shows as it is and stays unless changed.
    SizeStored.SetCaption(SizeText(v.columns, v.rows) + " (as stored)");
    SizeStored.SetVisible(size == &SizeStored);
    size->SetChecked(true);
    (v.Serial() ? SerialButton : ParallelButton).SetChecked(true);
    FollowKind();
    MultiplierEdit.SetText(std::to_string(v.delayMultiplier));
    SerialPortBox.SetText(v.serialPort);
    BaudBox.SetText(std::to_string(v.baudRate));
    WaitEdit.SetText(std::to_string((v.startupWaitMs + 500) / 1000));
    (v.commandSet == layout::kCrystalfontzPacket ? PacketButton : MatrixOrbitalButton).SetChecked(true);
    shownWait_ = WaitEdit.Text();
    KeysOnBox.SetChecked(v.keys.on);
    const bool packet = v.commandSet == layout::kCrystalfontzPacket;
    ShowKeys(packet, packet ? v.keys.packet : v.keys.matrixOrbital);
    BigClockCheckBox.SetChecked(v.bigClock);
}

void TModuleWindow::FollowKind() {
    const bool serial = SerialButton.Checked();
    for (ui::Control* c : {&MultiplierLabel, static_cast<ui::Control*>(&MultiplierEdit), &MultiplierRange})
        c->SetEnabled(!serial);
    for (ui::Control* c : {&SerialPortLabel, static_cast<ui::Control*>(&SerialPortBox), &BaudLabel,
                           static_cast<ui::Control*>(&BaudBox), &WaitLabel, static_cast<ui::Control*>(&WaitEdit),
                           &WaitSeconds, &CommandSetBox, static_cast<ui::Control*>(&MatrixOrbitalButton),
                           static_cast<ui::Control*>(&PacketButton)})
        c->SetEnabled(serial);
    FollowKeys();
}

void TModuleWindow::ParallelButtonClick(ui::Control*) { FollowKind(); }

void TModuleWindow::SerialButtonClick(ui::Control*) { FollowKind(); }

std::optional<ModuleValues> TModuleWindow::Read() {
    const auto refuse = [this](const std::string& text) {
        SetModalResult(ui::mrNone);
        App().MessageBox(text, "Error", ui::kMbIconError);
        return std::nullopt;
    };
    ModuleValues v = shown_;
    v.bigClock = BigClockCheckBox.Checked();
    for (const auto& [radio, columns, rows] : SizeChoices()) {
        if (!radio->Checked()) continue;
        v.columns = columns;
        v.rows = rows;
    }
    // What the greyed half shows stays as it was stored.
    if (ParallelButton.Checked()) {
        v.module = layout::kParallelModule;
        const auto multiplier = WholeNumber(MultiplierEdit.Text());
        if (!multiplier || *multiplier < layout::kDelayMultiplier.min || *multiplier > layout::kDelayMultiplier.max)
            return refuse("The delay multiplier must be a whole number from 1 to 16.");
        v.delayMultiplier = *multiplier;
        return v;
    }
    v.module = layout::kSerialModule;
    const std::string typed(layout::TrimControls(SerialPortBox.Text()));
    const auto port = layout::SerialPortName(typed);
    if (!port) return refuse("\"" + typed + "\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256.");
    v.serialPort = *port;
    const auto rate = WholeNumber(BaudBox.Text());
    if (!rate || !layout::IsBaudRate(static_cast<uint32_t>(*rate)))
        return refuse("The baud rate must be one of " + layout::BaudRatesText() + ".");
    v.baudRate = *rate;
    if (WaitEdit.Text() != shownWait_) {
        const auto wait = WholeNumber(WaitEdit.Text());
        if (!wait || *wait * 1000 < layout::kStartupWaitMs.min || *wait * 1000 > layout::kStartupWaitMs.max)
            return refuse("The start-up wait must be a whole number of seconds from 0 to 10.");
        v.startupWaitMs = *wait * 1000;
    }
    v.commandSet = PacketButton.Checked() ? layout::kCrystalfontzPacket : layout::kMatrixOrbital;
    return v;
}

// OK has already set the window's result; refused input takes it back so the window stays.
void TModuleWindow::OkButtonClick(ui::Control*) {
    if (const auto values = Read())
        if (const auto keyed = ReadKeys(*values)) accepted_ = *keyed;
}

std::array<ui::ComboBox*, layout::kKeyActions> TModuleWindow::KeyBoxes() {
    return {&KeyPreviousBox, &KeyNextBox, &KeyVolumeUpBox, &KeyVolumeDownBox, &KeyPlayPauseBox, &KeyStopBox};
}

void TModuleWindow::ShowKeys(bool packet, const layout::KeyMap& map) {
    const auto boxes = KeyBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->SetItems(KeyNames(packet));
        boxes[i]->SetText(KeyName(packet, map[i]));
    }
    FollowKeys();
}

// Only a serial module has keys; the map is greyed while they are off.
void TModuleWindow::FollowKeys() {
    const bool serial = SerialButton.Checked();
    const bool on = serial && KeysOnBox.Checked();
    KeysOnBox.SetEnabled(serial);
    for (ui::ComboBox* box : KeyBoxes()) box->SetEnabled(on);
    for (const char* label : kKeyLabels) Get<ui::Control>(label).SetEnabled(on);
    RestoreKeysButton.SetEnabled(on);
}

void TModuleWindow::KeysOnBoxClick(ui::Control*) { FollowKeys(); }

void TModuleWindow::RestoreKeysButtonClick(ui::Control*) {
    const bool packet = PacketButton.Checked();
    ShowKeys(packet, (packet ? layout::kPacketKeys : layout::kMatrixOrbitalKeys).fallback);
}

// The other command set's keys have names of their own: its stored map.
void TModuleWindow::CommandSetClick(ui::Control*) {
    const bool packet = PacketButton.Checked();
    ShowKeys(packet, packet ? shown_.keys.packet : shown_.keys.matrixOrbital);
}

// What a greyed part shows stays as it was stored.
std::optional<ModuleValues> TModuleWindow::ReadKeys(ModuleValues v) {
    if (!SerialButton.Checked()) return v;
    v.keys.on = KeysOnBox.Checked();
    if (!v.keys.on) return v;
    const auto refuse = [this](const std::string& text) {
        SetModalResult(ui::mrNone);
        App().MessageBox(text, "Error", ui::kMbIconError);
        return std::nullopt;
    };
    const bool packet = v.commandSet == layout::kCrystalfontzPacket;  // as the radios chose it
    layout::KeyMap map{};
    const auto boxes = KeyBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::optional<char> key = KeyOfName(packet, boxes[i]->Text());
        if (!key)
            return refuse("\"" + std::string(layout::TrimControls(boxes[i]->Text())) + "\" is not a key of the module. Choose the key for " +
                          kActionNames[i] + " from the list.");
        for (std::size_t j = 0; j < i; ++j)
            if (*key != layout::kNoKey && map[j] == *key)
                return refuse(KeyName(packet, *key) + " is the key of both " + kActionNames[j] + " and " + kActionNames[i] +
                              ". Choose another key for one of them.");
        map[i] = *key;
    }
    (packet ? v.keys.packet : v.keys.matrixOrbital) = map;
    return v;
}

}  // namespace forms
