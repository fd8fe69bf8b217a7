// What a module's keys send, read into keys, and the action each key does. A key is named as
// the stored maps name it (layout/settings.h): a Matrix Orbital key by the letter it sends, a
// packet module's by its initial. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/settings.h"
#include "module/packet.h"

namespace module {

using Key = char;

// Matrix Orbital modules send each press as one byte 'A'-'Y'; every other byte (a release
// code, noise, an answer) is no key. No state, so any split reads the same.
void MatrixOrbitalKeysIn(const uint8_t* bytes, std::size_t count, std::vector<Key>& pressed);

// A packet module's key report: type 0x80, one byte, 1-6 a press of Up, Down, Left, Right,
// Enter, Exit (7-12 their release, no key). Any other packet is no key.
std::optional<Key> PacketKeyOf(const Packet& packet);

// The same from the raw bytes, in any split, for a connection that hands over bytes.
class PacketKeyReader {
public:
    void Feed(const uint8_t* bytes, std::size_t count, std::vector<Key>& pressed);

private:
    PacketReader reader_;
};

// The action the map gives the key; nullopt for a key the map leaves out.
std::optional<layout::KeyAction> ActionOfKey(const layout::KeyMap& map, Key key);

}  // namespace module
