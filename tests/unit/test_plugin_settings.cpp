// The plugin's settings as read from what the store holds, and its status texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "layout/convert.h"
#include "plugin/core/settings.h"
#include "plugin/core/status.h"
#include "layout/store_codec.h"

namespace {

using namespace quil_plugin;
using layout::kTypeDword;
using layout::StoredValue;

StoredValue Dword(uint32_t v) {
    return StoredValue{true, kTypeDword, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}
StoredValue Raw(uint32_t type, std::vector<uint8_t> bytes) { return StoredValue{true, type, std::move(bytes)}; }

TEST(PluginSettings, ColumnsAndDelayMultiplierFromStoredValues) {
    struct Case {
        const char* what;
        StoredValue value;
        int columns;
        int multiplier;
    } cases[] = {
        {"missing", StoredValue{}, 16, 1},
        {"20", Dword(20), 20, 1},
        {"8, lowest width", Dword(8), 8, 8},
        {"16", Dword(16), 16, 16},
        {"40, widest", Dword(40), 40, 1},
        {"7", Dword(7), 16, 7},
        {"41", Dword(41), 16, 1},
        {"17", Dword(17), 17, 1},
        {"0", Dword(0), 16, 1},
        {"-20 as a DWORD", Dword(uint32_t(-20)), 16, 1},
        {"0x100000014, high bits", Raw(kTypeDword, {20, 0, 0, 0, 1}), 16, 1},
        {"REG_SZ \"20\"", Raw(1, {'2', '0', 0}), 16, 1},
        {"REG_BINARY of a DWORD's bytes", Raw(3, {20, 0, 0, 0}), 16, 1},
        {"REG_QWORD 20", Raw(11, {20, 0, 0, 0, 0, 0, 0, 0}), 16, 1},
        {"REG_DWORD of 2 bytes", Raw(kTypeDword, {20, 0}), 16, 1},
        {"REG_DWORD of no bytes", Raw(kTypeDword, {}), 16, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.columns, layout::DwordFrom(layout::kColumns, c.value)) << c.what;
        EXPECT_EQ(c.multiplier, layout::DwordFrom(layout::kDelayMultiplier, c.value)) << c.what;
    }
}

// What the plugin plays from a stored value, read the way QUIL_LoadRegistry reads it.
Settings FromValue(const uint8_t* value, std::size_t size, StoredValue columns = {}, StoredValue multiplier = {},
                   StoredValue rows = {}) {
    int32_t pageCount = 0;
    layout::PageEntry pages[2];
    const uint32_t port = quil_store::Decode(value, size, pageCount, pages);
    layout::RecordHeader header{pageCount, port ? pages : nullptr};
    return SettingsFrom(port, header, [&](const char* name) {
        const std::string n = name;
        return n == layout::kColumns.name           ? columns
               : n == layout::kDelayMultiplier.name ? multiplier
               : n == layout::kRows.name            ? rows
                                                    : StoredValue{};
    });
}

Settings Stored(int32_t pageCount, layout::PageEntry p1, layout::PageEntry p2, uint32_t port) {
    const layout::PageEntry pages[2] = {p1, p2};
    uint8_t value[quil_store::kValueBytes];
    EXPECT_TRUE(quil_store::Encode(pageCount, pages, port, value));
    return FromValue(value, sizeof value, Dword(20), Dword(3));
}

// Rows: 2 or 4, anything else (3 too) counts as 2.
TEST(PluginSettings, RowsFromTheStoredValue) {
    const layout::PageEntry pages[2] = {{16, 1, 11, 0, 1000}, {18, 2, 12, 0, 1000}};
    uint8_t value[quil_store::kValueBytes];
    ASSERT_TRUE(quil_store::Encode(2, pages, 0x378, value));
    struct Case {
        const char* what;
        StoredValue rows;
        int want;
    } cases[] = {
        {"missing", StoredValue{}, 2},          {"4", Dword(4), 4},
        {"2", Dword(2), 2},                     {"3", Dword(3), 2},
        {"1", Dword(1), 2},                     {"5", Dword(5), 2},
        {"0x100000004", Dword(0x10000004u), 2}, {"REG_SZ \"4\"", Raw(1, {'4', 0}), 2},
        {"REG_DWORD of 2 bytes", Raw(kTypeDword, {4, 0}), 2},
    };
    for (const auto& c : cases) {
        const Settings s = FromValue(value, sizeof value, Dword(20), Dword(1), c.rows);
        EXPECT_EQ(c.want, s.module.rows) << c.what;
        EXPECT_EQ(20, s.module.columns) << c.what;
    }
}

// BigClock: 1 or missing shows the time while stopped, 0 does not; anything else is the
// default, on, and the status names it.
TEST(PluginSettings, BigClockFromTheStoredValue) {
    struct Case {
        const char* what;
        StoredValue value;
        bool want;
        const char* ignored;
    } cases[] = {
        {"missing", StoredValue{}, true, ""},
        {"1", Dword(1), true, ""},
        {"0", Dword(0), false, ""},
        {"2", Dword(2), true, "BigClock 2 ignored: 0-1"},
        {"REG_SZ \"0\"", Raw(1, {'0', 0}), true, "BigClock ignored: not a REG_DWORD"},
    };
    for (const auto& c : cases) {
        const layout::RecordHeader none{};
        const Settings s = SettingsFrom(0x378, none, [&](const char* name) {
            return std::string(name) == "BigClock" ? c.value : StoredValue{};
        });
        EXPECT_EQ(c.want, s.bigClock) << c.what;
        EXPECT_EQ(c.ignored, s.module.ignored) << c.what;
    }
}

TEST(PluginSettings, AStoredLayoutPlaysAsThePanelLoadsIt) {
    const Settings s = Stored(2, {16, 1, 11, 0, 1000}, {18, 2, 12, 0, 1000}, 0x278);
    EXPECT_EQ(16, s.layout.lines[0].content);
    EXPECT_EQ(1, s.layout.lines[0].scroll);
    EXPECT_EQ(11, s.layout.lines[1].content);
    EXPECT_EQ(18, s.layout.lines[2].content);
    EXPECT_EQ(2, s.layout.lines[2].scroll);
    EXPECT_EQ(12, s.layout.lines[3].content);
    EXPECT_TRUE(s.layout.bothPages);
    EXPECT_EQ(0x278u, s.module.port);
    EXPECT_EQ(20, s.module.columns);
    EXPECT_EQ(3, s.module.delayMultiplier);
}

TEST(PluginSettings, DelaysPortsAndOddCodes) {
    // Delays: whole seconds as the panel's fields show them; 0 keeps the page on display.
    Settings s = Stored(2, {10, 0, 11, 0, 4'999}, {16, 1, 17, 2, 0}, 0x378);
    EXPECT_EQ(std::optional<unsigned>(4), s.layout.delaySeconds[0]);
    EXPECT_EQ(std::nullopt, s.layout.delaySeconds[1]);
    s = Stored(1, {10, 0, 11, 0, 5'000'000}, {}, 0x378);
    EXPECT_EQ(std::optional<unsigned>(999), s.layout.delaySeconds[0]);
    EXPECT_FALSE(s.layout.bothPages);
    EXPECT_EQ(0, s.layout.lines[2].content);
    // An Other port at 0x3BC; one with no address in its low 16 bits gives none.
    EXPECT_EQ(0x3BCu, Stored(1, {10, 0, 11, 0, 1000}, {}, 0x3BC).module.port);
    EXPECT_EQ(0u, Stored(1, {10, 0, 11, 0, 1000}, {}, 0x10000).module.port);
    // Codes no row has show an empty line; a scroll code on a fixed row is dropped, and a
    // scrolling row without one scrolls right.
    s = Stored(1, {99, 1, 10, 2, 1000}, {}, 0x378);
    EXPECT_EQ(0, s.layout.lines[0].content);
    EXPECT_EQ(10, s.layout.lines[1].content);
    EXPECT_EQ(0, s.layout.lines[1].scroll);
    EXPECT_EQ(2, Stored(1, {16, 7, 10, 0, 1000}, {}, 0x378).layout.lines[0].scroll);
}

TEST(PluginSettings, WhatDoesNotLoadPlaysThePanelsDefaults) {
    layout::LayoutRecord def = layout::DefaultRecord();
    uint8_t good[quil_store::kValueBytes];
    ASSERT_TRUE(quil_store::Encode(def.pageCount, def.pages.data(), def.port, good));
    const Settings defaults = FromValue(good, sizeof good);
    EXPECT_EQ(10, defaults.layout.lines[0].content);
    EXPECT_EQ(16, defaults.layout.lines[2].content);
    EXPECT_EQ(std::optional<unsigned>(10), defaults.layout.delaySeconds[1]);

    uint8_t badSum[sizeof good];
    std::copy(std::begin(good), std::end(good), badSum);
    badSum[20] ^= 1;
    const layout::PageEntry page{16, 1, 11, 0, 3000};
    uint8_t portZero[quil_store::kValueBytes];
    ASSERT_TRUE(quil_store::Encode(1, &page, 0, portZero));
    struct Case {
        const char* what;
        const uint8_t* value;
        std::size_t size;
    } cases[] = {{"nothing stored", nullptr, 0},
                 {"wrong checksum", badSum, sizeof badSum},
                 {"short value", good, sizeof good - 1},
                 {"port 0", portZero, sizeof portZero}};
    for (const auto& c : cases) {
        const Settings s = FromValue(c.value, c.size);
        EXPECT_EQ(defaults.layout, s.layout) << c.what;
        EXPECT_EQ(layout::kPortLpt1, s.module.port) << c.what;
        EXPECT_EQ(16, s.module.columns) << c.what;
        EXPECT_EQ(1, s.module.delayMultiplier) << c.what;
    }
}

StoredValue Sz(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return StoredValue{true, layout::kTypeString, bytes};
}

// The module's settings from the plugin's values by name, over the default layout.
ModuleSettings ModuleFrom(const std::map<std::string, StoredValue>& values) {
    return SettingsFrom(0, layout::RecordHeader{0, nullptr}, [&](const char* name) {
               const auto it = values.find(name);
               return it == values.end() ? StoredValue{} : it->second;
           }).module;
}

TEST(PluginSettings, TheSerialModulesValues) {
    ModuleSettings none = ModuleFrom({});
    EXPECT_EQ(layout::kParallelModule, none.kind);
    EXPECT_EQ("COM1", none.serialPort);
    EXPECT_EQ(19200, none.baudRate);
    EXPECT_EQ(2000, none.startupWaitMs);
    EXPECT_TRUE(none.ignored.empty());

    const ModuleSettings set = ModuleFrom({{"Module", Dword(1)}, {"SerialPort", Sz("COM12")},
                                           {"BaudRate", Dword(115200)}, {"StartupWaitMs", Dword(0)}});
    EXPECT_EQ(layout::kSerialModule, set.kind);
    EXPECT_EQ("COM12", set.serialPort);
    EXPECT_EQ(115200, set.baudRate);
    EXPECT_EQ(0, set.startupWaitMs);
    EXPECT_TRUE(set.ignored.empty());
    EXPECT_NE(none, set) << "any change starts the module again";

    // Each unusable value reads as its default and is named; a stored default is no fault.
    struct Case {
        const char* what;
        const char* name;
        StoredValue value;
        bool ignored;
        ModuleSettings read;
    } cases[] = {
        {"the module kind 2", "Module", Dword(2), true, none},
        {"the module kind as text", "Module", Sz("1"), true, none},
        {"the parallel module, stored", "Module", Dword(0), false, none},
        {"9600 baud", "BaudRate", Dword(9600), false, [] { ModuleSettings m; m.baudRate = 9600; return m; }()},
        {"14400 baud, in range but not a rate of the list", "BaudRate", Dword(14400), true, none},
        {"230400 baud", "BaudRate", Dword(230400), true, none},
        {"19200 baud, stored", "BaudRate", Dword(19200), false, none},
        {"19200 as 8 bytes", "BaudRate", Raw(11, {0x00, 0x4B, 0, 0, 0, 0, 0, 0}), true, none},
        {"a wait of 10 s", "StartupWaitMs", Dword(10000), false, [] { ModuleSettings m; m.startupWaitMs = 10000; return m; }()},
        {"a wait of 10.001 s", "StartupWaitMs", Dword(10001), true, none},
        {"com7 in small letters", "SerialPort", Sz("com7"), false, [] { ModuleSettings m; m.serialPort = "COM7"; return m; }()},
        {"COM256", "SerialPort", Sz("COM256"), false, [] { ModuleSettings m; m.serialPort = "COM256"; return m; }()},
        {"COM257", "SerialPort", Sz("COM257"), true, none},
        {"COM0", "SerialPort", Sz("COM0"), true, none},
        {"COM03", "SerialPort", Sz("COM03"), true, none},
        {"LPT1", "SerialPort", Sz("LPT1"), true, none},
        {"a device path", "SerialPort", Sz("\\\\.\\COM3"), true, none},
        {"COM3 as a DWORD", "SerialPort", Dword(3), true, none},
        {"the columns out of range", "Columns", Dword(99), true, none},
        {"the delay multiplier as text", "DelayMultiplier", Sz("2"), true, none},
        {"the packet modules' command set", "CommandSet", Dword(1), false,
         [] { ModuleSettings m; m.commandSet = layout::kCrystalfontzPacket; return m; }()},
        {"the Matrix Orbital command set, stored", "CommandSet", Dword(0), false, none},
        {"a command set 2", "CommandSet", Dword(2), true, none},
        {"the command set as text", "CommandSet", Sz("1"), true, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleSettings got = ModuleFrom({{c.name, c.value}});
        if (c.ignored)
            EXPECT_EQ(0u, got.ignored.rfind(std::string(c.name) + " ", 0)) << got.ignored;
        else
            EXPECT_EQ("", got.ignored);
        got.ignored.clear();
        EXPECT_EQ(c.read, got);
    }
    const ModuleSettings two = ModuleFrom({{"BaudRate", Dword(300)}, {"SerialPort", Sz("COMX")}, {"Module", Dword(1)}});
    EXPECT_EQ("BaudRate 300 ignored: 9600-115200; SerialPort COMX ignored: COM1-COM256", two.ignored);
    EXPECT_EQ(layout::kSerialModule, two.kind);
}

TEST(PluginSettings, ValuesIgnoredNameThemselvesInTheStatus) {
    struct Case {
        const char* what;
        StoredValue columns, multiplier;
        const char* ignored;
    } cases[] = {
        {"none stored", {}, {}, ""},
        {"both used", Dword(20), Dword(16), ""},
        {"Columns 99", Dword(99), {}, "Columns 99 ignored: 8-40"},
        {"Columns 7", Dword(7), Dword(2), "Columns 7 ignored: 8-40"},
        {"DelayMultiplier 0", {}, Dword(0), "DelayMultiplier 0 ignored: 1-16"},
        {"a negative one, as the DWORD it is", {}, Dword(uint32_t(-3)), "DelayMultiplier 4294967293 ignored: 1-16"},
        {"Columns as text", Raw(1, {'2', '0', 0}), {}, "Columns ignored: not a REG_DWORD"},
        {"a short DWORD", {}, Raw(kTypeDword, {2, 0}), "DelayMultiplier ignored: not a REG_DWORD"},
        {"both", Dword(41), Dword(17), "Columns 41 ignored: 8-40; DelayMultiplier 17 ignored: 1-16"},
    };
    for (const auto& c : cases) {
        const Settings s = FromValue(nullptr, 0, c.columns, c.multiplier);
        EXPECT_EQ(c.ignored, s.module.ignored) << c.what;
    }
    EXPECT_EQ("Driving the display at 0x378; Columns 99 ignored: 8-40",
              StatusText(PortState::Driving, 0x378, "Columns 99 ignored: 8-40"));
}

TEST(PluginStatus, TextsForTheUser) {
    EXPECT_EQ("Driving the display at 0x378", StatusText(PortState::Driving, 0x378));
    EXPECT_EQ("Driving the display at 0x3BC", StatusText(PortState::Driving, 0x3BC));
    EXPECT_EQ("Driving the display at 0xE010", StatusText(PortState::Driving, 0xE010));
    EXPECT_EQ("No port access: inpout32.dll was not found", StatusText(PortState::NoLibrary, 0x378));
    EXPECT_EQ("No port access: the driver of inpout32.dll is not running", StatusText(PortState::NoDriver, 0x378));
    EXPECT_EQ("No port access: the Other port has no address", StatusText(PortState::NoAddress, 0));
    EXPECT_EQ("Stopped", StatusText(PortState::Stopped, 0x378));

    EXPECT_EQ("Driving the display on COM3 at 19200 baud", SerialStatusText(SerialState::Driving, "COM3", 19200));
    EXPECT_EQ("Driving the display on COM12 at 115200 baud", SerialStatusText(SerialState::Driving, "COM12", 115200));
    EXPECT_EQ("The port COM3 cannot be opened: Access is denied.",
              SerialStatusText(SerialState::CannotOpen, "COM3", 19200, "Access is denied."));
    EXPECT_EQ("The module on COM3 went away, trying again", SerialStatusText(SerialState::WentAway, "COM3", 9600));
    EXPECT_EQ("The module on COM3 does not answer", SerialStatusText(SerialState::Silent, "COM3", 115200));
    EXPECT_EQ("Driving the display on COM3 at 115200 baud (Crystalfontz packet)",
              SerialStatusText(SerialState::Driving, "COM3", 115200, {}, "Crystalfontz packet"));
    EXPECT_EQ("Stopping: the port COM7 did not return in time; the plugin stays loaded until Winamp closes",
              SerialStatusText(SerialState::Stuck, "COM7", 9600));
    EXPECT_EQ("Driving the display on COM3 at 19200 baud", WithIgnored("Driving the display on COM3 at 19200 baud", {}));
    EXPECT_EQ("Driving the display on COM3 at 19200 baud; StartupWaitMs 20000 ignored: 0-10000",
              WithIgnored("Driving the display on COM3 at 19200 baud", "StartupWaitMs 20000 ignored: 0-10000"));
}

}  // namespace

namespace {

Settings AllFrom(const std::map<std::string, StoredValue>& values) {
    return SettingsFrom(0, layout::RecordHeader{0, nullptr}, [&](const char* name) {
        const auto it = values.find(name);
        return it == values.end() ? StoredValue{} : it->second;
    });
}

// The keys' switch and the two maps (in the actions' order: previous, next, volume up, volume
// down, play/pause, stop); a map that makes no sense reads as the defaults and is named.
TEST(PluginSettings, TheKeysAndTheirMaps) {
    const layout::KeyMap matrixDefaults{'A', 'B', 'C', 'D', 'E', 'F'}, packetDefaults{'L', 'R', 'U', 'D', 'E', 'X'};
    const Settings none = AllFrom({});
    EXPECT_TRUE(none.keys.on);
    EXPECT_EQ(matrixDefaults, none.keys.matrixOrbital);
    EXPECT_EQ(packetDefaults, none.keys.packet);
    EXPECT_EQ(matrixDefaults, none.keys.For(layout::kMatrixOrbital));
    EXPECT_EQ(packetDefaults, none.keys.For(layout::kCrystalfontzPacket));

    const Settings set = AllFrom({{"Keys", Dword(0)}, {"MatrixOrbitalKeys", Sz("Y-AK-B")}, {"PacketKeys", Sz("XEDURL")}});
    EXPECT_FALSE(set.keys.on);
    EXPECT_EQ((layout::KeyMap{'Y', '-', 'A', 'K', '-', 'B'}), set.keys.matrixOrbital);
    EXPECT_EQ((layout::KeyMap{'X', 'E', 'D', 'U', 'R', 'L'}), set.keys.packet);
    EXPECT_EQ("", set.module.ignored);
    EXPECT_EQ(none.module, set.module) << "a changed map does not start the module again";

    const struct Case {
        const char* what;
        const char* name;
        StoredValue value;
        const char* ignored;  // "": the value is used
    } cases[] = {
        {"a key twice", "MatrixOrbitalKeys", Sz("ABCDEA"), "MatrixOrbitalKeys ABCDEA ignored: six of A-Y or -, none twice"},
        {"a letter past Y", "MatrixOrbitalKeys", Sz("ABCDEZ"), "MatrixOrbitalKeys ABCDEZ ignored: six of A-Y or -, none twice"},
        {"small letters", "MatrixOrbitalKeys", Sz("abcdef"), "MatrixOrbitalKeys abcdef ignored: six of A-Y or -, none twice"},
        {"five keys", "MatrixOrbitalKeys", Sz("ABCDE"), "MatrixOrbitalKeys ABCDE ignored: six of A-Y or -, none twice"},
        {"seven keys", "PacketKeys", Sz("LRUDEXL"), "PacketKeys LRUDEXL ignored: six of U, D, L, R, E, X or -, none twice"},
        {"a letter that is no packet key", "PacketKeys", Sz("LRUDEA"), "PacketKeys LRUDEA ignored: six of U, D, L, R, E, X or -, none twice"},
        {"a packet key twice", "PacketKeys", Sz("LLUDEX"), "PacketKeys LLUDEX ignored: six of U, D, L, R, E, X or -, none twice"},
        {"another type", "MatrixOrbitalKeys", Raw(layout::kTypeBinary, {'A', 'B', 'C', 'D', 'E', 'F'}), "MatrixOrbitalKeys ignored: not a REG_SZ"},
        {"a DWORD", "PacketKeys", Dword(0x4C52), "PacketKeys ignored: not a REG_SZ"},
        {"none for every action", "MatrixOrbitalKeys", Sz("------"), ""},
        {"the switch at 2", "Keys", Dword(2), "Keys 2 ignored: 0-1"},
        {"the switch as text", "Keys", Sz("0"), "Keys ignored: not a REG_DWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings got = AllFrom({{c.name, c.value}});
        EXPECT_EQ(c.ignored, got.module.ignored);
        if (*c.ignored) {
            EXPECT_EQ(none.keys, got.keys);
        }
    }
    // One unusable map leaves the other alone.
    const Settings one = AllFrom({{"MatrixOrbitalKeys", Sz("AAAAAA")}, {"PacketKeys", Sz("EXLRUD")}});
    EXPECT_EQ(matrixDefaults, one.keys.matrixOrbital);
    EXPECT_EQ((layout::KeyMap{'E', 'X', 'L', 'R', 'U', 'D'}), one.keys.packet);
}

}  // namespace
