#include "module/keys.h"

#include <algorithm>

namespace module {
namespace {
// The packet keys' initials by key code 1-6, as the maps name them.
constexpr char kPacketKeyNames[] = "UDLREX";
constexpr uint8_t kKeyReport = packet::kReport;  // report number 0: a key
}  // namespace

void MatrixOrbitalKeysIn(const uint8_t* bytes, std::size_t count, std::vector<Key>& pressed) {
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] >= 'A' && bytes[i] <= 'Y') pressed.push_back(static_cast<Key>(bytes[i]));
}

std::optional<Key> PacketKeyOf(const Packet& packet) {
    if (packet.type != kKeyReport || packet.data.size() != 1) return std::nullopt;
    const uint8_t code = packet.data[0];
    if (code < 1 || code > 6) return std::nullopt;  // 7-12: a release
    return kPacketKeyNames[code - 1];
}

void PacketKeyReader::Feed(const uint8_t* bytes, std::size_t count, std::vector<Key>& pressed) {
    reader_.Feed(bytes, count);
    while (const std::optional<Packet> packet = reader_.Next())
        if (const std::optional<Key> key = PacketKeyOf(*packet)) pressed.push_back(*key);
}

std::optional<layout::KeyAction> ActionOfKey(const layout::KeyMap& map, Key key) {
    if (key == layout::kNoKey) return std::nullopt;
    const auto at = std::find(map.begin(), map.end(), key);
    if (at == map.end()) return std::nullopt;
    return static_cast<layout::KeyAction>(at - map.begin());
}

}  // namespace module
