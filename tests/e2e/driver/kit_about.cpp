// Helpers for the splash, About window, logo and link tests; see kit_about.h.
#include "tests/e2e/driver/kit_about.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace e2e {

// Polls every 5 ms and reads the main window's state in the same pass that first finds the splash,
// so both describe nearly the same moment. On timeout the defaults stay: null handles and a
// shownAt of 0.
SplashSight WatchSplashAppear(DWORD pid, DWORD timeoutMs) {
    SplashSight s;
    WaitFor(
        [&] {
            const auto splashes = TopWindows(pid, "TFormAbout");
            if (splashes.empty()) return false;
            s.shownAt = GetTickCount();
            s.splash = splashes.front();
            const auto mains = TopWindows(pid, "Tfvarlo");
            s.main = mains.empty() ? nullptr : mains.front();
            // TopWindows returns only visible windows by default, so being found at all already
            // proves visibility.
            s.mainVisible = s.main != nullptr;
            s.mainEnabled = s.main && IsWindowEnabled(s.main);
            return true;
        },
        timeoutMs, 5);
    return s;
}

DWORD WaitNoAboutWindow(DWORD pid, DWORD timeoutMs) {
    DWORD at = 0;
    WaitFor(
        [&] {
            // The false also counts hidden windows: a form that is merely hidden keeps the wait
            // going until it is destroyed.
            if (!TopWindows(pid, "TFormAbout", false).empty()) return false;
            at = GetTickCount();
            return true;
        },
        timeoutMs, 5);
    return at;
}

HWND OpenAbout(DWORD pid, HWND main) {
    BringToFront(main);
    Key('H', true);
    // The menu's popup belongs to the panel; pressing the item's key before it is up is lost.
    WaitTopWindow(pid, "#32768", 2000);
    Key('A');
    return WaitTopWindow(pid, "TFormAbout", 5000, "About Vantrel");
}

bool CloseAboutWithOk(DWORD pid, HWND about) {
    BringToFront(about);
    Click(about, 163 + 36, 302 + 12);
    return WaitNoAboutWindow(pid, 5000) != 0;
}

// Asks the window itself what lies at each point instead of looking at pixels, so nothing is
// pressed. Only the strip between the window's top and its client area is scanned; a window
// without such a strip gives false.
bool FrameHasCloseOrSystemMenu(HWND top) {
    RECT w;
    GetWindowRect(top, &w);
    POINT client{0, 0};
    ClientToScreen(top, &client);
    // Caption buttons are well over two pixels wide: a coarse scan of the frame's top finds them.
    for (int y = w.top; y < client.y; y += 2) {
        for (int x = w.left; x < w.right; x += 2) {
            const LRESULT hit = SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit == HTCLOSE || hit == HTSYSMENU) return true;
        }
    }
    return false;
}

bool CentredOnScreen(HWND top) {
    RECT w;
    GetWindowRect(top, &w);
    const int cx = (w.left + w.right) / 2, cy = (w.top + w.bottom) / 2;
    // On a screen 1024 wide the middle is 512, so a window centre from 510 to 514 passes; the
    // slack absorbs the rounding of the halvings.
    return std::abs(cx - GetSystemMetrics(SM_CXSCREEN) / 2) <= 2 && std::abs(cy - GetSystemMetrics(SM_CYSCREEN) / 2) <= 2;
}

bool Flat(const Pixels& px) {
    for (uint32_t v : px.data)
        if ((v & 0xFFFFFF) != (px.data.front() & 0xFFFFFF)) return false;
    // An empty grab counts as not flat, so a failed capture cannot pass as a single colour.
    return !px.data.empty();
}

Pixels GrabRgb(HWND top, const RECT& rc) {
    Pixels px = Grab(top, rc);
    for (uint32_t& v : px.data) v &= 0xFFFFFF;
    return px;
}

Pixels Picture(const char* resource, const RECT& part) {
    Pixels px;
    // The drawn file, decoded by the system: the panel's own packed copy and its unpacking
    // are what the screen is checked against, not what the check is made from.
    std::string path = std::string("Z:") + QUIL_ARTWORK_DIR + "/";
    // The cast to unsigned char matters because tolower is undefined for negative values.
    for (const char* c = resource; *c; ++c) path += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    path += ".bmp";
    for (char& ch : path)
        if (ch == '/') ch = '\\';
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (bmp) {
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(src, bmp);
        px = BlitToPixels(src, part.left, part.top, part.right - part.left, part.bottom - part.top);
        for (uint32_t& v : px.data) v &= 0xFFFFFF;
        // The bitmap must leave the device context before it is deleted, since GDI does not delete
        // a selected bitmap.
        SelectObject(src, old);
        DeleteDC(src);
        DeleteObject(bmp);
    }
    return px;
}

bool WaitShows(HWND top, const RECT& rc, const Pixels& want, DWORD timeoutMs) {
    // An empty wanted picture, as Picture returns when the file cannot be loaded, fails at once
    // rather than matching an equally empty grab.
    return !want.data.empty() && WaitFor([&] { return GrabRgb(top, rc) == want; }, timeoutMs, 30);
}

BrowserRecord::BrowserRecord() {
    const char* unix = std::getenv("QUIL_BROWSER_RECORD");
    // Without the variable path_ stays empty, so Wired() is false and Since() finds no lines.
    if (!unix || !*unix) return;
    path_ = std::string("Z:") + unix;
    for (char& ch : path_)
        if (ch == '/') ch = '\\';
    Mark();
}

void BrowserRecord::Mark() {
    // If the file does not exist yet the mark stays 0, and everything written later counts as new.
    mark_ = 0;
    if (FILE* f = std::fopen(path_.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        mark_ = std::ftell(f);
        std::fclose(f);
    }
}

std::vector<std::string> BrowserRecord::Since() const {
    std::vector<std::string> lines;
    FILE* f = path_.empty() ? nullptr : std::fopen(path_.c_str(), "rb");
    if (!f) return lines;
    // Reading does not move the mark, so repeated calls return the same lines plus newer ones
    // until Mark() is called.
    std::fseek(f, mark_, SEEK_SET);
    std::string text;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    // Only whole lines: the recorder may be half-way through one.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool BrowserRecord::WaitAny(DWORD timeoutMs) const {
    return WaitFor([&] { return !Since().empty(); }, timeoutMs, 50);
}

std::string OpenedAddress(std::string line) {
    // Only one slash goes: "x//" becomes "x/".
    if (!line.empty() && line.back() == '/') line.pop_back();
    return line;
}

}  // namespace e2e
