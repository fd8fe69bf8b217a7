// The configuration window: the display layout as a grid of line columns, the page delays,
// the parallel port and the buttons that store the layout. Its logic reads and sets only
// control properties, so it runs the same against real windows and in the host tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/render.h"
#include "forms/ModuleWindow.h"
#include "layout/convert.h"
#include "platform/platform.h"
#include "ui/model.h"

namespace forms {

class TCustomPortDialog;
class TDisplayPreview;

// A delay field as the save reads it: whole seconds when it passes; refused when it is
// blank or below 1 (the "Error" box); not a number when the conversion fails, with the
// conversion error's text.
extern const ui::FormDesc kFvarloDesc;

constexpr const char* kApplicationTitle = "QUIL WinAMP Configuration Panel";

class Tfvarlo : public ui::Form {
public:
    // Builds the window, then loads the stored layout into it.
    Tfvarlo(ui::Application& app, platform::Platform& platform, const std::string& webAddress);
    ~Tfvarlo() override;

    // The port dialog is created after this window; the application hands it over.
    void SetPortDialog(TCustomPortDialog* dialog) { portDialog_ = dialog; }

    uint16_t CustomPortAddress() const { return customPortAddress_; }
    bool LogoPressed() const { return logoPressed_; }

    // Controls, named as designed.
    ui::Image& Image_SideBar = Get<ui::Image>("Image_SideBar");
    ui::Image& Image_LogoButton = Get<ui::Image>("Image_LogoButton");
    ui::Image& Image_LogoOver = Get<ui::Image>("Image_LogoOver");
    ui::Image& Image_LogoOn = Get<ui::Image>("Image_LogoOn");
    ui::Image& Image_BottomBar = Get<ui::Image>("Image_BottomBar");
    ui::Control& Label19 = Get<ui::Control>("Label19");
    ui::Control& Label14 = Get<ui::Control>("Label14");
    ui::Control& Label15 = Get<ui::Control>("Label15");
    ui::Control& Label17 = Get<ui::Control>("Label17");
    ui::Control& Label18 = Get<ui::Control>("Label18");
    ui::Control& Label20 = Get<ui::Control>("Label20");
    ui::Control& Label1 = Get<ui::Control>("Label1");
    ui::Control& Label4 = Get<ui::Control>("Label4");
    ui::Control& Label21 = Get<ui::Control>("Label21");
    ui::Control& Label22 = Get<ui::Control>("Label22");
    ui::Control& Label23 = Get<ui::Control>("Label23");
    ui::Control& Label2 = Get<ui::Control>("Label2");
    ui::Control& Label3 = Get<ui::Control>("Label3");
    ui::Control& Label5 = Get<ui::Control>("Label5");
    ui::Control& Label24 = Get<ui::Control>("Label24");
    ui::Control& Label25 = Get<ui::Control>("Label25");
    ui::Control& Label27 = Get<ui::Control>("Label27");
    ui::Control& Label6 = Get<ui::Control>("Label6");
    ui::Control& Label7 = Get<ui::Control>("Label7");
    ui::Control& Label8 = Get<ui::Control>("Label8");
    ui::Image& Image_LCDPage1 = Get<ui::Image>("Image_LCDPage1");
    ui::Control& Label9 = Get<ui::Control>("Label9");
    ui::Image& Image_LCDPage2 = Get<ui::Image>("Image_LCDPage2");
    ui::Control& Label26 = Get<ui::Control>("Label26");
    ui::Control& Panel1 = Get<ui::Control>("Panel1");
    ui::RadioButton& WampStatsButton1 = Get<ui::RadioButton>("WampStatsButton1");
    ui::RadioButton& SongButton1 = Get<ui::RadioButton>("SongButton1");
    ui::RadioButton& StatsButton1 = Get<ui::RadioButton>("StatsButton1");
    ui::RadioButton& FilenameButton1 = Get<ui::RadioButton>("FilenameButton1");
    ui::RadioButton& URLButton1 = Get<ui::RadioButton>("URLButton1");
    ui::RadioButton& EQButton1 = Get<ui::RadioButton>("EQButton1");
    ui::RadioButton& PlayButton1 = Get<ui::RadioButton>("PlayButton1");
    ui::RadioButton& ProgressButton1 = Get<ui::RadioButton>("ProgressButton1");
    ui::RadioButton& TimeButton1 = Get<ui::RadioButton>("TimeButton1");
    ui::RadioButton& WampVButton1 = Get<ui::RadioButton>("WampVButton1");
    ui::RadioButton& QuilVButton1 = Get<ui::RadioButton>("QuilVButton1");
    ui::RadioButton& EmptyButton1 = Get<ui::RadioButton>("EmptyButton1");
    ui::Control& Panel2 = Get<ui::Control>("Panel2");
    ui::RadioButton& WampStatsButton2 = Get<ui::RadioButton>("WampStatsButton2");
    ui::RadioButton& SongButton2 = Get<ui::RadioButton>("SongButton2");
    ui::RadioButton& StatsButton2 = Get<ui::RadioButton>("StatsButton2");
    ui::RadioButton& FilenameButton2 = Get<ui::RadioButton>("FilenameButton2");
    ui::RadioButton& URLButton2 = Get<ui::RadioButton>("URLButton2");
    ui::RadioButton& EQButton2 = Get<ui::RadioButton>("EQButton2");
    ui::RadioButton& PlayButton2 = Get<ui::RadioButton>("PlayButton2");
    ui::RadioButton& ProgressButton2 = Get<ui::RadioButton>("ProgressButton2");
    ui::RadioButton& TimeButton2 = Get<ui::RadioButton>("TimeButton2");
    ui::RadioButton& WampVButton2 = Get<ui::RadioButton>("WampVButton2");
    ui::RadioButton& QuilVButton2 = Get<ui::RadioButton>("QuilVButton2");
    ui::RadioButton& EmptyButton2 = Get<ui::RadioButton>("EmptyButton2");
    ui::Control& Panel3 = Get<ui::Control>("Panel3");
    ui::RadioButton& WampStatsButton3 = Get<ui::RadioButton>("WampStatsButton3");
    ui::RadioButton& SongButton3 = Get<ui::RadioButton>("SongButton3");
    ui::RadioButton& StatsButton3 = Get<ui::RadioButton>("StatsButton3");
    ui::RadioButton& FilenameButton3 = Get<ui::RadioButton>("FilenameButton3");
    ui::RadioButton& URLButton3 = Get<ui::RadioButton>("URLButton3");
    ui::RadioButton& EQButton3 = Get<ui::RadioButton>("EQButton3");
    ui::RadioButton& PlayButton3 = Get<ui::RadioButton>("PlayButton3");
    ui::RadioButton& ProgressButton3 = Get<ui::RadioButton>("ProgressButton3");
    ui::RadioButton& TimeButton3 = Get<ui::RadioButton>("TimeButton3");
    ui::RadioButton& WampVButton3 = Get<ui::RadioButton>("WampVButton3");
    ui::RadioButton& QuilVButton3 = Get<ui::RadioButton>("QuilVButton3");
    ui::RadioButton& EmptyButton3 = Get<ui::RadioButton>("EmptyButton3");
    ui::Control& Panel4 = Get<ui::Control>("Panel4");
    ui::RadioButton& WampStatsButton4 = Get<ui::RadioButton>("WampStatsButton4");
    ui::RadioButton& SongButton4 = Get<ui::RadioButton>("SongButton4");
    ui::RadioButton& StatsButton4 = Get<ui::RadioButton>("StatsButton4");
    ui::RadioButton& FilenameButton4 = Get<ui::RadioButton>("FilenameButton4");
    ui::RadioButton& URLButton4 = Get<ui::RadioButton>("URLButton4");
    ui::RadioButton& EQButton4 = Get<ui::RadioButton>("EQButton4");
    ui::RadioButton& PlayButton4 = Get<ui::RadioButton>("PlayButton4");
    ui::RadioButton& ProgressButton4 = Get<ui::RadioButton>("ProgressButton4");
    ui::RadioButton& TimeButton4 = Get<ui::RadioButton>("TimeButton4");
    ui::RadioButton& WampVButton4 = Get<ui::RadioButton>("WampVButton4");
    ui::RadioButton& QuilVButton4 = Get<ui::RadioButton>("QuilVButton4");
    ui::RadioButton& EmptyButton4 = Get<ui::RadioButton>("EmptyButton4");
    ui::Control& Panel5 = Get<ui::Control>("Panel5");
    ui::RadioButton& LeftButton1 = Get<ui::RadioButton>("LeftButton1");
    ui::RadioButton& RightButton1 = Get<ui::RadioButton>("RightButton1");
    ui::Control& Panel6 = Get<ui::Control>("Panel6");
    ui::RadioButton& LeftButton2 = Get<ui::RadioButton>("LeftButton2");
    ui::RadioButton& RightButton2 = Get<ui::RadioButton>("RightButton2");
    ui::Control& Panel7 = Get<ui::Control>("Panel7");
    ui::RadioButton& LeftButton3 = Get<ui::RadioButton>("LeftButton3");
    ui::RadioButton& RightButton3 = Get<ui::RadioButton>("RightButton3");
    ui::Control& Panel8 = Get<ui::Control>("Panel8");
    ui::RadioButton& LeftButton4 = Get<ui::RadioButton>("LeftButton4");
    ui::RadioButton& RightButton4 = Get<ui::RadioButton>("RightButton4");
    ui::CheckBox& DisplayBothCheckBox = Get<ui::CheckBox>("DisplayBothCheckBox");
    ui::Control& GroupBox1 = Get<ui::Control>("GroupBox1");
    ui::Control& Label10 = Get<ui::Control>("Label10");
    ui::MaskEdit& Page1Delay = Get<ui::MaskEdit>("Page1Delay");
    ui::Control& Label12 = Get<ui::Control>("Label12");
    ui::Control& Page2Label = Get<ui::Control>("Page2Label");
    ui::MaskEdit& Page2Delay = Get<ui::MaskEdit>("Page2Delay");
    ui::Control& Page2SecondsLabel = Get<ui::Control>("Page2SecondsLabel");
    ui::Control& FourRowNote = Get<ui::Control>("FourRowNote");
    ui::ComboBox& ComboBox1 = Get<ui::ComboBox>("ComboBox1");
    ui::Button& Button1 = Get<ui::Button>("Button1");
    ui::Button& Button2 = Get<ui::Button>("Button2");
    ui::Button& Button3 = Get<ui::Button>("Button3");
    ui::Control& MainMenu1 = Get<ui::Control>("MainMenu1");
    ui::Control& File1 = Get<ui::Control>("File1");
    ui::Control& Exit1 = Get<ui::Control>("Exit1");
    ui::Control& View1 = Get<ui::Control>("View1");
    ui::MenuItem& PreviewMenuItem = Get<ui::MenuItem>("PreviewMenuItem");
    ui::Control& ModuleMenuItem = Get<ui::Control>("ModuleMenuItem");
    ui::Control& Help1 = Get<ui::Control>("Help1");
    ui::Control& About1 = Get<ui::Control>("About1");
    ui::Timer& Timer_Startup = Get<ui::Timer>("Timer_Startup");

