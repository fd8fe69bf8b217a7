// The display preview as a user reaches it: the View menu by keys and by mouse, its buttons
// and width choice, what its display and status line say, and its dot picture read back
// from the screen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"

namespace e2e::preview {

// Client points of the preview.
constexpr POINT kNextPage{8 + 37, 156 + 12};
constexpr POINT kPause{91 + 37, 156 + 12};
constexpr POINT kClose{529 + 37, 156 + 12};
constexpr POINT kWidth16{524 + 8 + 8, 4 + 18 + 8};
constexpr POINT kWidth20{524 + 8 + 8, 4 + 40 + 8};
constexpr POINT kStatus{8 + 4, 116 + 6};
constexpr POINT kPort{8 + 4, 134 + 6};

// A point of the lines and buttons under the picture, which move down with the window when
// the picture has four rows.
POINT UnderPicture(HWND preview, POINT designed);

HWND Find(DWORD pid);  // the visible preview window, or null
HWND WaitOpen(DWORD pid, DWORD timeoutMs = 5000);
bool WaitClosed(DWORD pid, DWORD timeoutMs = 5000);
void MainToFront(HWND main);
// View > Display Preview: Alt+V, P, or a click on View and one on the item.
void ChooseByKeys(DWORD pid, HWND main);
void ChooseByMouse(DWORD pid, HWND main);
// Drops the View menu down, looks for the item's check mark, and closes the menu again.
bool MenuChecked(DWORD pid, HWND main);

HWND Display(HWND preview);
std::vector<std::string> Rows(HWND preview);  // the display's window text, row by row
std::string Row(HWND preview, int row);  // 0-3, from the display's window text
std::string Status(HWND preview);
std::string PortLine(HWND preview);
std::string PauseCaption(HWND preview);
// Waits until pred holds for the display's rows; returns the milliseconds it took, or -1.
long WaitRows(HWND preview, const std::function<bool(const std::string&, const std::string&)>& pred, DWORD timeoutMs);

// Reads the dot picture from the screen and compares every cell with the pattern of the
// character the window text has there. Returns the cells that differ; detail says which.
// ` { } stand for a character and for a progress cell alike; with textOnly (no progress bar
// on the display) only the character's pattern counts.
int PictureMismatches(HWND preview, std::string& detail, bool textOnly = false);
// Compares the first codes.size() cells of a row of the dot picture with the patterns of
// those module codes, for cells whose window text ('?') does not say which glyph they show.
int RowMismatches(HWND preview, int row, const std::string& codes, std::string& detail);

// The time in big digits that the dot picture shows on its first two rows, read from the
// screen ("12:34", the colon blank while off); empty when they hold no clock.
std::string BigClock(HWND preview);

}  // namespace e2e::preview
