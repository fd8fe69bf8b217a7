#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "layout/settings.h"
#include "module/crc16.h"
#include "module/keys.h"
#include "module/packet.h"
#include "plugin/core/player_keys.h"

namespace {

using Bytes = std::vector<uint8_t>;
using layout::KeyAction;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A packet as the data sheets lay it out: type, length, data, CRC low byte first.
Bytes Packet(uint8_t type, Bytes data) {
    Bytes out{type, static_cast<uint8_t>(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    const uint16_t crc = module::PacketCrc(out.data(), out.size());
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}
// Key codes of the reports: 1-6 press Up, Down, Left, Right, Enter, Exit; 7-12 release them.
enum Code : uint8_t { kUp = 1, kDown, kLeft, kRight, kEnter, kExit };
Bytes Press(uint8_t code) { return Packet(0x80, {code}); }
Bytes Release(uint8_t code) { return Packet(0x80, {static_cast<uint8_t>(code + 6)}); }

// The defaults, written as the README lists them: Left previous, Right next, Up volume up, Down
// volume down, Enter play/pause, Exit stop; Matrix Orbital A-F are Left, Right, Up, Down,
// Enter, Exit.
constexpr KeyAction kPrev = layout::kKeyPrevious, kNext = layout::kKeyNext, kVolUp = layout::kKeyVolumeUp,
                    kVolDown = layout::kKeyVolumeDown, kPlay = layout::kKeyPlayPause, kStop = layout::kKeyStop;
const layout::KeyMap kMatrixDefaults{'A', 'B', 'C', 'D', 'E', 'F'};
const layout::KeyMap kPacketDefaults{'L', 'R', 'U', 'D', 'E', 'X'};

enum class Family { kMatrixOrbital, kPacket };

// The actions a stream makes, fed in pieces of `piece` bytes (0: random pieces).
std::vector<KeyAction> ActionsOf(Family family, const Bytes& stream, std::size_t piece, std::mt19937& random) {
    std::vector<module::Key> keys;
    module::PacketKeyReader packets;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(piece ? piece : std::uniform_int_distribution<std::size_t>(1, 9)(random), stream.size() - at);
        if (family == Family::kMatrixOrbital)
            module::MatrixOrbitalKeysIn(stream.data() + at, n, keys);
        else
            packets.Feed(stream.data() + at, n, keys);
        at += n;
    }
    std::vector<KeyAction> actions;
    for (module::Key key : keys)
        if (auto a = module::ActionOfKey(family == Family::kPacket ? kPacketDefaults : kMatrixDefaults, key)) actions.push_back(*a);
    return actions;
}

Bytes NoiseWithoutKeyLetters() {
    Bytes noise;
    for (int b = 0; b < 256; ++b)
        if (b < 'A' || b > 'Y') noise.push_back(static_cast<uint8_t>(b));
    return noise;
}

// Each stream read in every split from one byte at a time to all at once, and in random ones.
TEST(ModuleKeys, StreamsToActionsInEverySplit) {
    const Bytes pingAnswer = Packet(0x40, {});
    const Bytes textAnswer = Packet(0x40 | 31, {});
    Bytes badCrc = Press(kEnter);
    badCrc.back() ^= 0x01;
    const struct Case {
        const char* what;
        Family family;
        Bytes stream;
        std::vector<KeyAction> actions;
    } cases[] = {
        {"A-F by default", Family::kMatrixOrbital, Text("ABCDEF"), {kPrev, kNext, kVolUp, kVolDown, kPlay, kStop}},
        {"a held key repeated by the module", Family::kMatrixOrbital, Text("EEE"), {kPlay, kPlay, kPlay}},
        {"letters past F are keys the defaults leave out", Family::kMatrixOrbital, Text("GXY"), {}},
        {"Z, small letters and the other bytes are no key", Family::kMatrixOrbital,
         Joined({Text("Zabcdef@[")}), {}},
        {"every byte but A-Y, with two keys among them", Family::kMatrixOrbital,
         Joined({NoiseWithoutKeyLetters(), Text("F"), NoiseWithoutKeyLetters(), Text("A")}), {kStop, kPrev}},
        {"the six presses", Family::kPacket,
         Joined({Press(kUp), Press(kDown), Press(kLeft), Press(kRight), Press(kEnter), Press(kExit)}),
         {kVolUp, kVolDown, kPrev, kNext, kPlay, kStop}},
        {"a release does nothing", Family::kPacket,
         Joined({Press(kRight), Release(kRight), Release(kLeft), Release(kUp), Release(kDown), Release(kEnter), Release(kExit)}),
         {kNext}},
        {"a held key repeated", Family::kPacket, Joined({Press(kDown), Press(kDown), Release(kDown)}), {kVolDown, kVolDown}},
        {"a bad CRC is no key, the next report is", Family::kPacket, Joined({badCrc, Press(kExit)}), {kStop}},
        {"reports between the answers the plugin waits for", Family::kPacket,
         Joined({textAnswer, Press(kLeft), textAnswer, Press(kRight), pingAnswer}), {kPrev, kNext}},
        {"a report behind the start of an answer that never ends", Family::kPacket,
         Joined({Bytes(textAnswer.begin(), textAnswer.begin() + 2), Press(kEnter)}), {kPlay}},
        {"other reports, lengths and codes are no key", Family::kPacket,
         Joined({Packet(0x81, {kUp}), Packet(0x80, {kUp, kUp}), Packet(0x80, {0}), Packet(0x80, {13}), Packet(0xC0, {kUp}),
                 Packet(0x00, {kUp})}),
         {}},
        {"noise around the reports", Family::kPacket,
         Joined({Bytes{0xFF, 0x80, 0x01}, Press(kUp), Bytes{0x80, 0x80, 0x00}, Press(kDown), Bytes{0x00, 0x80}}),
         {kVolUp, kVolDown}},
    };
    std::mt19937 random(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t piece = 1; piece <= c.stream.size(); ++piece)
            ASSERT_EQ(c.actions, ActionsOf(c.family, c.stream, piece, random)) << "pieces of " << piece;
        for (int round = 0; round < 20; ++round) ASSERT_EQ(c.actions, ActionsOf(c.family, c.stream, 0, random));
    }
}

// A random driver: presses and releases of random keys among answers and bursts of noise, fed
// in random pieces; whatever the stream, the actions are those of the presses, in order.
TEST(ModuleKeys, RandomStreamsGiveThePressesInOrder) {
    const KeyAction byLetter[] = {kPrev, kNext, kVolUp, kVolDown, kPlay, kStop};      // A-F
    const KeyAction byCode[] = {kVolUp, kVolDown, kPrev, kNext, kPlay, kStop};        // codes 1-6
    std::mt19937 random(3030);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 200; ++round) {
        Bytes matrix, packets;
        std::vector<KeyAction> matrixWant, packetWant;
        for (int event = 0; event < 40; ++event) {
            switch (pick(4)) {
                case 0: {  // a press
                    const int key = pick(6);
                    matrix.push_back(static_cast<uint8_t>('A' + key));
                    matrixWant.push_back(byLetter[key]);
                    const Bytes p = Press(static_cast<uint8_t>(key + 1));
                    packets.insert(packets.end(), p.begin(), p.end());
                    packetWant.push_back(byCode[key]);
                    break;
                }
                case 1: {  // a release, or an answer to a command
                    matrix.push_back(static_cast<uint8_t>(0x80 + pick(0x40)));
                    const Bytes p = pick(2) ? Release(static_cast<uint8_t>(pick(6) + 1)) : Packet(static_cast<uint8_t>(0x40 | pick(64)), {});
                    packets.insert(packets.end(), p.begin(), p.end());
                    break;
                }
                default: {  // noise: no key letter among the Matrix Orbital bytes
                    for (int n = pick(12); n > 0; --n) {
                        uint8_t b;
                        do b = static_cast<uint8_t>(pick(256)); while (b >= 'A' && b <= 'Y');
                        matrix.push_back(b);
                        packets.push_back(static_cast<uint8_t>(pick(256)));
                    }
                    break;
                }
            }
        }
        ASSERT_EQ(matrixWant, ActionsOf(Family::kMatrixOrbital, matrix, 0, random)) << "round " << round;
        ASSERT_EQ(packetWant, ActionsOf(Family::kPacket, packets, 0, random)) << "round " << round;
    }
    // 3000 bytes of noise without a key letter are no key.
    Bytes noise;
    while (noise.size() < 3000) {
        const uint8_t b = static_cast<uint8_t>(pick(256));
        if (b < 'A' || b > 'Y') noise.push_back(b);
    }
    EXPECT_TRUE(ActionsOf(Family::kMatrixOrbital, noise, 0, random).empty());
}

