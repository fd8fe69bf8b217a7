// The About window and splash.
#include "forms/About.h"

namespace forms {

TFormAbout::TFormAbout(ui::Application& app, ui::Form* owner, platform::Platform& platform, const std::string& webAddress)
    : ui::Form(app, kFormAboutDesc, owner), platform_(platform), webAddress_(webAddress) {
    using namespace std::placeholders;
    RegisterHandler("VantrelURLClick", ui::NotifyEvent(std::bind(&TFormAbout::VantrelURLClick, this, _1)));
    RegisterHandler("Timer_SplashTimer", ui::NotifyEvent(std::bind(&TFormAbout::Timer_SplashTimer, this, _1)));
    BindEvents();
}

// The window stays up: the browser opens beside it.
void TFormAbout::VantrelURLClick(ui::Control*) { platform_.OpenWebAddress(webAddress_); }

// Only the splash runs this timer; it ends the splash's modal run.
void TFormAbout::Timer_SplashTimer(ui::Control*) {
    SetModalResult(ui::mrOk);
    Timer_Splash.SetEnabled(false);
}

}  // namespace forms
