// The "Other Parallel Port" dialog: the user types a hexadecimal I/O address.
#pragma once

#include <cstdint>

#include "ui/model.h"

namespace forms {

extern const ui::FormDesc kCustomPortDialogDesc;

class TCustomPortDialog : public ui::Form {
public:
    explicit TCustomPortDialog(ui::Application& app);

    uint16_t EnteredPortAddress() const { return enteredPortAddress_; }
    // The address the dialog offers when it is shown; 0 offers the usual 03BC.
    void SetOfferedAddress(uint16_t address) { offeredAddress_ = address; }

    ui::Control& Label1 = Get<ui::Control>("Label1");
    ui::MaskEdit& ME_Port = Get<ui::MaskEdit>("ME_Port");
    ui::Control& Label2 = Get<ui::Control>("Label2");
    ui::Control& Label3 = Get<ui::Control>("Label3");
    ui::Button& Button1 = Get<ui::Button>("Button1");
    ui::Button& Button2 = Get<ui::Button>("Button2");

    void FormShow(ui::Control* sender);
    void Button1Click(ui::Control* sender);

private:
    uint16_t enteredPortAddress_ = 0;
    uint16_t offeredAddress_ = 0;
};

}  // namespace forms
