// The plugin's tick on a fake clock: what reaches the output, the reload that the panel's
// save sends, and the player answering nonsense.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/charset.h"
#include "plugin/core/core.h"

namespace {

using namespace quil_plugin;

class FakeEnvironment : public Environment {
public:
    Settings settings;
    player::Answers answers;
    uint64_t now = 1'000;
    int reads = 0;

    FakeEnvironment() {
        settings.layout.lines[0] = {16, 1};  // Song Title, scrolling left
        settings.layout.lines[1] = {10, 0};  // Play Status
        settings.layout.lines[2] = {13, 0};  // WinAMP Version
        settings.layout.lines[3] = {0, 0};
        settings.layout.bothPages = true;
        settings.layout.delaySeconds = {2u, 2u};
        answers.version = 0x2091;
        answers.playState = 1;
        answers.positionMs = 65'000;
        answers.lengthSeconds = 240;
        answers.playlistPosition = 0;
        answers.playlistLength = 1;
        answers.title = "Fenwick Lane - Copper Skies Over Alder Bay";
    }
    Settings ReadSettings() override {
        ++reads;
        return settings;
    }
    player::Answers AskPlayer() override { return answers; }
    uint64_t TickMs() override { return now; }
    display::TimeOfDay LocalTime() override { return {8, 30, 0}; }
};

class FakeOutput : public ModuleOutput {
public:
    std::vector<ModuleSettings> restarts;
    std::vector<std::string> shown;  // each frame's text
    std::vector<int> widths;
    std::vector<int> rows;
    std::vector<KeySettings> keys;
    std::vector<std::optional<int32_t>> playStates;

    void Restart(const ModuleSettings& module) override { restarts.push_back(module); }
    void Keys(const KeySettings& k) override { keys.push_back(k); }
    void PlayState(std::optional<int32_t> state) override { playStates.push_back(state); }
    void Show(const display::Frame& frame) override {
        shown.push_back(frame.Text());
        widths.push_back(frame.width);
        rows.push_back(frame.RowCount());
    }
};

class PluginCoreTest : public ::testing::Test {
protected:
    FakeEnvironment env;
    FakeOutput out;
    PluginCore core{env, out};

    void Run(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += kTickMs) {
            env.now += kTickMs;
            core.Tick();
        }
    }
    std::string Line1() const { return out.shown.back().substr(0, out.shown.back().find('\r')); }
};

