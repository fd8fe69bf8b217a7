// The logo's looks under the mouse, the web link, the splash and the About window.
#include "forms/Winampform.h"

#include <memory>

#include "forms/About.h"

namespace forms {

// The logo only lights up while the button is not held; once pressed it stays lit until
// the release, wherever the mouse goes meanwhile.
void Tfvarlo::FormMouseMove(ui::Control*, ui::ShiftState, int, int) {
    if (!logoPressed_) Image_LogoButton.SetPicture({});
}

void Tfvarlo::Image_LogoButtonMouseMove(ui::Control*, ui::ShiftState, int, int) {
    if (!logoPressed_) Image_LogoButton.SetPicture(Image_LogoOver.Picture());
}

void Tfvarlo::Image_LogoButtonMouseDown(ui::Control*, ui::MouseButton button, ui::ShiftState, int, int) {
    if (button != ui::MouseButton::Left) return;
    Image_LogoButton.SetPicture(Image_LogoOn.Picture());
    logoPressed_ = true;
}

void Tfvarlo::Image_LogoButtonMouseUp(ui::Control*, ui::MouseButton button, ui::ShiftState, int, int) {
    if (button != ui::MouseButton::Left) return;
    Image_LogoButton.SetPicture({});
    logoPressed_ = false;
}

void Tfvarlo::Image_LogoButtonClick(ui::Control*) { platform_.OpenWebAddress(webAddress_); }

// The splash is the About window cut down to its picture: no frame, no button, no link,
// and it closes itself. Runs once, on the first tick after the main window is up.
void Tfvarlo::Timer_StartupTimer(ui::Control*) {
    Timer_Startup.SetEnabled(false);
    auto splash = std::make_unique<TFormAbout>(App(), this, platform_, webAddress_);
    splash->SetBorder(ui::BorderStyle::None);
    splash->SetClientHeight(splash->Image_Splash.Desc().height);
    splash->SetClientWidth(splash->Image_Splash.Desc().width);
    splash->Timer_Splash.SetEnabled(true);
    splash->Image_URLButton.SetEnabled(false);
    splash->Image_URLCoverUp.SetVisible(true);
    splash->ShowModal();
}

void Tfvarlo::About1Click(ui::Control*) {
    auto about = std::make_unique<TFormAbout>(App(), this, platform_, webAddress_);
    about->ShowModal();
}

}  // namespace forms
