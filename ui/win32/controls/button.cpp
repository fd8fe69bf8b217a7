// Push buttons. Which one Enter presses (the default-button style) is the dialog keys' work.
#include "ui/win32/controls/part.h"
#include "ui/win32/dpi.h"

namespace ui::win32 {

namespace {

class ButtonPart : public ControlPart {
public:
    using ControlPart::ControlPart;

    void Notify(int code) override {
        if (code == BN_CLICKED) site_.Model().UserClick(control_);
    }

    void Create() override {
        const DWORD kind = static_cast<Button&>(control_).IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        CreateChild("BUTTON", kind | WS_TABSTOP | WS_GROUP, 0, control_.Caption(), Scaled(control_.Desc().width),
                    Scaled(control_.Desc().height));
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::Button>(PartSite& s, Control& c) { return Made<ButtonPart>(s, c); }

}  // namespace ui::win32
