// The check box: a non-automatic button whose state the model keeps; a click toggles it there.
#include "ui/win32/controls/part.h"
#include "ui/win32/dpi.h"

namespace ui::win32 {

namespace {

class CheckBoxPart : public TypedPart<CheckBox> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        DWORD style = BS_CHECKBOX | WS_TABSTOP | WS_GROUP;
        if (control_.Desc().flags & kLeftText) style |= BS_LEFTTEXT;
        CreateChild("BUTTON", style, 0, control_.Caption(), Scaled(control_.Desc().width), Scaled(control_.Desc().height));
        // Needs the window from CreateChild: the caption goes in at creation, but the check mark
        // can only be set by a message afterwards.
        Mirror(Prop::Checked);
    }

    void Mirror(Prop prop) override {
        if (prop != Prop::Checked) return ControlPart::Mirror(prop);
        // BM_SETCHECK sends no BN_CLICKED, so copying the model's state into the window does not
        // come back through Notify as a user's click.
        SendMessageA(hwnd_, BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    void Notify(int code) override {
        if (code == BN_CLICKED) site_.Model().UserClick(control_);
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::CheckBox>(PartSite& s, Control& c) { return Made<CheckBoxPart>(s, c); }

}  // namespace ui::win32
