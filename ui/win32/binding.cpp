/*
 * Builds the native windows for a form model, keeps them in step with it, and turns window
 * messages back into calls on the model. Realize creates the menu first, which gives out the ids,
 * then the form window, then its children. After that, model changes arrive through ControlChanged
 * and FormChanged, and user actions leave through HandleContainer, HandleControl and
 * HandleCommand. The form, panels and group boxes share ContainerProc and are drawn by Paint; the
 * standard controls are subclassed through ControlProc. Both directions share quiet_, which keeps
 * a change made by the model from coming back as a user action.
 */
#include "ui/win32/binding.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

#include "ui/win32/host.h"

namespace ui::win32 {

namespace {

// An id is this base plus the control's index in form_.Controls(), so the third control gets 102,
// and ControlById subtracts the base again. Child windows, menu items and timers all use the same
// numbering, so reordering the list after the windows are built would send messages to the wrong
// control.
constexpr int kFirstId = 100;
constexpr UINT kPickMessage = WM_APP + 1;  // a list pick, delivered once the list has closed
constexpr const char* kPanelClass = "TPanel";
constexpr const char* kGroupBoxClass = "TGroupBox";

// The two symbolic colours are looked up on every call, so they give the system's present setting.
// kColorDefault becomes the window text colour, which makes it a default for text rather than for
// backgrounds.
COLORREF ToColorref(Color c) {
    if (c == clBtnFace) return GetSysColor(COLOR_BTNFACE);
    if (c == kColorDefault) return GetSysColor(COLOR_WINDOWTEXT);
    return static_cast<COLORREF>(c);
}

// These kinds use our own window classes and find their FormWindow through the window's user data;
// the other windowed kinds go through a Slot instead.
bool IsContainer(Kind k) { return k == Kind::Panel || k == Kind::GroupBox; }
// The kinds excluded here never enter hwnds_, so code that may meet one has to look it up with
// find and be ready for no window.
bool IsWindowed(Kind k) {
    return k != Kind::Image && k != Kind::Timer && k != Kind::MainMenu && k != Kind::MenuItem;
}

// A class name is registered once and then shared, so the first registration decides the icon for
// every later form with that name. No background brush is set: WM_ERASEBKGND is answered without
// drawing and Paint fills the whole client area.
void RegisterClassOnce(HINSTANCE inst, const char* name, bool isForm, const char* icon) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(inst, name, &existing)) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &FormWindow::ContainerProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    if (isForm) {
        HICON big = icon ? LoadIconA(inst, icon) : nullptr;
        wc.hIcon = big;
        // LoadIconA gives the large size only, so the small icon is loaded separately at the size
        // the system uses for captions.
        wc.hIconSm = icon ? static_cast<HICON>(LoadImageA(inst, icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                          GetSystemMetrics(SM_CYSMICON), 0))
                          : nullptr;
    }
    if (!RegisterClassExA(&wc)) throw std::runtime_error(std::string("cannot register window class ") + name);
}

// Meant for button-down and button-up messages only; whatever is not right or middle counts as
// left.
MouseButton ButtonOf(UINT msg) {
    switch (msg) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return MouseButton::Right;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return MouseButton::Middle;
        default: return MouseButton::Left;
    }
}

// The MK_ bits are handed on unchanged, so ShiftState has to use the same bit values. The mask
// drops the bits of the extra mouse buttons.
ShiftState ShiftOf(WPARAM wParam) { return static_cast<ShiftState>(wParam & (MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)); }

}  // namespace

// The brush and font come first because building the windows uses them. With `deferred` no window
// exists until ShowWindowNow calls Realize. Registration is last: if Realize throws, the
// destructor does not run, and the host must not be left holding this pointer.
FormWindow::FormWindow(Win32Host& host, Form& form, bool deferred) : host_(host), form_(form) {
    const auto& d = form_.Desc();
    brush_.reset(CreateSolidBrush(ToColorref(d.color)));
    font_.reset(CreateFontA(d.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, d.fontName));
    if (!deferred) Realize();  // cleans up after itself when it throws
    host_.Register(this);
}

// Does nothing when the window already exists. CreateMenu has to run before CreateControls, even
// for a form without a menu, because it fills ids_. After a failure the maps are empty again, so a
// later call starts afresh.
void FormWindow::Realize() {
    if (hwnd_) return;
    try {
        // The menu goes in with the window: setting it afterwards reframes the window twice.
        CreateFormWindow(CreateMenu());
        CreateControls();
    } catch (...) {
        DestroyWindows();
        throw;
    }
}

FormWindow::~FormWindow() {
    host_.Unregister(this);
    DestroyWindows();
}

// Also runs on a half-built form, so it walks what the maps hold rather than the control list.
// Everything that points back to this object is cut before the windows go, because destroying them
// still sends messages.
void FormWindow::DestroyWindows() {
    if (hwnd_) {
        for (const auto& [control, id] : ids_)
            if (control->GetKind() == Kind::Timer) KillTimer(hwnd_.get(), static_cast<UINT_PTR>(id));
        // Hand every window back to its own procedure before the windows go.
        for (auto& [control, slot] : slots_) {
            // The lookup cannot fail: CreateControls records the window before it makes the slot.
            // The table entry holds the address of an element of slots_, so it has to go before
            // slots_ is cleared.
            HWND h = hwnds_.at(control);
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(slot.oldProc));
            SlotOf().erase(h);
        }
        for (const auto& [control, hwnd] : hwnds_)
            if (IsContainer(control->GetKind())) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        // With the user data at zero, ContainerProc passes the messages of the teardown to
        // DefWindowProcA instead of to this object.
        SetWindowLongPtrA(hwnd_.get(), GWLP_USERDATA, 0);
    }
    hwnd_.reset();
    hwnds_.clear();
    slots_.clear();
    ids_.clear();
}

