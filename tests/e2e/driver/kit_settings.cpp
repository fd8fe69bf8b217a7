#include "tests/e2e/driver/kit_settings.h"

#include <cstdio>
#include <cstring>

#include "tests/support/raw_store.h"

namespace e2e::settings {

namespace {

bool IsExtended(WORD vk) {
    switch (vk) {
        case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_DELETE: case VK_INSERT: case VK_PRIOR: case VK_NEXT: return true;
        default: return false;
    }
}

void SendKey(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &in, sizeof in);
}

void SendMouse(DWORD flags, POINT p) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    // Every event carries its own position: Wine then never presses where it last stood.
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

bool CursorAt(POINT p) {
    return WaitFor(
        [&] {
            POINT c;
            GetCursorPos(&c);
            return c.x == p.x && c.y == p.y;
        },
        1000, 10);
}

// The drop-down list: a top-level window of the panel (GetComboBoxInfo works in-process only).
HWND ListOf(HWND combo) {
    DWORD pid = 0;
    GetWindowThreadProcessId(combo, &pid);
    const auto lists = TopWindows(pid, "ComboLBox");
    return lists.empty() ? nullptr : lists.front();
}

bool Dropped(HWND combo) { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }

}  // namespace

const char* RowName(int row) {
    static const char* const names[] = {"WinAMP Stats", "Song Title",   "Song Stats",     "Song Filename",
                                        "Current URL",  "EQ Info",      "Play Status",    "Progress Bar",
                                        "System Time",  "WinAMP Version", "QUIL Version", "Empty Line"};
    if (row == -1) return "none";
    if (row < 0 || row >= kRowCount) return "several";
    return names[row];
}

POINT ContentPoint(int column, int row) { return POINT{224 + 32 * (column - 1) + 6, 52 + 16 * row + 8}; }

POINT ScrollPoint(int column, Scroll which) {
    return POINT{224 + 32 * (column - 1) + 6, (which == kLeft ? 272 : 288) + 8};
}

HWND At(HWND top, POINT p) { return ChildAt(top, p.x, p.y); }

void ClickAt(HWND top, POINT p) { Click(top, p.x, p.y); }

HWND ContentRadio(HWND main, int column, int row) { return At(main, ContentPoint(column, row)); }

HWND ScrollRadio(HWND main, int column, Scroll which) { return At(main, ScrollPoint(column, which)); }

int CheckedRow(HWND main, int column) {
    int found = -1;
    for (int row = 0; row < kRowCount; ++row) {
        if (!Checked(ContentRadio(main, column, row))) continue;
        if (found != -1) return -2;
        found = row;
    }
    return found;
}

Scroll CheckedScroll(HWND main, int column) {
    const bool left = Checked(ScrollRadio(main, column, kLeft));
    const bool right = Checked(ScrollRadio(main, column, kRight));
    if (left == right) return kNoScroll;
    return left ? kLeft : kRight;
}

HWND PortCombo(HWND main) {
    HWND h = At(main, kPortEdit);
    // The point lies on the combo's edit field; the combo is its parent.
    return ClassOf(h) == "ComboBox" ? h : GetParent(h);
}

HWND Focused(HWND top) {
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &gi)) return nullptr;
    return gi.hwndFocus;
}

HWND GroupOf(HWND h) {
    if (!h) return nullptr;
    HWND parent = GetParent(h);
    if (ClassOf(h) == "Edit" && ClassOf(parent) == "ComboBox") return parent;
    if (ClassOf(h) == "Button" && (GetWindowLongA(h, GWL_STYLE) & 0x0F) == BS_RADIOBUTTON) return parent;
    return h;
}

void Press(HWND top, WORD vk, bool shift) {
    HWND from = Focused(top);
    Chord(vk, shift);
    WaitFor([&] { return Focused(top) != from; }, 1000);
}

bool TabTo(HWND top, const std::function<bool(HWND)>& want) {
    for (int i = 0; i < 40; ++i) {
        if (want(Focused(top))) return true;
        Press(top, VK_TAB);
    }
    return want(Focused(top));
}

