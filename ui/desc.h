// Window descriptions: one row per control, read by the model and by the Win32 binding.
// Plain data, no Windows headers; handler names are literal strings so a search finds them.
#pragma once

#include <cstdint>
#include <span>

namespace ui {

// The kind list. Each kind has its model class (ui/model.h) and its part of the Win32
// binding (ui/win32/controls/); the binding picks the part by this order, up to kKindCount.
enum class Kind { Label, Image, Panel, GroupBox, RadioButton, CheckBox, MaskEdit, ComboBox, Button, MainMenu, MenuItem, Timer, LcdDisplay };
constexpr int kKindCount = static_cast<int>(Kind::LcdDisplay) + 1;  // the last kind's value + 1

// Colours are 0x00BBGGRR, as the window system keeps them.
using Color = uint32_t;
constexpr Color kColorDefault = 0xFF000000;  // inherit / system colour
constexpr Color clSilver = 0x00C0C0C0;
constexpr Color clBlue = 0x00FF0000;
constexpr Color clBtnFace = 0xFF00000F;  // the system's button face colour

enum Flags : uint32_t {
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kChecked = 1u << 2,
    kAutoSize = 1u << 3,
    kWordWrap = 1u << 4,
    kHandCursor = 1u << 6,
    kDefault = 1u << 7,
    kCancel = 1u << 8,
    kLeftText = 1u << 9,
    kUnderline = 1u << 10,
    kTimerOff = 1u << 11,
    kAnchorBottom = 1u << 12,  // a control of the form itself: moves with its bottom edge (Control::Top)
};

struct ControlDesc {
    const char* name = nullptr;
    Kind kind = Kind::Label;
    const char* parent = nullptr;  // nullptr: the form itself; menu items name their menu
    int left = 0, top = 0, width = 0, height = 0;
    const char* caption = "";  // caption, initial text, or the top menu's caption
    const char* accessibleName = nullptr;  // for screen readers, where the caption cannot say it
    uint32_t flags = 0;
    const char* items = nullptr;     // combo box entries, '\n'-separated
    const char* mask = nullptr;      // masked edit: "999;1; " or "aaaa;1; "
    const char* picture = nullptr;   // bitmap resource name
    int fontHeight = 0;              // 0: the form's font
    Color fontColor = kColorDefault;
    int modalResult = 0;
    int interval = 0;  // timer, ms
    const char* onClick = nullptr;
    const char* onChange = nullptr;
    const char* onMouseMove = nullptr;
    const char* onMouseDown = nullptr;
    const char* onMouseUp = nullptr;
    const char* onTimer = nullptr;
};

enum class BorderStyle { Single, Dialog, None };
// BesideOwner: right of the owner where the work area has room, else left, else wholly on screen.
enum class Position { ScreenCenter, Designed, BesideOwner };

struct FormDesc {
    const char* name;
    const char* className;  // also the window class of the real window
    const char* caption;
    int clientWidth, clientHeight;
    BorderStyle border;
    bool systemMenu;  // close box
    bool stayOnTop;
    Position position;
    Color color;
    const char* fontName;
    int fontHeight;
    const char* icon;  // icon resource, or nullptr for the application's
    const char* onClose = nullptr;
    const char* onMouseMove = nullptr;
    const char* onShow = nullptr;
    std::span<const ControlDesc> controls{};
};

}  // namespace ui
