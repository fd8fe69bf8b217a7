// The configuration window's side of the display preview: the View menu's item, and the
// layout and port as the window shows them, read the way the save reads them.
#include "forms/DisplayPreview.h"
#include "forms/Winampform.h"

#include <vector>

#include "layout/delay.h"
#include "layout/digits.h"
#include "layout/settings.h"

namespace forms {

display::LayoutShown Tfvarlo::PreviewLayout() const {
    display::LayoutShown shown;
    for (int column = 1; column <= layout::kLineCount; ++column) {
        const layout::LineState line = ShownLine(column);
        shown.lines[static_cast<std::size_t>(column - 1)] = {layout::ContentCodeOfRow(line.row), line.scroll};
    }
    shown.bothPages = DisplayBothCheckBox.Checked();
    const ui::MaskEdit* fields[] = {&Page1Delay, &Page2Delay};
    for (std::size_t page = 0; page < 2; ++page) {
        const layout::DelayReading reading = layout::ReadDelayText(fields[page]->Text());
        if (reading.outcome == layout::DelayReading::kSeconds) shown.delaySeconds[page] = static_cast<unsigned>(reading.seconds);
    }
    return shown;
}

namespace {

// The plugin's line for the user, when it keeps one (a REG_SZ, up to its first NUL).
std::string PluginStatus(platform::Platform& platform) {
    return layout::TextFrom(PluginValue(platform, layout::kStatusValue)).value_or(std::string());
}

}  // namespace

void TDisplayPreview::StartAtPluginSize() {
    width_ = layout::DwordFrom(layout::kColumns, PluginValue(platform_, layout::kColumns.name));
    rows_ = display::RowsOf(layout::DwordFrom(layout::kRows, PluginValue(platform_, layout::kRows.name)));
    const std::pair<ui::RadioButton*, std::pair<int, int>> choices[] = {
        {&Width16, {16, 2}}, {&Width20, {20, 2}}, {&Size16x4, {16, 4}}, {&Size20x4, {20, 4}}};
    bool chosen = false;
    for (const auto& [radio, size] : choices) {
        if (size != std::pair{width_, rows_}) continue;
        radio->SetChecked(true);
        chosen = true;
    }
    if (!chosen) Width16.SetChecked(false);  // a size of its own: neither choice
    FitRows();
}

std::string Tfvarlo::PortShown() const {
    const uint64_t now = platform_.TickMs();
    if (!statusReadAt_ || now - *statusReadAt_ >= kStatusReadMs) {
        statusReadAt_ = now;
        status_ = PluginStatus(platform_);
        // A status left by a player that crashed, or by one that closed, says nothing now.
        if (!status_.empty() && !platform_.PluginRunning()) status_ = "not running";
    }
    const std::string port = ModuleShown().Serial() ? "Module: " + DescribeSerialModule(ModuleShown()) : PortText();
    return status_.empty() ? port : port + "; plugin: " + status_;
}

std::string Tfvarlo::PortText() const {
    const std::string& text = ComboBox1.Text();
    const uint32_t port = layout::PortValueForChoice(text, customPortAddress_);
    if (port == layout::kPortNone) {
        if (text == layout::kPortTextOther) return "Port: Other, no address chosen yet";
        return "Port: \"" + text + "\" is not one of LPT1, LPT2, Other";
    }
    return "Port: " + text + " (0x" + layout::Digits(port, 3, 16) + ")";
}

// The item toggles: a second choice closes the preview again.
void Tfvarlo::PreviewMenuItemClick(ui::Control*) {
    if (preview_ && preview_->Visible()) {
        preview_->Close();
        return;
    }
    if (!preview_) {
        PreviewSource source{
            [this] { return PreviewLayout(); },
            [this] { return PortShown(); },
            [this] { PreviewMenuItem.SetChecked(false); },
            [this] { return ModuleShown().bigClock; },
        };
        preview_ = std::make_unique<TDisplayPreview>(App(), this, platform_, std::move(source));
        AddChangeListener([this](ui::Control& c) {
            if (&c != &PreviewMenuItem) preview_->SourceChanged();
        });
    }
    preview_->Open();
    PreviewMenuItem.SetChecked(true);
}

}  // namespace forms
