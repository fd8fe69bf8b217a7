// The Win32 host of the form toolkit: real windows for each form, the message loop, modal
// runs, message boxes and the standard exception box.
#pragma once

#include "ui/win32/win.h"

#include <vector>

#include "ui/model.h"

namespace ui::win32 {

class FormWindow;

class Win32Host : public Host {
public:
    explicit Win32Host(HINSTANCE instance);
    ~Win32Host() override;

    std::unique_ptr<FormView> CreateView(Form& form) override;
    void Show(Form& form) override;
    void Hide(Form& form) override;
    void RunModal(Form& form) override;
    int MessageBox(Form* owner, const std::string& text, const std::string& caption, unsigned style) override;
    void ShowException(const std::string& message, const std::string& title) override;
    void Terminate() override;
    void Run(Form& mainForm) override;

    HINSTANCE Instance() const { return instance_; }
    void Register(FormWindow* w) { windows_.push_back(w); }
    void Unregister(FormWindow* w);
    FormWindow* WindowOf(const Form& form) const;

private:
    HWND OwnerForBoxes() const;
    // Feeds one message through keyboard navigation; false when the loop should stop.
    bool PumpOne();
    // Builds the windows that were put off, once nothing else waits in the queue.
    void RealizeWhenIdle();

    HINSTANCE instance_;
    std::vector<FormWindow*> windows_;
    bool quit_ = false;
    bool running_ = false;
};

}  // namespace ui::win32
