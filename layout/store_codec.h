// The stored value's bytes, encoded and checked: plain code without the registry, shared by
// gen_quil.dll and the host tests. Nothing here throws or allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "layout/record.h"
#include "layout/store_format.h"

namespace quil_store {

// CRC-32 as in zip and PNG (reflected 0xEDB88320, start and final xor 0xFFFFFFFF).
inline uint32_t Crc32(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

inline void PutEntry(uint8_t* at, const layout::PageEntry& e) {
    Put32(at, static_cast<uint32_t>(e.topContent));
    Put32(at + 4, static_cast<uint32_t>(e.topScroll));
    Put32(at + 8, static_cast<uint32_t>(e.bottomContent));
    Put32(at + 12, static_cast<uint32_t>(e.bottomScroll));
    Put32(at + 16, e.delayMs);
}

inline layout::PageEntry GetEntry(const uint8_t* at) {
    return layout::PageEntry{static_cast<int32_t>(Get32(at)), static_cast<int32_t>(Get32(at + 4)),
                             static_cast<int32_t>(Get32(at + 8)), static_cast<int32_t>(Get32(at + 12)),
                             Get32(at + 16)};
}

// The value for pageCount (1 or 2) entries and the port; false for any other page count.
// Only the entries the page count names are read: a one-page block may be one entry long.
inline bool Encode(int32_t pageCount, const layout::PageEntry* pages, uint32_t port, uint8_t (&value)[kValueBytes]) {
    if (pages == nullptr || (pageCount != 1 && pageCount != 2)) return false;
    std::memset(value, 0, kValueBytes);
    std::memcpy(value + kMagicOffset, kMagic, sizeof kMagic);
    Put32(value + kVersionOffset, kVersion);
    Put32(value + kPageCountOffset, static_cast<uint32_t>(pageCount));
    Put32(value + kPortOffset, port);
    for (int32_t p = 0; p < pageCount; ++p)
        PutEntry(value + kPagesOffset + static_cast<std::size_t>(p) * sizeof(layout::PageEntry), pages[p]);
    Put32(value + kChecksumOffset, Crc32(value, kChecksumOffset));
    return true;
}

// The stored port, with the page count and entries (page 2 zero on one page), or 0 when the
// value is not one that loads.
inline uint32_t Decode(const uint8_t* value, std::size_t size, int32_t& pageCount, layout::PageEntry (&pages)[2]) {
    pageCount = 0;
    pages[0] = pages[1] = layout::PageEntry{};
    if (value == nullptr || size != kValueBytes) return 0;
    if (std::memcmp(value + kMagicOffset, kMagic, sizeof kMagic) != 0) return 0;
    if (Get32(value + kVersionOffset) != kVersion) return 0;
    if (Get32(value + kChecksumOffset) != Crc32(value, kChecksumOffset)) return 0;
    const int32_t count = static_cast<int32_t>(Get32(value + kPageCountOffset));
    const uint32_t port = Get32(value + kPortOffset);
    if ((count != 1 && count != 2) || port == 0) return 0;
    for (int32_t p = 0; p < count; ++p)
        pages[p] = GetEntry(value + kPagesOffset + static_cast<std::size_t>(p) * sizeof(layout::PageEntry));
    pageCount = count;
    return port;
}

}  // namespace quil_store
