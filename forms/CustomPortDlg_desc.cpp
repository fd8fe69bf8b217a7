// The port dialog as designed.
#include "forms/CustomPortDlg.h"

namespace forms {

using namespace ui;

namespace {

// Describes a one-field dialog whose checking is done in TCustomPortDialog, not here. FormShow
// replaces the "0000" in ME_Port before use, and OK sets mrOk, then runs Button1Click, which may
// take the result back. Label2 shows the 0x prefix outside the field; an x typed into ME_Port
// makes the parser refuse the text. Button2 has no click handler, so after Cancel
// EnteredPortAddress keeps its earlier value and callers must go by the modal result.
constexpr ControlDesc kControls[] = {
    {.name = "Label1", .kind = Kind::Label, .left = 8, .top = 8, .width = 171, .height = 26,
     .caption = "Enter the I/O address of the parallel port that the QUIL is connected to:", .flags = kWordWrap},
    {.name = "Label2", .kind = Kind::Label, .left = 16, .top = 51, .width = 11, .height = 13, .caption = "0x"},
    {.name = "ME_Port", .kind = Kind::MaskEdit, .left = 32, .top = 48, .width = 49, .height = 21, .caption = "0000",
     .mask = "aaaa;1; "},
    {.name = "Label3", .kind = Kind::Label, .left = 88, .top = 51, .width = 76, .height = 13, .caption = "(in hexadecimal)",
     .flags = kAutoSize},
    {.name = "Button1", .kind = Kind::Button, .left = 8, .top = 80, .width = 75, .height = 25, .caption = "OK",
     .flags = kDefault, .modalResult = mrOk, .onClick = "Button1Click"},
    {.name = "Button2", .kind = Kind::Button, .left = 100, .top = 80, .width = 75, .height = 25, .caption = "Cancel",
     .flags = kCancel, .modalResult = mrCancel},
};

}  // namespace

// The onShow string must match the name registered in the constructor, or the offered address
// would not reach the field.
const FormDesc kCustomPortDialogDesc{
    .name = "CustomPortDialog",
    .className = "TCustomPortDialog",
    .caption = "Other Parallel Port",
    .clientWidth = 185,
    .clientHeight = 114,
    .border = BorderStyle::Dialog,
    .systemMenu = false,
    .stayOnTop = true,
    .position = Position::ScreenCenter,
    .color = clSilver,
    .fontName = "MS Sans Serif",
    .fontHeight = -11,
    .icon = nullptr,
    .onShow = "FormShow",
    .controls = kControls,
};

}  // namespace forms
