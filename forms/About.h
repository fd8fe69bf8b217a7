// The About window, which also serves as the start-up splash.
#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/model.h"

namespace forms {

// Joins a form description to the handlers it names: a click opens the stored web address, and the
// timer ends the splash's modal run.
extern const ui::FormDesc kFormAboutDesc;

class TFormAbout : public ui::Form {
public:
    TFormAbout(ui::Application& app, ui::Form* owner, platform::Platform& platform, const std::string& webAddress);

    // Looked up by name after the base constructor has run, so each string must match a control in
    // kFormAboutDesc.
    ui::Button& Button_Ok = Get<ui::Button>("Button_Ok");
    ui::Control& VantrelURL = Get<ui::Control>("VantrelURL");
    ui::Image& Image_Splash = Get<ui::Image>("Image_Splash");
    ui::Image& Image_URLButton = Get<ui::Image>("Image_URLButton");
    ui::Timer& Timer_Splash = Get<ui::Timer>("Timer_Splash");
    ui::Image& Image_URLCoverUp = Get<ui::Image>("Image_URLCoverUp");

    void VantrelURLClick(ui::Control* sender);
    void Timer_SplashTimer(ui::Control* sender);

private:
    // Held by reference: the platform must outlive the form.
    platform::Platform& platform_;
    std::string webAddress_;
};

}  // namespace forms
