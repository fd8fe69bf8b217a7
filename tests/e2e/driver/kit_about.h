// Helpers for the splash, About window, logo and web link tests: watching the splash come
// and go, opening the About window from the keyboard, looking at pixels, and reading what
// the prefix's recording browser was asked to open.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"

namespace e2e {

// The start of a run as seen from outside: the main window, then the splash over it.
struct SplashSight {
    HWND main = nullptr;
    HWND splash = nullptr;
    DWORD shownAt = 0;  // tick count of the first sight of the splash
    bool mainVisible = false;  // both at that moment
    bool mainEnabled = true;
};
// Starts watching right after Panel::Start; polls finely so the splash's time can be measured.
SplashSight WatchSplashAppear(DWORD pid, DWORD timeoutMs = 15000);
// Waits until no window of class TFormAbout exists at all; returns the tick count then, or 0.
DWORD WaitNoAboutWindow(DWORD pid, DWORD timeoutMs);

// Help > About from the keyboard; the About window, or null.
HWND OpenAbout(DWORD pid, HWND main);
// Clicks OK and waits until the window is gone for good.
bool CloseAboutWithOk(DWORD pid, HWND about);

// Whether the frame offers a close box or a system menu anywhere along its top edge.
bool FrameHasCloseOrSystemMenu(HWND top);
// Window centre within a pixel or two of the screen centre.
bool CentredOnScreen(HWND top);

// Every pixel of one colour.
bool Flat(const Pixels& px);
inline RECT Rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }
// Colours only: drawing with XOR leaves marks in the unused fourth byte.
Pixels GrabRgb(HWND top, const RECT& clientRect);
// A part of one of the panel's pictures (by its resource name), decoded by the system from the
// drawn bitmap file, as the screen would show it.
Pixels Picture(const char* resource, const RECT& part);
// Waits until the area shows exactly these pixels.
bool WaitShows(HWND top, const RECT& clientRect, const Pixels& want, DWORD timeoutMs = 3000);

// The addresses the prefix's browser was asked to open (scripts/run-e2e.sh wires it).
class BrowserRecord {
public:
    BrowserRecord();
    bool Wired() const { return !path_.empty(); }
    void Mark();                                  // forget what came before
    std::vector<std::string> Since() const;       // lines since the mark
    bool WaitAny(DWORD timeoutMs) const;          // some line since the mark

private:
    std::string path_;  // as a Windows path
    long mark_ = 0;
};
// The address as the record shows it, without the slash that Wine's browser launcher adds.
std::string OpenedAddress(std::string line);

}  // namespace e2e
