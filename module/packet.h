// The packet protocol of the packet modules: type (bits 7-6 the kind, 5-0 the command), data
// length (0-22), the data, and the CRC over all three, low byte first. One encoder for what
// the host sends and one reader for what the module sends back (answers, errors and key
// reports, in any split across reads). Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace module {

namespace packet {
constexpr std::size_t kMaxData = 22;
// The kinds, in the type's top two bits.
constexpr uint8_t kCommand = 0x00;  // from the host
constexpr uint8_t kAnswer = 0x40;   // the module's answer to the command of the same number
constexpr uint8_t kReport = 0x80;   // sent by the module by itself (a key, say)
constexpr uint8_t kError = 0xC0;    // the module's refusal of the command of the same number
constexpr uint8_t kKindMask = 0xC0;
constexpr uint8_t kNumberMask = 0x3F;
}  // namespace packet

struct Packet {
    uint8_t type = 0;
    std::vector<uint8_t> data;

    uint8_t Kind() const { return type & packet::kKindMask; }
    uint8_t Number() const { return type & packet::kNumberMask; }
    bool operator==(const Packet&) const = default;
};

// The bytes of a packet on the wire; data past kMaxData is cut off.
std::vector<uint8_t> EncodePacket(uint8_t type, const uint8_t* data, std::size_t count);
inline std::vector<uint8_t> EncodePacket(uint8_t type, const std::vector<uint8_t>& data = {}) {
    return EncodePacket(type, data.data(), data.size());
}

// Takes the bytes that arrive and gives back the whole packets among them whose length and CRC
// hold. A byte that cannot start such a packet (line noise, the tail of a broken one) is passed
// over one at a time, so the reader finds the next good packet behind it.
class PacketReader {
public:
    void Feed(const uint8_t* bytes, std::size_t count);
    // The next whole packet read so far, oldest first.
    std::optional<Packet> Next();
    void Reset() { pending_.clear(); }

private:
    std::vector<uint8_t> pending_;
};

}  // namespace module
