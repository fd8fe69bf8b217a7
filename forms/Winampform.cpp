// The configuration window's construction, its handler table and its close handling.
#include "forms/Winampform.h"

#include "forms/CustomPortDlg.h"
#include "forms/DisplayPreview.h"
#include "forms/ModuleWindow.h"
#include "layout/convert.h"
#include "layout/settings.h"

namespace forms {

Tfvarlo::Tfvarlo(ui::Application& app, platform::Platform& platform, const std::string& webAddress)
    : ui::Form(app, kFvarloDesc), platform_(platform), webAddress_(webAddress) {
    RegisterHandlers();
    BindEvents();
    customPortAddress_ = 0;
    logoPressed_ = false;
    LoadSettings();
    storedModule_ = StoredModuleValues(platform_);
    FollowModule();
}

Tfvarlo::~Tfvarlo() = default;

void Tfvarlo::RegisterHandlers() {
    using namespace std::placeholders;
    RegisterHandler("FormClose", ui::CloseEvent([this](ui::Form* s, ui::CloseAction& a) { FormClose(s, a); }));
    RegisterHandler("FormMouseMove", ui::MouseMoveEvent(std::bind(&Tfvarlo::FormMouseMove, this, _1, _2, _3, _4)));
    RegisterHandler("Image_LogoButtonMouseMove",
                    ui::MouseMoveEvent(std::bind(&Tfvarlo::Image_LogoButtonMouseMove, this, _1, _2, _3, _4)));
    RegisterHandler("Image_LogoButtonMouseDown",
                    ui::MouseButtonEvent(std::bind(&Tfvarlo::Image_LogoButtonMouseDown, this, _1, _2, _3, _4, _5)));
    RegisterHandler("Image_LogoButtonMouseUp",
                    ui::MouseButtonEvent(std::bind(&Tfvarlo::Image_LogoButtonMouseUp, this, _1, _2, _3, _4, _5)));
    BindHandlers(this, {{"Image_LogoButtonClick", &Tfvarlo::Image_LogoButtonClick},
                        {"Timer_StartupTimer", &Tfvarlo::Timer_StartupTimer},
                        {"About1Click", &Tfvarlo::About1Click},
                        {"Exit1Click", &Tfvarlo::Exit1Click},
                        {"PreviewMenuItemClick", &Tfvarlo::PreviewMenuItemClick},
                        {"ModuleMenuItemClick", &Tfvarlo::ModuleMenuItemClick},
                        {"Button1Click", &Tfvarlo::Button1Click},
                        {"Button2Click", &Tfvarlo::Button2Click},
                        {"Button3Click", &Tfvarlo::Button3Click},
                        {"DisplayBothCheckBoxClick", &Tfvarlo::DisplayBothCheckBoxClick},
                        {"ComboBox1Change", &Tfvarlo::ComboBox1Change}});

    // The 48 content-row handlers (WampStatsButton1Click ... EmptyButton4Click): one rule
    // per kind of row, the column as its argument.
    for (std::size_t row = 0; row < layout::kContentRows.size(); ++row) {
        const auto& r = layout::kContentRows[row];
        for (int column = 1; column <= layout::kLineCount; ++column) {
            auto& radio = ContentRadio(row, column);
            const bool scrolling = r.kind == layout::RowKind::Scrolling;
            RegisterHandler(radio.Name() + "Click", ui::NotifyEvent([this, &radio, column, scrolling](ui::Control*) {
                                if (scrolling)
                                    ScrollingRowRule(radio, column);
                                else
                                    FixedRowRule(radio, column);
                            }));
        }
    }
}

ui::RadioButton& Tfvarlo::ContentRadio(std::size_t row, int column) const {
    return Get<ui::RadioButton>(layout::ContentRadioName(static_cast<int>(row), column));
}

ui::RadioButton& Tfvarlo::LeftRadio(int column) const {
    return Get<ui::RadioButton>("LeftButton" + std::to_string(column));
}

ui::RadioButton& Tfvarlo::RightRadio(int column) const {
    return Get<ui::RadioButton>("RightButton" + std::to_string(column));
}

// Records where the panel lives, so the plugin can start it. The key belongs to the
// installer; we only ever write into it when it is there. The preview goes first: it
// belongs to this window.
void Tfvarlo::FormClose(ui::Form*, ui::CloseAction&) {
    if (preview_ && preview_->Visible()) preview_->Close();
    platform_.SetDefaultValueOfExistingKey(layout::kPanelPathKey, platform_.ExecutablePath());
}

void Tfvarlo::Exit1Click(ui::Control*) { Close(); }

void Tfvarlo::Button2Click(ui::Control*) { Close(); }

}  // namespace forms