void Chord(WORD vk, bool shift, bool ctrl) {
    if (ctrl) SendKey(VK_CONTROL, false);
    if (shift) SendKey(VK_SHIFT, false);
    SendKey(vk, false);
    SendKey(vk, true);
    if (shift) SendKey(VK_SHIFT, true);
    if (ctrl) SendKey(VK_CONTROL, true);
    Sleep(60);
}

void SelectField(HWND top, POINT p) {
    BringToFront(top);
    ClickAt(top, p);
    Chord(VK_HOME);
    Chord(VK_END, true);
}

void ReplaceField(HWND top, POINT p, const std::string& text) {
    SelectField(top, p);
    TypeText(text);
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool PickPortWithMouse(HWND main, int index) {
    HWND combo = PortCombo(main);
    BringToFront(main);
    ClickAt(main, kPortArrow);
    HWND list = nullptr;
    if (!WaitFor([&] { return Dropped(combo) && (list = ListOf(combo)) != nullptr; }, 2000)) {
        Note("the port list did not open");
        return false;
    }
    Pause(100);
    const auto height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    const auto top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    RECT client;
    GetClientRect(list, &client);
    Click(list, client.right / 2, (index - top) * height + height / 2);
    if (WaitFor([&] { return !Dropped(combo); }, 2000)) return true;
    Note("the port list stayed open");
    return false;
}

bool PickPortWithKeys(HWND main, int index, bool altDown) {
    HWND combo = PortCombo(main);
    BringToFront(main);
    ClickAt(main, kPortEdit);
    if (altDown)
        Key(VK_DOWN, true);
    else
        Key(VK_F4);
    if (!WaitFor([&] { return Dropped(combo); }, 2000)) {
        Note("the port list did not open");
        return false;
    }
    // The list opens on the entry the field names, or on none.
    for (int step = 0; step < 8; ++step) {
        const auto current = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        if (current == index) break;
        Chord(current < index ? VK_DOWN : VK_UP);
        WaitFor([&] { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) != current; }, 1000);
    }
    if (static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) != index) {
        Note("the arrows did not reach the port entry");
        return false;
    }
    Key(VK_RETURN);
    if (WaitFor([&] { return !Dropped(combo); }, 2000)) return true;
    Note("the port list stayed open");
    return false;
}

void DragScreen(POINT from, POINT to) {
    SendMouse(0, from);
    CursorAt(from);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN, from);
    Sleep(100);
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
        const POINT p{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
        SendMouse(0, p);
        CursorAt(p);
        Sleep(40);
    }
    SendMouse(MOUSEEVENTF_LEFTUP, to);
    Sleep(100);
}

Box SaveWithMouse(HWND main, DWORD pid) {
    BringToFront(main);
    ClickAt(main, kSave);
    const Box box = WaitBox(pid);
    if (box.hwnd) {
        DismissBox(box);
        CHECK(BoxGone(pid));
    }
    return box;
}

HWND WaitPortDialog(DWORD pid, DWORD timeoutMs) { return WaitTopWindow(pid, "TCustomPortDialog", timeoutMs); }

bool PortDialogGone(DWORD pid, DWORD timeoutMs) {
    return WaitFor([&] { return TopWindows(pid, "TCustomPortDialog").empty(); }, timeoutMs);
}

std::optional<std::vector<unsigned char>> RawStored() {
    raw_store::RawValue v = raw_store::ReadRaw();
    if (!v.present) return std::nullopt;
    return std::move(v.bytes);
}

layout::PageEntry RawPage2(const std::vector<unsigned char>& raw) {
    layout::PageEntry e{};
    constexpr std::size_t at = 36;  // page 2's entry, as plugin/README.md gives the record
    if (raw.size() >= at + sizeof e) std::memcpy(&e, raw.data() + at, sizeof e);
    return e;
}

std::string Show(const layout::PageEntry& e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%ld,%ld,%ld,%ld,%lu}", static_cast<long>(e.topContent),
                  static_cast<long>(e.topScroll), static_cast<long>(e.bottomContent),
                  static_cast<long>(e.bottomScroll), static_cast<unsigned long>(e.delayMs));
    return buf;
}

}  // namespace e2e::settings