// WS_VISIBLE is left out, so a new form starts hidden and FormChanged has to add the bit back when
// it replaces the style. There is no sizing border in any case. The system menu needs a caption to
// sit in, so a borderless form does not get one.
DWORD FormWindow::FormStyle() const {
    const auto& d = form_.Desc();
    DWORD style = WS_CLIPCHILDREN;
    switch (form_.Border()) {
        case BorderStyle::Single: style |= WS_OVERLAPPED | WS_CAPTION; break;
        case BorderStyle::Dialog: style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME; break;
        case BorderStyle::None: style |= WS_POPUP; break;
    }
    if (d.systemMenu && form_.Border() != BorderStyle::None) style |= WS_SYSMENU;
    return style;
}

// FrameSize computes with this and FormStyle, and the window is created with them; a style added
// in only one of those places would make the client area come out at the wrong size.
DWORD FormWindow::FormExStyle() const {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (form_.Desc().stayOnTop) ex |= WS_EX_TOPMOST;
    if (form_.Border() == BorderStyle::Dialog) ex |= WS_EX_DLGMODALFRAME;
    return ex;
}

void FormWindow::CreateFormWindow(HMENU menu) {
    const auto& d = form_.Desc();
    RegisterClassOnce(host_.Instance(), d.className, true, d.icon);
    HWND owner = nullptr;
    // An owned window stays above its owner. The form's own owner comes first; without one the
    // main form is used, except for the main form itself. If the host knows no window for the
    // chosen form, the new window has no owner.
    if (form_.Owner()) {
        if (auto* w = host_.WindowOf(*form_.Owner())) owner = w->Hwnd();
    } else if (auto* main = form_.App().MainForm(); main && main != &form_) {
        if (auto* w = host_.WindowOf(*main)) owner = w->Hwnd();
    }
    // Created at its final size (and centred, if so designed): every later move of the
    // frame costs a round trip to the window system.
    const SIZE frame = FrameSize(menu != nullptr);
    POINT at{CW_USEDEFAULT, CW_USEDEFAULT};
    if (d.position == Position::ScreenCenter) at = CenteredOrigin(frame);
    HWND hwnd = CreateWindowExA(FormExStyle(), d.className, form_.Caption().c_str(), FormStyle(), at.x, at.y, frame.cx,
                                frame.cy, owner, menu, host_.Instance(), this);
    if (!hwnd) {
        // The menu passes to the window only when creation succeeds, so here it is still ours to
        // destroy.
        if (menu) DestroyMenu(menu);
        throw std::runtime_error("cannot create the window " + form_.Name());
    }
    hwnd_.reset(hwnd);
    // Messages sent during CreateWindowExA found no user data and got default handling. From here
    // on they reach HandleContainer, which tells the form from a panel by comparing with hwnd_, so
    // hwnd_ has to be set first.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    PlaceForClientSize();
}

// The rectangle grows outwards from the client area, so its left and top turn negative. With
// borders of 3 and a caption of 22, a 300 by 200 client becomes {-3, -22, 303, 203}, a frame of
// 306 by 225. A menu is counted as a single row.
SIZE FormWindow::FrameSize(bool withMenu) const {
    RECT r{0, 0, form_.ClientWidth(), form_.ClientHeight()};
    AdjustWindowRectEx(&r, FormStyle(), withMenu, FormExStyle());
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Uses the full size of the primary screen: a 400 by 300 frame on 1920 by 1080 goes to 760, 390. A
// frame larger than the screen gets a negative origin.
POINT FormWindow::CenteredOrigin(SIZE frame) {
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - frame.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - frame.cy) / 2};
}

