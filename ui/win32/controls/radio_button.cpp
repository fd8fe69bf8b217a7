// Radio buttons: non-automatic buttons whose state the model keeps. The first of each
// container starts its group; only the checked one is a tab stop, as in a dialog.
#include "ui/win32/controls/part.h"

namespace ui::win32 {

namespace {

class RadioPart : public TypedPart<RadioButton> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        DWORD style = BS_RADIOBUTTON;
        if (model_.Checked()) style |= WS_TABSTOP;
        if (FirstOfContainer()) style |= WS_GROUP;
        CreateChild("BUTTON", style, 0, control_.Caption(), control_.Desc().width, control_.Desc().height);
        SendMessageA(hwnd_, BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    void Mirror(Prop prop) override {
        if (prop != Prop::Checked) return ControlPart::Mirror(prop);
        SendMessageA(hwnd_, BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        const LONG_PTR style = GetWindowLongPtrA(hwnd_, GWL_STYLE);
        const LONG_PTR next = model_.Checked() ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        if (next != style) SetWindowLongPtrA(hwnd_, GWL_STYLE, next);
    }

    void Notify(int code) override {
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && !model_.Checked()) site_.Model().UserClick(control_);
    }

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg != WM_SETFOCUS || GetKeyState(VK_LBUTTON) < 0) return false;
        // Reached with the arrow keys: selecting is choosing.
        result = CallStandard(msg, wParam, lParam);
        if (!model_.Checked()) site_.Model().UserClick(control_);
        return true;
    }

private:
    bool FirstOfContainer() const {
        for (const auto& c : site_.Model().Controls()) {
            if (c.get() == &control_) return true;
            if (c->GetKind() == Kind::RadioButton && c->Parent() == control_.Parent()) return false;
        }
        return true;
    }

};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::RadioButton>(PartSite& s, Control& c) { return Made<RadioPart>(s, c); }

}  // namespace ui::win32
