// The form toolkit's model: controls with the properties and events the window logic uses.
// It holds the truth; a FormView mirrors it into real windows. No Windows headers here:
// the host build compiles and tests this as it is.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/module_size.h"
#include "ui/desc.h"

namespace ui {

class Form;
class Control;
class Application;

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };
enum class MouseButton { Left = 0, Right = 1, Middle = 2 };
enum class CloseAction { None, Hide, Free, Minimize };
using ShiftState = unsigned;

// Message box styles, with the window system's values.
constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbIconError = 0x10;

enum class Prop { Checked, Enabled, Visible, Text, Picture, ItemIndex, Timer, Caption, Frame, Items };
enum class FormProp { Caption, ClientSize, Border };

// The platform's conversion error and its other user-facing errors: the message is what
// the standard exception box shows.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture is a bitmap resource by name; copying it copies the reference.
struct Picture {
    std::string resource;
    bool Empty() const { return resource.empty(); }
    bool operator==(const Picture&) const = default;
};

using NotifyEvent = std::function<void(Control* sender)>;
using MouseMoveEvent = std::function<void(Control* sender, ShiftState, int x, int y)>;
using MouseButtonEvent = std::function<void(Control* sender, MouseButton, ShiftState, int x, int y)>;
using CloseEvent = std::function<void(Form* sender, CloseAction& action)>;

class FormView {
public:
    virtual ~FormView() = default;
    virtual void ControlChanged(Control& control, Prop prop) = 0;
    virtual void FormChanged(FormProp prop) = 0;
};

class Control {
public:
    Control(Form& form, const ControlDesc& desc, Control* parent);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Kind GetKind() const { return desc_.kind; }
    const ControlDesc& Desc() const { return desc_; }
    Control* Parent() const { return parent_; }
    Form& OwnerForm() const { return form_; }
    // Its top in its container: as designed, or, anchored to the form's bottom, moved by as
    // much as the program changed the form's client height.
    int Top() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);  // runs no handler

    NotifyEvent OnClick;
    MouseMoveEvent OnMouseMove;
    MouseButtonEvent OnMouseDown;
    MouseButtonEvent OnMouseUp;

protected:
    void Changed(Prop prop);
    std::string caption_;

private:
    Form& form_;
    const ControlDesc& desc_;
    Control* parent_;
    std::string name_;
    bool enabled_;
    bool visible_;
};

class RadioButton : public Control {
public:
    RadioButton(Form& form, const ControlDesc& desc, Control* parent);
    bool Checked() const { return checked_; }
    // Checking unchecks the rest of the container's group, then runs OnClick.
    void SetChecked(bool value);

private:
    friend class Form;
    bool checked_;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, const ControlDesc& desc, Control* parent);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);  // OnClick after every change

private:
    bool checked_;
};

// A fixed number of places, each a character the mask admits or a blank.
class EditMask {
public:
    explicit EditMask(std::string_view mask);
    int Places() const { return static_cast<int>(places_.size()); }
    bool Admits(int place, char c) const;
    std::string Fit(std::string_view text) const;  // N characters, misfits blanked

private:
    std::string places_;  // one mask character per place
};

class MaskEdit : public Control {
public:
    MaskEdit(Form& form, const ControlDesc& desc, Control* parent);
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);  // placed from the first place, padded with blanks
    const EditMask& Mask() const { return mask_; }

    // Typing, as the user's keys do it: overwrite places; the caret and selection are
    // place indices. A refused character changes neither the text nor the selection; the
    // first accepted one blanks the selected places and goes into the first of them, so no
    // old character stays where the selection was. Typing a key and pasting both come here.
    struct Selection {
        int start, end;
        bool operator==(const Selection&) const = default;
    };
    Selection Type(int caret, int selEnd, std::string_view chars);
    int Backspace(int caret, int selEnd);
    int Delete(int caret, int selEnd);
    // Cut and clear: the selected places go blank; at a bare caret nothing changes.
    int Clear(int caret, int selEnd);
    // Text another program sets: the characters the places admit, in their order from the
    // first place, the places left over blank, as if typed into an empty field.
    void Retype(std::string_view text);
    // The window's text changed in a way no key or message handler saw: the change is taken
    // as typed over what it replaced, so the field holds what typing would have left. It is
    // found from the selection before it when the text fits a replacement of that, else from
    // the caret after it. Returns the selection to show.
    Selection Adopt(std::string_view shown, Selection before, int caret);

