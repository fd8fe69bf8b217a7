// The display preview as designed. The module picture's slot is sized for 20 x 2 at 96
// pixels per inch; a 16-column picture sits in its middle. A four-row picture grows the
// window downwards, and the lines and buttons under it move with the window's bottom.
#include "forms/DisplayPreview.h"

namespace forms {

using namespace ui;

namespace {

constexpr ControlDesc kControls[] = {
    {.name = "Display", .kind = Kind::LcdDisplay, .left = 8, .top = 8, .width = 508, .height = 100, .accessibleName = "Display"},
    {.name = "WidthBox", .kind = Kind::GroupBox, .left = 524, .top = 4, .width = 80, .height = 108, .caption = "Size"},
    {.name = "Width16", .kind = Kind::RadioButton, .parent = "WidthBox", .left = 8, .top = 18, .width = 66, .height = 17, .caption = "16 x 2", .flags = kChecked, .onClick = "Width16Click"},
    {.name = "Width20", .kind = Kind::RadioButton, .parent = "WidthBox", .left = 8, .top = 40, .width = 66, .height = 17, .caption = "20 x 2", .onClick = "Width20Click"},
    {.name = "Size16x4", .kind = Kind::RadioButton, .parent = "WidthBox", .left = 8, .top = 62, .width = 66, .height = 17, .caption = "16 x 4", .onClick = "Size16x4Click"},
    {.name = "Size20x4", .kind = Kind::RadioButton, .parent = "WidthBox", .left = 8, .top = 84, .width = 66, .height = 17, .caption = "20 x 4", .onClick = "Size20x4Click"},
    {.name = "StatusLabel", .kind = Kind::Label, .left = 8, .top = 116, .width = 596, .height = 13, .flags = kAnchorBottom},
    {.name = "PortLabel", .kind = Kind::Label, .left = 8, .top = 134, .width = 596, .height = 13, .flags = kAnchorBottom},
    {.name = "NextPageButton", .kind = Kind::Button, .left = 8, .top = 156, .width = 75, .height = 25, .caption = "Next Page", .flags = kAnchorBottom, .onClick = "NextPageButtonClick"},
    {.name = "PauseButton", .kind = Kind::Button, .left = 91, .top = 156, .width = 75, .height = 25, .caption = "Pause", .flags = kAnchorBottom, .onClick = "PauseButtonClick"},
    {.name = "CloseButton", .kind = Kind::Button, .left = 529, .top = 156, .width = 75, .height = 25, .caption = "Close", .flags = kCancel | kAnchorBottom, .onClick = "CloseButtonClick"},
    // Scrolling steps every 250 ms and the clock every second: a tick of 125 ms meets both
    // on time. An edit of the configuration window starts the short follow timer instead.
    {.name = "Timer_Play", .kind = Kind::Timer, .flags = kTimerOff, .interval = 125, .onTimer = "Timer_PlayTimer"},
    {.name = "Timer_Follow", .kind = Kind::Timer, .flags = kTimerOff, .interval = 10, .onTimer = "Timer_FollowTimer"},
};

}  // namespace

const FormDesc kDisplayPreviewDesc{
    .name = "DisplayPreview",
    .className = "TDisplayPreview",
    .caption = "Display Preview",
    .clientWidth = 612,
    .clientHeight = 189,
    .border = BorderStyle::Dialog,
    .systemMenu = true,
    .stayOnTop = true,
    .position = Position::BesideOwner,
    .color = clSilver,
    .fontName = "MS Sans Serif",
    .fontHeight = -11,
    .icon = nullptr,
    .onClose = "FormClose",
    .controls = kControls,
};

}  // namespace forms
