// The About window as designed; the splash shows the same window without its frame.
#include "forms/About.h"

namespace forms {

using namespace ui;

namespace {

// Lays out the window as constant data that TFormAbout passes to its base class. The handler
// strings must match the names its constructor registers before BindEvents. The label and
// Image_URLButton share one click handler, so both open the same address. Timer_Splash starts
// switched off and has to be enabled for the 3000 ms splash.
constexpr ControlDesc kControls[] = {
    {.name = "Image_Splash", .kind = Kind::Image, .left = 0, .top = 0, .width = 400, .height = 300, .flags = kAutoSize,
     .picture = "SPLASH"},
    {.name = "VantrelURL", .kind = Kind::Label, .left = 40, .top = 328, .width = 3, .height = 13,
     .flags = kAutoSize | kUnderline, .fontColor = clBlue, .onClick = "VantrelURLClick"},
    {.name = "Image_URLButton", .kind = Kind::Image, .left = 72, .top = 152, .width = 185, .height = 57,
     .flags = kHandCursor, .onClick = "VantrelURLClick"},
    {.name = "Image_URLCoverUp", .kind = Kind::Image, .left = 100, .top = 176, .width = 147, .height = 43,
     .flags = kHidden | kAutoSize, .picture = "COVERUP"},
    {.name = "Button_Ok", .kind = Kind::Button, .left = 163, .top = 302, .width = 72, .height = 25, .caption = "OK",
     .modalResult = mrOk},
    {.name = "Timer_Splash", .kind = Kind::Timer, .flags = kTimerOff, .interval = 3000, .onTimer = "Timer_SplashTimer"},
};

}  // namespace

// The client height of 328 leaves room under the 300-high picture for Button_Ok, which spans 302
// to 327; VantrelURL, at 328, begins just below the client area.
const FormDesc kFormAboutDesc{
    .name = "FormAbout",
    .className = "TFormAbout",
    .caption = "About Vantrel",
    .clientWidth = 398,
    .clientHeight = 328,
    .border = BorderStyle::Dialog,
    .systemMenu = false,
    .stayOnTop = true,
    .position = Position::ScreenCenter,
    .color = clBtnFace,
    .fontName = "MS Sans Serif",
    .fontHeight = -11,
    .icon = nullptr,
    .controls = kControls,
};

}  // namespace forms
