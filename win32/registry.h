// Reading and writing one registry value, the one way the panel and the plugin do it: the
// bytes and type as stored, bounded in size. <windows.h> and the plain settings type only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "layout/settings.h"
#include "win32/handle.h"

namespace win32 {

// The value `name` (nullptr: the key's default value) of `root\keyPath`; not found when the
// key or the value is missing or holds more than maxBytes.
inline layout::StoredValue ReadRegistryValue(HKEY root, const char* keyPath, const char* name,
                                             std::size_t maxBytes = 512) {
    layout::StoredValue value;
    HKEY raw = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return value;
    UniqueKey key(raw);
    std::vector<BYTE> bytes(maxBytes);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(bytes.size());
    if (RegQueryValueExA(key.get(), name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return value;
    value.found = true;
    value.type = type;
    value.data.assign(bytes.begin(), bytes.begin() + size);
    return value;
}

// Writes the value `name` of `root\keyPath`, creating the key; false when it could not be written.
inline bool WriteRegistryValue(HKEY root, const char* keyPath, const char* name, DWORD type, const void* data,
                               std::size_t size) {
    HKEY raw = nullptr;
    if (RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
        ERROR_SUCCESS)
        return false;
    UniqueKey key(raw);
    return RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
}

}  // namespace win32
