// Accessible names for windows whose text cannot say what they are: a caption-less radio,
// a container, a picture whose text is its content. The window answers WM_GETOBJECT for its
// client object with the system's standard object for it, whose name is ours; everything
// else (role, state, place, children) stays the system's.
#pragma once

#include "ui/win32/win.h"

namespace ui::win32 {

// True when the message is the client-object query and it was answered; `result` is then
// what the window procedure returns. Nothing here is loaded before the first query.
bool AnswerAccessibleName(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const char* name, LRESULT& result);

// For a window the binding does not subclass itself (the edit field of a combo box): it
// answers the query with `name`, which must outlive the window, until it is destroyed.
void NameStandardWindow(HWND hwnd, const char* name);

}  // namespace ui::win32
