// The control rules that the window logic relies on live here, once for every form.
#include "ui/model.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

// Cuts the item text of a description into entries at each newline. A null pointer and an empty
// string both give an empty list. "a\nb" and "a\nb\n" both give two entries, because nothing is
// left after the last newline, while "a\n\nb" keeps its empty middle one.
std::vector<std::string> SplitLines(const char* items) {
    std::vector<std::string> out;
    if (!items) return out;
    std::string_view rest(items);
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        // With no newline left, nl is npos and substr takes all that remains, so the last entry is
        // stored before the loop ends.
        out.emplace_back(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace

// ---- Control

Control::Control(Form& form, const ControlDesc& desc, Control* parent)
    : caption_(desc.caption ? desc.caption : ""),
      form_(form),
      desc_(desc),
      parent_(parent),
      name_(desc.name),
      enabled_((desc.flags & kDisabled) == 0 && (desc.kind != Kind::Timer || (desc.flags & kTimerOff) == 0)),
      visible_((desc.flags & kHidden) == 0) {}

// A timer keeps its running state in the same flag but reports it as Prop::Timer, so a view can
// tell starting a timer from enabling a control. Setting the value it already has reports nothing.
void Control::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Changed(GetKind() == Kind::Timer ? Prop::Timer : Prop::Enabled);
}

void Control::SetVisible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    Changed(Prop::Visible);
}

void Control::SetCaption(std::string_view caption) {
    if (caption_ == caption) return;
    caption_ = std::string(caption);
    Changed(Prop::Caption);
}

// Goes through the form, which calls its change listeners first and then the view. The field must
// hold its new value before this call, since both may read it.
void Control::Changed(Prop prop) { form_.NotifyControl(*this, prop); }

// Example: designed at top 260 in a client height of 300, a bottom-anchored control stands at 260
// + 340 - 300 = 300 once the height is 340. A control with a parent keeps its designed top, as
// that counts from the parent and not from the form.
int Control::Top() const {
    if (!(desc_.flags & kAnchorBottom) || parent_) return desc_.top;
    return desc_.top + form_.ClientHeight() - form_.Desc().clientHeight;
}

// ---- RadioButton

RadioButton::RadioButton(Form& form, const ControlDesc& desc, Control* parent)
    : Control(form, desc, parent), checked_((desc.flags & kChecked) != 0) {}

// The group is the radio buttons of this form with the same parent; those directly on the form
// share the null parent and so form one group. Setting false leaves the group with nothing checked
// and runs no OnClick.
void RadioButton::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    if (value) {
        for (const auto& c : OwnerForm().Controls()) {
            auto* other = dynamic_cast<RadioButton*>(c.get());
            // Testing checked_ here means that only a button that really loses its mark reports a
            // change.
            if (other && other != this && other->Parent() == Parent() && other->checked_) {
                other->checked_ = false;
                other->Changed(Prop::Checked);
            }
        }
    }
    Changed(Prop::Checked);
    // Comes last, so the handler finds the group settled and the listeners and the view already
    // told.
    if (value && OnClick) OnClick(this);
}

// ---- CheckBox

CheckBox::CheckBox(Form& form, const ControlDesc& desc, Control* parent)
    : Control(form, desc, parent), checked_((desc.flags & kChecked) != 0) {}

// OnClick runs for checking and unchecking, and also when code rather than the user makes the
// change. A handler that sets the same box to the value it already has ends at the first test,
// which stops the recursion.
void CheckBox::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    Changed(Prop::Checked);
    if (OnClick) OnClick(this);
}

// ---- ComboBox

ComboBox::ComboBox(Form& form, const ControlDesc& desc, Control* parent)
    : Control(form, desc, parent), items_(SplitLines(desc.items)), text_(desc.caption ? desc.caption : "") {}

