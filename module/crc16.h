// The CRC of the packet protocol: CRC-16/CCITT reflected (polynomial 0x8408), start 0xFFFF,
// the result inverted. A packet carries it over its type, length and data, low byte first.
// Shared by the packet encoder and the decoder of the module's reports. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace module {

constexpr uint16_t PacketCrc(const uint8_t* bytes, std::size_t count) {
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    return static_cast<uint16_t>(~crc);
}

}  // namespace module
