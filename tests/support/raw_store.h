// The stored layout's registry value read, written and deleted directly, past the plugin
// library: for the Windows-side tests and the benchmark, which set up and check the store.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace raw_store {

// Where plugin/README.md says the layout is kept, written here rather than taken from the
// library's header, so that a wrong name there shows.
constexpr const char* kKeyPath = "Software\\Vantrel\\QUIL\\QUIL_MP3";  // under HKEY_CURRENT_USER
constexpr const char* kValueName = "Layout";

struct RawValue {
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<uint8_t> bytes;
};

inline RawValue ReadRaw() {
    RawValue v;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    if (RegQueryValueExA(key, kValueName, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.bytes.resize(size);
        if (RegQueryValueExA(key, kValueName, nullptr, &v.type, v.bytes.data(), &size) == ERROR_SUCCESS) {
            v.bytes.resize(size);
            v.present = true;
        }
    }
    RegCloseKey(key);
    return v;
}

inline bool WriteRaw(DWORD type, const std::vector<uint8_t>& bytes) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(key, kValueName, 0, type, bytes.data(),
                                   static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

inline void DeleteValue() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, kValueName);
    RegCloseKey(key);
}

}  // namespace raw_store
