// Loading the stored layout into the window, saving it back and notifying the player.
#include "forms/Winampform.h"

#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "forms/CustomPortDlg.h"
#include "layout/convert.h"
#include "layout/delay.h"
#include "layout/settings.h"
#include "layout/record.h"

namespace forms {

namespace {

constexpr const char* kStored = "Registry has been updated with new settings.";
constexpr const char* kPlayerSilent =
    "WinAMP did not answer, so the plugin has not been told; it reads the new settings when WinAMP is started again.";
constexpr const char* kNoOtherAddress =
    "The Other parallel port has no address yet. Choose Other in the port list again and enter the port's "
    "I/O address in hexadecimal.";
constexpr const char* kNotStored =
    "The settings could not be stored: the plugin library does not give them back. The window keeps them; "
    "nothing has been changed.";

// Whatever happens while the controls are set, the page block goes back to the heap the
// library took it from.
class BlockGuard {
public:
    BlockGuard(platform::Platform& platform, layout::RecordHeader& header) : platform_(platform), header_(header) {}
    ~BlockGuard() {
        if (header_.pages) platform_.FreeBlock(header_.pages);
        header_.pages = nullptr;
    }
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;

private:
    platform::Platform& platform_;
    layout::RecordHeader& header_;
};

// The input is refused: the user is told why and nothing is stored.
bool Refuse(ui::Application& app, const char* text) {
    app.MessageBox(text, "Error", ui::kMbIconError);
    return false;
}

// The order rows are asked in when a column is read back.
constexpr int32_t kReadOrder[] = {16, 10, 11, 17, 12, 15, 18, 13, 14, 19, 20};

}  // namespace

layout::LineState Tfvarlo::ShownLine(int column) const {
    layout::LineState line{layout::kEmptyRow, layout::kScrollNone};
    for (int32_t code : kReadOrder) {
        const int row = layout::RowIndexForCode(code);
        if (ContentRadio(static_cast<std::size_t>(row), column).Checked()) {
            line.row = row;
            break;
        }
    }
    if (LeftRadio(column).Checked())
        line.scroll = layout::kScrollLeft;
    else if (RightRadio(column).Checked())
        line.scroll = layout::kScrollRight;
    return line;
}

// The conversion decides what each control shows; the order in which the controls are set
// is the window's, because every change of a radio or the check box runs the line rules.
void Tfvarlo::LoadSettings() {
    layout::RecordHeader header{0, nullptr};
    BlockGuard guard(platform_, header);
    const uint32_t port = platform_.LoadRegistry(header);
    const std::optional<layout::WindowLayout> stored = layout::RecordToWindow(port, header);
    if (!stored) {
        // The port list keeps its "LPT1" and the custom port address its 0.
        const layout::WindowLayout defaults = layout::DefaultWindowLayout();
        DisplayBothCheckBox.SetChecked(true);
        Page1Delay.SetText(defaults.delayTexts[0]);
        Page2Delay.SetText(defaults.delayTexts[1]);
        for (int line = 1; line <= layout::kLineCount; ++line) SetLine(line, defaults.lines[line - 1]);
        return;
    }

    SetLine(1, stored->lines[0]);
    SetLine(2, stored->lines[1]);
    Page1Delay.SetText(stored->delayTexts[0]);
    DisplayBothCheckBox.SetChecked(false);
    Page2Delay.SetText("0");
    if (stored->bothPages) {
        DisplayBothCheckBox.SetChecked(true);
        SetLine(3, stored->lines[2]);
        SetLine(4, stored->lines[3]);
        Page2Delay.SetText(stored->delayTexts[1]);
    }
    ComboBox1.SetText(stored->portText);
    if (stored->portText == layout::kPortTextOther) customPortAddress_ = stored->customPort;
}

void Tfvarlo::SetLine(int line, const layout::LineState& state) {
    ContentRadio(static_cast<std::size_t>(state.row), line).SetChecked(true);
    if (state.scroll == layout::kScrollLeft)
        LeftRadio(line).SetChecked(true);
    else if (state.scroll == layout::kScrollRight)
        RightRadio(line).SetChecked(true);
}

bool Tfvarlo::SaveSettings() {
    constexpr const char* kPage1Refused = "The Page 1 Delay Time value must be a number greater than zero.";
    constexpr const char* kPage2Refused = "The Page 2 Delay Time value must be a number greater than zero.";

    const layout::DelayReading page1 = layout::ReadDelayText(Page1Delay.Text());
    if (page1.outcome == layout::DelayReading::kRefused) return Refuse(App(), kPage1Refused);
    if (page1.outcome == layout::DelayReading::kNotANumber) throw ui::Error(page1.conversionError);
    const int32_t page1Seconds = page1.seconds;

    layout::WindowLayout shown;
    shown.bothPages = DisplayBothCheckBox.Checked();
    int32_t page2Seconds = 0;
    if (shown.bothPages) {
        const layout::DelayReading page2 = layout::ReadDelayText(Page2Delay.Text());
        if (page2.outcome == layout::DelayReading::kRefused) return Refuse(App(), kPage2Refused);
        if (page2.outcome == layout::DelayReading::kNotANumber) throw ui::Error(page2.conversionError);
        page2Seconds = page2.seconds;
    }

    // Only the list's own entries name a port; anything typed into the box is refused.
    shown.portText = ComboBox1.Text();
    if (shown.portText != layout::kPortTextLpt1 && shown.portText != layout::kPortTextLpt2 &&
        shown.portText != layout::kPortTextOther)
        return Refuse(App(), "Choose LPT1, LPT2 or Other as the parallel port.");
    // "Other" with no address would store port 0, which loads as nothing stored at all.
    if (shown.portText == layout::kPortTextOther && customPortAddress_ == 0)
        return Refuse(App(), kNoOtherAddress);
    shown.customPort = customPortAddress_;
    for (int line = 1; line <= layout::kLineCount; ++line) shown.lines[line - 1] = ShownLine(line);
    const layout::LayoutRecord record =
        layout::WindowToRecord(shown, static_cast<uint32_t>(page1Seconds), static_cast<uint32_t>(page2Seconds));

    {
        layout::RecordHeader header{0, nullptr};
        BlockGuard guard(platform_, header);
        header.pages = static_cast<layout::PageEntry*>(platform_.AllocateBlock(layout::kPageBlockBytes));
        if (!header.pages) throw std::bad_alloc();
        // The whole block: an entry past the page count goes out as zeros.
        static_assert(sizeof record.pages == layout::kPageBlockBytes);
        std::memcpy(header.pages, record.pages.data(), layout::kPageBlockBytes);
        header.pageCount = record.pageCount;
        platform_.SaveRegistry(header, record.port);
    }
    // Not every build of the library returns anything meaningful; its own read says what the
    // next start will show.
    if (!StoredAsSaved(record)) return Refuse(App(), kNotStored);
    // The module's values go with the layout, and only once the module window set them.
    if (moduleChosen_) {
        if (!StoreModuleValues(platform_, *moduleChosen_)) return Refuse(App(), kNotStored);
        storedModule_ = *moduleChosen_;
        moduleChosen_.reset();
    }

    const platform::Handle player = platform_.FindWindowByClass(player::kWindowClass);
    const unsigned message = platform_.RegisterMessage(layout::kConfigMessageName);
    if (player == 0) {
        App().MessageBox(kStored, "Update complete!", ui::kMbOk);
    } else if (platform_.SendMessageTo(player, message, 0, 0)) {
        App().MessageBox(std::string(kStored) + "\nThe QUil WinAMP Plugin has been notified.", "Update complete!",
                         ui::kMbOk);
    } else {
        App().MessageBox(std::string(kStored) + "\n" + kPlayerSilent, "Update complete!", ui::kMbOk);
    }
    return true;
}

bool Tfvarlo::StoredAsSaved(const layout::LayoutRecord& saved) {
    layout::RecordHeader header{0, nullptr};
    BlockGuard guard(platform_, header);
    const uint32_t port = platform_.LoadRegistry(header);
    if (port != saved.port || header.pageCount != saved.pageCount || header.pages == nullptr) return false;
    for (int page = 0; page < saved.pageCount; ++page)
        if (!(header.pages[page] == saved.pages[static_cast<std::size_t>(page)])) return false;
    return true;
}

void Tfvarlo::Button1Click(ui::Control*) { SaveSettings(); }

// Closing after a refused save would throw the user's edits away.
void Tfvarlo::Button3Click(ui::Control* sender) {
    if (SaveSettings()) Button2Click(sender);
}

void Tfvarlo::ComboBox1Change(ui::Control*) {
    if (ComboBox1.Text() != layout::kPortTextOther) return;
    if (!portDialog_) throw std::logic_error("the port dialog was never handed over");
    portDialog_->SetOfferedAddress(customPortAddress_);
    if (portDialog_->ShowModal() == ui::mrOk) {
        customPortAddress_ = portDialog_->EnteredPortAddress();
    } else if (customPortAddress_ == 0) {
        // No address yet: "Other" would mean nothing, so fall back to the first port.
        ComboBox1.SetItemIndex(0);
    }
}

}  // namespace forms