// There is no test for equal text: even the same text drops the selection and is reported. The
// text is not looked up in the items, so the index becomes -1 even if an entry matches.
void ComboBox::SetText(std::string_view text) {
    // Like the window's own edit field: the text changes, the list selection is dropped.
    text_ = std::string(text);
    itemIndex_ = -1;
    Changed(Prop::Text);
}

// -1 means no selection and empties the text. With three items, 2 picks the last and 3 throws,
// leaving index and text as they were.
void ComboBox::SetItemIndex(int index) {
    // The size is cast to int because in an unsigned comparison an index of -1 would count as a
    // huge number and be refused.
    if (index < -1 || index >= static_cast<int>(items_.size())) throw std::out_of_range("item index");
    itemIndex_ = index;
    text_ = index < 0 ? std::string() : items_[static_cast<std::size_t>(index)];
    Changed(Prop::ItemIndex);
}

// The old index would point into a list that is gone, so it is dropped along with it. The one
// Items notice stands for both changes.
void ComboBox::SetItems(std::vector<std::string> items) {
    if (items == items_) return;
    items_ = std::move(items);
    itemIndex_ = -1;
    Changed(Prop::Items);
}

// ---- Image, Timer

Image::Image(Form& form, const ControlDesc& desc, Control* parent) : Control(form, desc, parent) {
    if (desc.picture) picture_.resource = desc.picture;
}

void Image::SetPicture(const ui::Picture& picture) {
    picture_ = picture;  // assigned again even when equal: the window repaints
    Changed(Prop::Picture);
}

MenuItem::MenuItem(Form& form, const ControlDesc& desc, Control* parent)
    : Control(form, desc, parent), checked_((desc.flags & kChecked) != 0) {}

// Unlike a check box, this runs no OnClick, and UserClick does not toggle a menu item either: its
// handler has to set the mark.
void MenuItem::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    Changed(Prop::Checked);
}

void LcdDisplay::SetFrame(LcdFrame frame) {
    const auto cells = static_cast<std::size_t>(frame.rows * frame.columns);
    // The signs are tested apart from the product, since -2 rows of -16 columns would also give 32
    // and match 32 cells. A refused frame leaves the old one in place.
    if (frame.columns < 1 || frame.rows < 1 || frame.cells.size() != cells)
        throw std::logic_error("display frame does not fill its rows");
    // The comparison covers the text too, so a frame with the same dots but other text is still
    // stored and reported.
    if (frame == frame_) return;
    frame_ = std::move(frame);
    Changed(Prop::Frame);
}

Timer::Timer(Form& form, const ControlDesc& desc, Control* parent) : Control(form, desc, parent) {}

// ---- Application

int Application::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    return host_.MessageBox(nullptr, text, caption, style);
}

// Guard brings exceptions from handlers here. "No port" is shown as "No port."; an empty message
// stays empty.
void Application::ShowException(const std::exception& e) {
    std::string msg = e.what();
    // The standard box ends every message with a full stop.
    if (!msg.empty() && msg.back() != '.') msg += '.';
    host_.ShowException(msg, title_);
}

void Application::Terminate() {
    host_.Terminate();
}

// ---- Form

