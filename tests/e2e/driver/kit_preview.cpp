#include "tests/e2e/driver/kit_preview.h"

#include <map>

#include "display/charset.h"
#include "display/render.h"
#include "display/track.h"
#include "tests/support/big_clock.h"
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

std::vector<std::string> Rows(HWND preview) {
    const std::string text = Text(Display(preview));
    std::vector<std::string> rows;
    for (std::size_t from = 0;;) {
        const auto crlf = text.find("\r\n", from);
        rows.push_back(text.substr(from, crlf == std::string::npos ? std::string::npos : crlf - from));
        if (crlf == std::string::npos) break;
        from = crlf + 2;
    }
    return rows;
}

std::string Row(HWND preview, int row) {
    const std::vector<std::string> rows = Rows(preview);
    if (rows.size() < 2) return "<no CR LF in '" + rows[0] + "'>";
    return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "<no row " + std::to_string(row) + ">";
}

POINT UnderPicture(HWND preview, POINT designed) {
    constexpr int kDesignedHeight = 189;  // the preview's client height as designed, two rows
    RECT client;
    GetClientRect(preview, &client);
    return {designed.x, designed.y + static_cast<int>(client.bottom) - kDesignedHeight};
}

namespace {
std::string TextUnderPicture(HWND preview, POINT designed) {
    const POINT p = UnderPicture(preview, designed);
    return Text(ChildAt(preview, p.x, p.y));
}
}  // namespace

std::string Status(HWND preview) { return TextUnderPicture(preview, kStatus); }
std::string PortLine(HWND preview) { return TextUnderPicture(preview, kPort); }
std::string PauseCaption(HWND preview) { return TextUnderPicture(preview, kPause); }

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

namespace {

// The display's dot picture, grabbed from the screen, for a display of `rows` rows of `columns` cells;
// false (and why in detail) when the window is not the picture's size.
struct Picture {
    ui::LcdGeometry geometry;
    Pixels px;

    ui::LcdPattern Cell(int row, int column) const {
        return testing_support::ReadLcdCell(px.data.data(), px.width, 0, 0, geometry, row, column);
    }
};
bool GrabPicture(HWND display, int columns, int rows, Picture& picture, std::string& detail) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    picture.geometry = ui::LcdGeometryFor(columns, rows, dpi);
    RECT client;
    GetClientRect(display, &client);
    if (client.right != picture.geometry.Width() || client.bottom != picture.geometry.Height()) {
        detail = "the display window is not the picture's size";
        return false;
    }
    picture.px = Grab(display, client);
    return true;
}

ui::LcdPattern PatternOf(uint8_t code) {
    return code < display::kCustomCells ? display::CustomPattern(code).rows : display::GlyphFor(code).rows;
}

}  // namespace

int PictureMismatches(HWND preview, std::string& detail, bool textOnly) {
    HWND display = Display(preview);
    const std::vector<std::string> rows = Rows(preview);
    const int columns = static_cast<int>(rows[0].size());
    bool even = rows.size() == 2 || rows.size() == 4;
    for (const std::string& r : rows) even = even && r.size() == rows[0].size();
    if (!display || columns == 0 || !even) {
        detail = "no display text";
        return -1;
    }
    Picture picture;
    if (!GrabPicture(display, columns, static_cast<int>(rows.size()), picture, detail)) return -1;
    int mismatches = 0;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int column = 0; column < columns; ++column) {
            const char c = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            auto codes = display::CodesOfStandIn(c);
            if (textOnly) {  // the progress cells come first
                while (codes.size() > 1 && (codes.front() < display::kCustomCells || codes.front() == display::kFullCell))
                    codes.erase(codes.begin());
            }
            if (codes.empty()) {
                ++mismatches;
                detail += std::string("no code for '") + c + "' ";
                continue;
            }
            // `, { and } stand for a character and for a progress cell, '?' for itself and the
            // glyphs that ANSI lacks: the cell shows one of them.
            const ui::LcdPattern seen = picture.Cell(row, column);
            bool matches = false;
            for (uint8_t code : codes) matches = matches || seen == PatternOf(code);
            if (!matches) {
                ++mismatches;
                detail += "cell " + std::to_string(row) + "," + std::to_string(column) + " ('" + c + "') ";
            }
        }
    }
    return mismatches;
}

std::string BigClock(HWND preview) {
    HWND display = Display(preview);
    const std::vector<std::string> rows = Rows(preview);
    std::string detail;
    Picture picture;
    if (!display || rows.empty() ||
        !GrabPicture(display, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), picture, detail))
        return {};
    return testing_support::ReadBigClock([&](int row, int column) { return picture.Cell(row, column); },
                                         static_cast<int>(rows[0].size()));
}

int RowMismatches(HWND preview, int row, const std::string& codes, std::string& detail) {
    HWND display = Display(preview);
    const int columns = static_cast<int>(Row(preview, 0).size());
    if (!display || columns == 0 || static_cast<int>(codes.size()) > columns) {
        detail = "no display text, or more codes than cells";
        return -1;
    }
    Picture picture;
    if (!GrabPicture(display, columns, static_cast<int>(Rows(preview).size()), picture, detail)) return -1;
    int mismatches = 0;
    for (int column = 0; column < static_cast<int>(codes.size()); ++column) {
        if (picture.Cell(row, column) == PatternOf(static_cast<uint8_t>(codes[column]))) continue;
        ++mismatches;
        detail += "cell " + std::to_string(row) + "," + std::to_string(column) + " ";
    }
    return mismatches;
}

}  // namespace e2e::preview