private:
    std::pair<int, int> Span(int caret, int selEnd) const;  // the selected places, within the mask
    int BlankOut(int from, int to);                           // blanks places [from, to), returns from
    EditMask mask_;
    std::string text_;
};

class ComboBox : public Control {
public:
    ComboBox(Form& form, const ControlDesc& desc, Control* parent);
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);  // runs no handler
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // runs no handler
    const std::vector<std::string>& Items() const { return items_; }
    // New entries (a list the system gives at run time); the text stays, no handler runs.
    void SetItems(std::vector<std::string> items);

    NotifyEvent OnChange;

private:
    friend class Form;
    std::vector<std::string> items_;
    std::string text_;
    int itemIndex_ = -1;
};

class Image : public Control {
public:
    Image(Form& form, const ControlDesc& desc, Control* parent);
    const ui::Picture& Picture() const { return picture_; }
    void SetPicture(const ui::Picture& picture);  // a copy; an empty picture clears it

private:
    ui::Picture picture_;
};

class Button : public Control {
public:
    using Control::Control;
    int ModalResult() const { return Desc().modalResult; }
    bool IsDefault() const { return (Desc().flags & kDefault) != 0; }
    bool IsCancel() const { return (Desc().flags & kCancel) != 0; }
};

// A menu item that can carry a check mark.
class MenuItem : public Control {
public:
    MenuItem(Form& form, const ControlDesc& desc, Control* parent);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);  // runs no handler

private:
    bool checked_;
};

// The picture of a character module of two or four rows: the dot pattern each cell shows,
// and its text, what the module shows in ASCII, the rows joined by CR LF.
using LcdPattern = std::array<uint8_t, 8>;  // eight rows, top first; bit 4 the leftmost dot
struct LcdFrame {
    int columns = 16;
    int rows = display::kMinRows;
    std::vector<LcdPattern> cells = std::vector<LcdPattern>(display::kMinRows * 16);  // row after row
    std::string text = std::string(16, ' ') + "\r\n" + std::string(16, ' ');

    bool operator==(const LcdFrame&) const = default;
};

class LcdDisplay : public Control {
public:
    using Control::Control;
    const LcdFrame& Frame() const { return frame_; }
    const std::string& Text() const { return frame_.text; }
    // Throws when the cells do not fill the rows; an equal frame changes nothing.
    void SetFrame(LcdFrame frame);

private:
    LcdFrame frame_;
};

class Timer : public Control {
public:
    Timer(Form& form, const ControlDesc& desc, Control* parent);
    int Interval() const { return Desc().interval; }
    NotifyEvent OnTimer;
};

class Application {
public:
    explicit Application(class Host& host) : host_(host) {}
    Host& GetHost() const { return host_; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    Form* MainForm() const { return mainForm_; }
    int MessageBox(const std::string& text, const std::string& caption, unsigned style);
    void ShowException(const std::exception& e);
    void Terminate();

private:
    friend class Form;
    Host& host_;
    std::string title_;
    Form* mainForm_ = nullptr;
};

class Host {
public:
    virtual ~Host() = default;
    virtual std::unique_ptr<FormView> CreateView(Form& form) = 0;
    virtual void Show(Form& form) = 0;
    virtual void Hide(Form& form) = 0;
    // Runs until the form's modal result is not mrNone; the other windows take no input.
    virtual void RunModal(Form& form) = 0;
    virtual int MessageBox(Form* owner, const std::string& text, const std::string& caption, unsigned style) = 0;
    virtual void ShowException(const std::string& message, const std::string& title) = 0;
    virtual void Terminate() = 0;
    // Shows the main form and serves messages until the application terminates.
    virtual void Run(Form& mainForm) = 0;
};

class Form {
public:
    Form(Application& app, const FormDesc& desc, Form* owner = nullptr);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormDesc& Desc() const { return desc_; }
    const std::string& Name() const { return name_; }
    Application& App() const { return app_; }
    Form* Owner() const { return owner_; }