// Needs an existing window. The first pass sets the computed frame and is skipped when the size
// already fits; the second measures what the client area really became.
void FormWindow::PlaceForClientSize() {
    const SIZE frame = FrameSize(GetMenu(hwnd_.get()) != nullptr);
    RECT now;
    GetWindowRect(hwnd_.get(), &now);
    if (now.right - now.left != frame.cx || now.bottom - now.top != frame.cy)
        SetWindowPos(hwnd_.get(), nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps changes the client height; measure and correct once.
    RECT client;
    GetClientRect(hwnd_.get(), &client);
    // Say 200 is wanted and the menu wraps onto a second row of 20: the client measures 180, dh is
    // 20, and the window grows by that much.
    const int dh = form_.ClientHeight() - (client.bottom - client.top);
    if (dh != 0) {
        RECT w;
        GetWindowRect(hwnd_.get(), &w);
        SetWindowPos(hwnd_.get(), nullptr, 0, 0, w.right - w.left, w.bottom - w.top + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Walks all controls, not just the menu kinds, because each one's id must follow its place in the
// list. For a main menu, File, Open and Exit the ids are 100 to 103; File becomes a popup and
// sends no command, while Open sends 102. Returns null when the form has no main menu.
HMENU FormWindow::CreateMenu() {
    HMENU bar = nullptr;
    std::map<const Control*, HMENU> popups;
    int index = 0;
    for (const auto& c : form_.Controls()) {
        const int id = kFirstId + index++;
        ids_[c.get()] = id;
        if (c->GetKind() == Kind::MainMenu) {
            bar = ::CreateMenu();
            popups[c.get()] = bar;
        } else if (c->GetKind() == Kind::MenuItem) {
            // A menu or submenu has to stand before its items in the control list, or this lookup
            // throws.
            HMENU parent = popups.at(c->Parent());
            const bool hasChildren = std::any_of(form_.Controls().begin(), form_.Controls().end(),
                                                 [&](const auto& o) { return o->Parent() == c.get(); });
            if (hasChildren) {
                HMENU popup = CreatePopupMenu();
                popups[c.get()] = popup;
                AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), c->Caption().c_str());
            } else {
                AppendMenuA(parent, MF_STRING, static_cast<UINT_PTR>(id), c->Caption().c_str());
            }
        }
    }
    return bar;  // the window owns it once created
}

// A null container means the form itself. A container must have its window before its children ask
// for it, so it has to come earlier in the control list; otherwise `at` throws.
HWND FormWindow::ContainerHwnd(const Control* container) const {
    if (!container) return hwnd_.get();
    return hwnds_.at(container);
}

// Plain controls share the form's font; the others get one from ownFonts_, made once for each
// height and underline. The returned font stays ours and must outlive the controls that use it.
HFONT FormWindow::FontFor(const Control& c) {
    const auto& d = c.Desc();
    const bool underline = (d.flags & kUnderline) != 0;
    if (d.fontHeight == 0 && !underline) return font_.get();
    const int height = d.fontHeight ? d.fontHeight : form_.Desc().fontHeight;
    // Doubling the height frees the lowest bit for the underline, and this works for negative
    // heights too: -11 gives -22 plain and -21 underlined, while -12 starts at -24.
    const int key = height * 2 + (underline ? 1 : 0);
    auto& f = ownFonts_[key];
    if (!f)
        f.reset(CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, form_.Desc().fontName));
    return f.get();
}

// The handle belongs to the cache and must not be deleted by the caller. A failed load returns
// null and is tried again on the next call.
HBITMAP FormWindow::Bitmap(const std::string& resource) {
    auto& b = bitmaps_[resource];
    if (!b)
        b.reset(static_cast<HBITMAP>(
            LoadImageA(host_.Instance(), resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return b.get();
}

// Gives the size of a single line. An ampersand is treated as a mnemonic mark, as the static
// control itself does when drawing. An empty caption still gets the font's height and a width of
// 1.
SIZE FormWindow::MeasureLabel(HDC dc, const Control& c) {
    HGDIOBJ old = SelectObject(dc, FontFor(c));
    RECT r{0, 0, 0, 0};
    std::string text = c.Caption();
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    int w = 0, h = tm.tmHeight;
    if (!text.empty()) {
        DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    SelectObject(dc, old);
    return SIZE{std::max(w, 1), h};
}

// Each control goes through the same steps: choose class and style, create, record, subclass, then
// load the model's state. A throw part-way leaves the cleaning up to Realize.
void FormWindow::CreateControls() {
    RegisterClassOnce(host_.Instance(), kPanelClass, false, nullptr);
    RegisterClassOnce(host_.Instance(), kGroupBoxClass, false, nullptr);
    std::map<const Control*, bool> firstRadioSeen;
    // Labels are measured on one memory DC and created at their size: a window DC and a
    // resize per label are round trips to the window system.
    UniqueDc measure(CreateCompatibleDC(nullptr));
    for (const auto& ptr : form_.Controls()) {
        Control& c = *ptr;
        const auto& d = c.Desc();
        const int id = ids_.at(&c);
        if (c.GetKind() == Kind::Timer) {
            // The timer hangs on the form window under the control's id, which is how WM_TIMER
            // finds the control again. A disabled one is started later through Prop::Timer.
            if (c.Enabled()) SetTimer(hwnd_.get(), static_cast<UINT_PTR>(id), static_cast<UINT>(d.interval), nullptr);
            continue;
        }
        if (!IsWindowed(c.GetKind())) continue;

        const char* cls = "STATIC";
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
        DWORD ex = 0;
        std::string text = c.Caption();
        int height = d.height;
        switch (c.GetKind()) {
            case Kind::Label:
                style |= (d.flags & kWordWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP;
                break;
            case Kind::Panel:
                cls = kPanelClass;
                ex |= WS_EX_CONTROLPARENT;
                style |= WS_CLIPCHILDREN;
                break;
            case Kind::GroupBox:
                cls = kGroupBoxClass;
                ex |= WS_EX_CONTROLPARENT;
                style |= WS_CLIPCHILDREN;
                break;
            case Kind::RadioButton: {
                cls = "BUTTON";
                // Not the automatic style: the button does not check itself when clicked. The
                // click goes to the model, and the mark changes when the model reports
                // Prop::Checked. The check boxes below work the same way.
                style |= BS_RADIOBUTTON;
                auto& radio = static_cast<RadioButton&>(c);
                // Only the checked radio is a tab stop, so Tab enters the group at the current
                // choice; UpdateTabStop moves the stop later.
                if (radio.Checked()) style |= WS_TABSTOP;
                // The first radio of each parent opens the group that the arrow keys move in.
                // Those after it carry no WS_GROUP and so join it, until a control that has the
                // style begins the next group.
                if (!firstRadioSeen[c.Parent()]) {
                    style |= WS_GROUP;
                    firstRadioSeen[c.Parent()] = true;
                }
                break;
            }
            case Kind::CheckBox:
                cls = "BUTTON";
                style |= BS_CHECKBOX | WS_TABSTOP | WS_GROUP;
                if (d.flags & kLeftText) style |= BS_LEFTTEXT;
                break;
            case Kind::MaskEdit:
                cls = "EDIT";
                style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
                ex |= WS_EX_CLIENTEDGE;
                text = static_cast<MaskEdit&>(c).Text();
                break;
            case Kind::ComboBox:
                cls = "COMBOBOX";
                style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP;
                // A combo box's height includes its dropped list. With a height of 21 and five
                // items this gives 21 + 65 + 8 = 94. The 13 is the row height set by
                // CB_SETITEMHEIGHT below, so the two must change together.
                height = d.height + 13 * static_cast<int>(static_cast<ComboBox&>(c).Items().size()) + 8;
                text.clear();
                break;
            case Kind::Button:
                cls = "BUTTON";
                style |= ((d.flags & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_GROUP;
                if (d.flags & kDefault) defaultId_ = id;
                break;
            default: break;
        }
        if (c.Visible()) style |= WS_VISIBLE;
        if (!c.Enabled()) style |= WS_DISABLED;
        int width = d.width;
        // The measured size replaces both designed dimensions.
        if (c.GetKind() == Kind::Label && (d.flags & kAutoSize)) {
            const SIZE size = MeasureLabel(measure.get(), c);
            width = size.cx;
            height = size.cy;
        }
        HWND parent = ContainerHwnd(c.Parent());
        HWND hwnd = CreateWindowExA(ex, cls, text.c_str(), style, d.left, d.top, width, height, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), host_.Instance(),
                                    IsContainer(c.GetKind()) ? this : nullptr);
        if (!hwnd) throw std::runtime_error("cannot create the control " + c.Name());
        // Creation order is the keyboard order: a new child window already goes below its
        // siblings, so there is nothing to reorder.
        hwnds_[&c] = hwnd;
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c)), FALSE);
        if (IsContainer(c.GetKind())) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SetWindowTextA(hwnd, c.Caption().c_str());
        } else {
            // SlotOf keeps the address of this element, so slots_ must be a container that does
            // not move its elements as it grows.
            auto& slot = slots_[&c];
            slot = Slot{this, &c, nullptr};
            // Found through our own table, not the window's user data: that is one more
            // request to the window server per control.
            SlotOf()[hwnd] = &slot;
            // The slot is already in the table, so ControlProc can find it from its first message.
            // The procedure returned here gets the messages HandleControl does not answer, and
            // DestroyWindows puts it back.
            slot.oldProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::ControlProc)));
        }
        switch (c.GetKind()) {
            case Kind::RadioButton:
            case Kind::CheckBox: {
                const bool checked = c.GetKind() == Kind::RadioButton ? static_cast<RadioButton&>(c).Checked()
                                                                      : static_cast<CheckBox&>(c).Checked();
                SendMessageA(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            }
            case Kind::MaskEdit:
                SendMessageA(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(static_cast<MaskEdit&>(c).Mask().Places()), 0);
                break;
            case Kind::ComboBox: {
                auto& combo = static_cast<ComboBox&>(c);
                // The box is not sorted, so a row's number in the list equals the item's index in
                // the model. UserPick and Prop::ItemIndex both rely on that.
                for (const auto& item : combo.Items()) SendMessageA(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
                SendMessageA(hwnd, CB_SETITEMHEIGHT, 0, 13);
                SetWindowTextQuietly(hwnd, combo.Text());
                break;
            }
            default: break;
        }
    }
}

// The result is in the client coordinates of the control's container, like the designed position.
// A control with a window reports where it really stands; an image is computed from its design,
// with the bitmap's size if it sizes itself. At 10, 20 with a 32 by 16 bitmap that is {10, 20, 42,
// 36}. If the bitmap cannot be loaded, the designed size stands.
RECT FormWindow::RectOf(const Control& c) const {
    const auto& d = c.Desc();
    int w = d.width, h = d.height;
    if (c.GetKind() == Kind::Image && (d.flags & kAutoSize)) {
        // The cast is needed because Bitmap may load the picture and add it to the cache.
        auto* self = const_cast<FormWindow*>(this);
        auto& img = static_cast<const Image&>(c);
        if (!img.Picture().Empty()) {
            BITMAP bm{};
            if (GetObjectA(self->Bitmap(img.Picture().resource), sizeof bm, &bm)) {
                w = bm.bmWidth;
                h = bm.bmHeight;
            }
        }
    }
    if (auto it = hwnds_.find(&c); it != hwnds_.end()) {
        RECT r;
        GetWindowRect(it->second, &r);
        MapWindowPoints(nullptr, GetParent(it->second), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    return RECT{d.left, d.top, d.left + w, d.top + h};
}

// The topmost visible label or image of the container under the point: the controls that
// take the mouse without a window of their own.
Control* FormWindow::GraphicAt(const Control* container, POINT p) const {
    const auto& controls = form_.Controls();
    // Paint draws images in list order, so the last one lies on top and has to be tried first.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Control* c = it->get();
        if (c->Parent() != container || !c->Visible()) continue;
        // A label does have a STATIC window, but without SS_NOTIFY it is transparent to hit tests,
        // so the mouse messages over it arrive at the container.
        if (c->GetKind() != Kind::Image && c->GetKind() != Kind::Label) continue;
        RECT r = RectOf(*c);
        // The first hit settles it: a disabled graphic on top also hides those below it from the
        // mouse.
        if (PtInRect(&r, p)) return c->Enabled() ? c : nullptr;
    }
    return nullptr;
}

// Everything is drawn on an off-screen bitmap and copied over in one step; as the background is
// never erased separately, nothing flickers.
void FormWindow::Paint(HWND hwnd, const Control* container) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    HDC mem = CreateCompatibleDC(dc);
    // A window can be zero pixels wide or high, but the bitmap needs at least one each way.
    HBITMAP surface = CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1));
    HGDIOBJ oldSurface = SelectObject(mem, surface);
    FillRect(mem, &client, brush_.get());

    if (container && container->GetKind() == Kind::GroupBox) {
        HGDIOBJ oldFont = SelectObject(mem, font_.get());
        TEXTMETRICA tm;
        GetTextMetricsA(mem, &tm);
        // The frame starts at half the text height so that its top line runs through the middle of
        // the caption: with a height of 13 it begins at 6.
        RECT frame{0, tm.tmHeight / 2, w, h};
        DrawEdge(mem, &frame, EDGE_ETCHED, BF_RECT);
        const std::string& caption = container->Caption();
        SIZE size;
        GetTextExtentPoint32A(mem, caption.c_str(), static_cast<int>(caption.size()), &size);
        // Clears a gap in the frame line, one pixel wider than the text on either side: a caption
        // 40 wide clears 8 to 50 and is written from 9 to 49.
        RECT text{8, 0, 8 + size.cx + 2, tm.tmHeight};
        FillRect(mem, &text, brush_.get());
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
        TextOutA(mem, 9, 0, caption.c_str(), static_cast<int>(caption.size()));
        SelectObject(mem, oldFont);
    }

    HDC src = CreateCompatibleDC(dc);
    for (const auto& ptr : form_.Controls()) {
        const Control& c = *ptr;
        if (c.GetKind() != Kind::Image || c.Parent() != container || !c.Visible()) continue;
        const auto& img = static_cast<const Image&>(c);
        if (img.Picture().Empty()) continue;
        HBITMAP bmp = Bitmap(img.Picture().resource);
        if (!bmp) continue;
        BITMAP bm{};
        GetObjectA(bmp, sizeof bm, &bm);
        const RECT r = RectOf(c);
        // Takes the smaller of bitmap and rectangle, so a large picture is cut off at the edge and
        // a small one is not stretched.
        const int cw = std::min<int>(bm.bmWidth, r.right - r.left);
        const int ch = std::min<int>(bm.bmHeight, r.bottom - r.top);
        HGDIOBJ old = SelectObject(src, bmp);
        BitBlt(mem, r.left, r.top, cw, ch, src, 0, 0, SRCCOPY);
        // The bitmap stays in the cache, and a bitmap can be selected into only one DC at a time,
        // so it is released straight away.
        SelectObject(src, old);
    }
    DeleteDC(src);

    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    // The surface has to leave the DC first, since a selected bitmap cannot be deleted.
    SelectObject(mem, oldSurface);
    DeleteObject(surface);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

// Restores the earlier value instead of false, because ControlChanged calls this while it is
// already quiet.
void FormWindow::SetWindowTextQuietly(HWND hwnd, const std::string& text) {
    const bool was = quiet_;
    quiet_ = true;
    SetWindowTextA(hwnd, text.c_str());
    quiet_ = was;
}

// For radio buttons only; the cast is not checked. The style is written back only if the bit
// really changes.
void FormWindow::UpdateTabStop(Control& c) {
    auto it = hwnds_.find(&c);
    if (it == hwnds_.end()) return;
    LONG_PTR style = GetWindowLongPtrA(it->second, GWL_STYLE);
    const bool checked = static_cast<RadioButton&>(c).Checked();
    const LONG_PTR next = checked ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    if (next != style) SetWindowLongPtrA(it->second, GWL_STYLE, next);
}

// Model to window. All of it runs quiet, so notifications sent by the calls below are not reported
// to the model as user input. A control without a window leaves `hwnd` null, and the cases either
// skip it or repaint its place.
void FormWindow::ControlChanged(Control& c, Prop prop) {
    if (!hwnd_) return;  // not built yet: it is built from the model's state then
    const bool was = quiet_;
    quiet_ = true;
    HWND hwnd = nullptr;
    if (auto it = hwnds_.find(&c); it != hwnds_.end()) hwnd = it->second;
    switch (prop) {
        case Prop::Checked:
            if (hwnd) {
                const bool checked = c.GetKind() == Kind::RadioButton ? static_cast<RadioButton&>(c).Checked()
                                                                      : static_cast<CheckBox&>(c).Checked();
                SendMessageA(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
                if (c.GetKind() == Kind::RadioButton) UpdateTabStop(c);
            }
            break;
        case Prop::Enabled:
            if (hwnd) EnableWindow(hwnd, c.Enabled());
            break;
        case Prop::Visible:
            if (hwnd) {
                ShowWindow(hwnd, c.Visible() ? SW_SHOWNA : SW_HIDE);
            } else {
                // Without a window to show or hide, the container repaints that area, and Paint
                // draws the image or leaves it out.
                RECT r = RectOf(c);
                InvalidateRect(ContainerHwnd(c.Parent()), &r, FALSE);
            }
            break;
        case Prop::Text:
            if (hwnd && c.GetKind() == Kind::MaskEdit) {
                SetWindowTextQuietly(hwnd, static_cast<MaskEdit&>(c).Text());
            } else if (hwnd && c.GetKind() == Kind::ComboBox) {
                // Removing the selection also empties the edit field, so it has to come before the
                // text is set.
                SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                SetWindowTextQuietly(hwnd, static_cast<ComboBox&>(c).Text());
            }
            break;
        case Prop::ItemIndex:
            if (hwnd) SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(static_cast<ComboBox&>(c).ItemIndex()), 0);
            break;
        case Prop::Picture: {
            RECT r = RectOf(c);
            InvalidateRect(ContainerHwnd(c.Parent()), &r, FALSE);
            break;
        }
        case Prop::Timer: {
            const auto id = static_cast<UINT_PTR>(ids_.at(&c));
            // SetTimer with an id already in use replaces that timer, so a new interval starts
            // counting from now.
            if (c.Enabled())
                SetTimer(hwnd_.get(), id, static_cast<UINT>(static_cast<Timer&>(c).Interval()), nullptr);
            else
                KillTimer(hwnd_.get(), id);
            break;
        }
    }
    quiet_ = was;
}

void FormWindow::FormChanged(FormProp prop) {
    if (!hwnd_) return;
    switch (prop) {
        case FormProp::Border:
            // FormStyle does not include WS_VISIBLE, so the present state is carried over by hand.
            SetWindowLongPtrA(hwnd_.get(), GWL_STYLE, static_cast<LONG_PTR>(FormStyle() | (IsWindowVisible(hwnd_.get()) ? WS_VISIBLE : 0)));
            SetWindowLongPtrA(hwnd_.get(), GWL_EXSTYLE, static_cast<LONG_PTR>(FormExStyle()));
            // Windows keeps using the old frame after a style change until it is told with
            // SWP_FRAMECHANGED. The new border takes a different share of the window, hence the
            // new fit afterwards.
            SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            PlaceForClientSize();
            break;
        case FormProp::ClientSize: PlaceForClientSize(); break;
        case FormProp::Caption: SetWindowTextA(hwnd_.get(), form_.Caption().c_str()); break;
        case FormProp::Visible: break;
    }
}

void FormWindow::Center() {
    RECT r;
    GetWindowRect(hwnd_.get(), &r);
    const POINT at = CenteredOrigin(SIZE{r.right - r.left, r.bottom - r.top});
    if (at.x != r.left || at.y != r.top)
        SetWindowPos(hwnd_.get(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::ShowWindowNow() {
    Realize();
    // Centred the first time; after that it opens where it last stood.
    if (!placed_) {
        // The fit goes first because Center works from the window's actual size.
        PlaceForClientSize();
        if (form_.Desc().position == Position::ScreenCenter) Center();
    }
    placed_ = true;
    ShowWindow(hwnd_.get(), SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_.get());
    // The window itself at once, its controls from the message loop, so the host can run
    // the start-up timer before they paint.
    RedrawWindow(hwnd_.get(), nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
}

// The windows are kept, so showing the form again needs no rebuilding.
void FormWindow::HideWindowNow() {
    if (hwnd_) ShowWindow(hwnd_.get(), SW_HIDE);
}

// Reverses the numbering: 102 gives index 2. An id below the base or past the end gives null, so
// callers can pass in whatever a message carried.
Control* FormWindow::ControlById(int id) const {
    const int index = id - kFirstId;
    if (index < 0 || index >= static_cast<int>(form_.Controls().size())) return nullptr;
    return form_.Controls()[static_cast<std::size_t>(index)].get();
}

// Returns true when the command is dealt with, even if nothing came of it; false sends it on to
// the default procedure.
bool FormWindow::HandleCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Escape and Enter come from the keyboard handling as IDCANCEL and IDOK, with no
    // window of their own; menu items are numbered from kFirstId up, so they never clash.
    if (id == IDCANCEL || id == IDOK) {
        // Escape reaches only a cancel button; Enter with no default button does nothing.
        for (const auto& c : form_.Controls()) {
            if (c->GetKind() != Kind::Button) continue;
            auto& b = static_cast<Button&>(*c);
            if ((id == IDCANCEL && b.IsCancel()) || (id == IDOK && b.IsDefault())) {
                // A disabled button still ends the search, so the key does not go on to another
                // button.
                if (b.Enabled()) form_.UserClick(b);
                return true;
            }
        }
        return true;
    }
    // Menu commands carry no window and a code of 0.
    if (lParam == 0 && code == 0) {  // a menu item
        if (Control* item = ControlById(id); item && item->GetKind() == Kind::MenuItem) form_.UserClick(*item);
        return true;
    }
    Control* c = ControlById(id);
    // While quiet, a notification from a known control is swallowed but still counts as handled.
    if (!c || quiet_) return c != nullptr;
    switch (c->GetKind()) {
        case Kind::Button:
            if (code == BN_CLICKED) form_.UserClick(*c);
            break;
        case Kind::RadioButton:
            // The second of two quick clicks arrives as BN_DOUBLECLICKED instead of BN_CLICKED, so
            // both count. A radio that is already checked has nothing to report.
            if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && !static_cast<RadioButton&>(*c).Checked())
                form_.UserClick(*c);
            break;
        case Kind::CheckBox:
            if (code == BN_CLICKED) form_.UserClick(*c);
            break;
        case Kind::ComboBox: {
            HWND combo = hwnds_.at(c);
            if (code == CBN_SELCHANGE) {
                // Moving through an open list also sends CBN_SELCHANGE, so the pick is only noted
                // until the list closes. The system does not promise which of the two
                // notifications comes first: if the list has already closed, the message is posted
                // at once. Posting lets the combo box finish its own work before the model hears
                // of the pick.
                if (SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0))
                    pendingPick_ = id;
                else
                    PostMessageA(hwnd_.get(), kPickMessage, static_cast<WPARAM>(id), 0);
            } else if (code == CBN_CLOSEUP && pendingPick_ == id) {
                pendingPick_ = -1;
                PostMessageA(hwnd_.get(), kPickMessage, static_cast<WPARAM>(id), 0);
            } else if (code == CBN_EDITCHANGE) {
                char buf[512];
                GetWindowTextA(combo, buf, sizeof buf);
                form_.UserEdit(static_cast<ComboBox&>(*c), buf);
            }
            break;
        }
        default: break;
    }
    return true;
}

// The edit control never changes its own text here. The model makes the change from the current
// selection, and the resulting text and selection are written back whole, so typing, deleting and
// pasting all obey the mask.
void FormWindow::MaskKey(Slot& slot, HWND hwnd, UINT msg, WPARAM wParam) {
    auto& edit = static_cast<MaskEdit&>(*slot.control);
    DWORD start = 0, end = 0;
    // The positions are fetched through the pointers because the return value holds just 16 bits
    // for each.
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    MaskEdit::Selection sel{static_cast<int>(start), static_cast<int>(end)};
    switch (msg) {
        case WM_CHAR: {
            const auto ch = static_cast<char>(wParam);
            if (ch == '\b') {
                sel.start = sel.end = edit.Backspace(sel.start, sel.end);
            } else if (static_cast<unsigned char>(ch) >= 32) {
                const auto next = edit.Type(sel.start, sel.end, std::string_view(&ch, 1));
                // An unchanged selection is the sign that the mask refused the character.
                if (next == sel) {
                    MessageBeep(MB_OK);  // refused: text and selection stay as they were
                    return;
                }
                sel = next;
            } else {
                return;
            }
            break;
        }
        case WM_KEYDOWN:
        // Of the key presses only Delete is sent here. A cut also arrives as WM_CLEAR, once the
        // copy has been made.
        case WM_CLEAR: sel.start = sel.end = edit.Delete(sel.start, sel.end); break;
        case WM_PASTE: {
            std::string clip;
            if (OpenClipboard(hwnd)) {
                if (HANDLE h = GetClipboardData(CF_TEXT)) {
                    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                        // The text is copied because the locked memory belongs to the clipboard
                        // and may not be used after it is unlocked.
                        clip = p;
                        GlobalUnlock(h);
                    }
                }
                CloseClipboard();
            }
            sel = edit.Type(sel.start, sel.end, clip);
            break;
        }
        default: return;
    }
    // Setting the text moves the caret to the start, so the selection has to follow it.
    SetWindowTextQuietly(hwnd, edit.Text());
    SendMessageA(hwnd, EM_SETSEL, static_cast<WPARAM>(sel.start), static_cast<LPARAM>(sel.end));
}

// A case that returns has answered the message itself; one that breaks lets the control's original
// procedure handle it afterwards.
LRESULT FormWindow::HandleControl(Slot& slot, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Control& c = *slot.control;
    switch (msg) {
        case WM_MOUSEMOVE:
            form_.UserMouseMove(&c, ShiftOf(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            break;
        case WM_SETFOCUS:
            if (c.GetKind() == Kind::Button) {
                // The focused push button is the one Enter presses, as in a dialog.
                for (const auto& [other, h] : hwnds_)
                    if (other->GetKind() == Kind::Button)
                        SendMessageA(h, BM_SETSTYLE, h == hwnd ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
                defaultId_ = ids_.at(&c);
            } else {
                // When the focus goes to something other than a push button, the default look and
                // defaultId_ go back to the button designed as default, if there is one.
                for (const auto& [other, h] : hwnds_) {
                    if (other->GetKind() != Kind::Button) continue;
                    const bool isDefault = static_cast<const Button*>(other)->IsDefault();
                    SendMessageA(h, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
                    if (isDefault) defaultId_ = ids_.at(other);
                }
            }
            // A negative key state means the button is down: the focus then comes from a mouse
            // press, and the choice is left to the BN_CLICKED that follows.
            if (c.GetKind() == Kind::RadioButton && GetKeyState(VK_LBUTTON) >= 0) {
                // Reached with the arrow keys: selecting is choosing.
                const LRESULT r = CallWindowProcA(slot.oldProc, hwnd, msg, wParam, lParam);
                if (!static_cast<RadioButton&>(c).Checked()) form_.UserClick(c);
                return r;
            }
            break;
        case WM_CHAR:
            if (c.GetKind() == Kind::MaskEdit) {
                const auto ch = static_cast<unsigned char>(wParam);
                if (ch >= 32 || ch == '\b') {
                    MaskKey(slot, hwnd, msg, wParam);
                    return 0;
                }
                // Ctrl with a letter arrives as the letter's code less 0x40: V is 0x56 and gives
                // 0x16. Ctrl+C is not caught here, so the edit control copies by itself.
                if (ch == 0x16) {  // Ctrl+V
                    MaskKey(slot, hwnd, WM_PASTE, 0);
                    return 0;
                }
                if (ch == 0x18) {  // Ctrl+X: copy, then blank what was cut
                    // The copy has to come first, because clearing changes the selection it reads.
                    SendMessageA(hwnd, WM_COPY, 0, 0);
                    MaskKey(slot, hwnd, WM_CLEAR, 0);
                    return 0;
                }
                if (ch == 0x1A) return 0;  // no undo of places
            }
            break;
        case WM_KEYDOWN:
            if (c.GetKind() == Kind::MaskEdit && wParam == VK_DELETE) {
                MaskKey(slot, hwnd, WM_KEYDOWN, wParam);
                return 0;
            }
            break;
        case WM_PASTE:
        case WM_CLEAR:
            if (c.GetKind() == Kind::MaskEdit) {
                MaskKey(slot, hwnd, msg, wParam);
                return 0;
            }
            break;
        case WM_CUT:
            if (c.GetKind() == Kind::MaskEdit) {
                SendMessageA(hwnd, WM_COPY, 0, 0);
                MaskKey(slot, hwnd, WM_CLEAR, 0);
                return 0;
            }
            break;
        case WM_UNDO:
        case EM_UNDO:
            // The edit control's undo would bring back text the model knows nothing about.
            if (c.GetKind() == Kind::MaskEdit) return 0;
            break;
        case WM_SETTEXT:
            // Setting the corrected text sends WM_SETTEXT again. That second message finds quiet_
            // set, skips this branch and reaches the original procedure; without the test the two
            // would call each other without end.
            if (!quiet_ && c.GetKind() == Kind::MaskEdit) {
                // Text from outside still has to fit the places.
                static_cast<MaskEdit&>(c).SetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
                SetWindowTextQuietly(hwnd, static_cast<MaskEdit&>(c).Text());
                return TRUE;
            }
            break;
        default: break;
    }
    return CallWindowProcA(slot.oldProc, hwnd, msg, wParam, lParam);
}

// Serves the form window and its panels and group boxes alike; `container` stays null for the
// form. Children notify their direct parent, so a button on a panel sends its WM_COMMAND to the
// panel, and it is handled here by the same ids.
LRESULT FormWindow::HandleContainer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const Control* container = nullptr;
    if (hwnd != hwnd_.get()) {
        for (const auto& [c, h] : hwnds_)
            if (h == hwnd) container = c;
    }
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, container); return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            HWND child = reinterpret_cast<HWND>(lParam);
            Slot* slot = FindSlot(child);
            // A disabled edit control asks with WM_CTLCOLORSTATIC, like a label. The child may
            // have no slot, or one that belongs to another form, so both are checked.
            if (slot && slot->owner == this && slot->control->GetKind() == Kind::MaskEdit) {
                // A disabled edit keeps its white field; only its text greys.
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            SetBkColor(dc, ToColorref(form_.Desc().color));
            Color fc = slot && slot->owner == this ? slot->control->Desc().fontColor : kColorDefault;
            // For a disabled child the text colour is left alone, so the system's grey can show.
            if (IsWindowEnabled(child)) SetTextColor(dc, ToColorref(fc));
            return reinterpret_cast<LRESULT>(brush_.get());
        }
        case WM_COMMAND:
            if (HandleCommand(wParam, lParam)) return 0;
            break;
        case kPickMessage: {
            Control* c = ControlById(static_cast<int>(wParam));
            if (c && c->GetKind() == Kind::ComboBox) {
                // The index is read now rather than when the pick was noted, so it is the final
                // selection. A negative value means nothing is selected and is ignored.
                const auto index = static_cast<int>(SendMessageA(hwnds_.at(c), CB_GETCURSEL, 0, 0));
                if (index >= 0) form_.UserPick(static_cast<ComboBox&>(*c), index);
            }
            return 0;
        }
        case DM_GETDEFID:
            // The dialog keyboard handling asks this when Enter is pressed. A defaultId_ of 0
            // means there is no default button.
            return defaultId_ ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            defaultId_ = static_cast<int>(wParam);
            return TRUE;
        case WM_TIMER: {
            Control* c = ControlById(static_cast<int>(wParam));
            if (c && c->GetKind() == Kind::Timer) form_.TimerTick(static_cast<Timer&>(*c));
            return 0;
        }
        case WM_SETCURSOR:
            // A child passes this message to its parent before handling it, so the window is
            // compared to leave the cursor over children alone. The message holds no position,
            // which is why the cursor is asked for its own.
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd, &p);
                Control* g = captured_ ? captured_ : GraphicAt(container, p);
                if (g && (g->Desc().flags & kHandCursor)) {
                    SetCursor(LoadCursor(nullptr, IDC_HAND));
                    return TRUE;
                }
            }
            break;
        case WM_MOUSEMOVE: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // While a graphic holds the press, moves go to it wherever the pointer is, so its
            // coordinates can be negative: for a graphic at 40, 30 the point 35, 50 becomes -5,
            // 20.
            Control* target = captured_ ? captured_ : GraphicAt(container, p);
            if (target) {
                RECT r = RectOf(*target);
                form_.UserMouseMove(target, ShiftOf(wParam), p.x - r.left, p.y - r.top);
            } else if (container) {
                form_.UserMouseMove(const_cast<Control*>(container), ShiftOf(wParam), p.x, p.y);
            } else {
                form_.UserMouseMove(nullptr, ShiftOf(wParam), p.x, p.y);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (Control* g = GraphicAt(container, p)) {
                RECT r = RectOf(*g);
                // The first button pressed owns the capture; a second one pressed meanwhile is
                // reported but does not take it over.
                if (!captured_) {
                    captured_ = g;
                    capturedButton_ = ButtonOf(msg);
                    SetCapture(hwnd);
                }
                form_.UserMouseDown(*g, ButtonOf(msg), ShiftOf(wParam), p.x - r.left, p.y - r.top);
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Control* g = captured_;
            if (g && ButtonOf(msg) == capturedButton_) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED, and before the
                // click handler runs. The control itself lives on in `g` for the calls below.
                captured_ = nullptr;
                ReleaseCapture();
            }
            if (!g) g = GraphicAt(container, p);
            if (g) {
                RECT r = RectOf(*g);
                // Click, then mouse-up: a release outside the control is no click.
                if (ButtonOf(msg) == MouseButton::Left && PtInRect(&r, p)) form_.UserClick(*g);
                form_.UserMouseUp(*g, ButtonOf(msg), ShiftOf(wParam), p.x - r.left, p.y - r.top);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window took the mouse, so the press is forgotten and a later release is not
            // tied to it.
            if (captured_ && reinterpret_cast<HWND>(lParam) != hwnd) captured_ = nullptr;
            return 0;
        case WM_ACTIVATE:
            if (hwnd == hwnd_.get()) {
                if (LOWORD(wParam) == WA_INACTIVE) {
                    HWND f = GetFocus();
                    if (f && IsChild(hwnd, f)) focusWhenInactive_ = f;
                } else {
                    // The remembered window may have been destroyed or disabled in the meantime;
                    // then the first tab stop gets the focus. The return of 0 matters as well,
                    // since default handling would give the focus to the form window itself.
                    HWND f = focusWhenInactive_ && IsWindow(focusWhenInactive_) && IsWindowEnabled(focusWhenInactive_)
                                 ? focusWhenInactive_
                                 : GetNextDlgTabItem(hwnd, nullptr, FALSE);
                    if (f) SetFocus(f);
                }
                return 0;
            }
            break;
        case WM_CLOSE:
            if (hwnd == hwnd_.get()) {
                // The model decides what closing means. Passed on, the message would destroy the
                // window under the model.
                form_.UserClose();
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The user data is read again in the handler instead of being kept from before, because the code
// that threw may have detached the window. It is also zero while a window is being created or torn
// down, and the message then gets default handling.
LRESULT CALLBACK FormWindow::ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        if (auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
            return self->HandleContainer(hwnd, msg, wParam, lParam);
    } catch (const std::exception& e) {
        // Nothing may unwind through the window system.
        if (auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
            self->form_.App().ShowException(e);
        return 0;
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The slot names both the owning form and the control, so a single procedure serves all subclassed
// controls. As in ContainerProc, an exception is shown by the application and the message answered
// with 0.
LRESULT CALLBACK FormWindow::ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    Slot* slot = FindSlot(hwnd);
    try {
        if (slot && slot->owner) return slot->owner->HandleControl(*slot, hwnd, msg, wParam, lParam);
    } catch (const std::exception& e) {
        if (slot && slot->owner) slot->owner->form_.App().ShowException(e);
        return 0;
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace ui::win32
