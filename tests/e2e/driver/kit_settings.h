// Where the configuration window's layout controls are, how to fill its fields and pick a
// port with real input, and what the store holds byte for byte.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"

namespace e2e::settings {

// Content rows top to bottom, as the window lists them.
enum Row : int {
    kWinampStats,
    kSongTitle,
    kSongStats,
    kSongFilename,
    kCurrentUrl,
    kEqInfo,
    kPlayStatus,
    kProgressBar,
    kSystemTime,
    kWinampVersion,
    kQuilVersion,
    kEmptyLine,
    kRowCount
};
const char* RowName(int row);  // for failure messages; "none" for -1, "several" for -2

enum Scroll : int { kNoScroll, kLeft, kRight };

// Client points of the main window, on each control's own box.
POINT ContentPoint(int column, int row);
POINT ScrollPoint(int column, Scroll which);
constexpr POINT kDisplayBoth{368 + 121 - 7, 184 + 8};
constexpr POINT kPage1Delay{368 + 88 + 16, 208 + 18 + 10};
constexpr POINT kPage2Delay{368 + 88 + 16, 208 + 48 + 10};
constexpr POINT kPortEdit{368 + 60, 328 + 10};
constexpr POINT kPortArrow{368 + 177 - 9, 328 + 10};
constexpr POINT kSave{368 + 36, 368 + 12};
constexpr POINT kClose{472 + 36, 368 + 12};
constexpr POINT kSaveAndClose{368 + 88, 408 + 12};
// Client points of the port dialog.
constexpr POINT kDialogField{32 + 24, 48 + 10};
constexpr POINT kDialogOk{8 + 37, 80 + 12};
constexpr POINT kDialogCancel{100 + 37, 80 + 12};

HWND At(HWND top, POINT p);
void ClickAt(HWND top, POINT p);
HWND ContentRadio(HWND main, int column, int row);
HWND ScrollRadio(HWND main, int column, Scroll which);
// The checked content row of a column: -1 none, -2 more than one.
int CheckedRow(HWND main, int column);
Scroll CheckedScroll(HWND main, int column);  // kNoScroll also when both are checked
HWND PortCombo(HWND main);                    // the combo box itself, not its edit field

// The window with the keyboard focus in the thread of `top`.
HWND Focused(HWND top);
// What Tab moves between: a radio's group is its container, the combo's edit field is the combo.
HWND GroupOf(HWND h);
// Presses a key (Shift with it if asked) and waits, bounded, until the focus has moved.
void Press(HWND top, WORD vk, bool shift = false);
// Tabs on until the focus is where `want` says; at most forty steps.
bool TabTo(HWND top, const std::function<bool(HWND)>& want);

// Keys with modifiers, the navigation keys sent as the extended keys they are.
void Chord(WORD vk, bool shift = false, bool ctrl = false);
// Clicks into a text field and selects its whole text with Home, Shift+End.
void SelectField(HWND top, POINT p);
// Selects the whole field, then types text over it.
void ReplaceField(HWND top, POINT p, const std::string& text);
// Text with the blank places at both ends dropped.
std::string Trimmed(const std::string& s);

// Opens the port list with a click on its arrow and clicks entry index.
bool PickPortWithMouse(HWND main, int index);
// Opens the port list with F4 or Alt+Down, walks to entry index with the arrows, Enter.
// When the list opens on that entry already, Enter picks nothing new: use the mouse then.
bool PickPortWithKeys(HWND main, int index, bool altDown);
// Drags with the left button from one screen point to another, in a few steps.
void DragScreen(POINT from, POINT to);
HWND WaitPortDialog(DWORD pid, DWORD timeoutMs = 5000);
// Clicks Save Config, reads the box it brings and closes it with its OK button; the box has
// no window when none came.
Box SaveWithMouse(HWND main, DWORD pid);
bool PortDialogGone(DWORD pid, DWORD timeoutMs = 5000);

// The store's raw value, nullopt when there is none.
std::optional<std::vector<unsigned char>> RawStored();
// Page 2's entry as stored, whatever the page count says.
layout::PageEntry RawPage2(const std::vector<unsigned char>& raw);
std::string Show(const layout::PageEntry& e);

}  // namespace e2e::settings
