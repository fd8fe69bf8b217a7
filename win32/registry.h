// Reading one registry value, the one way the panel and the plugin read theirs: the bytes
// and type as stored, bounded in size. <windows.h> and the plain settings type only.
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

}  // namespace win32
