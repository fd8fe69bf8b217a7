// gen_quil.dll: keeps the display layout in the current user's registry.
// Plain C-style code: nothing here throws, and nothing needs constructing at load time.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "plugin/quil_plugin.h"
#include "plugin/store_format.h"

namespace {

using namespace quil_store;

// CRC-32 as in zip and PNG (reflected 0xEDB88320, start and final xor 0xFFFFFFFF).
uint32_t Crc32(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void PutEntry(uint8_t* at, const layout::PageEntry& e) {
    Put32(at, static_cast<uint32_t>(e.topContent));
    Put32(at + 4, static_cast<uint32_t>(e.topScroll));
    Put32(at + 8, static_cast<uint32_t>(e.bottomContent));
    Put32(at + 12, static_cast<uint32_t>(e.bottomScroll));
    Put32(at + 16, e.delayMs);
}

layout::PageEntry GetEntry(const uint8_t* at) {
    return layout::PageEntry{static_cast<int32_t>(Get32(at)), static_cast<int32_t>(Get32(at + 4)),
                             static_cast<int32_t>(Get32(at + 8)), static_cast<int32_t>(Get32(at + 12)),
                             Get32(at + 16)};
}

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
    if (std::memcmp(value + kMagicOffset, kMagic, sizeof kMagic) != 0) return 0;
    if (Get32(value + kVersionOffset) != kVersion) return 0;
    if (Get32(value + kChecksumOffset) != Crc32(value, kChecksumOffset)) return 0;
    const int32_t pageCount = static_cast<int32_t>(Get32(value + kPageCountOffset));
    const uint32_t port = Get32(value + kPortOffset);
    if ((pageCount != 1 && pageCount != 2) || port == 0) return 0;

    // The caller frees this with its free(): both modules share msvcrt.dll's heap.
    // Zero-filled, so entries past the page count read as zero.
    auto* block = static_cast<layout::PageEntry*>(std::calloc(1, layout::kPageBlockBytes));
    if (block == nullptr) return 0;
    for (int32_t p = 0; p < pageCount; ++p) block[p] = GetEntry(value + kPagesOffset + p * sizeof(layout::PageEntry));

    header->pageCount = pageCount;
    header->pages = block;
    return port;
}

extern "C" int32_t __cdecl QUIL_SaveRegistry(layout::RecordHeader* header, uint32_t port) {
    if (header == nullptr || header->pages == nullptr) return 0;
    const int32_t pageCount = header->pageCount;
    if (pageCount != 1 && pageCount != 2) return 0;

    uint8_t value[kValueBytes] = {};
    std::memcpy(value + kMagicOffset, kMagic, sizeof kMagic);
    Put32(value + kVersionOffset, kVersion);
    Put32(value + kPageCountOffset, static_cast<uint32_t>(pageCount));
    Put32(value + kPortOffset, port);
    // Only the entries the page count names: a one-page block may be one entry long.
    for (int32_t p = 0; p < pageCount; ++p)
        PutEntry(value + kPagesOffset + p * sizeof(layout::PageEntry), header->pages[p]);
    Put32(value + kChecksumOffset, Crc32(value, kChecksumOffset));

    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    const LONG rc = RegSetValueExA(key, kValueName, 0, REG_BINARY, value, kValueBytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}