// The module layer hands over whole packets: the same decoder answers for them.
TEST(ModuleKeys, APacketHandedOverWhole) {
    EXPECT_EQ('E', module::PacketKeyOf(module::Packet{0x80, {kEnter}}));
    EXPECT_EQ('U', module::PacketKeyOf(module::Packet{0x80, {kUp}}));
    EXPECT_EQ(std::nullopt, module::PacketKeyOf(module::Packet{0x80, {kEnter + 6}}));
    EXPECT_EQ(std::nullopt, module::PacketKeyOf(module::Packet{0x40, {kEnter}}));
    EXPECT_EQ(std::nullopt, module::PacketKeyOf(module::Packet{0x80, {}}));
}

TEST(ModuleKeys, AMapGivesEachKeyItsAction) {
    const layout::KeyMap map{'-', 'Y', 'C', '-', 'A', 'K'};
    EXPECT_EQ(std::nullopt, module::ActionOfKey(map, 'B'));
    EXPECT_EQ(std::nullopt, module::ActionOfKey(map, '-')) << "none is no key";
    EXPECT_EQ(kNext, module::ActionOfKey(map, 'Y'));
    EXPECT_EQ(kPlay, module::ActionOfKey(map, 'A'));
    EXPECT_EQ(kStop, module::ActionOfKey(map, 'K'));
}

