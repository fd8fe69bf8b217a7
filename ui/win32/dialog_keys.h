// A form's keyboard as a dialog has it: Enter presses the default button (the focused push
// button, else the one described as default), Escape the cancel button, and the focus comes
// back to where it was when the window is activated again. The message loop's
// IsDialogMessage does the moving; this answers its questions and its IDOK and IDCANCEL.
#pragma once

#include "ui/win32/win.h"

#include <memory>
#include <vector>

#include "ui/model.h"

namespace ui::win32 {

class ControlPart;

class DialogKeys {
public:
    DialogKeys(Form& form, const std::vector<std::unique_ptr<ControlPart>>& parts) : form_(form), parts_(parts) {}

    // The controls exist: the described default button is the default.
    void Created();
    void Forget() {
        defaultId_ = 0;
        focusWhenInactive_ = nullptr;
    }
    void FocusArrived(const Control& c);
    // True when the command is Enter's IDOK or Escape's IDCANCEL, which this handles.
    bool Command(int id);
    LRESULT GetDefId() const;
    void SetDefId(int id) { defaultId_ = id; }
    // WM_ACTIVATE of the form window.
    void Activate(HWND form, WPARAM wParam);

private:
    Form& form_;
    const std::vector<std::unique_ptr<ControlPart>>& parts_;
    int defaultId_ = 0;
    HWND focusWhenInactive_ = nullptr;
};

}  // namespace ui::win32