Form::Form(Application& app, const FormDesc& desc, Form* owner)
    : app_(app),
      desc_(desc),
      owner_(owner),
      name_(desc.name),
      caption_(desc.caption),
      clientWidth_(desc.clientWidth),
      clientHeight_(desc.clientHeight),
      border_(desc.border) {
    // Controls are built in the order of the description, and a parent is looked up among those
    // already built, so it must be listed before its children. Form and controls keep references
    // into the description, which must therefore outlive them.
    for (const auto& d : desc.controls) {
        Control* parent = nullptr;
        if (d.parent) {
            parent = Find(d.parent);
            if (!parent) throw std::logic_error(std::string("parent not yet described: ") + d.parent);
        }
        std::unique_ptr<Control> c;
        switch (d.kind) {
            case Kind::RadioButton: c = std::make_unique<RadioButton>(*this, d, parent); break;
            case Kind::CheckBox: c = std::make_unique<CheckBox>(*this, d, parent); break;
            case Kind::MaskEdit: c = std::make_unique<MaskEdit>(*this, d, parent); break;
            case Kind::ComboBox: c = std::make_unique<ComboBox>(*this, d, parent); break;
            case Kind::Image: c = std::make_unique<Image>(*this, d, parent); break;
            case Kind::Button: c = std::make_unique<Button>(*this, d, parent); break;
            case Kind::Timer: c = std::make_unique<Timer>(*this, d, parent); break;
            case Kind::MenuItem: c = std::make_unique<MenuItem>(*this, d, parent); break;
            case Kind::LcdDisplay: c = std::make_unique<LcdDisplay>(*this, d, parent); break;
            default: c = std::make_unique<Control>(*this, d, parent); break;
        }
        // Names are unique within a form. The map holds plain pointers; they stay valid as
        // controls_ grows, because the vector moves the owning pointers and not the controls.
        if (!byName_.emplace(c->Name(), c.get()).second) throw std::logic_error("duplicate control " + c->Name());
        controls_.push_back(std::move(c));
    }
    // The first form built while there is no main form becomes it, and closing that one ends the
    // application.
    if (!app_.mainForm_) app_.mainForm_ = this;
    // Created last, so the host finds every control in place. Handlers are not attached yet;
    // BindEvents does that later.
    view_ = app_.GetHost().CreateView(*this);
}

Form::~Form() {
    // The view goes first, while the controls, handlers and listeners it could reach through the
    // form still exist.
    view_.reset();
    if (app_.mainForm_ == this) app_.mainForm_ = nullptr;
}

Control* Form::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// A null name means the description wants no handler and gives an empty function. An unknown name
// throws, so a misspelt one shows at binding and not as a silent event.
template <class M>
typename M::mapped_type Form::Lookup(const M& map, const char* name) const {
    if (!name) return {};
    auto it = map.find(std::string_view(name));
    if (it == map.end()) throw std::logic_error(name_ + ": no handler named " + name);
    return it->second;
}

// Call it after all RegisterHandler calls: it copies the functions, so a later registration does
// not reach the events. It also empties each event here that the description does not name, even
// one assigned by hand before.
void Form::BindEvents() {
    OnClose = Lookup(closes_, desc_.onClose);
    OnMouseMove = Lookup(moves_, desc_.onMouseMove);
    OnShow = Lookup(notify_, desc_.onShow);
    for (const auto& c : controls_) {
        const auto& d = c->Desc();
        c->OnClick = Lookup(notify_, d.onClick);
        c->OnMouseMove = Lookup(moves_, d.onMouseMove);
        c->OnMouseDown = Lookup(buttons_, d.onMouseDown);
        c->OnMouseUp = Lookup(buttons_, d.onMouseUp);
        if (auto* combo = dynamic_cast<ComboBox*>(c.get())) combo->OnChange = Lookup(notify_, d.onChange);
        if (auto* timer = dynamic_cast<Timer*>(c.get())) timer->OnTimer = Lookup(notify_, d.onTimer);
    }
}

void Form::SetClientWidth(int w) {
    clientWidth_ = w;
    FormChanged(FormProp::ClientSize);
}

// The top of bottom-anchored controls follows this height, yet only ClientSize is reported, with
// no notice for each control.
void Form::SetClientHeight(int h) {
    clientHeight_ = h;
    FormChanged(FormProp::ClientSize);
}

void Form::SetBorder(BorderStyle b) {
    border_ = b;
    FormChanged(FormProp::Border);
}

void Form::Show() {
    visible_ = true;
    app_.GetHost().Show(*this);
}

int Form::ShowModal() {
    if (inModal_) throw std::logic_error("form is already modal");
    // Cleared before the host's loop, which runs until the result is set: one left from an earlier
    // showing would end it at once.
    modalResult_ = mrNone;
    inModal_ = true;
    visible_ = true;
    // Clears both flags even when RunModal throws; otherwise the next ShowModal would be refused
    // as already modal.
    struct Reset {
        Form& f;
        ~Reset() {
            f.inModal_ = false;
            f.visible_ = false;
        }
    } reset{*this};
    app_.GetHost().RunModal(*this);
    return modalResult_;
}

