// The windows at the DPI the prefix has (scripts/run-e2e.sh runs these at 96, then at 120,
// 144 and 192): no control runs into a sibling or out of its parent, every caption fits its
// control and every check box and radio circle is drawn.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_about.h"
#include "tests/e2e/driver/kit_module.h"
#include "tests/e2e/driver/kit_preview.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;

namespace {

int Dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int Scaled(int v) { return MulDiv(v, Dpi(), 96); }

std::string Describe(HWND h) { return ClassOf(h) + " '" + Text(h) + "'"; }

// The visible children of one parent, in its client coordinates.
struct Child {
    HWND hwnd;
    RECT r;
};
std::vector<Child> VisibleChildren(HWND parent) {
    std::vector<Child> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h)) continue;
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        out.push_back({h, r});
    }
    return out;
}

bool IsBoxButton(HWND h, bool* radio = nullptr) {
    if (ClassOf(h) != "Button") return false;
    const LONG kind = GetWindowLongA(h, GWL_STYLE) & 0x0F;
    if (radio) *radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

// The size of a caption in the forms' font, 8-point MS Sans Serif, at this DPI, on one line or
// wrapped at `wrapAt`.
SIZE CaptionSize(const std::string& text, int wrapAt = 0) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(8, Dpi(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, wrapAt, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | (wrapAt ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The check box or circle: the standard button draws it 12 pixels + 1 per 96 DPI wide, at the
// left (at the right with its text on the left). Drawn: its ring differs from the background.
bool BoxDrawn(HWND top, HWND button) {
    RECT c;
    GetClientRect(button, &c);
    const int box = Scaled(12) + 1;
    const bool right = (GetWindowLongA(button, GWL_STYLE) & BS_LEFTTEXT) != 0;
    RECT r{right ? c.right - box : 0, (c.bottom - box) / 2, right ? c.right : box, (c.bottom - box) / 2 + box};
    MapWindowPoints(button, top, reinterpret_cast<POINT*>(&r), 2);
    const Pixels p = Grab(top, r);
    if (p.data.empty()) return false;
    const uint32_t background = p.data.front() & 0xFFFFFF;  // a corner, outside the ring
    int drawn = 0;
    for (uint32_t px : p.data) drawn += (px & 0xFFFFFF) != background;
    return drawn >= 2 * box;
}

void CheckWindow(HWND top, HWND parent, const std::string& where) {
    RECT client;
    GetClientRect(parent, &client);
    const auto children = VisibleChildren(parent);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Child& a = children[i];
        bool radio = false;
        const bool box = IsBoxButton(a.hwnd, &radio);
        const std::string text = Text(a.hwnd);
        // A caption-less radio is wider than its column by design and clipped to its circle.
        const bool clippedRadio = radio && text.empty();
        const RECT inside = clippedRadio ? RECT{a.r.left, a.r.top, a.r.left + Scaled(16), a.r.bottom} : a.r;
        const bool blankLabel = ClassOf(a.hwnd) == "Static" && text.empty();  // shows nothing
        if (!blankLabel &&
            (inside.left < 0 || inside.top < 0 || inside.right > client.right || inside.bottom > client.bottom))
            Fail(__FILE__, __LINE__, where + ": " + Describe(a.hwnd) + " reaches out of its parent");
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const Child& b = children[j];
            RECT both;
            if (!IntersectRect(&both, &a.r, &b.r)) continue;
            // Neighbours designed to share an edge (the columns, the rows of a column) share a
            // pixel's width of it, scaled.
            if (std::min(both.right - both.left, both.bottom - both.top) <= Scaled(1)) continue;
            // A column's scroll panel lies over the empty foot of its content panel.
            if (ClassOf(a.hwnd) == "TPanel" && ClassOf(b.hwnd) == "TPanel" && both.bottom - both.top <= Scaled(8))
                continue;
            Fail(__FILE__, __LINE__, where + ": " + Describe(a.hwnd) + " overlaps " + Describe(b.hwnd));
        }
        const std::string c = ClassOf(a.hwnd);
        if (!text.empty() && (c == "Static" || c == "Button")) {
            RECT own;
            GetClientRect(a.hwnd, &own);
            const bool wraps = c == "Static" && (GetWindowLongA(a.hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_LEFT;
            const int room = own.right - (box ? Scaled(12) + 1 + Scaled(4) : 0) - (c == "Button" && !box ? Scaled(4) : 0);
            const SIZE need = CaptionSize(text, wraps ? own.right : 0);
            if (need.cx > room || need.cy > own.bottom)
                Fail(__FILE__, __LINE__, where + ": the caption of " + Describe(a.hwnd) + " is cut");
        }
        if (box && !BoxDrawn(top, a.hwnd)) Fail(__FILE__, __LINE__, where + ": " + Describe(a.hwnd) + " has no box");
        if (c != "ComboBox") CheckWindow(top, a.hwnd, where);
    }
}

}  // namespace

E2E_TEST(DpiEveryWindowLaysOutWhole) {
    std::printf("    at %d DPI\n", Dpi());
    ClearStored();
    // A four-row module: the note beside the delays shows too.
    module::ClearValues();
    module::SetDword("Rows", 4);
    module::SetDword("Columns", 20);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    Pause(300);
    CheckWindow(main, main, "main window");

    // The port dialog: Other, chosen with the keys.
    HWND combo = FindWindowExA(main, nullptr, "ComboBox", nullptr);
    REQUIRE(TabTo(main, [&](HWND f) { return GroupOf(f) == combo; }));
    Key(VK_F4);
    CHECK(WaitFor([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 2000));
    for (int i = 0; i < 4 && SendMessageA(combo, CB_GETCURSEL, 0, 0) != 2; ++i) {
        Chord(VK_DOWN);
        Pause(100);
    }
    Key(VK_RETURN);
    HWND dialog = WaitPortDialog(panel.Pid());
    REQUIRE(dialog != nullptr);
    Pause(300);
    CheckWindow(dialog, dialog, "port dialog");
    Key(VK_ESCAPE);
    CHECK(PortDialogGone(panel.Pid()));

    HWND about = OpenAbout(panel.Pid(), main);
    REQUIRE(about != nullptr);
    Pause(300);
    CheckWindow(about, about, "About");
    PostMessageA(about, WM_CLOSE, 0, 0);
    CHECK(WaitNoAboutWindow(panel.Pid(), 5000) != 0);

    // The preview as designed, on two rows: it opens at the stored size.
    CHECK(module::ClearValues());
    preview::ChooseByKeys(panel.Pid(), main);
    HWND shown = preview::WaitOpen(panel.Pid());
    REQUIRE(shown != nullptr);
    Pause(500);
    CheckWindow(shown, shown, "preview");
    // The module picture keeps the proportions of its place as designed.
    RECT d, slot{Scaled(8), Scaled(8), Scaled(8 + 508), Scaled(8 + 100)};
    GetWindowRect(preview::Display(shown), &d);
    MapWindowPoints(nullptr, shown, reinterpret_cast<POINT*>(&d), 2);
    RECT within;
    IntersectRect(&within, &d, &slot);
    CHECK(EqualRect(&within, &d));
    CHECK((d.bottom - d.top) * 100 >= (slot.bottom - slot.top) * 85);

    HWND moduleWindow = module::OpenByKeys(panel.Pid(), main);
    REQUIRE(moduleWindow != nullptr);
    Pause(300);
    CheckWindow(moduleWindow, moduleWindow, "module window");
    Key(VK_ESCAPE);
    CHECK(module::WaitClosed(panel.Pid()));

    CHECK(panel.CloseAndWait());
    CHECK(module::ClearValues());
}
