// The parallel module over time on a fake port library and the chip's model (the status of
// every state of the library, the start at once, the frames, the stop), and the module table:
// every family that the settings can name ends up driving its own module, and the output
// thread knows no family of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "module/hd44780.h"
#include "plugin/core/module_table.h"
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
    std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) override {
        return packetSet ? packetLink.Read(into, capacity, waitMs) : 0;
    }
    bool packetSet = false;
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

}  // namespace
