#include "tests/e2e/driver/kit_settings.h"

#include <cstdio>
#include <cstring>

#include "plugin/store_format.h"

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

HWND ListOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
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
    HWND list = ListOf(combo);
    if (!list || !WaitFor([&] { return Dropped(combo) && IsWindowVisible(list); }, 2000)) return false;
    Pause(100);
    RECT item;
    if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return false;
    Click(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    return WaitFor([&] { return !Dropped(combo); }, 2000);
}

bool PickPortWithKeys(HWND main, int index, bool altDown) {
    HWND combo = PortCombo(main);
    BringToFront(main);
    ClickAt(main, kPortEdit);
    if (altDown)
        Key(VK_DOWN, true);
    else
        Key(VK_F4);
    if (!WaitFor([&] { return Dropped(combo); }, 2000)) return false;
    // The list opens on the entry the field names, or on none.
    for (int step = 0; step < 8; ++step) {
        const auto current = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        if (current == index) break;
        Chord(current < index ? VK_DOWN : VK_UP);
        WaitFor([&] { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) != current; }, 1000);
    }
    if (static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) != index) return false;
    Key(VK_RETURN);
    return WaitFor([&] { return !Dropped(combo); }, 2000);
}

HWND WaitPortDialog(DWORD pid, DWORD timeoutMs) { return WaitTopWindow(pid, "TCustomPortDialog", timeoutMs); }

bool PortDialogGone(DWORD pid, DWORD timeoutMs) {
    return WaitFor([&] { return TopWindows(pid, "TCustomPortDialog").empty(); }, timeoutMs);
}

std::optional<std::vector<unsigned char>> RawStored() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, quil_store::kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<unsigned char> data(256);
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG r = RegQueryValueExA(key, quil_store::kValueName, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    return data;
}

layout::PageEntry RawPage2(const std::vector<unsigned char>& raw) {
    layout::PageEntry e{};
    const std::size_t at = quil_store::kPagesOffset + sizeof(layout::PageEntry);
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
