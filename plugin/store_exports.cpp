// gen_quil.dll: keeps the display layout in the current user's registry.
// Plain C-style code: nothing here throws, and nothing needs constructing at load time.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "layout/plugin_exports.h"
#include "layout/store_codec.h"
#include "layout/store_format.h"

namespace {

using namespace quil_store;

// Reads the stored value into value; false unless it is REG_BINARY of exactly kValueBytes.
bool ReadValue(uint8_t (&value)[kValueBytes + 4]) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = REG_NONE;
    DWORD size = sizeof value;  // room for one byte more, so a longer value shows as such
    const LONG rc = RegQueryValueExA(key, kValueName, nullptr, &type, value, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_BINARY && size == kValueBytes;
}

}  // namespace

extern "C" uint32_t __cdecl QUIL_LoadRegistry(layout::RecordHeader* header) {
    if (header == nullptr) return 0;
    header->pageCount = 0;
    header->pages = nullptr;

    uint8_t value[kValueBytes + 4];
    if (!ReadValue(value)) return 0;
    int32_t pageCount = 0;
    layout::PageEntry pages[2];
    const uint32_t port = Decode(value, kValueBytes, pageCount, pages);
    if (port == 0) return 0;

    // The caller frees this with its free(): both modules share msvcrt.dll's heap.
    // Zero-filled, so entries past the page count read as zero.
    auto* block = static_cast<layout::PageEntry*>(std::calloc(1, layout::kPageBlockBytes));
    if (block == nullptr) return 0;
    block[0] = pages[0];
    block[1] = pages[1];
    header->pageCount = pageCount;
    header->pages = block;
    return port;
}

extern "C" int32_t __cdecl QUIL_SaveRegistry(layout::RecordHeader* header, uint32_t port) {
    if (header == nullptr) return 0;
    uint8_t value[kValueBytes];
    if (!Encode(header->pageCount, header->pages, port, value)) return 0;

    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    const LONG rc = RegSetValueExA(key, kValueName, 0, REG_BINARY, value, kValueBytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}
