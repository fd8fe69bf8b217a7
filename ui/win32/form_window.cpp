#include "ui/win32/form_window.h"

#include <stdexcept>

#include "ui/placement.h"
#include "ui/win32/accessible.h"
#include "ui/win32/dpi.h"
#include "ui/win32/gdi.h"
#include "ui/win32/ids.h"

namespace ui::win32 {

FormWindow::FormWindow(WindowSite& site, Form& form, bool deferred)
    : site_(site),
      form_(form),
      gdi_(site.Instance(), form.Desc()),
      keys_(form, parts_),
      graphics_(
          form, [this](const Control& c) -> ControlPart& { return PartOf(c); },
          [this](const Control* container) { return ContainerHwnd(container); }, gdi_.Background()) {
    formSurface_.window = this;
    std::size_t i = 0;
    for (const auto& c : form_.Controls()) index_[c.get()] = i++;
    if (!deferred) Realize();  // cleans up after itself when it throws
}

void FormWindow::Realize() {
    if (hwnd_) return;
    try {
        // The menu goes in with the window: setting it afterwards reframes the window twice.
        CreateFormWindow(menu_.Build(form_, [this](const Control& c) { return IdOf(c); }));
        CreateControls();
    } catch (...) {
        DestroyWindows();
        throw;
    }
}

FormWindow::~FormWindow() {
    site_.Gone(*this);
    DestroyWindows();
}

void FormWindow::DestroyWindows() {
    if (hwnd_) {
        // Every window back to its own procedure, and detached from us, before the windows go.
        for (auto& part : parts_) {
            part->Destroy();
            part->ReleaseWindow();
        }
        for (auto& [container, surface] : surfaces_)
            if (HWND h = PartOf(*container).Hwnd()) ForgetSurface(h);
        ForgetSurface(hwnd_.get());
        menu_.Forget();  // the window frees it
    }
    hwnd_.reset();
    parts_.clear();
    surfaces_.clear();
    keys_.Forget();
}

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

DWORD FormWindow::FormExStyle() const {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (form_.Desc().stayOnTop) ex |= WS_EX_TOPMOST;
    if (form_.Border() == BorderStyle::Dialog) ex |= WS_EX_DLGMODALFRAME;
    return ex;
}

void FormWindow::CreateFormWindow(HMENU menu) {
    const auto& d = form_.Desc();
    const HINSTANCE inst = Instance();
    HICON big = nullptr, small = nullptr;
    if (d.icon) {
        // Both shared: the system keeps one copy for the module and frees it with the module,
        // however often a window of the class is made.
        big = LoadIconA(inst, d.icon);
        small = static_cast<HICON>(LoadImageA(inst, d.icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    }
    RegisterSurfaceClass(inst, d.className, big, small);
    HWND owner = nullptr;
    if (form_.Owner())
        owner = site_.WindowOf(*form_.Owner());
    else if (auto* main = form_.App().MainForm(); main && main != &form_)
        owner = site_.WindowOf(*main);
    // Created at its final size (and centred, if so designed): every later move of the
    // frame costs a round trip to the window system.
    const SIZE frame = FrameSize(menu != nullptr);
    POINT at{CW_USEDEFAULT, CW_USEDEFAULT};
    if (d.position == Position::ScreenCenter) at = CenteredOrigin(frame);
    HWND hwnd = CreateWindowExA(FormExStyle(), d.className, form_.Caption().c_str(), FormStyle(), at.x, at.y, frame.cx,
                                frame.cy, owner, menu, inst, static_cast<Surface*>(&formSurface_));
    if (!hwnd) {
        menu_.Destroy();
        throw std::runtime_error("cannot create the window " + form_.Name());
    }
    hwnd_.reset(hwnd);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(gdi_.FormFont()), FALSE);
    PlaceForClientSize();
}

void FormWindow::CreateControls() {
    measure_ = MemoryDc(nullptr);
    parts_.reserve(form_.Controls().size());
    for (const auto& c : form_.Controls()) parts_.push_back(PartFor(*this, *c));
    for (auto& part : parts_) part->Create();
    measure_.reset();
    keys_.Created();
    // Focus marks stay hidden until the keyboard is used in the window. Where the system keeps
    // the window's UI state, the user's choice to see them always holds too; where it keeps
    // none (Wine, whose default setting says "always" for that reason), the form keeps the rule.
    HWND hwnd = hwnd_.get();
    SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    const bool systemKeepsState = (SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
    BOOL cuesAlways = FALSE;
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &cuesAlways, 0);
    focusCues_ = systemKeepsState && cuesAlways;
    if (focusCues_) SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// The focused control is told: its mark may now be due.
void FormWindow::KeyboardUsed() {
    if (focusCues_ || !hwnd_) return;
    focusCues_ = true;
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_.get(), focus))
        SendMessageA(focus, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

SIZE FormWindow::FrameSize(bool withMenu) const {
    RECT r{0, 0, Scaled(form_.ClientWidth()), Scaled(form_.ClientHeight())};
    AdjustWindowRectEx(&r, FormStyle(), withMenu, FormExStyle());
    return SIZE{r.right - r.left, r.bottom - r.top};
}

POINT FormWindow::CenteredOrigin(SIZE frame) {
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - frame.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - frame.cy) / 2};
}

void FormWindow::PlaceForClientSize() {
    const SIZE frame = FrameSize(GetMenu(hwnd_.get()) != nullptr);
    RECT now;
    GetWindowRect(hwnd_.get(), &now);
    if (now.right - now.left != frame.cx || now.bottom - now.top != frame.cy)
        SetWindowPos(hwnd_.get(), nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps changes the client height; measure and correct once.
    RECT client;
    GetClientRect(hwnd_.get(), &client);
    const int dh = Scaled(form_.ClientHeight()) - (client.bottom - client.top);
    if (dh != 0) {
        RECT w;
        GetWindowRect(hwnd_.get(), &w);
        SetWindowPos(hwnd_.get(), nullptr, 0, 0, w.right - w.left, w.bottom - w.top + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The controls anchored to the bottom edge follow a new client height.
void FormWindow::PlaceAnchored() {
    for (const auto& part : parts_) {
        const Control& c = part->Model();
        if (!part->Hwnd() || c.Parent() || !(c.Desc().flags & kAnchorBottom)) continue;
        SetWindowPos(part->Hwnd(), nullptr, Scaled(c.Desc().left), Scaled(c.Top()), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd_.get(), nullptr, TRUE);
}

void FormWindow::Center() {
    RECT r;
    GetWindowRect(hwnd_.get(), &r);
    const POINT at = CenteredOrigin(SIZE{r.right - r.left, r.bottom - r.top});
    if (at.x != r.left || at.y != r.top)
        SetWindowPos(hwnd_.get(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each time it opens: the owner may have moved meanwhile.
void FormWindow::PlaceBesideOwner() {
    HWND owner = GetWindow(hwnd_.get(), GW_OWNER);
    if (!owner) return;
    RECT o, me;
    GetWindowRect(owner, &o);
    GetWindowRect(hwnd_.get(), &me);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi)) return;
    const RECT& w = mi.rcWork;
    const ScreenPoint at = PlaceBeside({o.left, o.top, o.right, o.bottom}, me.right - me.left, me.bottom - me.top,
                                       {w.left, w.top, w.right, w.bottom});
    SetWindowPos(hwnd_.get(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::ShowWindowNow() {
    Realize();
    // Centred the first time; after that it opens where it last stood.
    if (!placed_) {
        PlaceForClientSize();
        if (form_.Desc().position == Position::ScreenCenter) Center();
    }
    placed_ = true;
    if (form_.Desc().position == Position::BesideOwner) PlaceBesideOwner();
    ShowWindow(hwnd_.get(), SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_.get());
    // The window itself at once, its controls from the message loop, so the host can run
    // the start-up timer before they paint.
    RedrawWindow(hwnd_.get(), nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
}

void FormWindow::HideWindowNow() {
    if (hwnd_) ShowWindow(hwnd_.get(), SW_HIDE);
}

HWND FormWindow::ContainerHwnd(const Control* container) const {
    return container ? PartOf(*container).Hwnd() : hwnd_.get();
}

void FormWindow::RegisterContainerClass(const char* className) { RegisterSurfaceClass(Instance(), className); }

void* FormWindow::SurfaceParam(const Control& container) {
    auto& surface = surfaces_[&container];
    surface.window = this;
    surface.container = &container;
    return static_cast<Surface*>(&surface);
}

int FormWindow::IdOf(const Control& c) const { return kFirstControlId + static_cast<int>(index_.at(&c)); }

ControlPart* FormWindow::PartById(WPARAM id) const {
    const auto index = static_cast<std::size_t>(LOWORD(id)) - static_cast<std::size_t>(kFirstControlId);
    if (LOWORD(id) < kFirstControlId || index >= parts_.size()) return nullptr;
    return parts_[index].get();
}

void FormWindow::SetTextQuietly(HWND hwnd, const std::string& text) {
    MirrorScope quiet(mirroring_);
    SetWindowTextA(hwnd, text.c_str());
}

void FormWindow::PostLater(const Control& c, int what) {
    PostMessageA(hwnd_.get(), kLaterMessage, static_cast<WPARAM>(IdOf(c)), static_cast<LPARAM>(what));
}

void FormWindow::Invalidate(const Control& c) {
    const RECT r = PartOf(c).Place();
    InvalidateRect(ContainerHwnd(c.Parent()), &r, FALSE);
}

void FormWindow::ControlChanged(Control& c, Prop prop) {
    if (!hwnd_) return;  // not built yet: it is built from the model's state then
    MirrorScope quiet(mirroring_);
    PartOf(c).Mirror(prop);
}

void FormWindow::FormChanged(FormProp prop) {
    if (!hwnd_) return;
    switch (prop) {
        case FormProp::Border:
            SetWindowLongPtrA(hwnd_.get(), GWL_STYLE,
                              static_cast<LONG_PTR>(FormStyle() | (IsWindowVisible(hwnd_.get()) ? WS_VISIBLE : 0)));
            SetWindowLongPtrA(hwnd_.get(), GWL_EXSTYLE, static_cast<LONG_PTR>(FormExStyle()));
            SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            PlaceForClientSize();
            break;
        case FormProp::ClientSize:
            PlaceForClientSize();
            PlaceAnchored();
            break;
        case FormProp::Caption: SetWindowTextA(hwnd_.get(), form_.Caption().c_str()); break;
    }
}

bool FormWindow::Command(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (keys_.Command(id)) return true;
    ControlPart* part = PartById(wParam);
    if (!part) return false;
    if (lParam == 0) {
        // No window sent it: a command of the menu bar, if the ID is one of its items.
        if (menu_.IsItem(id)) part->Notify(0);
        return true;
    }
    if (part->Hwnd() != reinterpret_cast<HWND>(lParam)) return false;
    if (!mirroring_) part->Notify(HIWORD(wParam));
    return true;
}

void FormWindow::Fault(HWND where, const std::string& message) {
    // Shown from the queue: never inside the paint or the key that failed, and once.
    auto& faults = site_.Faults();
    if (!faults.Offer(message)) return;
    HWND target = where ? GetAncestor(where, GA_ROOT) : nullptr;
    if (!target || !PostMessageA(target, kFaultMessage, 0, 0)) faults.PostFailed();
}

void FormWindow::ShowFault() {
    auto& faults = site_.Faults();
    std::string message;
    if (!faults.Take(message)) return;
    struct Shown {
        EscapedFaults& faults;
        ~Shown() { faults.Shown(); }
    } shown{faults};
    form_.App().ShowException(std::runtime_error(message));
}

LRESULT FormWindow::HandleSurface(const Control* container, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: graphics_.Paint(hwnd, container); return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            HWND child = reinterpret_cast<HWND>(lParam);
            ControlPart* part = PartOfChild(child);
            if (part && &part->Site() == static_cast<PartSite*>(this)) return reinterpret_cast<LRESULT>(part->Colors(dc));
            SetBkColor(dc, gdi_.BackgroundColor());
            if (IsWindowEnabled(child)) SetTextColor(dc, ToColorref(kColorDefault));
            return reinterpret_cast<LRESULT>(gdi_.Background());
        }
        case WM_COMMAND:
            if (Command(wParam, lParam)) return 0;
            break;
        case kLaterMessage:
            if (ControlPart* part = PartById(wParam)) part->Later(static_cast<int>(lParam));
            return 0;
        case kFaultMessage: ShowFault(); return 0;
        case DM_GETDEFID: return keys_.GetDefId();
        case DM_SETDEFID: keys_.SetDefId(static_cast<int>(wParam)); return TRUE;
        case WM_TIMER:
            if (ControlPart* part = PartById(wParam)) part->Tick();
            return 0;
        case WM_ACTIVATE:
            if (!container) {
                keys_.Activate(hwnd, wParam);
                return 0;
            }
            break;
        case WM_CLOSE:
            if (!container) {
                form_.UserClose();
                return 0;
            }
            break;
        case WM_GETOBJECT: {
            LRESULT result = 0;
            if (container && AnswerAccessibleName(hwnd, msg, wParam, lParam, container->Desc().accessibleName, result))
                return result;
            break;
        }
        default: {
            LRESULT result = 0;
            if (graphics_.Mouse(hwnd, container, msg, wParam, lParam, result)) return result;
            break;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace ui::win32
