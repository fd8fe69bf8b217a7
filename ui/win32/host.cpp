#include "ui/win32/host.h"

#include <algorithm>

namespace ui::win32 {

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance) {}

Win32Host::~Win32Host() = default;

std::unique_ptr<FormView> Win32Host::CreateView(Form& form) {
    // Windows of forms made before the loop runs are built when first shown (the main
    // window, from the state its constructor left, without mirroring each step of the
    // settings load), or once the main window is up and the queue is idle.
    WindowSite& site = *this;
    auto window = std::make_unique<FormWindow>(site, form, !running_);
    windows_.push_back(window.get());
    return window;
}

void Win32Host::Gone(FormWindow& w) { windows_.erase(std::remove(windows_.begin(), windows_.end(), &w), windows_.end()); }

FormWindow* Win32Host::FormWindowOf(const Form& form) const {
    for (auto* w : windows_)
        if (&w->Model() == &form) return w;
    return nullptr;
}

HWND Win32Host::WindowOf(const Form& form) const {
    const FormWindow* w = FormWindowOf(form);
    return w ? w->Hwnd() : nullptr;
}

void Win32Host::Show(Form& form) {
    if (auto* w = FormWindowOf(form)) w->ShowWindowNow();
    form.Shown();
}

void Win32Host::Hide(Form& form) {
    // The main window closing ends the program: its windows go with the process, a few
    // milliseconds later, and hiding them first cost 7 to 30 ms of redrawing what lay below.
    if (ending_) return;
    if (auto* w = FormWindowOf(form)) w->HideWindowNow();
}

void Win32Host::RealizeWhenIdle() {
    const auto unbuilt = [](const FormWindow* w) { return !w->Realized(); };
    if (std::none_of(windows_.begin(), windows_.end(), unbuilt)) return;  // no look at the queue
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    for (auto* w : windows_)
        if (unbuilt(w)) w->Realize();
}

bool Win32Host::PumpOne() {
    RealizeWhenIdle();
    MSG msg;
    const BOOL r = GetMessageA(&msg, nullptr, 0, 0);
    if (r <= 0) {
        quit_ = true;
        return false;
    }
    if (msg.hwnd) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        const auto own = std::find_if(windows_.begin(), windows_.end(), [&](FormWindow* w) { return w->Hwnd() && w->Hwnd() == root; });
        const bool ours = own != windows_.end();
        if (ours && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) (*own)->KeyboardUsed();
        if (ours && IsDialogMessageA(root, &msg)) return true;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

void Win32Host::RunModal(Form& form) {
    FormWindow* window = FormWindowOf(form);
    if (!window) throw std::logic_error("modal form without a window");
    // The rest of the program takes no input meanwhile.
    std::vector<HWND> disabled;
    for (auto* w : windows_) {
        if (w != window && w->Hwnd() && IsWindowEnabled(w->Hwnd())) {
            EnableWindow(w->Hwnd(), FALSE);
            disabled.push_back(w->Hwnd());
        }
    }
    struct Restore {
        std::vector<HWND>& list;
        FormWindow* window;
        ~Restore() {
            for (HWND h : list)
                if (IsWindow(h)) EnableWindow(h, TRUE);
            HWND owner = GetWindow(window->Hwnd(), GW_OWNER);
            window->HideWindowNow();
            if (owner) SetActiveWindow(owner);
        }
    } restore{disabled, window};
    window->ShowWindowNow();
    form.Shown();
    while (form.ModalResult() == mrNone && !quit_) {
        if (!PumpOne()) break;
    }
    if (quit_) PostQuitMessage(0);  // let the outer loop end too
}

HWND Win32Host::OwnerForBoxes() const {
    HWND active = GetActiveWindow();
    if (active) return active;
    for (auto* w : windows_)
        if (w->Hwnd() && IsWindowVisible(w->Hwnd()) && IsWindowEnabled(w->Hwnd())) return w->Hwnd();
    return nullptr;
}

int Win32Host::MessageBox(Form*, const std::string& text, const std::string& caption, unsigned style) {
    return MessageBoxA(OwnerForBoxes(), text.c_str(), caption.c_str(), style);
}

void Win32Host::ShowException(const std::string& message, const std::string& title) {
    MessageBoxA(OwnerForBoxes(), message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

void Win32Host::Terminate() {
    ending_ = true;
    PostQuitMessage(0);
}

void Win32Host::Run(Form& mainForm) {
    running_ = true;
    mainForm.Show();
    // A timer already due when the main window appears (the start-up splash) runs before
    // its controls paint: the system would hand out every paint first.
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit_ = true;
            return;
        }
        DispatchMessageA(&msg);
    }
    while (!quit_) {
        if (!PumpOne()) break;
    }
}

}  // namespace ui::win32
