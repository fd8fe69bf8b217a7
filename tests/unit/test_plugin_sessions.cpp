// The parallel module over time on a fake port library and the chip's model (the status of
// every state of the library, the start at once, the frames, the stop), and the module table:
// every family that the settings can name ends up driving its own module, and the output
// thread knows no family of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "module/hd44780.h"
#include "module/packet.h"
#include "plugin/core/module_table.h"
#include "plugin/core/player_keys.h"
#include "tests/model/hd44780_model.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/model/packet_model.h"
#include "tests/unit/module_frames.h"

namespace {

using namespace quil_plugin;
using testing_support::TextFrame;

const display::Frame kFrame = TextFrame(16, "Title scrolling", "Playing  1:23");

// The port library, with the state it reports, over the chip's model.
struct FakeLibrary : PortAccess {
    PortState Load() override {
        ++loads;
        loaded = true;
        return state;
    }
    void Unload() override { loaded = false; }
    void Written() override { ++written; }
    PortState state = PortState::Driving;
    bool loaded = false;
    int loads = 0, written = 0;
};

// A COM port whose bytes go to a model of the command set the test expects; a module of the
// other set would take them as garbage.
struct ModelLine : SerialLine {
    explicit ModelLine(uint64_t& clock) : packets(16, 2), packetLink(packets, clock), orbital(16, 2), orbitalLink(orbital) {}
    bool Open(const std::string&, int, std::string&) override { return true; }
    void Close() override {}
    bool Write(const uint8_t* b, std::size_t n) override {
        return packetSet ? packetLink.Write(b, n) : orbitalLink.Write(b, n);
    }
    // What the test puts on the wire comes first, at most mostPerRead bytes a read.
    std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) override {
        if (!incoming.empty()) {
            const std::size_t n = std::min({capacity, incoming.size(), mostPerRead});
            std::copy_n(incoming.begin(), n, into);
            incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(n));
            return n;
        }
        return packetSet ? packetLink.Read(into, capacity, waitMs) : 0;
    }
    bool packetSet = false;
    std::vector<uint8_t> incoming;
    std::size_t mostPerRead = 64;
    cfpacket::Model packets;
    cfpacket::ModelLink packetLink;
    orbital::Model orbital;
    orbital::ModelLink orbitalLink;
};

struct FakeConnections : Connections {
    FakeConnections() : port(chip) {}
    PortAccess& Library() override { return library; }
    module::Port& ParallelPort(uint32_t address) override {
        addresses.push_back(address);
        return port;
    }
    SerialLine& Serial() override { return line; }
    uint64_t NowMs() override { return clock; }
    uint64_t clock = 0;
    FakeLibrary library;
    chip::Model chip;
    chip::ModelPort port;
    ModelLine line{clock};
    std::vector<uint32_t> addresses;
};

