// The numbers the binding gives the window system: command IDs of controls and menu items,
// and the messages it posts to its own windows.
#pragma once

#include "ui/win32/win.h"

namespace ui::win32 {

// Every control, windowed or not, has the ID kFirstControlId + its place in the form's
// table; menu items too, so a menu command and a control never share an ID. Below it lie
// the dialog keys' IDOK and IDCANCEL.
constexpr int kFirstControlId = 100;

// Work a control part put off until the current message is done: wParam its control's ID,
// lParam what the part asked for.
constexpr UINT kLaterMessage = WM_APP + 1;
// An exception escaped a window procedure: show the standard exception box.
constexpr UINT kFaultMessage = WM_APP + 2;

}  // namespace ui::win32
