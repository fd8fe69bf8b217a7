// The port dialog's logic.
#include "forms/CustomPortDlg.h"

#include <string>
#include <string_view>

#include "layout/digits.h"

namespace forms {

namespace {

constexpr const char* kUsualOtherPort = "03BC";

// The whole text as a hexadecimal port address; 0 when it is not one (0 is never a port).
uint16_t ParsePortAddress(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return 0;
        value = value * 16 + static_cast<uint32_t>(digit);
        if (value > 0xFFFFu) return 0;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

TCustomPortDialog::TCustomPortDialog(ui::Application& app) : ui::Form(app, kCustomPortDialogDesc) {
    using namespace std::placeholders;
    RegisterHandler("FormShow", ui::NotifyEvent(std::bind(&TCustomPortDialog::FormShow, this, _1)));
    RegisterHandler("Button1Click", ui::NotifyEvent(std::bind(&TCustomPortDialog::Button1Click, this, _1)));
    BindEvents();
    enteredPortAddress_ = 0;
}

void TCustomPortDialog::FormShow(ui::Control*) {
    if (offeredAddress_ == 0) {
        ME_Port.SetText(kUsualOtherPort);
        return;
    }
    ME_Port.SetText(layout::Digits(offeredAddress_, 4, 16));
}

// OK has already set the dialog's result; a bad address takes it back so the dialog stays.
void TCustomPortDialog::Button1Click(ui::Control*) {
    enteredPortAddress_ = ParsePortAddress(ME_Port.Text());
    if (enteredPortAddress_ != 0) return;
    SetModalResult(ui::mrNone);
    App().MessageBox("You must enter a valid non-zero hexadecimal number", "Error", ui::kMbIconError);
}

}  // namespace forms