// A modal form is not hidden here: setting the result lets RunModal end, and ShowModal then clears
// the flags. A form shown with Show is hidden directly. In both cases OnClose can keep it open
// with CloseAction::None.
void Form::Close() {
    CloseAction action = CloseAction::Hide;
    if (inModal_) {
        if (OnClose) OnClose(this, action);
        // A result that is already set, such as mrOk from a button, is kept; only an unanswered
        // dialog becomes mrCancel.
        if (action != CloseAction::None && modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    if (OnClose) OnClose(this, action);
    if (action == CloseAction::None) return;
    if (app_.MainForm() == this) {
        app_.Terminate();
    }
    visible_ = false;
    app_.GetHost().Hide(*this);
}

void Form::Shown() {
    Guard([&] {
        if (OnShow) OnShow(nullptr);
    });
}

// Radio buttons and check boxes run OnClick from SetChecked, so it is not called again here.
// Clicking a radio button that is already checked does nothing.
void Form::UserClick(Control& control) {
    Guard([&] {
        if (!control.Enabled()) return;
        switch (control.GetKind()) {
            case Kind::RadioButton: static_cast<RadioButton&>(control).SetChecked(true); break;
            case Kind::CheckBox: {
                auto& box = static_cast<CheckBox&>(control);
                box.SetChecked(!box.Checked());
                break;
            }
            case Kind::Button: {
                auto& button = static_cast<Button&>(control);
                // Set before the handler runs, so the handler can still replace the result or put
                // back mrNone to keep the dialog open.
                if (button.ModalResult() != mrNone) modalResult_ = button.ModalResult();
                if (button.OnClick) button.OnClick(&button);
                break;
            }
            default:
                if (control.OnClick) control.OnClick(&control);
                break;
        }
    });
}

// An index out of range throws inside Guard: the exception box shows it and OnChange does not run.
void Form::UserPick(ComboBox& combo, int index) {
    Guard([&] {
        combo.SetItemIndex(index);
        if (combo.OnChange) combo.OnChange(&combo);
    });
}

// Makes the same change as SetText but calls the listeners itself, because Changed would also send
// the text back to the view.
void Form::UserEdit(ComboBox& combo, std::string_view text) {
    Guard([&] {
        combo.text_ = std::string(text);
        combo.itemIndex_ = -1;
        for (const auto& listen : listeners_) listen(combo);  // the window shows it already
        if (combo.OnChange) combo.OnChange(&combo);
    });
}

void Form::UserMouseMove(Control* control, ShiftState shift, int x, int y) {
    Guard([&] {
        if (!control) {
            if (OnMouseMove) OnMouseMove(nullptr, shift, x, y);
        } else if (control->Enabled() && control->OnMouseMove) {
            control->OnMouseMove(control, shift, x, y);
        }
    });
}

void Form::UserMouseDown(Control& control, MouseButton button, ShiftState shift, int x, int y) {
    Guard([&] {
        if (control.Enabled() && control.OnMouseDown) control.OnMouseDown(&control, button, shift, x, y);
    });
}

void Form::UserMouseUp(Control& control, MouseButton button, ShiftState shift, int x, int y) {
    Guard([&] {
        if (control.Enabled() && control.OnMouseUp) control.OnMouseUp(&control, button, shift, x, y);
    });
}

// A tick that arrives after the timer was switched off is dropped.
void Form::TimerTick(Timer& timer) {
    Guard([&] {
        if (timer.Enabled() && timer.OnTimer) timer.OnTimer(&timer);
    });
}

// An exception from OnClose leaves Close before it sets a result or hides the form, and then shows
// in the exception box.
void Form::UserClose() {
    Guard([&] { Close(); });
}

}  // namespace ui
