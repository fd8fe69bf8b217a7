// The Win32 host of the form toolkit: it keeps the form windows, runs the message loop and the
// modal runs, and shows message boxes and the standard exception box.
#pragma once

#include "ui/win32/win.h"

#include <vector>

#include "ui/model.h"
#include "ui/win32/form_window.h"
#include "ui/win32/logic/faults.h"

namespace ui::win32 {

class Win32Host : public Host, private WindowSite {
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

private:
    // WindowSite
    HINSTANCE Instance() const override { return instance_; }
    HWND WindowOf(const Form& form) const override;
    void Gone(FormWindow& window) override;
    EscapedFaults& Faults() override { return faults_; }

    FormWindow* FormWindowOf(const Form& form) const;
    HWND OwnerForBoxes() const;
    // Feeds one message through keyboard navigation; false when the loop should stop.
    bool PumpOne();
    // Builds the windows that were put off, once nothing else waits in the queue.
    void RealizeWhenIdle();

    HINSTANCE instance_;
    std::vector<FormWindow*> windows_;
    EscapedFaults faults_;
    bool quit_ = false;
    bool ending_ = false;  // Terminate was called: the loop ends at the quit message
    bool running_ = false;
};

}  // namespace ui::win32