// Play/pause from the play-state query's answer (1 playing, 3 paused, else stopped) and the
// player's button numbers as its documentation gives them.
TEST(PlayerKeys, EachActionIsThePlayersButton) {
    EXPECT_EQ(40044, quil_plugin::PlayerCommandFor(kPrev, 1));
    EXPECT_EQ(40048, quil_plugin::PlayerCommandFor(kNext, 0));
    EXPECT_EQ(40058, quil_plugin::PlayerCommandFor(kVolUp, 3));
    EXPECT_EQ(40059, quil_plugin::PlayerCommandFor(kVolDown, std::nullopt));
    EXPECT_EQ(40047, quil_plugin::PlayerCommandFor(kStop, 1));
    const struct {
        std::optional<int32_t> state;
        int command;
    } playPause[] = {{1, 40046}, {3, 40046}, {0, 40045}, {2, 40045}, {-1, 40045}, {std::nullopt, 40045}};
    for (const auto& c : playPause)
        EXPECT_EQ(c.command, quil_plugin::PlayerCommandFor(kPlay, c.state)) << (c.state ? *c.state : -99);
}

// A key through the map of its module's command set to the button; nothing while the keys
// are off or for a key that the map leaves out.
TEST(PlayerKeys, AKeyThroughItsFamilysMapToTheButton) {
    quil_plugin::KeySettings keys;
    EXPECT_EQ(40048, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'B', 1));
    EXPECT_EQ(40045, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'E', 0));
    EXPECT_EQ(40046, quil_plugin::PlayerCommandForKey(keys, layout::kCrystalfontzPacket, 'E', 1));
    EXPECT_EQ(40044, quil_plugin::PlayerCommandForKey(keys, layout::kCrystalfontzPacket, 'L', 1));
    EXPECT_EQ(std::nullopt, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'L', 1)) << "L is no default letter";
    EXPECT_EQ(std::nullopt, quil_plugin::PlayerCommandForKey(keys, layout::kCrystalfontzPacket, 'A', 1));
    keys.matrixOrbital = {'-', 'Q', '-', '-', '-', 'A'};
    EXPECT_EQ(40047, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'A', 1));
    EXPECT_EQ(40048, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'Q', 1));
    EXPECT_EQ(std::nullopt, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'B', 1));
    keys.on = false;
    EXPECT_EQ(std::nullopt, quil_plugin::PlayerCommandForKey(keys, layout::kMatrixOrbital, 'A', 1));
    EXPECT_EQ(std::nullopt, quil_plugin::PlayerCommandForKey(keys, layout::kCrystalfontzPacket, 'L', 1));
}

}  // namespace
