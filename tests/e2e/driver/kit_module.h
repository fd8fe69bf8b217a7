// The module window as a user reaches it: View > Display Module... by keys, where its
// controls are, picking from its lists with the keys, and the module's values in the
// registry beside the layout.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tests/e2e/driver/e2e.h"

namespace e2e::module {

// Client points of the module window, on each control's own box.
constexpr POINT kSize16x2{8 + 8 + 8, 8 + 20 + 8};
constexpr POINT kSize20x2{8 + 78 + 8, 8 + 20 + 8};
constexpr POINT kSize16x4{8 + 148 + 8, 8 + 20 + 8};
constexpr POINT kSize20x4{8 + 218 + 8, 8 + 20 + 8};
constexpr POINT kParallel{8 + 8 + 8, 80 + 20 + 8};
constexpr POINT kSerial{8 + 8 + 8, 80 + 72 + 8};
constexpr POINT kMultiplier{8 + 112 + 12, 80 + 42 + 10};
constexpr POINT kSerialPort{8 + 112 + 40, 80 + 94 + 10};
constexpr POINT kBaud{8 + 112 + 40, 80 + 120 + 10};
constexpr POINT kWait{8 + 112 + 12, 80 + 146 + 10};
constexpr POINT kMatrixOrbital{8 + 26 + 8 + 8, 80 + 174 + 18 + 8};
constexpr POINT kPacket{8 + 26 + 8 + 8, 80 + 174 + 38 + 8};
constexpr POINT kKeysOn{8 + 8 + 8, 358 + 20 + 8};
constexpr POINT kKeyPrevious{8 + 84 + 20, 358 + 44 + 10};
constexpr POINT kKeyNext{8 + 224 + 20, 358 + 44 + 10};
constexpr POINT kKeyVolumeUp{8 + 84 + 20, 358 + 72 + 10};
constexpr POINT kKeyVolumeDown{8 + 224 + 20, 358 + 72 + 10};
constexpr POINT kKeyPlayPause{8 + 84 + 20, 358 + 100 + 10};
constexpr POINT kKeyStop{8 + 224 + 20, 358 + 100 + 10};
constexpr POINT kRestoreKeys{8 + 8 + 50, 358 + 126 + 12};
constexpr POINT kOk{144 + 37, 522 + 12};
constexpr POINT kCancel{225 + 37, 522 + 12};
constexpr POINT kBigClock{8 + 8, 332 + 8};

// Alt+V, M; the window, or null when it did not open.
HWND OpenByKeys(DWORD pid, HWND main);
bool WaitClosed(DWORD pid, DWORD timeoutMs = 5000);

// The combo box whose edit field is at p (the field's parent).
HWND ComboAt(HWND window, POINT p);
// The entries of a combo box's list.
std::vector<std::string> Entries(HWND combo);
// Clicks into the field, opens the list with F4, walks to the entry with the arrows, Enter.
bool PickWithKeys(HWND window, POINT field, const std::string& entry);

// The module's values beside the layout (HKCU): a DWORD, or a REG_SZ; nullopt when absent
// or of another type.
std::optional<DWORD> Dword(const char* name);
std::optional<std::string> Text(const char* name);
void SetDword(const char* name, DWORD value);
// Removes every value the module window writes; true when none of them is there any more.
bool ClearValues();
bool NoValues();

// Adds a port to the system's list (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) under a name of the
// tests' own, or removes it (port nullptr).
void ListPort(const char* valueName, const char* port);

}  // namespace e2e::module