    // Handlers, named after their control and event.
    void FormClose(ui::Form* sender, ui::CloseAction& action);
    void FormMouseMove(ui::Control* sender, ui::ShiftState shift, int x, int y);
    void Image_LogoButtonClick(ui::Control* sender);
    void Image_LogoButtonMouseMove(ui::Control* sender, ui::ShiftState shift, int x, int y);
    void Image_LogoButtonMouseDown(ui::Control* sender, ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void Image_LogoButtonMouseUp(ui::Control* sender, ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void Timer_StartupTimer(ui::Control* sender);
    void About1Click(ui::Control* sender);
    void Exit1Click(ui::Control* sender);
    void PreviewMenuItemClick(ui::Control* sender);
    void ModuleMenuItemClick(ui::Control* sender);
    void Button1Click(ui::Control* sender);
    void Button2Click(ui::Control* sender);
    void Button3Click(ui::Control* sender);
    void DisplayBothCheckBoxClick(ui::Control* sender);
    void ComboBox1Change(ui::Control* sender);

    // The rules behind the 48 content-row handlers (SongButton1Click and the rest).
    void FixedRowRule(ui::RadioButton& row, int column);
    void ScrollingRowRule(ui::RadioButton& row, int column);

    ui::RadioButton& ContentRadio(std::size_t row, int column) const;
    ui::RadioButton& LeftRadio(int column) const;
    ui::RadioButton& RightRadio(int column) const;
    // One line column as the save reads it: the checked content row and scroll radio.
    layout::LineState ShownLine(int column) const;

    // What the preview plays: the layout as the window shows it now, saved or not, and a
    // word on the chosen port. The preview exists from its first opening on.
    display::LayoutShown PreviewLayout() const;
    // The port line ends with the plugin's own status where it keeps one, while the plugin
    // runs (else that it does not); the status is read at most every kStatusReadMs.
    std::string PortShown() const;
    static constexpr uint64_t kStatusReadMs = 500;
    TDisplayPreview* Preview() const { return preview_.get(); }
    // The module as the window shows it: what the module window accepted, saved or not,
    // else what is stored.
    const ModuleValues& ModuleShown() const { return moduleChosen_ ? *moduleChosen_ : storedModule_; }
    TModuleWindow* ModuleWindow() const { return moduleWindow_.get(); }

private:
    std::string PortText() const;
    void RegisterHandlers();
    void LoadSettings();
    void SetLine(int line, const layout::LineState& state);
    bool SaveSettings();  // false when the input was refused or the store did not keep it
    bool StoredAsSaved(const layout::LayoutRecord& saved);
    void FollowModule();

    platform::Platform& platform_;
    std::string webAddress_;
    TCustomPortDialog* portDialog_ = nullptr;
    std::unique_ptr<TDisplayPreview> preview_;
    std::unique_ptr<TModuleWindow> moduleWindow_;
    ModuleValues storedModule_;
    std::optional<ModuleValues> moduleChosen_;  // nothing is written for the module until it is set
    uint16_t customPortAddress_ = 0;
    bool logoPressed_ = false;
    mutable std::string status_;  // the plugin's status as last read, and when
    mutable std::optional<uint64_t> statusReadAt_;
};

}  // namespace forms
