#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "module/crc16.h"
#include "module/packet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The check value of the reflected CCITT CRC and two packets as the modules' data sheets give
// them (CRC low byte first on the wire).
TEST(PacketCrc, MatchesTheDocumentedValues) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(module::PacketCrc(check, sizeof check), 0x906E);
    const uint8_t ping[] = {0x00, 0x00};
    EXPECT_EQ(module::PacketCrc(ping, 2), 0x0F47);
    const uint8_t clear[] = {0x06, 0x00};
    EXPECT_EQ(module::PacketCrc(clear, 2), 0x5B97);
}

TEST(PacketEncoder, WritesTypeLengthDataAndTheCrcLowByteFirst) {
    EXPECT_EQ(module::EncodePacket(0x00), (Bytes{0x00, 0x00, 0x47, 0x0F}));
    EXPECT_EQ(module::EncodePacket(0x06), (Bytes{0x06, 0x00, 0x97, 0x5B}));
    const Bytes text = module::EncodePacket(31, Bytes{0, 1, 'H', 'i'});
    ASSERT_EQ(text.size(), 8u);
    EXPECT_EQ(Bytes(text.begin(), text.begin() + 6), (Bytes{31, 4, 0, 1, 'H', 'i'}));
    const uint16_t crc = module::PacketCrc(text.data(), 6);
    EXPECT_EQ(text[6], crc & 0xFF);
    EXPECT_EQ(text[7], crc >> 8);
    EXPECT_EQ(module::EncodePacket(31, Bytes(30, 'x'))[1], 22);  // never past the protocol's 22
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<module::Packet> ReadAll(const Bytes& stream, std::size_t piece) {
    module::PacketReader reader;
    std::vector<module::Packet> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
        while (auto p = reader.Next()) got.push_back(*p);
    }
    return got;
}

// Answers, errors and reports in one stream, with noise, a broken packet and a length past 22
// between them, read in every split from one byte at a time to all at once.
TEST(PacketReader, FindsEveryWholePacketWhateverTheSplitAndTheNoise) {
    const Bytes answer = module::EncodePacket(0x40 | 31);
    const Bytes report = module::EncodePacket(0x80, Bytes{5});
    const Bytes error = module::EncodePacket(0xC0 | 9);
    Bytes broken = module::EncodePacket(0x80, Bytes{3});
    broken[2] ^= 0x01;  // the key code changed on the cable: the CRC no longer holds
    const Bytes stream = Joined({{0xFF, 0x17}, answer, broken, report, {0x00, 0x30}, error, {0x55}});
    const std::vector<module::Packet> want = {{0x40 | 31, {}}, {0x80, {5}}, {0xC0 | 9, {}}};
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(ReadAll(stream, piece), want);
    }
}

// Random noise never yields a packet that is not in it, however it is split, and the good
// packets behind it come through, as soon as they are whole.
TEST(PacketReader, NoiseNeverMakesABadPacketAndHoldsUpNoGoodOneBehindIt) {
    std::mt19937 random(20270103);
    const Bytes good = Joined({module::EncodePacket(0x46), module::EncodePacket(0x80, Bytes{1})});
    for (int run = 0; run < 500; ++run) {
        Bytes noise(1 + random() % 64);
        for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
        const std::size_t piece = 1 + random() % 8;
        std::vector<module::Packet> got = ReadAll(Joined({noise, good}), piece);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[got.size() - 2], (module::Packet{0x46, {}}));
        EXPECT_EQ(got.back(), (module::Packet{0x80, {1}}));
        for (std::size_t i = 0; i + 2 < got.size(); ++i) {
            const Bytes again = module::EncodePacket(got[i].type, got[i].data);
            EXPECT_TRUE(std::search(noise.begin(), noise.end(), again.begin(), again.end()) != noise.end());
        }
    }
}

}  // namespace
