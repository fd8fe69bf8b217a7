// The module window: which display module is connected and how. Its size, the parallel port
// of the configuration window or a serial module (its COM port, baud rate, start-up wait and
// command set), and the parallel module's delay multiplier; and whether it shows the time in
// big digits while the player is stopped. The values are the library's own,
// beside the layout (layout/settings.h); the window only edits them, the configuration
// window stores them with the layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/settings.h"
#include "platform/platform.h"
#include "ui/model.h"

namespace forms {

extern const ui::FormDesc kModuleWindowDesc;

// What the module's keys do: the switch and the two maps (layout/settings.h); the window
// shows the map of the command set chosen in it.
struct KeyValues {
    bool on = layout::kKeys.fallback != 0;
    layout::KeyMap matrixOrbital = layout::kMatrixOrbitalKeys.fallback;
    layout::KeyMap packet = layout::kPacketKeys.fallback;

    bool operator==(const KeyValues&) const = default;
};

// The module's values as the plugin reads them: every one within its range, else its default.
struct ModuleValues {
    int columns = 16;
    int rows = 2;
    int module = 0;  // layout::ModuleKind
    std::string serialPort;
    int baudRate = 19200;
    int startupWaitMs = 2000;
    int delayMultiplier = 1;
    int commandSet = 0;  // layout::CommandSet, a serial module's
    KeyValues keys;
    bool bigClock = true;  // the time in big digits while the player is stopped

    bool FourRows() const { return rows == 4; }
    bool Serial() const;
    bool operator==(const ModuleValues&) const = default;
};

// One of the values the library keeps beside the layout, as the registry holds it.
layout::StoredValue PluginValue(platform::Platform& platform, const char* name);
// Read through the platform's plugin-value read, with the library's schema.
ModuleValues StoredModuleValues(platform::Platform& platform);
// Writes the values when they differ from what is stored, then reads them back; false when
// what is stored is not `chosen`.
bool StoreModuleValues(platform::Platform& platform, const ModuleValues& chosen);
// "20 x 4 serial on COM5 at 19200 baud", "... at 115200 baud (Crystalfontz packet)".
std::string DescribeSerialModule(const ModuleValues& values);

class TModuleWindow : public ui::Form {
public:
    TModuleWindow(ui::Application& app, ui::Form* owner);

    // Shows `values`, with `ports` (the system's) in the port list, and runs modally: the
    // values accepted with OK, or nullopt.
    std::optional<ModuleValues> Edit(const ModuleValues& values, const std::vector<std::string>& ports);

    ui::Control& SizeBox = Get<ui::Control>("SizeBox");
    ui::RadioButton& Size16x2 = Get<ui::RadioButton>("Size16x2");
    ui::RadioButton& Size20x2 = Get<ui::RadioButton>("Size20x2");
    ui::RadioButton& Size16x4 = Get<ui::RadioButton>("Size16x4");
    ui::RadioButton& Size20x4 = Get<ui::RadioButton>("Size20x4");
    ui::RadioButton& SizeStored = Get<ui::RadioButton>("SizeStored");
    ui::Control& ConnectionBox = Get<ui::Control>("ConnectionBox");
    ui::RadioButton& ParallelButton = Get<ui::RadioButton>("ParallelButton");
    ui::RadioButton& SerialButton = Get<ui::RadioButton>("SerialButton");
    ui::Control& MultiplierLabel = Get<ui::Control>("MultiplierLabel");
    ui::MaskEdit& MultiplierEdit = Get<ui::MaskEdit>("MultiplierEdit");
    ui::Control& MultiplierRange = Get<ui::Control>("MultiplierRange");
    ui::Control& SerialPortLabel = Get<ui::Control>("SerialPortLabel");
    ui::ComboBox& SerialPortBox = Get<ui::ComboBox>("SerialPortBox");
    ui::Control& BaudLabel = Get<ui::Control>("BaudLabel");
    ui::ComboBox& BaudBox = Get<ui::ComboBox>("BaudBox");
    ui::Control& WaitLabel = Get<ui::Control>("WaitLabel");
    ui::MaskEdit& WaitEdit = Get<ui::MaskEdit>("WaitEdit");
    ui::Control& WaitSeconds = Get<ui::Control>("WaitSeconds");
    ui::Control& CommandSetBox = Get<ui::Control>("CommandSetBox");
    ui::RadioButton& MatrixOrbitalButton = Get<ui::RadioButton>("MatrixOrbitalButton");
    ui::RadioButton& PacketButton = Get<ui::RadioButton>("PacketButton");
    ui::CheckBox& BigClockCheckBox = Get<ui::CheckBox>("BigClockCheckBox");
    ui::Button& OkButton = Get<ui::Button>("OkButton");
    ui::Button& CancelButton = Get<ui::Button>("CancelButton");
    ui::Control& KeysBox = Get<ui::Control>("KeysBox");
    ui::CheckBox& KeysOnBox = Get<ui::CheckBox>("KeysOnBox");
    // One key box for each action, in the maps' order (layout::KeyAction).
    ui::ComboBox& KeyPreviousBox = Get<ui::ComboBox>("KeyPreviousBox");
    ui::ComboBox& KeyNextBox = Get<ui::ComboBox>("KeyNextBox");
    ui::ComboBox& KeyVolumeUpBox = Get<ui::ComboBox>("KeyVolumeUpBox");
    ui::ComboBox& KeyVolumeDownBox = Get<ui::ComboBox>("KeyVolumeDownBox");
    ui::ComboBox& KeyPlayPauseBox = Get<ui::ComboBox>("KeyPlayPauseBox");
    ui::ComboBox& KeyStopBox = Get<ui::ComboBox>("KeyStopBox");
    ui::Button& RestoreKeysButton = Get<ui::Button>("RestoreKeysButton");

    void ParallelButtonClick(ui::Control* sender);
    void SerialButtonClick(ui::Control* sender);
    void OkButtonClick(ui::Control* sender);
    void KeysOnBoxClick(ui::Control* sender);
    void RestoreKeysButtonClick(ui::Control* sender);
    void CommandSetClick(ui::Control* sender);

private:
    // The four sizes the window offers, each by its radio.
    struct SizeChoice {
        ui::RadioButton* radio;
        int columns, rows;
    };
    std::array<SizeChoice, 4> SizeChoices();
    void Show(const ModuleValues& values);
    // Greys what the chosen kind of module does not use.
    void FollowKind();
    // The values the window shows; nullopt (and the "Error" box) when one is refused.
    std::optional<ModuleValues> Read();
    // The keys part: its boxes, shown from the values, greyed with the switch, and read.
    std::array<ui::ComboBox*, layout::kKeyActions> KeyBoxes();
    void ShowKeys(bool packet, const layout::KeyMap& map);  // packet: a packet module's keys by name
    void FollowKeys();
    std::optional<ModuleValues> ReadKeys(ModuleValues v);

    ModuleValues shown_;
    std::string shownWait_;
    ModuleValues accepted_;
};

}  // namespace forms
