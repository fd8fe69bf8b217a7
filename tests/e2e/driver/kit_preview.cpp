#include "tests/e2e/driver/kit_preview.h"

#include <map>

#include "display/charset.h"
#include "display/track.h"
#include "tests/support/lcd_read.h"

namespace e2e::preview {

HWND Find(DWORD pid) {
    const auto windows = TopWindows(pid, "TDisplayPreview");
    return windows.empty() ? nullptr : windows.front();
}

HWND WaitOpen(DWORD pid, DWORD timeoutMs) { return WaitTopWindow(pid, "TDisplayPreview", timeoutMs, "Display Preview"); }

bool WaitClosed(DWORD pid, DWORD timeoutMs) {
    return WaitFor([&] { return Find(pid) == nullptr; }, timeoutMs);
}

// The configuration window itself to the front: BringToFront would pick the preview, the
// popup that was active last.
void MainToFront(HWND main) {
    SetForegroundWindow(main);
    WaitFor([&] { return GetForegroundWindow() == main; }, 1000);
}

namespace {

HWND OpenViewMenu(DWORD pid, HWND main) {
    MainToFront(main);
    Key('V', true);
    return WaitTopWindow(pid, "#32768", 2000);
}

void LeaveMenu(DWORD pid) {
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    WaitFor([&] { return TopWindows(pid, "#32768").empty(); }, 1000);
}

}  // namespace

void ChooseByKeys(DWORD pid, HWND main) {
    // The popup belongs to the panel; an item key pressed before it is up is lost.
    if (OpenViewMenu(pid, main)) Key('P');
}

// The menu bar's items have no place another process can ask for: click along the bar
// until the second menu (View) drops down, then click its first item (of two, the module
// window's below it).
void ChooseByMouse(DWORD pid, HWND main) {
    MainToFront(main);
    const int barY = -GetSystemMetrics(SM_CYMENU) / 2;
    LONG fileLeft = -1;
    for (int x = 6; x < 300; x += 6) {
        Click(main, x, barY);
        HWND popup = WaitTopWindow(pid, "#32768", 500);
        if (!popup) continue;
        RECT r;
        GetWindowRect(popup, &r);
        if (fileLeft < 0 || r.left == fileLeft) {
            fileLeft = r.left;
            LeaveMenu(pid);
            MainToFront(main);
            continue;
        }
        POINT p{(r.left + r.right) / 2, r.top + (r.bottom - r.top) / 4};
        ScreenToClient(main, &p);
        Click(main, p.x, p.y);
        return;
    }
}

// The check mark as the user sees it: pixels left of the preview item's caption in the
// dropped-down View menu that stand out from the item's background (highlighted or not).
bool MenuChecked(DWORD pid, HWND main) {
    HWND popup = OpenViewMenu(pid, main);
    if (!popup) return false;
    Pause(150);
    RECT c;
    GetClientRect(popup, &c);
    // The first of the two items, the preview's.
    const Pixels px = Grab(popup, RECT{3, 3, std::min<LONG>(18, c.right), 3 + (c.bottom - 6) / 2});
    std::map<uint32_t, int> counts;
    for (uint32_t v : px.data) ++counts[v & 0xFFFFFF];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            background = colour;
        }
    int standOut = 0;
    for (uint32_t v : px.data)
        if (testing_support::LcdDistance(v & 0xFFFFFF, background) > 150) ++standOut;
    LeaveMenu(pid);
    return standOut >= 4;
}

HWND Display(HWND preview) { return FindWindowExA(preview, nullptr, "TLcdDisplay", nullptr); }

std::string Row(HWND preview, int row) {
    const std::string text = Text(Display(preview));
    const auto crlf = text.find("\r\n");
    if (crlf == std::string::npos) return "<no CR LF in '" + text + "'>";
    return row == 0 ? text.substr(0, crlf) : text.substr(crlf + 2);
}

std::string Status(HWND preview) { return Text(ChildAt(preview, kStatus.x, kStatus.y)); }
std::string PortLine(HWND preview) { return Text(ChildAt(preview, kPort.x, kPort.y)); }
std::string PauseCaption(HWND preview) { return Text(ChildAt(preview, kPause.x, kPause.y)); }

long WaitRows(HWND preview, const std::function<bool(const std::string&, const std::string&)>& pred, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    long took = -1;
    WaitFor(
        [&] {
            if (!pred(Row(preview, 0), Row(preview, 1))) return false;
            took = static_cast<long>(GetTickCount() - start);
            return true;
        },
        timeoutMs, 5);
    return took;
}

int PictureMismatches(HWND preview, std::string& detail, bool textOnly) {
    HWND display = Display(preview);
    const std::string rows[2] = {Row(preview, 0), Row(preview, 1)};
    const int columns = static_cast<int>(rows[0].size());
    if (!display || columns == 0 || rows[1].size() != rows[0].size()) {
        detail = "no display text";
        return -1;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const ui::LcdGeometry g = ui::LcdGeometryFor(columns, dpi);
    RECT client;
    GetClientRect(display, &client);
    if (client.right != g.Width() || client.bottom != g.Height()) {
        detail = "the display window is not the picture's size";
        return -1;
    }
    const Pixels px = Grab(display, client);
    int mismatches = 0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < columns; ++column) {
            const char c = rows[row][static_cast<std::size_t>(column)];
            auto codes = display::CodesOfStandIn(c);
            if (textOnly && codes.size() > 1) codes.erase(codes.begin());  // the progress cell comes first
            if (codes.empty()) {
                ++mismatches;
                detail += std::string("no code for '") + c + "' ";
                continue;
            }
            // `, { and } stand for a character and for a progress cell: the cell shows one of them.
            const ui::LcdPattern seen = testing_support::ReadLcdCell(px.data.data(), px.width, 0, 0, g, row, column);
            bool matches = false;
            for (uint8_t code : codes)
                matches = matches || seen == (code < display::kCustomCells ? display::PartialCell(code).rows
                                                                           : display::GlyphFor(code).rows);
            if (!matches) {
                ++mismatches;
                detail += "cell " + std::to_string(row) + "," + std::to_string(column) + " ('" + c + "') ";
            }
        }
    }
    return mismatches;
}

}  // namespace e2e::preview
