// The module window as designed.
#include "forms/ModuleWindow.h"

namespace forms {

using namespace ui;

namespace {

constexpr ControlDesc kControls[] = {
    {.name = "SizeBox", .kind = Kind::GroupBox, .left = 8, .top = 8, .width = 292, .height = 64, .caption = "Size (characters x rows)"},
    {.name = "Size16x2", .kind = Kind::RadioButton, .parent = "SizeBox", .left = 8, .top = 20, .width = 64, .height = 17, .caption = "16 x 2"},
    {.name = "Size20x2", .kind = Kind::RadioButton, .parent = "SizeBox", .left = 78, .top = 20, .width = 64, .height = 17, .caption = "20 x 2"},
    {.name = "Size16x4", .kind = Kind::RadioButton, .parent = "SizeBox", .left = 148, .top = 20, .width = 64, .height = 17, .caption = "16 x 4"},
    {.name = "Size20x4", .kind = Kind::RadioButton, .parent = "SizeBox", .left = 218, .top = 20, .width = 64, .height = 17, .caption = "20 x 4"},
    {.name = "SizeStored", .kind = Kind::RadioButton, .parent = "SizeBox", .left = 8, .top = 40, .width = 200, .height = 17, .caption = "(as stored)", .flags = kHidden},
    // The two kinds first, so the arrow keys go from one to the other.
    {.name = "ConnectionBox", .kind = Kind::GroupBox, .left = 8, .top = 80, .width = 292, .height = 244, .caption = "Connected to"},
    {.name = "ParallelButton", .kind = Kind::RadioButton, .parent = "ConnectionBox", .left = 8, .top = 20, .width = 276, .height = 17, .caption = "The parallel port of the main window", .onClick = "ParallelButtonClick"},
    {.name = "SerialButton", .kind = Kind::RadioButton, .parent = "ConnectionBox", .left = 8, .top = 72, .width = 276, .height = 17, .caption = "A serial module (USB or COM port)", .onClick = "SerialButtonClick"},
    {.name = "MultiplierLabel", .kind = Kind::Label, .parent = "ConnectionBox", .left = 26, .top = 46, .caption = "Delay multiplier:", .flags = kAutoSize},
    {.name = "MultiplierEdit", .kind = Kind::MaskEdit, .parent = "ConnectionBox", .left = 112, .top = 42, .width = 25, .height = 21, .caption = "1", .mask = "99;1; "},
    {.name = "MultiplierRange", .kind = Kind::Label, .parent = "ConnectionBox", .left = 144, .top = 46, .caption = "(1 to 16)", .flags = kAutoSize},
    {.name = "SerialPortLabel", .kind = Kind::Label, .parent = "ConnectionBox", .left = 26, .top = 98, .caption = "COM port:", .flags = kAutoSize},
    {.name = "SerialPortBox", .kind = Kind::ComboBox, .parent = "ConnectionBox", .left = 112, .top = 94, .width = 97, .height = 21, .accessibleName = "COM port:"},
    {.name = "BaudLabel", .kind = Kind::Label, .parent = "ConnectionBox", .left = 26, .top = 124, .caption = "Baud rate:", .flags = kAutoSize},
    {.name = "BaudBox", .kind = Kind::ComboBox, .parent = "ConnectionBox", .left = 112, .top = 120, .width = 97, .height = 21, .accessibleName = "Baud rate:"},
    {.name = "WaitLabel", .kind = Kind::Label, .parent = "ConnectionBox", .left = 26, .top = 150, .caption = "Start-up wait:", .flags = kAutoSize},
    {.name = "WaitEdit", .kind = Kind::MaskEdit, .parent = "ConnectionBox", .left = 112, .top = 146, .width = 25, .height = 21, .caption = "2", .mask = "99;1; "},
    {.name = "WaitSeconds", .kind = Kind::Label, .parent = "ConnectionBox", .left = 144, .top = 150, .caption = "seconds (0 to 10)", .flags = kAutoSize},
    // A serial module's command set: a group of its own, so its radios do not take turns with
    // the two kinds of connection.
    {.name = "CommandSetBox", .kind = Kind::GroupBox, .parent = "ConnectionBox", .left = 26, .top = 174, .width = 258, .height = 62, .caption = "Command set"},
    {.name = "MatrixOrbitalButton", .kind = Kind::RadioButton, .parent = "CommandSetBox", .left = 8, .top = 18, .width = 242, .height = 17, .caption = "Matrix Orbital", .onClick = "CommandSetClick"},
    {.name = "PacketButton", .kind = Kind::RadioButton, .parent = "CommandSetBox", .left = 8, .top = 38, .width = 242, .height = 17, .caption = "Crystalfontz packet (CFA533, 631, 633, 635)", .onClick = "CommandSetClick"},
    {.name = "BigClockCheckBox", .kind = Kind::CheckBox, .left = 8, .top = 332, .width = 292, .height = 17, .caption = "Show the time in big digits while the player is stopped", .flags = kChecked},
    // The module's keys: a serial module's only, one box for each action.
    {.name = "KeysBox", .kind = Kind::GroupBox, .left = 8, .top = 358, .width = 292, .height = 156, .caption = "Keys"},
    {.name = "KeysOnBox", .kind = Kind::CheckBox, .parent = "KeysBox", .left = 8, .top = 20, .width = 276, .height = 17, .caption = "The module's keys control the player", .flags = kChecked, .onClick = "KeysOnBoxClick"},
    {.name = "KeyPreviousLabel", .kind = Kind::Label, .parent = "KeysBox", .left = 8, .top = 48, .caption = "Previous track:", .flags = kAutoSize},
    {.name = "KeyPreviousBox", .kind = Kind::ComboBox, .parent = "KeysBox", .left = 84, .top = 44, .width = 60, .height = 21, .accessibleName = "Previous track:"},
    {.name = "KeyNextLabel", .kind = Kind::Label, .parent = "KeysBox", .left = 152, .top = 48, .caption = "Next track:", .flags = kAutoSize},
    {.name = "KeyNextBox", .kind = Kind::ComboBox, .parent = "KeysBox", .left = 224, .top = 44, .width = 60, .height = 21, .accessibleName = "Next track:"},
    {.name = "KeyVolumeUpLabel", .kind = Kind::Label, .parent = "KeysBox", .left = 8, .top = 76, .caption = "Volume up:", .flags = kAutoSize},
    {.name = "KeyVolumeUpBox", .kind = Kind::ComboBox, .parent = "KeysBox", .left = 84, .top = 72, .width = 60, .height = 21, .accessibleName = "Volume up:"},
    {.name = "KeyVolumeDownLabel", .kind = Kind::Label, .parent = "KeysBox", .left = 152, .top = 76, .caption = "Volume down:", .flags = kAutoSize},
    {.name = "KeyVolumeDownBox", .kind = Kind::ComboBox, .parent = "KeysBox", .left = 224, .top = 72, .width = 60, .height = 21, .accessibleName = "Volume down:"},
    {.name = "KeyPlayPauseLabel", .kind = Kind::Label, .parent = "KeysBox", .left = 8, .top = 104, .caption = "Play/pause:", .flags = kAutoSize},
    {.name = "KeyPlayPauseBox", .kind = Kind::ComboBox, .parent = "KeysBox", .left = 84, .top = 100, .width = 60, .height = 21, .accessibleName = "Play/pause:"},
    {.name = "KeyStopLabel", .kind = Kind::Label, .parent = "KeysBox", .left = 152, .top = 104, .caption = "Stop:", .flags = kAutoSize},
    {.name = "KeyStopBox", .kind = Kind::ComboBox, .parent = "KeysBox", .left = 224, .top = 100, .width = 60, .height = 21, .accessibleName = "Stop:"},
    {.name = "RestoreKeysButton", .kind = Kind::Button, .parent = "KeysBox", .left = 8, .top = 126, .width = 100, .height = 23, .caption = "Restore defaults", .onClick = "RestoreKeysButtonClick"},
    {.name = "OkButton", .kind = Kind::Button, .left = 144, .top = 522, .width = 75, .height = 25, .caption = "OK", .flags = kDefault, .modalResult = mrOk, .onClick = "OkButtonClick"},
    {.name = "CancelButton", .kind = Kind::Button, .left = 225, .top = 522, .width = 75, .height = 25, .caption = "Cancel", .flags = kCancel, .modalResult = mrCancel},
};

}  // namespace

const FormDesc kModuleWindowDesc{
    .name = "ModuleWindow",
    .className = "TModuleWindow",
    .caption = "Display Module",
    .clientWidth = 308,
    .clientHeight = 555,
    .border = BorderStyle::Dialog,
    .systemMenu = true,
    .stayOnTop = true,
    .position = Position::ScreenCenter,
    .color = clSilver,
    .fontName = "MS Sans Serif",
    .fontHeight = -11,
    .icon = nullptr,
    .controls = kControls,
};

}  // namespace forms