    Control* Find(std::string_view name) const;
    template <class T>
    T& Get(std::string_view name) const {
        auto* c = dynamic_cast<T*>(Find(name));
        if (!c) throw std::logic_error("no such control: " + std::string(name));
        return *c;
    }
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);  // runs no handler
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    BorderStyle Border() const { return border_; }
    void SetBorder(BorderStyle b);
    bool Visible() const { return visible_; }

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    int ShowModal();
    void Show();
    void Close();

    CloseEvent OnClose;
    NotifyEvent OnShow;
    MouseMoveEvent OnMouseMove;

    // What the user does. The window system's binding and the tests both come in here;
    // an exception from a handler goes to the standard exception box.
    void UserClick(Control& control);
    void UserPick(ComboBox& combo, int index);
    void UserEdit(ComboBox& combo, std::string_view text);
    void UserMouseMove(Control* control, ShiftState shift, int x, int y);
    void UserMouseDown(Control& control, MouseButton button, ShiftState shift, int x, int y);
    void UserMouseUp(Control& control, MouseButton button, ShiftState shift, int x, int y);
    void TimerTick(Timer& timer);
    void UserClose();
    void Shown();  // the window became visible: OnShow
    template <class F>
    void Guard(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            app_.ShowException(e);
        }
    }

    FormView* View() const { return view_.get(); }
    void NotifyControl(Control& c, Prop p) {
        for (const auto& listen : listeners_) listen(c);
        if (view_) view_->ControlChanged(c, p);
    }
    // Runs after every change of a control's state, whoever made it (the user's typing into
    // a combo box too). A listener must not change this form's controls.
    void AddChangeListener(std::function<void(Control&)> listener) { listeners_.push_back(std::move(listener)); }

protected:
    // Attaches every handler that the description names; throws on a name nobody registered.
    void RegisterHandler(std::string name, NotifyEvent h) { notify_[std::move(name)] = std::move(h); }
    // The form's own click and timer handlers by the names its description gives them.
    template <class F>
    void BindHandlers(F* self, std::initializer_list<std::pair<const char*, void (F::*)(Control*)>> handlers) {
        for (const auto& [name, method] : handlers)
            RegisterHandler(name, NotifyEvent([self, method = method](Control* c) { (self->*method)(c); }));
    }
    void RegisterHandler(std::string name, MouseMoveEvent h) { moves_[std::move(name)] = std::move(h); }
    void RegisterHandler(std::string name, MouseButtonEvent h) { buttons_[std::move(name)] = std::move(h); }
    void RegisterHandler(std::string name, CloseEvent h) { closes_[std::move(name)] = std::move(h); }
    void BindEvents();

private:
    void FormChanged(FormProp p) {
        if (view_) view_->FormChanged(p);
    }
    template <class M>
    typename M::mapped_type Lookup(const M& map, const char* name) const;

    Application& app_;
    const FormDesc& desc_;
    Form* owner_;
    std::string name_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<std::string, Control*, std::less<>> byName_;
    std::string caption_;
    int clientWidth_, clientHeight_;
    BorderStyle border_;
    bool visible_ = false;
    bool inModal_ = false;
    int modalResult_ = mrNone;
    std::unique_ptr<FormView> view_;
    std::map<std::string, NotifyEvent, std::less<>> notify_;
    std::map<std::string, MouseMoveEvent, std::less<>> moves_;
    std::map<std::string, MouseButtonEvent, std::less<>> buttons_;
    std::map<std::string, CloseEvent, std::less<>> closes_;
    std::vector<std::function<void(Control&)>> listeners_;
};

}  // namespace ui
