#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "module/crc16.h"

namespace {

// The check value of the reflected CCITT CRC and two packets as the modules' data sheets give
// them (CRC low byte first on the wire).
TEST(PacketCrc, MatchesTheDocumentedValues) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(module::PacketCrc(check, sizeof check), 0x906E);
    const uint8_t ping[] = {0x00, 0x00};
    EXPECT_EQ(module::PacketCrc(ping, 2), 0x0F47);  // 00 00 47 0F
    const uint8_t clear[] = {0x06, 0x00};
    EXPECT_EQ(module::PacketCrc(clear, 2), 0x5B97);  // 06 00 97 5B
    EXPECT_EQ(module::PacketCrc(nullptr, 0), 0x0000);
}

}  // namespace
