#include "tests/e2e/driver/kit_module.h"

#include <vector>

#include "tests/e2e/driver/kit_settings.h"

namespace e2e::module {

namespace {

constexpr const char* kKey = "Software\\Vantrel\\QUIL\\QUIL_MP3";
constexpr const char* kValues[] = {"Columns", "Rows", "Module", "SerialPort", "BaudRate", "StartupWaitMs",
                                   "DelayMultiplier", "Keys", "MatrixOrbitalKeys", "PacketKeys", "BigClock", "CommandSet"};

bool Query(const char* name, DWORD& type, std::vector<BYTE>& data) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    data.assign(256, 0);
    DWORD size = static_cast<DWORD>(data.size());
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
    data.resize(size);
    return true;
}

}  // namespace

HWND OpenByKeys(DWORD pid, HWND main) {
    SetForegroundWindow(main);
    WaitFor([&] { return GetForegroundWindow() == main; }, 1000);
    Key('V', true);
    // An item key pressed before the popup is up is lost.
    if (!WaitTopWindow(pid, "#32768", 2000)) return nullptr;
    Key('M');
    return WaitTopWindow(pid, "TModuleWindow", 5000, "Display Module");
}

bool WaitClosed(DWORD pid, DWORD timeoutMs) {
    return WaitFor([&] { return TopWindows(pid, "TModuleWindow").empty(); }, timeoutMs);
}

HWND ComboAt(HWND window, POINT p) {
    HWND h = settings::At(window, p);
    return h && ClassOf(h) == "Edit" ? GetParent(h) : h;
}

std::vector<std::string> Entries(HWND combo) {
    std::vector<std::string> out;
    const auto n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n && i < 300; ++i) {
        // Across processes Wine hands the entry over in UTF-16 whatever the call: ask for that.
        wchar_t text[64] = {};
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 64) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        std::string entry;
        for (const wchar_t* c = text; *c; ++c) entry += *c < 128 ? static_cast<char>(*c) : '?';
        out.push_back(entry);
    }
    return out;
}

bool PickWithKeys(HWND window, POINT field, const std::string& entry) {
    HWND combo = ComboAt(window, field);
    const auto index = static_cast<int>(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(entry.c_str())));
    if (index < 0) {
        Note("no entry " + entry + " in the list");
        return false;
    }
    BringToFront(window);
    settings::ClickAt(window, field);
    Key(VK_F4);
    if (!WaitFor([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 2000)) {
        Note("the list did not open");
        return false;
    }
    for (int step = 0; step < 12; ++step) {
        const auto current = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        if (current == index) break;
        settings::Chord(current < index ? VK_DOWN : VK_UP);
        WaitFor([&] { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) != current; }, 1000);
    }
    Key(VK_RETURN);
    return WaitFor([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 && e2e::Text(combo) == entry; },
                   2000);
}

std::optional<DWORD> Dword(const char* name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(name, type, data) || type != REG_DWORD || data.size() != 4) return std::nullopt;
    return static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
}

std::optional<std::string> Text(const char* name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(name, type, data) || type != REG_SZ) return std::nullopt;
    std::string text(data.begin(), data.end());
    return text.substr(0, text.find('\0'));
}

void SetDword(const char* name, DWORD value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

bool ClearValues() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        for (const char* name : kValues) RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
    return NoValues();
}

bool NoValues() {
    for (const char* name : kValues) {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (Query(name, type, data)) return false;
    }
    return true;
}

void ListPort(const char* valueName, const char* port) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr))
        return;
    if (port)
        RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(port), static_cast<DWORD>(strlen(port) + 1));
    else
        RegDeleteValueA(key, valueName);
    RegCloseKey(key);
}

}  // namespace e2e::module