TEST_F(PluginCoreTest, StartsTheModuleAndScrollsTheTitleOnlyWhenTheFrameChanges) {
    env.settings.module.port = 0x3BC;
    env.settings.module.delayMultiplier = 4;
    core.Start();
    ASSERT_EQ(1u, out.restarts.size());
    EXPECT_EQ(0x3BCu, out.restarts[0].port);
    EXPECT_EQ(4, out.restarts[0].delayMultiplier);
    ASSERT_EQ(1u, out.shown.size());
    EXPECT_EQ("Fenwick Lane - C", Line1()) << "the first frame already shows what plays";

    Run(1'000);  // four scroll steps of 250 ms, two ticks each
    EXPECT_EQ(5u, out.shown.size());
    EXPECT_EQ("ick Lane - Coppe", Line1());
    EXPECT_EQ(1u, out.restarts.size());
    for (int w : out.widths) EXPECT_EQ(16, w);
}

TEST_F(PluginCoreTest, ColumnsSetTheFramesWidth) {
    env.settings.module.columns = 20;
    core.Start();
    Run(kTickMs);
    EXPECT_EQ(20, out.widths.back());
    EXPECT_EQ("Fenwick Lane - Coppe", Line1());
}

TEST_F(PluginCoreTest, ReloadShowsTheNewLayoutAtOnceFromPageOne) {
    core.Start();
    Run(2'100);  // page 2 is up
    ASSERT_EQ(1, core.Playing().Page());
    env.settings.layout.lines[0] = {12, 0};  // System Time
    const std::size_t before = out.shown.size();
    core.Reload();
    EXPECT_EQ(2, env.reads);
    ASSERT_EQ(before + 1, out.shown.size());
    EXPECT_EQ(0, core.Playing().Page());
    EXPECT_EQ("Time    08:30:00", Line1());
    EXPECT_EQ(1u, out.restarts.size()) << "same port and timing: the module keeps running";
}

TEST_F(PluginCoreTest, ReloadRestartsTheModuleWhenThePortTimingOrWidthChanged) {
    core.Start();
    env.settings.module.port = 0x278;
    core.Reload();
    ASSERT_EQ(2u, out.restarts.size());
    EXPECT_EQ(0x278u, out.restarts[1].port);
    env.settings.module.delayMultiplier = 16;
    core.Reload();
    ASSERT_EQ(3u, out.restarts.size());
    EXPECT_EQ(16, out.restarts[2].delayMultiplier);
    env.settings.module.columns = 20;  // cleared, so no cell of the old width stays
    core.Reload();
    ASSERT_EQ(4u, out.restarts.size());
    EXPECT_EQ(20, out.restarts[3].columns);
    EXPECT_EQ(20, out.widths.back());
}

// A module starts again only for a value it uses: opening a COM port again restarts boards
// that reset on DTR, and leaves them dark for their start-up wait.
TEST_F(PluginCoreTest, ReloadRestartsEachKindOfModuleOnlyForWhatItUses) {
    struct Change {
        const char* name;
        void (*apply)(ModuleSettings&);
        bool parallel, matrixOrbital, packet;  // whether each kind starts again
    };
    const Change changes[] = {
        {"port address", [](ModuleSettings& m) { m.port = 0x278; }, true, false, false},
        {"delay multiplier", [](ModuleSettings& m) { m.delayMultiplier = 8; }, true, false, false},
        {"columns", [](ModuleSettings& m) { m.columns = 20; }, true, true, true},
        {"rows", [](ModuleSettings& m) { m.rows = 4; }, true, true, true},
        {"COM port", [](ModuleSettings& m) { m.serialPort = "COM7"; }, false, true, true},
        {"baud rate", [](ModuleSettings& m) { m.baudRate = 57600; }, false, true, true},
        {"start-up wait", [](ModuleSettings& m) { m.startupWaitMs = 2500; }, false, true, true},
        {"command set", [](ModuleSettings& m) {
             m.commandSet = m.commandSet == layout::kCrystalfontzPacket ? layout::kMatrixOrbital : layout::kCrystalfontzPacket;
         }, false, true, true},
        {"kind", [](ModuleSettings& m) {
             m.kind = m.kind == layout::kSerialModule ? layout::kParallelModule : layout::kSerialModule;
         }, true, true, true},
        {"an ignored value's name", [](ModuleSettings& m) { m.ignored = "Columns 99 ignored: 8-40"; }, false, false, false},
    };
    const struct Kind {
        const char* name;
        int kind, commandSet;
    } kinds[] = {{"parallel", layout::kParallelModule, layout::kMatrixOrbital},
                 {"Matrix Orbital", layout::kSerialModule, layout::kMatrixOrbital},
                 {"packet", layout::kSerialModule, layout::kCrystalfontzPacket}};
    for (const Kind& k : kinds)
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            FakeEnvironment environment;
            FakeOutput output;
            PluginCore plugin(environment, output);
            environment.settings.module.kind = k.kind;
            environment.settings.module.commandSet = k.commandSet;
            plugin.Start();
            c.apply(environment.settings.module);
            plugin.Reload();
            const bool expected = k.kind == layout::kParallelModule ? c.parallel
                                  : k.commandSet == layout::kMatrixOrbital ? c.matrixOrbital
                                                                          : c.packet;
            ASSERT_EQ(expected ? 2u : 1u, output.restarts.size());
            if (expected) EXPECT_EQ(environment.settings.module, output.restarts.back());
        }
}

// The keys' map and switch reach the output at the start and whenever a save changes them,
// without starting the module again; the play state whenever a round sees a new one.
TEST_F(PluginCoreTest, TheKeysAndThePlayStateReachTheOutputWithoutARestart) {
    env.settings.keys.packet[layout::kKeyStop] = 'U';
    env.settings.keys.packet[layout::kKeyVolumeUp] = layout::kNoKey;
    core.Start();
    ASSERT_EQ(1u, out.keys.size());
    EXPECT_EQ(env.settings.keys, out.keys[0]);
    EXPECT_EQ(std::vector<std::optional<int32_t>>{1}, out.playStates);

    env.settings.keys.on = false;
    core.Reload();
    ASSERT_EQ(2u, out.keys.size());
    EXPECT_FALSE(out.keys[1].on);
    env.settings.keys.on = true;
    env.settings.keys.matrixOrbital[layout::kKeyNext] = 'Y';
    core.Reload();
    ASSERT_EQ(3u, out.keys.size());
    EXPECT_EQ('Y', out.keys[2].matrixOrbital[layout::kKeyNext]);
    core.Reload();
    EXPECT_EQ(3u, out.keys.size()) << "the same keys are not handed again";
    EXPECT_EQ(1u, out.restarts.size()) << "a new map does not start the module again";

    Run(500);
    env.answers.playState = 3;
    Run(250);
    env.answers.playState = 0;
    Run(250);
    env.answers.playState = std::nullopt;  // the player no longer answers
    Run(250);
    EXPECT_EQ((std::vector<std::optional<int32_t>>{1, 3, 0, std::nullopt}), out.playStates);
}

// Rows 4: the four lines at once on every frame, no page switch; a change of rows starts the
// module again, so no old row stays lit.
TEST_F(PluginCoreTest, FourRowsShowAllLinesAndAChangeOfRowsRestarts) {
    env.settings.module.rows = 4;
    env.settings.module.columns = 20;
    env.settings.layout.lines[2] = {12, 0};  // System Time
    env.settings.layout.lines[3] = {14, 0};  // QUIL Version
    core.Start();
    ASSERT_EQ(1u, out.restarts.size());
    EXPECT_EQ(4, out.restarts[0].rows);
    Run(5'000);  // past both page delays
    EXPECT_EQ(0, core.Playing().Page());
    for (int r : out.rows) EXPECT_EQ(4, r);
    const std::string& text = out.shown.back();
    EXPECT_EQ("Time        08:30:00", text.substr(44, 20)) << text;
    EXPECT_EQ("QUIL v", text.substr(66, 6)) << text;
    env.settings.module.rows = 2;
    core.Reload();
    ASSERT_EQ(2u, out.restarts.size());
    EXPECT_EQ(2, out.restarts[1].rows);
    EXPECT_EQ(2, out.rows.back());
    env.settings.module.rows = 4;
    core.Reload();
    EXPECT_EQ(3u, out.restarts.size());
    EXPECT_EQ(4, out.rows.back());
}

TEST_F(PluginCoreTest, NonsenseFromThePlayerShowsAStoppedEmptyTrackOrClampedValues) {
    env.settings.layout.lines[0] = {10, 0};  // Play Status over the title
    env.settings.layout.lines[1] = {16, 1};
    env.settings.bigClock = false;  // else the clock shows the stopped track's time
    core.Start();
    env.answers = player::Answers{};  // nothing answered: no player
    Run(kTickMs);
    EXPECT_EQ("Stopped         \r\n                ", out.shown.back());
    env.answers.version = 0x2091;
    env.answers.playState = 77;  // an unknown state is stopped
    env.answers.positionMs = -5;
    env.answers.title = std::string(3000, 'x');
    Run(kTickMs);
    EXPECT_EQ("Stopped         ", Line1());
    env.answers.playState = 1;
    env.answers.positionMs = 999'999'999;  // past the end: kept at the length
    env.answers.lengthSeconds = 60;
    Run(kTickMs);
    EXPECT_EQ("Playing     1:00", Line1());
}

// The time in big digits from the first tick after the player stops, the layout from the
// first one after it plays; turned off by the settings' switch, on the panel's save.
TEST_F(PluginCoreTest, StoppedShowsTheClockUnlessTurnedOff) {
    core.Start();
    const std::string playing = out.shown.back();
    const std::size_t frames = out.shown.size();
    env.answers.playState = 0;
    Run(kTickMs);
    ASSERT_EQ(frames + 1, out.shown.size()) << "a frame at the first tick";
    EXPECT_TRUE(core.Playing().ShowsClock());
    EXPECT_NE(playing.substr(0, 16), Line1());
    EXPECT_EQ(core.Playing().CurrentFrame().Text(), out.shown.back());
    env.answers.playState = 1;
    Run(kTickMs);
    EXPECT_FALSE(core.Playing().ShowsClock());
    EXPECT_EQ(playing.substr(18), out.shown.back().substr(18)) << "Play Status again";
    env.answers.playState = 0;
    env.settings.bigClock = false;
    core.Reload();
    Run(kTickMs);
    EXPECT_FALSE(core.Playing().ShowsClock());
    EXPECT_EQ("Fenwick Lane - C\r\nStopped         ", out.shown.back());
    EXPECT_TRUE(out.restarts.size() == 1) << "the switch does not start the module again";
}

TEST_F(PluginCoreTest, NothingHappensBeforeStart) {
    core.Tick();
    core.Reload();
    EXPECT_TRUE(out.shown.empty());
    EXPECT_TRUE(out.restarts.empty());
    EXPECT_EQ(0, env.reads);
}

}  // namespace

namespace {

// A packet module has no katakana of the HD44780's: its frames bring the title in romaji; the
// parallel and the Matrix Orbital module keep the katakana codes.
TEST_F(PluginCoreTest, ThePacketModulesFramesCarryTheTitleInTheirOwnCharacters) {
    struct Case {
        int kind, commandSet;
        const char* line1;
    } cases[] = {
        {layout::kSerialModule, layout::kCrystalfontzPacket, "sakuraga-ru     "},
        {layout::kSerialModule, layout::kMatrixOrbital, "???????         "},
        {layout::kParallelModule, layout::kCrystalfontzPacket, "???????         "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line1);
        env.answers.title = "さくらガール";
        env.settings.layout.lines[0] = {16, 0};
        env.settings.module.kind = c.kind;
        env.settings.module.commandSet = c.commandSet;
        PluginCore fresh(env, out);
        fresh.Start();
        EXPECT_EQ(c.line1, Line1());
    }
}

}  // namespace