TEST(ParallelSession, SaysWhatTheLibraryAllowsAndDrivesOnlyWhenItCan) {
    struct Case {
        PortState library;
        uint32_t port;
        const char* status;
        bool drives;
    } cases[] = {
        {PortState::Driving, 0x378, "Driving the display at 0x378", true},
        {PortState::Driving, 0x3BC, "Driving the display at 0x3BC", true},
        {PortState::NoLibrary, 0x378, "No port access: inpout32.dll was not found", false},
        {PortState::NoDriver, 0x278, "No port access: the driver of inpout32.dll is not running", false},
        {PortState::Driving, 0, "No port access: the Other port has no address", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeConnections conn;
        conn.library.state = c.library;
        ModuleSettings settings;
        settings.port = c.port;
        std::vector<std::string> statuses;
        std::unique_ptr<Session> s = SessionFor(settings, conn, [&](const std::string& t) { statuses.push_back(t); });
        s->Begin();
        EXPECT_EQ(std::vector<std::string>{c.status}, statuses);
        EXPECT_EQ(c.drives ? kRefreshMs : kNoWake, s->Step(0, &kFrame));
        EXPECT_EQ(c.drives, conn.chip.Row(0, 16, 2) == kFrame.rows[0]);
        EXPECT_TRUE(conn.chip.Faults().empty());
        s->Stop();
        EXPECT_FALSE(conn.library.loaded) << "the library is let go at the stop";
        if (c.drives) {
            EXPECT_FALSE(conn.chip.DisplayOn()) << "cleared and switched off";
            EXPECT_EQ(std::vector<uint32_t>{c.port}, conn.addresses);
        }
    }
}

TEST(ParallelSession, StartsAtOnceKeepsTheFrameAndAStopAtOnceLeavesTheModuleOff) {
    FakeConnections conn;
    ModuleSettings settings;
    settings.delayMultiplier = 2;
    std::unique_ptr<Session> s = SessionFor(settings, conn, [](const std::string&) {});
    s->Begin();
    EXPECT_TRUE(conn.chip.DisplayOn()) << "started at Begin, before any frame";
    EXPECT_EQ(1, conn.library.written) << "the fine timer let go after the start";
    s->Step(0, &kFrame);
    s->Step(125, nullptr);
    EXPECT_EQ(kFrame.rows[1], conn.chip.Row(1, 16, 2));
    EXPECT_TRUE(conn.chip.Faults().empty());
    // Quit together with the settings: Begin, then Stop, and the module is off.
    FakeConnections quit;
    std::unique_ptr<Session> q = SessionFor(ModuleSettings{}, quit, [](const std::string&) {});
    q->Begin();
    q->Stop();
    EXPECT_FALSE(quit.chip.DisplayOn());
}

// Every family the settings can name, through the one table, to its own module's glass.
TEST(ModuleTable, EachFamilyOfTheSettingsDrivesItsOwnModule) {
    struct Case {
        const char* name;
        int kind, commandSet;
        int glass;  // 0 the chip, 1 the Matrix Orbital model, 2 the packet model
    } cases[] = {
        {"parallel", layout::kParallelModule, layout::kMatrixOrbital, 0},
        {"parallel, whatever the command set", layout::kParallelModule, layout::kCrystalfontzPacket, 0},
        {"serial, Matrix Orbital", layout::kSerialModule, layout::kMatrixOrbital, 1},
        {"serial, Crystalfontz packet", layout::kSerialModule, layout::kCrystalfontzPacket, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConnections conn;
        conn.line.packetSet = c.glass == 2;
        ModuleSettings settings;
        settings.kind = c.kind;
        settings.commandSet = c.commandSet;
        settings.startupWaitMs = 0;
        std::unique_ptr<Session> s = SessionFor(settings, conn, [](const std::string&) {});
        s->Begin();
        s->Step(0, &kFrame);
        const std::vector<uint8_t> top = c.glass == 0   ? conn.chip.Row(0, 16, 2)
                                         : c.glass == 1 ? conn.line.orbital.Line(0)
                                                        : conn.line.packets.Line(0);
        EXPECT_EQ(kFrame.rows[0], top);
        EXPECT_EQ("", testing_support::Faults(conn.chip) + testing_support::Faults(conn.line.orbital) +
                          testing_support::Faults(conn.line.packets));
        s->Stop();
    }
}

// The output thread holds one session from the table and nothing of a family: it names no
// family's driver, includes no family's header.
TEST(ModuleTable, TheOutputThreadKnowsNoFamily) {
    for (const char* file : {"plugin/output_thread.cpp", "plugin/output_thread.h"}) {
        SCOPED_TRACE(file);
        std::ifstream in(std::string(QUIL_SOURCE_DIR) + "/" + file);
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        for (const char* family : {"module/hd44780.h", "module/serial.h", "module/crystalfontz.h", "module::Driver",
                                   "SerialDriver", "PacketDriver", "SerialSession", "ParallelSession", "kSerialModule",
                                   "kParallelModule", "CommandSet"})
            EXPECT_EQ(std::string::npos, text.str().find(family)) << family;
    }
}

// The module's keys through the session the output thread holds, its hook and the map, to the
// player's buttons: the WM_COMMAND numbers of the player's documentation.
constexpr int kPrevious = 40044, kPlay = 40045, kPause = 40046, kStop = 40047, kNext = 40048, kVolumeUp = 40058,
              kVolumeDown = 40059;

std::vector<uint8_t> KeyReport(uint8_t code) { return module::EncodePacket(0x80, {code}); }
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
std::vector<uint8_t> Ascii(const std::string& s) { return {s.begin(), s.end()}; }

// A serial module of one command set driven by its session, its keys pressing a recorder.
struct KeyedModule {
    explicit KeyedModule(int commandSet) {
        conn.line.packetSet = commandSet == layout::kCrystalfontzPacket;
        settings.kind = layout::kSerialModule;
        settings.commandSet = commandSet;
        settings.startupWaitMs = 0;
        session = SessionFor(settings, conn, [](const std::string&) {}, keys.Hook());
        session->Begin();
        session->Step(0, &kFrame);
    }
    // Bytes on the wire, then one step of the session, as the output thread makes it.
    void Arrive(const std::vector<uint8_t>& bytes) {
        conn.line.incoming.insert(conn.line.incoming.end(), bytes.begin(), bytes.end());
        conn.clock += 50;
        session->Step(conn.clock, &kFrame);
    }
    const std::vector<uint8_t>& Top() { return conn.line.packetSet ? conn.line.packets.Line(0) : conn.line.orbital.Line(0); }

    FakeConnections conn;
    ModuleSettings settings;
    KeyState state;
    std::vector<int> pressed;
    PlayerKeys keys{[this] { return state; }, [this](int command) { pressed.push_back(command); }};
    std::unique_ptr<Session> session;
};

TEST(KeysDriveThePlayer, EachKeyOnTheWirePressesItsButtonOnceInOrderAndNothingElseDoes) {
    std::vector<uint8_t> noise;  // every byte but the key letters A-Y
    for (int b = 0; b < 256; ++b)
        if (b < 'A' || b > 'Y') noise.push_back(static_cast<uint8_t>(b));
    const std::vector<uint8_t> right = KeyReport(4);
    std::vector<uint8_t> badCrc = KeyReport(1);
    badCrc.back() ^= 0x01;
    struct Case {
        const char* name;
        int commandSet;
        std::vector<std::vector<uint8_t>> arrivals;  // each one step's bytes
        std::size_t mostPerRead;
        std::vector<int> pressed;
    } cases[] = {
        // The default map: A-F Left, Right, Up, Down, Enter, Exit.
        {"Matrix Orbital, every default key", layout::kMatrixOrbital, {Ascii("ABCDEF")}, 64,
         {kPrevious, kNext, kVolumeUp, kVolumeDown, kPlay, kStop}},
        {"Matrix Orbital, one byte a read and two keys a step", layout::kMatrixOrbital, {Ascii("BA"), Ascii("C")}, 1,
         {kNext, kPrevious, kVolumeUp}},
        {"Matrix Orbital, a held key repeated", layout::kMatrixOrbital, {Ascii("DDD")}, 64,
         {kVolumeDown, kVolumeDown, kVolumeDown}},
        {"Matrix Orbital, keys no action has", layout::kMatrixOrbital, {Ascii("GXY")}, 64, {}},
        {"Matrix Orbital, noise and lower case", layout::kMatrixOrbital, {noise, Ascii("abcdef")}, 64, {}},
        {"Matrix Orbital, a key among noise", layout::kMatrixOrbital, {Cat({noise, Ascii("B"), noise})}, 7, {kNext}},
        // Key codes 1-6 press Up, Down, Left, Right, Enter, Exit.
        {"packet, every key", layout::kCrystalfontzPacket,
         {KeyReport(1), KeyReport(2), KeyReport(3), KeyReport(4), KeyReport(5), KeyReport(6)}, 64,
         {kVolumeUp, kVolumeDown, kPrevious, kNext, kPlay, kStop}},
        {"packet, a report split over two steps", layout::kCrystalfontzPacket,
         {{right.begin(), right.begin() + 2}, {right.begin() + 2, right.end()}}, 64, {kNext}},
        {"packet, two reports in one read", layout::kCrystalfontzPacket, {Cat({KeyReport(3), KeyReport(6)})}, 64,
         {kPrevious, kStop}},
        {"packet, releases 7-12", layout::kCrystalfontzPacket,
         {KeyReport(7), KeyReport(8), KeyReport(9), KeyReport(10), KeyReport(11), KeyReport(12)}, 64, {}},
        {"packet, a bad CRC, then a good report", layout::kCrystalfontzPacket, {badCrc, KeyReport(2)}, 64,
         {kVolumeDown}},
        {"packet, noise, then a report", layout::kCrystalfontzPacket, {Cat({Ascii("zzz\x80\x01"), KeyReport(1)})}, 3,
         {kVolumeUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedModule m(c.commandSet);
        m.conn.line.mostPerRead = c.mostPerRead;
        for (const auto& bytes : c.arrivals) m.Arrive(bytes);
        EXPECT_EQ(c.pressed, m.pressed);
        EXPECT_EQ(kFrame.rows[0], m.Top()) << "the keys leave the display as it was";
        EXPECT_EQ("", testing_support::Faults(m.conn.line.orbital) + testing_support::Faults(m.conn.line.packets));
    }
}

TEST(KeysDriveThePlayer, AReportThatComesWhileAnAnswerIsAwaitedPressesItsButton) {
    KeyedModule m(layout::kCrystalfontzPacket);
    m.conn.line.packets.ReportBeforeNextAnswer({0x80, {5}});
    m.conn.clock += 50;
    const display::Frame next = TextFrame(16, "Another title", "Playing  1:24");
    m.session->Step(m.conn.clock, &next);
    EXPECT_EQ(std::vector<int>{kPlay}, m.pressed);
    EXPECT_EQ(std::string("Another title   "), std::string(m.Top().begin(), m.Top().end()));
}

TEST(KeysDriveThePlayer, PlayPauseFollowsThePlayStateTheLastRoundSaw) {
    struct Case {
        std::optional<int32_t> playState;
        int pressed;
    } cases[] = {{1, kPause}, {3, kPause}, {0, kPlay}, {std::nullopt, kPlay}, {7, kPlay}};
    for (const int commandSet : {layout::kMatrixOrbital, layout::kCrystalfontzPacket}) {
        KeyedModule m(commandSet);
        std::vector<int> expected;
        for (const auto& c : cases) {
            m.state.playState = c.playState;
            m.Arrive(commandSet == layout::kMatrixOrbital ? Ascii("E") : KeyReport(5));
            expected.push_back(c.pressed);
        }
        EXPECT_EQ(expected, m.pressed) << commandSet;
    }
}

TEST(KeysDriveThePlayer, KeysOffPressNothingAndANewMapIsFollowedOnTheSameModule) {
    for (const int commandSet : {layout::kMatrixOrbital, layout::kCrystalfontzPacket}) {
        SCOPED_TRACE(commandSet);
        const bool orbital = commandSet == layout::kMatrixOrbital;
        const std::vector<uint8_t> first = orbital ? Ascii("A") : KeyReport(3);  // Left by default
        KeyedModule m(commandSet);
        m.state.keys.on = false;
        m.Arrive(first);
        EXPECT_TRUE(m.pressed.empty()) << "the keys are off";

        m.state.keys.on = true;
        // Previous on no key, Next on the first key.
        layout::KeyMap& map = orbital ? m.state.keys.matrixOrbital : m.state.keys.packet;
        map[layout::kKeyNext] = map[layout::kKeyPrevious];
        map[layout::kKeyPrevious] = layout::kNoKey;
        const int writes = orbital ? m.conn.line.orbitalLink.Writes() : m.conn.line.packetLink.writes;
        const int clears = orbital ? m.conn.line.orbital.Count().clears : m.conn.line.packets.Count().clears;
        m.Arrive(first);
        EXPECT_EQ(std::vector<int>{kNext}, m.pressed);
        EXPECT_EQ(writes, orbital ? m.conn.line.orbitalLink.Writes() : m.conn.line.packetLink.writes)
            << "nothing written, the module not started again";
        EXPECT_EQ(clears, orbital ? m.conn.line.orbital.Count().clears : m.conn.line.packets.Count().clears);
    }
}

// The line is read often enough for a key to reach the player within 150 ms of arriving, only
// for a module with keys while they are on.
TEST(KeysDriveThePlayer, TheLineIsReadOftenOnlyWhileAModuleHasKeysOn) {
    struct Case {
        const char* name;
        int kind, commandSet;
        bool on, bounded;
    } cases[] = {
        {"Matrix Orbital, keys on", layout::kSerialModule, layout::kMatrixOrbital, true, true},
        {"packet, keys on", layout::kSerialModule, layout::kCrystalfontzPacket, true, true},
        {"Matrix Orbital, keys off", layout::kSerialModule, layout::kMatrixOrbital, false, false},
        {"parallel, keys on", layout::kParallelModule, layout::kMatrixOrbital, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleSettings settings;
        settings.kind = c.kind;
        settings.commandSet = c.commandSet;
        for (const uint32_t next : {kRefreshMs, kRetryMs, kNoWake}) {
            const uint32_t wait = KeyReadWait(next, HasKeys(settings), c.on);
            if (c.bounded)
                EXPECT_LE(wait, 100u) << "a read and a post fit in the rest of 150 ms";
            else
                EXPECT_EQ(next, wait);
        }
        EXPECT_EQ(5u, KeyReadWait(5, HasKeys(settings), c.on)) << "a sooner step is never put off";
    }
}

}  // namespace
