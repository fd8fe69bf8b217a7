// Loading the stored layout into the window, saving it back and notifying the player.
#include "forms/Winampform.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "forms/CustomPortDlg.h"
#include "layout/convert.h"
#include "layout/record.h"

namespace forms {

namespace {

constexpr const char* kPlayerWindowClass = "Winamp v1.x";
constexpr const char* kConfigMessageName = "QUIL_Config";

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

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

// A decimal integer with an optional sign, or the conversion error the user is shown.
int32_t ToInteger(std::string_view text) {
    const auto fail = [&] {
        std::string message = "'";
        message.append(text);
        message += "' is not a valid integer value";
        return ui::Error(message);
    };
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) throw fail();
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') throw fail();
        value = value * 10 + (c - '0');
        if (value > limit) throw fail();
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// The input is refused: the user is told why and nothing is stored.
bool Refuse(ui::Application& app, const char* text) {
    app.MessageBox(text, "Error", ui::kMbIconError);
    return false;
}

// The order rows are asked in when a column is read back.
constexpr int32_t kReadOrder[] = {16, 10, 11, 17, 12, 15, 18, 13, 14, 19, 20};

}  // namespace

DelayReading ReadDelayField(std::string_view fieldText) {
    DelayReading reading;
    const std::string_view text = TrimControls(fieldText);
    if (text.empty()) return reading;
    try {
        reading.seconds = ToInteger(text);
    } catch (const ui::Error& e) {
        reading.outcome = DelayReading::kNotANumber;
        reading.conversionError = e.what();
        return reading;
    }
    reading.outcome = reading.seconds < 1 ? DelayReading::kRefused : DelayReading::kSeconds;
    return reading;
}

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

void Tfvarlo::LoadSettings() {
    layout::RecordHeader header{0, nullptr};
    BlockGuard guard(platform_, header);
    const uint32_t port = platform_.LoadRegistry(header);
    // A library that says it stored something but hands over no block gets the defaults.
    if (port == layout::kPortNone || header.pageCount < 1 || header.pages == nullptr) {
        const layout::LayoutRecord defaults = layout::DefaultRecord();
        const layout::PageEntry& page1 = defaults.pages[0];
        const layout::PageEntry& page2 = defaults.pages[1];
        DisplayBothCheckBox.SetChecked(true);
        Page1Delay.SetText(layout::DelayText(page1.delayMs));
        Page2Delay.SetText(layout::DelayText(page2.delayMs));
        SetLine(1, page1.topContent, page1.topScroll);
        SetLine(2, page1.bottomContent, page1.bottomScroll);
        SetLine(3, page2.topContent, page2.topScroll);
        SetLine(4, page2.bottomContent, page2.bottomScroll);
        return;
    }

    const layout::PageEntry& page1 = header.pages[0];
    SetLine(1, page1.topContent, page1.topScroll);
    SetLine(2, page1.bottomContent, page1.bottomScroll);
    Page1Delay.SetText(layout::DelayText(page1.delayMs));
    DisplayBothCheckBox.SetChecked(false);
    Page2Delay.SetText("0");
    if (header.pageCount >= 2) {
        const layout::PageEntry& page2 = header.pages[1];
        DisplayBothCheckBox.SetChecked(true);
        SetLine(3, page2.topContent, page2.topScroll);
        SetLine(4, page2.bottomContent, page2.bottomScroll);
        Page2Delay.SetText(layout::DelayText(page2.delayMs));
    }

    const auto choice = layout::PortChoiceForValue(port);  // port 0 went to the defaults
    ComboBox1.SetText(choice->text);
    if (choice->text == layout::kPortTextOther) customPortAddress_ = choice->customPort;
}

void Tfvarlo::SetLine(int line, int32_t content, int32_t scroll) {
    const layout::LineState state = layout::LineFromCodes(content, scroll);
    ContentRadio(static_cast<std::size_t>(state.row), line).SetChecked(true);
    if (state.scroll == layout::kScrollLeft)
        LeftRadio(line).SetChecked(true);
    else if (state.scroll == layout::kScrollRight)
        RightRadio(line).SetChecked(true);
}

bool Tfvarlo::SaveSettings() {
    constexpr const char* kPage1Refused = "The Page 1 Delay Time value must be a number greater than zero.";
    constexpr const char* kPage2Refused = "The Page 2 Delay Time value must be a number greater than zero.";

    const DelayReading page1 = ReadDelayField(Page1Delay.Text());
    if (page1.outcome == DelayReading::kRefused) return Refuse(App(), kPage1Refused);
    if (page1.outcome == DelayReading::kNotANumber) throw ui::Error(page1.conversionError);
    const int32_t page1Seconds = page1.seconds;

    layout::WindowLayout shown;
    shown.bothPages = DisplayBothCheckBox.Checked();
    int32_t page2Seconds = 0;
    if (shown.bothPages) {
        const DelayReading page2 = ReadDelayField(Page2Delay.Text());
        if (page2.outcome == DelayReading::kRefused) return Refuse(App(), kPage2Refused);
        if (page2.outcome == DelayReading::kNotANumber) throw ui::Error(page2.conversionError);
        page2Seconds = page2.seconds;
    }

    // Only the list's own entries name a port; anything typed into the box is refused.
    shown.portText = ComboBox1.Text();
    if (shown.portText != layout::kPortTextLpt1 && shown.portText != layout::kPortTextLpt2 &&
        shown.portText != layout::kPortTextOther)
        return Refuse(App(), "Choose LPT1, LPT2 or Other as the parallel port.");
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

    const platform::Handle player = platform_.FindWindowByClass(kPlayerWindowClass);
    const unsigned message = platform_.RegisterMessage(kConfigMessageName);
    if (player != 0) {
        platform_.SendMessageTo(player, message, 0, 0);
        App().MessageBox("Registry has been updated with new settings.\nThe QUil WinAMP Plugin has been notified.",
                         "Update complete!", ui::kMbOk);
    } else {
        App().MessageBox("Registry has been updated with new settings.", "Update complete!", ui::kMbOk);
    }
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
