#include "module/packet.h"

#include <algorithm>

#include "module/crc16.h"

namespace module {

std::vector<uint8_t> EncodePacket(uint8_t type, const uint8_t* data, std::size_t count) {
    count = std::min(count, packet::kMaxData);
    std::vector<uint8_t> out;
    out.reserve(count + 4);
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), data, data + count);
    const uint16_t crc = PacketCrc(out.data(), out.size());
    out.push_back(static_cast<uint8_t>(crc));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

void PacketReader::Feed(const uint8_t* bytes, std::size_t count) { pending_.insert(pending_.end(), bytes, bytes + count); }

std::optional<Packet> PacketReader::Next() {
    // The first place where a whole packet holds; a start whose packet is not whole yet is
    // passed over too, so noise in front of a good packet never holds it up.
    for (std::size_t at = 0; at + 2 <= pending_.size(); ++at) {
        const std::size_t length = pending_[at + 1];
        const std::size_t whole = length + 4;
        if (length > packet::kMaxData || at + whole > pending_.size()) continue;
        const uint8_t* p = pending_.data() + at;
        if (PacketCrc(p, length + 2) != static_cast<uint16_t>(p[whole - 2] | p[whole - 1] << 8)) continue;
        Packet packet{p[0], std::vector<uint8_t>(p + 2, p + 2 + length)};
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at + whole));
        return packet;
    }
    // A start with room for the longest packet behind it was tried and failed: only the last
    // bytes can still begin one.
    constexpr std::size_t kLongest = packet::kMaxData + 4;
    if (pending_.size() >= kLongest)
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kLongest - 1));
    return std::nullopt;
}

}  // namespace module
