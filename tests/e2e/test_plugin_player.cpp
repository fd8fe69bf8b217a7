// The plugin in a player of the tests' own (plugin_player.exe): what reaches the module is
// recorded by the test inpout32.dll and replayed into the chip model; the panel's save is
// made with real clicks while the plugin runs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/charset.h"
#include "layout/settings.h"
#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_module.h"
#include "tests/e2e/driver/kit_settings.h"
#include "tests/model/hd44780_model.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/model/packet_model.h"
#include "tests/support/big_clock.h"

namespace {

using namespace e2e;
using namespace e2e::settings;

constexpr const char* kSettingsKey = "Software\\Vantrel\\QUIL\\QUIL_MP3";
constexpr uint16_t kPort = 0x378;
constexpr const char* kTitle = "Fenwick Lane - Copper Skies Over Alder Bay";  // the test player's

int64_t NowUs() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return c.QuadPart / f.QuadPart * 1'000'000 + c.QuadPart % f.QuadPart * 1'000'000 / f.QuadPart;
}

// The values are spelled here as an administrator's script would, not taken from the
// program's schema: an independent check of their names.
std::string Status() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key)) return "(no key)";
    char text[256] = {};
    DWORD size = sizeof text - 1, type = 0;
    const LONG rc = RegQueryValueExA(key, "DisplayStatus", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : "(none)";
}

bool PluginRunningSign() {
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, layout::kPluginRunningName);
    if (event) CloseHandle(event);
    return event != nullptr;
}

void ClearStatus() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key)) return;
    RegDeleteValueA(key, "DisplayStatus");
    RegCloseKey(key);
}

// A Plugins folder of its own with the built library and, when asked, the test inpout32.dll.
std::string MakePluginsFolder(const char* name, bool withPortLibrary) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "\\inpout32.dll").c_str());
    CopyFileA((BinDir() + "\\gen_quil.dll").c_str(), (folder + "\\gen_quil.dll").c_str(), FALSE);
    if (withPortLibrary)
        CopyFileA((BinDir() + "\\testlib\\inpout32.dll").c_str(), (folder + "\\inpout32.dll").c_str(), FALSE);
    return folder;
}

struct PortWrite {
    int64_t ticks, ns, us;  // the counter's ticks as recorded, and the same in ns and us
    unsigned port, value;
    unsigned thread;  // that wrote it
};

int64_t ScaledTicks(int64_t ticks, int64_t frequency, int64_t perSecond) {
    return ticks / frequency * perSecond + ticks % frequency * perSecond / frequency;
}

struct Report {
    std::multimap<std::string, std::string> values;
    std::vector<PortWrite> writes;
    int64_t frequency = 0;  // of the counter the writes were timed on
    bool complete = false;

    std::vector<long long> All(const std::string& key) const {
        std::vector<long long> out;
        auto [from, to] = values.equal_range(key);
        for (auto it = from; it != to; ++it) out.push_back(std::atoll(it->second.c_str()));
        return out;
    }
    long long One(const std::string& key) const {
        auto v = All(key);
        return v.empty() ? -1 : v.front();
    }
    std::string Text(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

Report ReadReport(const std::string& path) {
    Report r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "end") r.complete = true;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "w") {
            PortWrite w{};
            std::istringstream(rest) >> w.ticks >> w.port >> w.value >> w.thread;
            r.writes.push_back(w);
        } else {
            r.values.emplace(key, rest);
        }
    }
    r.frequency = r.One("counter_frequency");
    if (r.frequency > 0)
        for (PortWrite& w : r.writes) {
            w.ns = ScaledTicks(w.ticks, r.frequency, 1'000'000'000);
            w.us = ScaledTicks(w.ticks, r.frequency, 1'000'000);
        }
    return r;
}

// The test player's log of the WM_COMMANDs that reached its window, in order.
struct Command {
    long long us;  // on the performance counter, as NowUs
    int id;
    std::string how;  // "posted" or "sent"
};
std::vector<Command> Commands(const Report& r) {
    std::vector<Command> commands;
    auto [from, to] = r.values.equal_range("command");
    for (auto it = from; it != to; ++it) {
        Command c{};
        std::istringstream(it->second) >> c.us >> c.id >> c.how;
        commands.push_back(c);
    }
    return commands;
}

// Runs plugin_player.exe over the folder; `during` acts while the first cycle runs, then
// the player is told to quit; without it the first cycle runs for firstMs. driverEnv is
// QUIL_TEST_INPOUT_DRIVER for the player's process only; callConfig makes it call config;
// env names more variables for the player's process; a non-empty cwd is the player's current
// directory and goes first on its PATH.
using Env = std::vector<std::pair<const char*, const char*>>;
Report RunPlayer(const std::string& folder, int cycles, const std::function<void(DWORD)>& during,
                 const char* firstMs = nullptr, const char* driverEnv = nullptr, bool callConfig = false,
                 const Env& env = {}, const std::string& cwd = {}) {
    const std::string report = folder + "\\report.txt";
    DeleteFileA(report.c_str());
    std::string command = "\"" + BinDir() + "\\plugin_player.exe\" \"" + folder + "\" \"" + report + "\" " +
                          std::to_string(cycles) + (firstMs ? std::string(" ") + firstMs : std::string());
    SetEnvironmentVariableA("QUIL_TEST_INPOUT_DRIVER", driverEnv);
    SetEnvironmentVariableA("QUIL_TEST_CALL_CONFIG", callConfig ? "1" : nullptr);
    for (const auto& [name, value] : env) SetEnvironmentVariableA(name, value);
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    if (!cwd.empty()) SetEnvironmentVariableA("PATH", (cwd + ";" + path).c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
    SetEnvironmentVariableA("QUIL_TEST_INPOUT_DRIVER", nullptr);
    SetEnvironmentVariableA("QUIL_TEST_CALL_CONFIG", nullptr);
    for (const auto& [name, value] : env) SetEnvironmentVariableA(name, nullptr);
    if (!cwd.empty()) SetEnvironmentVariableA("PATH", path);
    if (!started) {
        Fail(__FILE__, __LINE__, "plugin_player.exe did not start");
        return {};
    }
    const bool window = WaitFor([&] { return !TopWindows(pi.dwProcessId, "Winamp v1.x", false).empty(); }, 10000);
    if (!window) Fail(__FILE__, __LINE__, "the test player's window never came");
    if (window && during) {
        during(pi.dwProcessId);
        char eventName[64];
        std::snprintf(eventName, sizeof eventName, "QUIL_PluginPlayer_%lu", pi.dwProcessId);
        if (HANDLE quit = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName)) {
            SetEvent(quit);
            CloseHandle(quit);
        }
    }
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
        Fail(__FILE__, __LINE__, "plugin_player.exe did not end");
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    Report r = ReadReport(report);
    if (!r.complete) Fail(__FILE__, __LINE__, "the test player's report is incomplete");
    return r;
}

// The module after each burst of writes (a pause of 40 ms or more ends one: frames come at
// 125 ms ticks), replayed into the chip model from a module that powers up as the driver
// starts, read as a module of width x rows shows it; and how often the display went from on
// to off with nothing in its lines, as a stop leaves it (an initialisation switches it off
// before it clears).
struct Settled {
    int64_t us;
    std::string line1, line2;
    std::vector<std::string> rows;  // all of them, line1 and line2 first
    bool on;
    std::string codes1;  // line 1 as the module's codes
};
struct Replayed {
    std::vector<Settled> settled;
    int offWhileBlank = 0;
};

std::vector<std::string> RowTexts(const chip::Model& model, int width, int rows) {
    std::vector<std::string> texts;
    for (int row = 0; row < rows; ++row) {
        const std::vector<uint8_t> codes = model.Row(row, width, rows);
        texts.push_back(display::StandInText(std::string(codes.begin(), codes.end())));
    }
    return texts;
}

Replayed Replay(const std::vector<PortWrite>& writes, int width, chip::Model& model, int rows = 2) {
    Replayed out;
    const std::vector<std::string> blank(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(width), ' '));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const PortWrite& w = writes[i];
        if (w.port != kPort && w.port != kPort + 2u) Fail(__FILE__, __LINE__, "a write to another port");
        const bool wasOn = model.DisplayOn();
        model.Write(w.port == kPort + 2u ? ::module::Register::Control : ::module::Register::Data,
                    static_cast<uint8_t>(w.value), w.ns);
        if (wasOn && !model.DisplayOn() && RowTexts(model, width, rows) == blank) ++out.offWhileBlank;
        if (i + 1 == writes.size() || writes[i + 1].us - w.us >= 40'000) {
            std::vector<std::string> texts = RowTexts(model, width, rows);
            const std::vector<uint8_t> codes = model.Line(0, width);
            out.settled.push_back(
                {w.us, texts[0], texts[1], texts, model.DisplayOn(), std::string(codes.begin(), codes.end())});
        }
    }
    return out;
}

void ExpectNoFaults(const chip::Model& model) {
    CHECK_EQ(model.Faults().size(), 0u);
    for (std::size_t i = 0; i < model.Faults().size() && i < 5; ++i) Note("chip: " + model.Faults()[i]);
}

// "1 1 1": one value per cycle, for the failure message.
std::string Joined(const std::vector<long long>& values) {
    std::string out;
    for (long long v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

void ExpectCleanCycles(const Report& r, int cycles) {
    CHECK_EQ(Joined(r.All("init_result")), Joined(std::vector<long long>(cycles, 0)));
    CHECK_EQ(Joined(r.All("unloaded")), Joined(std::vector<long long>(cycles, 1)));
    CHECK_EQ(Joined(r.All("threads_after")), Joined(std::vector<long long>(cycles, r.One("threads_before"))));
    for (long long us : r.All("init_us")) CHECK(us < 100'000);
    for (long long us : r.All("quit_us")) CHECK(us < 1'000'000);
    CHECK_EQ(r.One("version"), 0x10);
    CHECK_EQ(r.Text("description"), std::string("QUIL Display Plugin " QUIL_VERSION_TEXT));
}

// The status a test leaves would be the next test's (the panel's preview shows it): each
// plugin test takes its own away at its end.
struct StatusLeftBehind {
    ~StatusLeftBehind() { ClearStatus(); }
};

void StoreTitleOverPlayStatus() {
    SaveStored(1, layout::PageEntry{16, 1, 10, 0, 10000}, layout::PageEntry{}, kPort);
}

}  // namespace

E2E_TEST(PluginInThePlayerScrollsTheTitleFollowsTheSaveAndStopsClean) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const DWORD columns = 20, multiplier = 2;
    SetPluginDword("Columns", &columns);
    SetPluginDword("DelayMultiplier", &multiplier);
    ClearStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_cycle", true);
    int64_t savedAt = 0;
    std::string statusWhileRunning;
    bool signWhileRunning = false;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        WaitFor([] { return Status() != "(none)"; }, 3000);
        statusWhileRunning = Status();
        signWhileRunning = PluginRunningSign();
        Pause(1500);  // the title scrolls a few steps
        Panel panel;
        HWND main = panel.Open();
        if (!main) {
            Fail(__FILE__, __LINE__, "the panel did not open");
            return;
        }
        ClickAt(main, ContentPoint(1, kSystemTime));
        savedAt = NowUs();
        ClickAt(main, kSave);
        const Box box = WaitBox(panel.Pid());
        CHECK(box.text.find("has been notified") != std::string::npos);
        DismissBox(box);
        Pause(1500);
        PostMessageA(main, WM_CLOSE, 0, 0);
        DWORD code = 0;
        if (!panel.WaitExit(10000, code)) panel.Kill();
    });
    SetPluginDword("Columns", nullptr);
    SetPluginDword("DelayMultiplier", nullptr);
    CHECK_EQ(statusWhileRunning, std::string("Driving the display at 0x378"));
    CHECK_EQ(Status(), std::string("Stopped"));
    CHECK(signWhileRunning);  // what the panel looks for before it believes the status
    CHECK(!PluginRunningSign());
    ExpectCleanCycles(r, 1);
    CHECK_EQ(r.One("recorder_unloaded"), 1);
    REQUIRE(!r.writes.empty());
    REQUIRE(savedAt != 0);

    chip::Model model;
    const Replayed replayed = Replay(r.writes, 20, model);
    const std::vector<Settled>& shown = replayed.settled;
    ExpectNoFaults(model);
    // Before the save: the title scrolls left on line 1, one step after another.
    const std::string title = std::string(kTitle) + "    " + kTitle;
    std::size_t step = 0, steps = 0;
    bool titleSeen = false, titleAfterSave = false;
    int64_t timeShownAt = 0;
    for (const Settled& s : shown) {
        if (s.us < savedAt) {
            if (s.line1 == title.substr(0, 20)) {
                titleSeen = true;
                step = 0;
            } else if (titleSeen && s.line1 == title.substr(step + 1, 20)) {
                ++step;
                ++steps;
            }
            if (titleSeen) CHECK_EQ(s.line2.substr(0, 7), std::string("Playing"));
        } else if (s.line1.rfind("Time    ", 0) == 0) {
            if (!timeShownAt) timeShownAt = s.us;
        } else if (timeShownAt && s.line1.find("Fenwick") != std::string::npos) {
            titleAfterSave = true;
        }
    }
    Note("scroll steps seen before the save: " + std::to_string(steps));
    CHECK(steps >= 3);
    REQUIRE(timeShownAt != 0);
    Note("from the click on Save to the new layout on the module: " + std::to_string((timeShownAt - savedAt) / 1000) +
         " ms");
    CHECK(timeShownAt - savedAt < 1'000'000);
    CHECK(!titleAfterSave);
    // After quit: cleared and off.
    CHECK_EQ(replayed.offWhileBlank, 1);
    CHECK(!shown.back().on);
    CHECK_EQ(shown.back().line1, std::string(20, ' '));
    CHECK_EQ(shown.back().line2, std::string(20, ' '));
    const long long cpu = r.One("cpu_us"), wall = r.One("wall_us");
    char figures[200];
    std::snprintf(figures, sizeof figures,
                  "test player CPU while the plugin ran: %.2f%% of one core; added: %lld KB committed, %lld KB working set",
                  wall > 0 ? 100.0 * static_cast<double>(cpu) / static_cast<double>(wall) : -1.0,
                  r.One("committed_added") / 1024, r.One("working_set_added") / 1024);
    Note(figures);
}

E2E_TEST(PluginLoadedUnloadedAndLoadedAgainLeavesNothingBehind) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_again", true);
    const Report r = RunPlayer(folder, 3, nullptr, "700");
    ExpectCleanCycles(r, 3);
    CHECK_EQ(r.One("recorder_unloaded"), 1);
    chip::Model model;
    const Replayed replayed = Replay(r.writes, 16, model);
    ExpectNoFaults(model);
    CHECK_EQ(replayed.offWhileBlank, 3);  // each quit cleared the module and switched it off
    CHECK(!replayed.settled.empty() && !replayed.settled.back().on);
    CHECK_EQ(Status(), std::string("Stopped"));
}

E2E_TEST(PluginWithoutThePortLibraryOrItsDriverSaysWhyAndWritesNothing) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    struct Case {
        const char* name;
        bool library;
        const char* driver;
        const char* status;
        bool inCurrentDirectory;  // a port library only in the player's current directory and on its PATH
    } cases[] = {
        {"quil_plugins_nolib", false, nullptr, "No port access: inpout32.dll was not found", false},
        {"quil_plugins_nodriver", true, "closed", "No port access: the driver of inpout32.dll is not running", false},
        {"quil_plugins_planted", false, nullptr, "No port access: inpout32.dll was not found", true},
    };
    for (const Case& c : cases) {
        Note(c.name);
        ClearStatus();
        const std::string folder = MakePluginsFolder(c.name, c.library);
        std::string planted;
        if (c.inCurrentDirectory) {
            planted = folder + "\\elsewhere";
            CreateDirectoryA(planted.c_str(), nullptr);
            CopyFileA((BinDir() + "\\testlib\\inpout32.dll").c_str(), (planted + "\\inpout32.dll").c_str(), FALSE);
        }
        std::string status;
        const Report r = RunPlayer(
            folder, 1,
            [&](DWORD) {
                WaitFor([] { return Status() != "(none)"; }, 3000);
                status = Status();
                Pause(700);
            },
            nullptr, c.driver, false, {}, planted);
        CHECK_EQ(status, std::string(c.status));
        ExpectCleanCycles(r, 1);
        CHECK_EQ(r.writes.size(), 0u);
        CHECK_EQ(r.One("writes"), c.library ? 0 : -1);
    }
}

E2E_TEST(PluginConfigOpensThePanelOrSaysWhereToFindIt) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_config", false);  // no panel beside it
    Note("the path the panel recorded");
    REQUIRE(CreatePathKey());
    HKEY key;
    REQUIRE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS);
    const std::string panel = PanelPath();
    RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(panel.c_str()), static_cast<DWORD>(panel.size() + 1));
    RegCloseKey(key);
    bool opened = false;
    RunPlayer(
        folder, 1,
        [&](DWORD) {
            HWND main = nullptr;
            opened = WaitFor([&] { return (main = FindWindowA("Tfvarlo", nullptr)) && IsWindowVisible(main); }, 15000);
            if (!opened) return;
            Pause(3500);  // the splash goes first
            PostMessageA(main, WM_CLOSE, 0, 0);
            CHECK(WaitFor([] { return FindWindowA("Tfvarlo", nullptr) == nullptr; }, 10000));
        },
        nullptr, nullptr, true);
    CHECK(opened);

    Note("no path recorded and no panel beside the library");
    DeletePathKey();
    Box box;
    RunPlayer(
        folder, 1,
        [&](DWORD pid) {
            box = WaitBox(pid, 5000);
            if (box.hwnd) DismissBox(box);
            CHECK(BoxGone(pid));
        },
        nullptr, nullptr, true);
    REQUIRE(box.hwnd != nullptr);
    CHECK_EQ(box.caption, std::string("QUIL Display Plugin"));
    CHECK(box.text.find("QuilConfig.exe was not found") != std::string::npos);
    CHECK(box.text.find("quil_plugins_config") != std::string::npos);
    CHECK(FindWindowA("Tfvarlo", nullptr) == nullptr);
}

// Rows 4: a 20 x 4 module shows the stored layout's four lines on its four rows at once, the
// title scrolling on row 1, through page delays of 1 s that a two-row module would switch on.
E2E_TEST(PluginDrivesATwentyByFourModuleWithAllFourLinesAtOnce) {
    SaveStored(2, layout::PageEntry{16, 1, 10, 0, 1000}, layout::PageEntry{12, 0, 14, 0, 1000}, kPort);
    const DWORD columns = 20, rows = 4;
    SetPluginDword("Columns", &columns);
    SetPluginDword("Rows", &rows);
    const std::string folder = MakePluginsFolder("quil_plugins_four_rows", true);
    const Report r = RunPlayer(folder, 1, nullptr, "3500");
    SetPluginDword("Columns", nullptr);
    SetPluginDword("Rows", nullptr);
    ExpectCleanCycles(r, 1);
    REQUIRE(!r.writes.empty());
    chip::Model model;
    const Replayed replayed = Replay(r.writes, 20, model, 4);
    ExpectNoFaults(model);
    const std::string title = std::string(kTitle) + "    " + kTitle;
    int frames = 0, wrong = 0, steps = 0, jumps = 0;
    std::string last;
    for (const Settled& s : replayed.settled) {
        if (!s.on || s.rows[1].rfind("Playing", 0) != 0) continue;  // before the first frame, after the stop
        ++frames;
        const bool titleRow = title.find(s.rows[0]) != std::string::npos;
        const bool timeRow = s.rows[2].rfind("Time        ", 0) == 0 && s.rows[2][14] == ':' && s.rows[2][17] == ':';
        const bool versionRow = s.rows[3] == std::string("QUIL v" QUIL_VERSION_TEXT) + std::string(14 - std::strlen(QUIL_VERSION_TEXT), ' ');
        if (!(titleRow && timeRow && versionRow)) {
            if (++wrong <= 3) Note("rows: '" + s.rows[0] + "' '" + s.rows[1] + "' '" + s.rows[2] + "' '" + s.rows[3] + "'");
        }
        // Each change is one step to the left: the title never starts again at a page delay.
        if (!last.empty() && s.rows[0] != last) {
            ++steps;
            if (last.substr(1) != s.rows[0].substr(0, 19) && ++jumps <= 3) Note("'" + last + "' then '" + s.rows[0] + "'");
        }
        last = s.rows[0];
    }
    Note(std::to_string(frames) + " frames on the module, the title stepped " + std::to_string(steps) + " times");
    CHECK(frames >= 10);
    CHECK_EQ(wrong, 0);
    CHECK(steps >= 8);  // about 3 s of 250 ms steps, on through both page delays
    CHECK_EQ(jumps, 0);
    CHECK_EQ(replayed.offWhileBlank, 1);
    CHECK(!replayed.settled.back().on);
}

// The serial module: a pseudo-terminal of tests/e2e/pty_module.py behind each of COM5 and
// COM6 (scripts/run-e2e.sh maps them and starts it, QUIL_PTY_DIR says where), its log of
// what the plugin wrote replayed into the model of a module with the Matrix Orbital command set.
namespace {

void SetText(const char* name, const char* value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        return;
    if (value)
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    else
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The serial module's values, or (with port nullptr) none of them.
void StoreSerial(const char* port, DWORD baud, DWORD waitMs) {
    const DWORD serial = 1;
    SetPluginDword("Module", port ? &serial : nullptr);
    SetText("SerialPort", port);
    SetPluginDword("BaudRate", port ? &baud : nullptr);
    SetPluginDword("StartupWaitMs", port ? &waitMs : nullptr);
}

// The helper's folder as this side sees it (Wine's Z: is the Unix root).
std::string PtyFolder() {
    char unix[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("QUIL_PTY_DIR", unix, sizeof unix)) return {};
    std::string path = std::string("Z:") + unix;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

struct PtyEvent {
    std::string what;  // "d" for bytes, else plugged, unplugged, holding
    long long ms;
    std::vector<uint8_t> bytes;
};

std::vector<PtyEvent> PtyLog(const std::string& port) {
    std::vector<PtyEvent> events;
    std::ifstream in(PtyFolder() + "\\log-" + port + ".txt");  // COM5.log would be the port
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PtyEvent e;
        std::string hex;
        if (!(fields >> e.what >> e.ms)) continue;
        fields >> hex;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            e.bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        events.push_back(e);
    }
    return events;
}

int CountOf(const std::vector<PtyEvent>& log, const std::string& what) {
    int n = 0;
    for (const PtyEvent& e : log) n += e.what == what;
    return n;
}

// Asks the helper for an event on a port's pty and waits until it happened.
bool PtyCommand(const std::string& port, const std::string& what) {
    const std::string event = what == "plug"                 ? "plugged"
                              : what == "unplug"             ? "unplugged"
                              : what.rfind("send ", 0) == 0  ? "sent"
                              : what.rfind("onclear ", 0) == 0 ? "onclear"
                              : what == "hold"               ? "holding"
                                                             : what;
    const int before = CountOf(PtyLog(port), event);
    // Written aside and renamed into place: the helper may look between the file's creation
    // and its write, and would take an empty command.
    const std::string cmd = PtyFolder() + "\\cmd-" + port + ".txt";
    std::ofstream(cmd + ".new") << what << "\n";
    MoveFileExA((cmd + ".new").c_str(), cmd.c_str(), MOVEFILE_REPLACE_EXISTING);
    const bool done = WaitFor([&] { return CountOf(PtyLog(port), event) > before; }, 5000);
    if (!done) Fail(__FILE__, __LINE__, "the pty helper did not " + what + " " + port);
    return done;
}

// The log of one pty from its last "plugged" on, split where it was plugged again: one
// session of the module each.
std::vector<std::vector<PtyEvent>> Sessions(const std::vector<PtyEvent>& log, long long fromMs) {
    std::vector<std::vector<PtyEvent>> sessions;
    for (const PtyEvent& e : log) {
        if (e.ms < fromMs || e.what == "clock") continue;
        if (e.what == "plugged" || sessions.empty()) sessions.emplace_back();
        sessions.back().push_back(e);
    }
    return sessions;
}

// The module's screen after each write that the helper read, replayed into the model.
struct SerialReplay {
    std::vector<std::pair<long long, std::string>> line1, line2;
    orbital::Model model;
    explicit SerialReplay(int columns) : model(columns, 2) {}
};
std::string ScreenLine(const orbital::Model& m, int row) {
    const std::vector<uint8_t>& codes = m.Line(row);
    return display::StandInText(std::string(codes.begin(), codes.end()));
}
void Replay(SerialReplay& r, const std::vector<PtyEvent>& session) {
    for (const PtyEvent& e : session) {
        if (e.what != "d") continue;
        r.model.Feed(e.bytes.data(), e.bytes.size());
        r.line1.push_back({e.ms, ScreenLine(r.model, 0)});
        r.line2.push_back({e.ms, ScreenLine(r.model, 1)});
    }
    CHECK_EQ(r.model.Faults().size(), 0u);
    for (std::size_t i = 0; i < r.model.Faults().size() && i < 5; ++i) Note("module: " + r.model.Faults()[i]);
}

const std::vector<uint8_t> kSerialStart = {0xFE, 0x52, 0xFE, 0x44, 0xFE, 0x4B, 0xFE, 0x54, 0xFE, 0x41, 0xFE, 0x42, 0x00, 0xFE, 0x58};

// The session's bytes begin with the module's start sequence.
bool StartsTheModule(const std::vector<PtyEvent>& session) {
    std::vector<uint8_t> all;
    for (const PtyEvent& e : session)
        if (e.what == "d") all.insert(all.end(), e.bytes.begin(), e.bytes.end());
    return all.size() >= kSerialStart.size() && std::equal(kSerialStart.begin(), kSerialStart.end(), all.begin());
}

long long FirstBytesAt(const std::vector<PtyEvent>& session) {
    for (const PtyEvent& e : session)
        if (e.what == "d") return e.ms;
    return -1;
}

// Steps of the title scrolling left on a 20-column line: screens each one character on from
// the one before.
int TitleSteps(const std::vector<std::pair<long long, std::string>>& lines) {
    const std::string title = std::string(kTitle) + "    " + kTitle;
    std::size_t last = std::string::npos;
    int steps = 0;
    for (const auto& [ms, line] : lines) {
        const std::size_t at = title.find(line);
        if (at == last) continue;  // the same screen: another line changed
        if (at != std::string::npos && last != std::string::npos && at == last + 1) ++steps;
        last = at;
    }
    return steps;
}

HWND PlayerWindow(DWORD pid) {
    const std::vector<HWND> windows = TopWindows(pid, "Winamp v1.x", false);
    return windows.empty() ? nullptr : windows.front();
}

// The longest the player's window took to answer, probed every 50 ms for ms.
long long LongestAnswerUs(HWND player, DWORD ms) {
    long long longest = 0;
    for (const int64_t until = NowUs() + int64_t(ms) * 1000; NowUs() < until; Pause(50)) {
        const int64_t t0 = NowUs();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(player, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result)) return 2'000'000;
        longest = std::max<long long>(longest, NowUs() - t0);
    }
    return longest;
}

}  // namespace

namespace {

// Every wait the controller needs, measured on the recorded ticks against the datasheet's
// figures times the multiplier: E high for at least 450 ns, and from each byte's latch to the
// next rise of E the byte's execution time: after the reset sequence's first two function sets
// 4.1 ms and 100 us, after Clear and Return Home 1.64 ms, else 40 us (the execution times of
// a chip clocked at 250 kHz, the datasheet's 1.52 ms and 37 us at 270 kHz stretched by
// 270/250). The control register is read through the wiring of the README's table. Returns
// the number of waits checked; each short one is a failure with its byte.
int ExpectWaitsKept(const Report& r, int multiplier) {
    const auto shortOf = [&](int64_t fromTicks, int64_t toTicks, int64_t ns) {
        // ticks / frequency < ns * multiplier / 1e9, without rounding
        return (toTicks - fromTicks) * 1'000'000'000 < ns * multiplier * r.frequency;
    };
    constexpr int64_t kEnablePulseNs = 450, kResetFirstNs = 4'100'000, kResetSecondNs = 100'000,
                      kClearNs = 1'640'000, kExecutionNs = 40'000;
    unsigned control = chip::wiring::ControlFor({false, false, false}), data = 0;
    int64_t roseAt = -1, latchedAt = -1, needNs = 0;
    int resetRun = 0, checked = 0, failures = 0;
    for (const PortWrite& w : r.writes) {
        if (w.port == kPort) {
            data = w.value;
            continue;
        }
        const chip::wiring::Pins was = chip::wiring::PinsOf(static_cast<uint8_t>(control)),
                                 now = chip::wiring::PinsOf(static_cast<uint8_t>(w.value));
        control = w.value;
        if (!was.e && now.e) {
            if (latchedAt >= 0 && ++checked && shortOf(latchedAt, w.ticks, needNs) && failures++ < 5)
                Note("only " + std::to_string((w.ticks - latchedAt) * 1'000'000 / r.frequency) + " us of " +
                     std::to_string(needNs / 1000 * multiplier) + " after a byte");
            roseAt = w.ticks;
        } else if (was.e && !now.e && roseAt >= 0) {
            if (++checked && shortOf(roseAt, w.ticks, kEnablePulseNs) && failures++ < 5)
                Note("E high for " + std::to_string((w.ticks - roseAt) * 1'000'000'000 / r.frequency) + " ns of " +
                     std::to_string(kEnablePulseNs * multiplier) + " ns");
            const bool instruction = !now.rs;
            resetRun = instruction && data == 0x30 ? resetRun + 1 : 0;  // function set, 8-bit
            needNs = resetRun == 1   ? kResetFirstNs
                     : resetRun == 2 ? kResetSecondNs
                     : instruction && data >= 0x01 && data <= 0x03 ? kClearNs
                                                                   : kExecutionNs;
            latchedAt = w.ticks;
        }
    }
    CHECK_EQ(failures, 0);
    return checked;
}

}  // namespace

E2E_TEST(PluginSerialModuleShowsTheTitleFollowsTheSaveAndSurvivesBeingUnplugged) {
    REQUIRE(!PtyFolder().empty());
    StoreTitleOverPlayStatus();
    const DWORD columns = 20;
    SetPluginDword("Columns", &columns);
    constexpr DWORD kWaitMs = 300;
    StoreSerial("COM5", 19200, kWaitMs);
    ClearStatus();
    REQUIRE(PtyCommand("COM5", "plug"));
    REQUIRE(PtyCommand("COM6", "plug"));
    const long long from5 = PtyLog("COM5").back().ms, from6 = PtyLog("COM6").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_serial", false);
    std::string unpluggedStatus;
    long long longestAnswerUs = 0;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        CHECK(WaitFor([] { return Status() == "Driving the display on COM5 at 19200 baud"; }, 5000));
        Note("status: " + Status());
        Pause(2000);  // the title scrolls a few steps
        // The panel stores the module's values and notifies the player, as after Save Config.
        SetText("SerialPort", "COM6");
        PostMessageA(PlayerWindow(pid), RegisterWindowMessageA("QUIL_Config"), 0, 0);
        CHECK(WaitFor([] { return Status() == "Driving the display on COM6 at 19200 baud"; }, 5000));
        Pause(1500);
        // Unplugged: the plugin notices at its next write, the player goes on answering.
        if (!PtyCommand("COM6", "unplug")) return;
        CHECK(WaitFor([] { return Status() != "Driving the display on COM6 at 19200 baud"; }, 3000));
        unpluggedStatus = Status();
        longestAnswerUs = LongestAnswerUs(PlayerWindow(pid), 2500);  // a retry or two fails meanwhile
        CHECK_EQ(Status(), unpluggedStatus);
        if (!PtyCommand("COM6", "plug")) return;
        CHECK(WaitFor([] { return Status() == "Driving the display on COM6 at 19200 baud"; }, 2000 + kWaitMs + 1000));
        Pause(1500);
    });
    SetPluginDword("Columns", nullptr);
    StoreSerial(nullptr, 0, 0);
    CHECK_EQ(unpluggedStatus, std::string("The module on COM6 went away, trying again"));
    Note("the player's longest answer while the module was away: " + std::to_string(longestAnswerUs / 1000) + " ms");
    CHECK(longestAnswerUs < 100'000);
    CHECK_EQ(Status(), std::string("Stopped"));
    ExpectCleanCycles(r, 1);

    // COM5: started, the title scrolling, then stopped by the change of port.
    const auto on5 = Sessions(PtyLog("COM5"), from5);
    REQUIRE(on5.size() == 1);
    CHECK(StartsTheModule(on5[0]));
    SerialReplay five(20);
    Replay(five, on5[0]);
    Note("scroll steps on COM5: " + std::to_string(TitleSteps(five.line1)));
    CHECK(TitleSteps(five.line1) >= 3);
    REQUIRE(!five.line2.empty());
    CHECK_EQ(five.line2[five.line2.size() / 2].second.substr(0, 7), std::string("Playing"));
    CHECK(!five.model.BacklightOn());
    CHECK_EQ(ScreenLine(five.model, 0), std::string(20, ' '));

    // COM6: started, unplugged, plugged again and started again from the beginning after the
    // start-up wait, within the 2 s of a retry; stopped at quit.
    const auto on6 = Sessions(PtyLog("COM6"), from6);
    REQUIRE(on6.size() == 2);
    CHECK(StartsTheModule(on6[0]));
    CHECK(StartsTheModule(on6[1]));
    const long long back = FirstBytesAt(on6[1]) - on6[1].front().ms;
    Note("from plugged in again to the module's start: " + std::to_string(back) + " ms");
    CHECK(back >= static_cast<long long>(kWaitMs));
    CHECK(back <= 2000 + kWaitMs + 300);
    SerialReplay six(20);
    Replay(six, on6[1]);
    CHECK(TitleSteps(six.line1) >= 3);
    CHECK(!six.model.BacklightOn());
    CHECK_EQ(ScreenLine(six.model, 1), std::string(20, ' '));
}

// The bytes' offsets where `what` begins.
std::vector<std::size_t> Occurrences(const std::vector<PtyEvent>& session, const std::vector<uint8_t>& what) {
    std::vector<uint8_t> all;
    for (const PtyEvent& e : session)
        if (e.what == "d") all.insert(all.end(), e.bytes.begin(), e.bytes.end());
    std::vector<std::size_t> at;
    for (auto it = all.begin(); (it = std::search(it, all.end(), what.begin(), what.end())) != all.end(); ++it)
        at.push_back(static_cast<std::size_t>(it - all.begin()));
    return at;
}

// A serial module keeps its port open when only the parallel port's address changes (no new
// start: a board that resets on DTR would go dark), and one that restarts by itself while
// driven (replayed into the model at a point of the log) has its modes back within 10.6 s.
E2E_TEST(PluginSerialModuleKeepsItsPortForAParallelAddressAndHealsARestart) {
    REQUIRE(!PtyFolder().empty());
    StoreTitleOverPlayStatus();
    StoreSerial("COM5", 19200, 300);
    ClearStatus();
    REQUIRE(PtyCommand("COM5", "plug"));
    const long long from = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_serial_kept", false);
    std::string statusAfter;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        CHECK(WaitFor([] { return Status() == "Driving the display on COM5 at 19200 baud"; }, 5000));
        Pause(1500);
        SaveStored(1, layout::PageEntry{16, 1, 10, 0, 10000}, layout::PageEntry{}, 0x278);  // Save Config
        PostMessageA(PlayerWindow(pid), RegisterWindowMessageA("QUIL_Config"), 0, 0);
        Pause(12'500);
        statusAfter = Status();
    });
    StoreSerial(nullptr, 0, 0);
    StoreTitleOverPlayStatus();  // the address at 0x378 again for the tests that follow
    ExpectCleanCycles(r, 1);
    CHECK_EQ(statusAfter, std::string("Driving the display on COM5 at 19200 baud"));
    const auto sessions = Sessions(PtyLog("COM5"), from);
    REQUIRE(sessions.size() == 1);
    CHECK(StartsTheModule(sessions[0]));
    CHECK_EQ(Occurrences(sessions[0], kSerialStart).size(), 1u);  // the start's alone
    CHECK_EQ(Occurrences(sessions[0], {0xFE, 0x46}).size(), 1u);  // the light off at quit alone

    // The module restarts by itself 1 s into the drive: its own modes and start-up text.
    const long long firstAt = FirstBytesAt(sessions[0]);
    REQUIRE(firstAt >= 0);
    orbital::Model model(16, 2);
    bool restarted = false;
    long long backAt = -1, lastAt = 0;
    for (const PtyEvent& e : sessions[0]) {
        if (e.what != "d") continue;
        if (!restarted && e.ms >= firstAt + 1000) {
            model.Restart();
            restarted = true;
            CHECK(model.AutoScroll());
        }
        model.Feed(e.bytes.data(), e.bytes.size());
        lastAt = e.ms;
        const bool modes = !model.AutoScroll() && !model.LineWrap() && !model.UnderlineCursor() &&
                           !model.BlinkingCursor() && model.BacklightOn();
        if (restarted && backAt < 0 && modes && ScreenLine(model, 1).substr(0, 7) == "Playing") backAt = e.ms;
    }
    REQUIRE(restarted);
    CHECK(lastAt - (firstAt + 1000) > 10'600);  // the log covers the whole wait
    if (backAt > 0) Note("the modes and the glass back " + std::to_string(backAt - firstAt - 1000) + " ms after the restart");
    CHECK(backAt > 0);
    CHECK(backAt - (firstAt + 1000) <= 10'600);
    CHECK_EQ(model.Faults().size(), 0u);
    for (std::size_t i = 0; i < model.Faults().size() && i < 5; ++i) Note("module: " + model.Faults()[i]);
}

E2E_TEST(PluginSerialModuleQuitsWithinASecondWhenThePortIsNotRead) {
    REQUIRE(!PtyFolder().empty());
    StoreTitleOverPlayStatus();
    StoreSerial("COM5", 9600, 0);
    ClearStatus();
    REQUIRE(PtyCommand("COM5", "plug"));
    const std::string folder = MakePluginsFolder("quil_plugins_serial_held", false);
    std::string heldStatus;
    long long longestAnswerUs = 0;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        CHECK(WaitFor([] { return Status() == "Driving the display on COM5 at 9600 baud"; }, 5000));
        if (!PtyCommand("COM5", "hold")) return;
        // Every write now waits for a module that does not read; each fails in time.
        // (a frame comes every 250 ms; its write fails within the port's timeout)
        CHECK(WaitFor([] { return Status() == "The module on COM5 went away, trying again"; }, 1500));
        longestAnswerUs = LongestAnswerUs(PlayerWindow(pid), 1000);
        heldStatus = Status();
        // A module that reads again (plugged in anew) is driven again; held once more, quit
        // comes while the write of the next frame (one every 250 ms) waits for it.
        if (!PtyCommand("COM5", "plug")) return;
        CHECK(WaitFor([] { return Status() == "Driving the display on COM5 at 9600 baud"; }, 3000));
        if (!PtyCommand("COM5", "hold")) return;
        Pause(250);
    });
    StoreSerial(nullptr, 0, 0);
    CHECK_EQ(heldStatus, std::string("The module on COM5 went away, trying again"));
    CHECK(longestAnswerUs < 100'000);
    Note("quit with the port not read: " + std::to_string(r.One("quit_us") / 1000) + " ms");
    CHECK(r.One("quit_us") < 900'000);  // the output thread ended by itself, none was cut off
    ExpectCleanCycles(r, 1);
    CHECK_EQ(Status(), std::string("Stopped"));
    REQUIRE(PtyCommand("COM5", "plug"));  // a fresh pty for whatever runs next
}

E2E_TEST(PluginSerialModuleOnAPortThatDoesNotExistSaysWhy) {
    StoreTitleOverPlayStatus();
    StoreSerial("COM42", 19200, 0);
    const DWORD oddBaud = 14400;
    SetPluginDword("BaudRate", &oddBaud);
    ClearStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_serial_none", false);
    std::string status, later;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        WaitFor([] { return Status() != "(none)"; }, 3000);
        status = Status();
        Pause(2500);  // tried again meanwhile
        later = Status();
    });
    StoreSerial(nullptr, 0, 0);
    Note("status: " + status);
    const std::string head = "The port COM42 cannot be opened: ";
    const std::string tail = "; BaudRate 14400 ignored: 9600, 19200, 38400, 57600 or 115200";
    CHECK_EQ(status.substr(0, head.size()), head);
    CHECK(status.size() > head.size() + tail.size());
    CHECK(status.size() >= tail.size() && status.substr(status.size() - tail.size()) == tail);
    CHECK_EQ(later, status);
    ExpectCleanCycles(r, 1);
    CHECK_EQ(Status(), std::string("Stopped"));
}

// The test player's Unicode titles, asked in UTF-16, reach the module as the character table
// says; a player that answers 1 to those queries has its 8-bit title shown.
E2E_TEST(PluginNarrowedWhileTheTitleScrollsLeavesNoCellOfTheOldWidth) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const DWORD wide = 20, narrow = 16;
    SetPluginDword("Columns", &wide);
    ClearStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_narrowed", true);
    int64_t changedAt = 0;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        CHECK(WaitFor([] { return Status() == "Driving the display at 0x378"; }, 3000));
        Pause(1500);  // the title scrolls over all 20 cells
        SetPluginDword("Columns", &narrow);
        changedAt = NowUs();
        PostMessageA(PlayerWindow(pid), RegisterWindowMessageA("QUIL_Config"), 0, 0);
        Pause(2500);
    });
    SetPluginDword("Columns", nullptr);
    ExpectCleanCycles(r, 1);
    REQUIRE(changedAt != 0);
    chip::Model model;
    const Replayed replayed = Replay(r.writes, 20, model);
    ExpectNoFaults(model);
    int wideBefore = 0, narrowAfter = 0;
    for (const Settled& s : replayed.settled) {
        if (s.us < changedAt) {
            wideBefore += s.line1.substr(16) != "    ";
            continue;
        }
        if (s.us < changedAt + 300'000 || !s.on) continue;  // the restart under way
        CHECK_EQ(s.line1.substr(16), std::string("    "));
        CHECK_EQ(s.line2.substr(16), std::string("    "));
        narrowAfter += s.line1.substr(0, 16) != std::string(16, ' ');
    }
    CHECK(wideBefore > 0);
    CHECK(narrowAfter > 3);  // the title scrolls on at 16 columns
}

E2E_TEST(PluginShowsUnicodeTitlesAsTheCharacterTableSays) {
    StoreTitleOverPlayStatus();
    struct Case {
        const char* title;
        std::string codes;  // line 1, the first 16 cells
    } cases[] = {
        {"japanese", "\xCE\xDF\xAF\xCC\xDF\xA5\xBB\xB8\xD7\xB6\xDE\xB0\xD9   "},  // ポップ・さくらガール
        {"russian", "Shchit i Zhuk   "},                                                       // Щит и Жук
        {"old", std::string(kTitle).substr(0, 16)},
    };
    const std::string folder = MakePluginsFolder("quil_plugins_unicode", true);
    for (const Case& c : cases) {
        Note(c.title);
        SetEnvironmentVariableA("QUIL_TEST_TITLE", c.title);
        const Report r = RunPlayer(folder, 1, nullptr, "1500");
        SetEnvironmentVariableA("QUIL_TEST_TITLE", nullptr);
        ExpectCleanCycles(r, 1);
        chip::Model model;
        const Replayed replayed = Replay(r.writes, 16, model);
        ExpectNoFaults(model);
        int shown = 0;
        for (const Settled& s : replayed.settled) shown += s.codes1 == c.codes;
        CHECK(shown > 0);
        if (!shown && replayed.settled.size() > 1) Note("line 1 showed '" + replayed.settled[1].line1 + "'");
    }
}

E2E_TEST(PluginWaitsAtLeastWhatItPromisesAtEveryMultiplier) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const DWORD columns = 40;
    SetPluginDword("Columns", &columns);
    for (DWORD multiplier : {1u, 4u, 16u}) {
        Note("delay multiplier " + std::to_string(multiplier));
        SetPluginDword("DelayMultiplier", &multiplier);
        const std::string folder = MakePluginsFolder("quil_plugins_timing", true);
        const Report r = RunPlayer(folder, 1, nullptr, "2000");
        ExpectCleanCycles(r, 1);
        REQUIRE(r.frequency > 0);
        const int checked = ExpectWaitsKept(r, static_cast<int>(multiplier));
        Note(std::to_string(checked) + " waits measured");
        CHECK(checked > 200);
        chip::Model model;
        Replay(r.writes, 40, model);
        ExpectNoFaults(model);
        // Waits as long as a byte's execution sleep: spinning them through, 40 columns at
        // multiplier 16 cost 11% of a core.
        const long long cpu = r.One("cpu_us"), wall = r.One("wall_us");
        Note("player CPU: " + std::to_string(cpu / 1000) + " ms in " + std::to_string(wall / 1000) + " ms");
        CHECK(cpu * 100 < 4 * wall);
    }
    SetPluginDword("Columns", nullptr);
    SetPluginDword("DelayMultiplier", nullptr);
}

namespace {

constexpr const char* kStuckStatus =
    "Stopping: the port library did not return in time; the plugin stays loaded until Winamp closes";

}  // namespace

E2E_TEST(PluginQuitLeavesAThreadStuckInThePortLibraryRunningAndStaysLoaded) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    ClearStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_stuck", true);
    // The module's first write takes 2.5 s, as a port driver installing itself can: quit comes
    // meanwhile.
    const Report r = RunPlayer(folder, 1, nullptr, "300", nullptr, false, {{"QUIL_TEST_INPOUT_HANG_MS", "2500"}});
    REQUIRE(r.complete);
    CHECK(r.One("quit_us") < 1'000'000);
    CHECK_EQ(r.Text("status_after_quit"), std::string(kStuckStatus));
    CHECK_EQ(r.One("unloaded"), 0);  // the thread runs in the library, which stays
    CHECK_EQ(r.One("threads_after"), r.One("threads_before"));  // it ended by itself
    CHECK_EQ(Status(), std::string("Stopped"));
    CHECK_EQ(r.One("recorder_unloaded"), 1);
    chip::Model model;
    const Replayed replayed = Replay(r.writes, 16, model);
    ExpectNoFaults(model);
    REQUIRE(!replayed.settled.empty());
    CHECK(!replayed.settled.back().on);
    CHECK_EQ(replayed.settled.back().line1, std::string(16, ' '));
}

// Two cycles: the first quit comes at 0.3 s while its thread is stuck (the port library's
// variable `hang`), the second init right after it, and the second cycle runs for laterMs.
// Both calls return in time, the first quit says its thread was left running, the second
// thread drives the module (its status before the second quit is its own) and quits clean.
Report RunInitAgainAfterAStuckQuit(const char* folderName, const char* hang, const char* hangMs, const char* laterMs) {
    StoreTitleOverPlayStatus();
    ClearStatus();
    const std::string folder = MakePluginsFolder(folderName, true);
    const Report r = RunPlayer(folder, 2, nullptr, "300", nullptr, false,
                               {{hang, hangMs}, {"QUIL_TEST_INIT_AT_ONCE", "1"}, {"QUIL_TEST_LATER_MS", laterMs}});
    if (!r.complete) {
        Fail(__FILE__, __LINE__, "the test player's report is incomplete");
        return r;
    }
    Note("the stuck quit: " + std::to_string(r.One("quit_us") / 1000) + " ms; the init after it: " +
         std::to_string(r.All("init_us").back() / 1000) + " ms");
    CHECK_EQ(Joined(r.All("init_result")), std::string("0 0"));
    for (long long us : r.All("init_us")) CHECK(us < 100'000);
    for (long long us : r.All("quit_us")) CHECK(us < 1'000'000);
    CHECK_EQ(r.Text("status_after_quit"), std::string(kStuckStatus));
    std::vector<std::string> before;
    for (auto [from, to] = r.values.equal_range("status_before_quit"); from != to; ++from) before.push_back(from->second);
    CHECK_EQ(before.size() == 2 ? before[1] : std::string("(not two cycles)"), std::string("Driving the display at 0x378"));
    CHECK_EQ(Joined(r.All("unloaded")), std::string("0 0"));  // a thread was left running in it
    const std::vector<long long> threadsAfter = r.All("threads_after");  // .back() of a temporary would dangle
    CHECK_EQ(threadsAfter.empty() ? -1 : threadsAfter.back(), r.One("threads_before"));
    CHECK_EQ(Status(), std::string("Stopped"));
    return r;
}

// Quit leaves the first thread stuck in its first write, and init comes again at once: the
// new thread waits for the old one, which comes out, clears the module and ends; then the new
// one alone drives it.
E2E_TEST(PluginInitAgainAfterAStuckQuitDrivesTheModuleFromOneThreadAtATime) {
    const StatusLeftBehind cleanup;
    // The first write takes 1.5 s: past the first quit (at 0.3 s, waiting 0.9 s) and into the
    // second cycle.
    const Report r = RunInitAgainAfterAStuckQuit("quil_plugins_stuck_again", "QUIL_TEST_INPOUT_HANG_MS", "1500", "2000");
    // Two threads wrote, one after the other: the writes change hands once.
    REQUIRE(!r.writes.empty());
    int handOvers = 0;
    for (std::size_t i = 1; i < r.writes.size(); ++i) handOvers += r.writes[i].thread != r.writes[i - 1].thread;
    CHECK_EQ(handOvers, 1);
    chip::Model model;
    const Replayed replayed = Replay(r.writes, 16, model);
    ExpectNoFaults(model);
    // The title scrolls on line 1 (its pages began at the second init, before the new thread
    // got the module), the play status on line 2.
    const std::string title = std::string(kTitle) + "    " + kTitle;
    int titleShown = 0;
    for (const Settled& s : replayed.settled)
        titleShown += s.on && title.find(s.line1) != std::string::npos && s.line2.rfind("Playing", 0) == 0;
    CHECK(titleShown >= 3);
    REQUIRE(!replayed.settled.empty());
    CHECK(!replayed.settled.back().on);  // the second quit cleared it and switched it off
}

// The same with the port library stuck inside its load, holding the system's loader: neither
// the quit nor the init after it goes into the loader.
E2E_TEST(PluginQuitAndInitWhileThePortLibraryIsStuckInItsLoadReturnAtOnce) {
    const StatusLeftBehind cleanup;
    RunInitAgainAfterAStuckQuit("quil_plugins_stuck_load", "QUIL_TEST_INPOUT_LOAD_HANG_MS", "2500", "2500");
}

// The player's own message (its close, say) calls quit and unloads the library before it
// returns through our subclass procedure: that return still finds our code; a later quit
// with nothing of ours on the stack lets the library go.
E2E_TEST(PluginQuitAndUnloadFromInsideThePlayersWindowProcedureReturnSafely) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_quit_in_message", true);
    const Report r = RunPlayer(folder, 2, nullptr, "500", nullptr, false, {{"QUIL_TEST_QUIT_IN_MESSAGE", "1"}});
    REQUIRE(r.complete);  // the player did not crash on the way back
    CHECK_EQ(Joined(r.All("init_result")), std::string("0 0"));
    CHECK_EQ(r.One("answered_after_quit"), 0x2091);
    CHECK_EQ(Joined(r.All("unloaded")), std::string("0 1"));
    CHECK_EQ(Joined(r.All("threads_after")), Joined({r.One("threads_before"), r.One("threads_before")}));
    CHECK_EQ(Status(), std::string("Stopped"));
    chip::Model model;
    const Replayed replayed = Replay(r.writes, 16, model);
    ExpectNoFaults(model);
    CHECK_EQ(replayed.offWhileBlank, 2);  // each quit cleared the module and switched it off
}

E2E_TEST(PluginUnloadedWithoutQuitLeavesThePlayerWorking) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_noquit", true);
    const Report r = RunPlayer(folder, 1, nullptr, "700", nullptr, false, {{"QUIL_TEST_SKIP_QUIT", "1"}});
    REQUIRE(r.complete);
    CHECK_EQ(r.One("init_result"), 0);
    CHECK_EQ(r.One("unloaded"), 0);  // the library keeps itself while it runs
    CHECK_EQ(r.One("answered_after_unload"), 0x2091);  // through the subclass, still there
    CHECK(!r.writes.empty());
}

E2E_TEST(PluginInitAfterAQuitThatLeftItsSubclassInTheChainDoesNotSubclassAgain) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_subclassed", true);
    const Report r = RunPlayer(folder, 2, nullptr, "500", nullptr, false, {{"QUIL_TEST_SUBCLASS_AFTER", "1"}});
    REQUIRE(r.complete);
    CHECK_EQ(Joined(r.All("init_result")), std::string("0 0"));
    CHECK_EQ(Joined(r.All("answered")), std::string("8337 8337"));  // 0x2091, through every subclass
    CHECK_EQ(Joined(r.All("unloaded")), std::string("0 0"));  // pinned: another subclass calls ours
    CHECK_EQ(Status(), std::string("Stopped"));
}

E2E_TEST(PluginLetsThePanelsMessagesThroughTheFilterOfAnElevatedPlayer) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_filter", true);
    const Report r = RunPlayer(folder, 1, nullptr, "300", nullptr, false, {{"QUIL_TEST_RECORD_FILTER", "1"}});
    ExpectCleanCycles(r, 1);
    REQUIRE(r.One("filter_recorded") == 1);
    const std::vector<long long> allowed = r.All("filter_allowed");
    const auto has = [&](long long message) { return std::find(allowed.begin(), allowed.end(), message) != allowed.end(); };
    CHECK(has(RegisterWindowMessageA("QUIL_Config")));
    CHECK(has(WM_USER));  // the player's queries, which the panel's preview sends
}

E2E_TEST(PluginConfigBringsAnOpenPanelToTheFront) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_front", false);
    Panel panel;
    const HWND main = panel.Open();
    REQUIRE(main != nullptr);
    // Something else is in front, as the player is when its Configure button is clicked.
    const HWND other = CreateWindowExA(0, "STATIC", "in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                       nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    Pause(300);
    const bool otherInFront = GetForegroundWindow() == other;
    bool raised = false;
    RunPlayer(
        folder, 1,
        [&](DWORD) {
            raised = WaitFor([&] { return GetForegroundWindow() == main; }, 5000);
            Pause(500);
        },
        nullptr, nullptr, true);
    CHECK(otherInFront);
    CHECK(raised);
    int panels = 0;
    for (HWND w = FindWindowA("Tfvarlo", nullptr); w; w = FindWindowExA(nullptr, w, "Tfvarlo", nullptr)) ++panels;
    CHECK_EQ(panels, 1);
    DestroyWindow(other);
    PostMessageA(main, WM_CLOSE, 0, 0);
    DWORD code = 0;
    if (!panel.WaitExit(10000, code)) panel.Kill();
}

namespace {

void FourRowModuleShowsAllFourLines(bool packets);

// With the player running: the panel opened, the module window changed by `change` (false:
// it could not), OK, Save Config with the mouse, and the plugin's status awaited; the saved
// box's caption.
std::string SaveInModuleWindow(const std::function<bool(HWND)>& change, const std::string& status) {
    Panel panel;
    const HWND main = panel.Open();
    if (!main) return Fail(__FILE__, __LINE__, "the panel did not open"), "";
    const HWND w = e2e::module::OpenByKeys(panel.Pid(), main);
    if (!w) return Fail(__FILE__, __LINE__, "the module window did not open"), "";
    Pause(200);
    if (!change(w)) return Fail(__FILE__, __LINE__, "the module window could not be changed"), "";
    settings::ClickAt(w, e2e::module::kOk);
    CHECK(e2e::module::WaitClosed(panel.Pid()));
    const std::string saved = settings::SaveWithMouse(main, panel.Pid()).caption;
    CHECK(WaitFor([&] { return Status() == status; }, 5000));
    Pause(1500);
    CHECK(panel.CloseAndWait());
    return saved;
}

}  // namespace

// A 20 x 4 serial module: the stored layout's four lines on its four rows at once, through
// the cursor command's rows 1 to 4.
E2E_TEST(PluginSerialModuleAtTwentyByFourShowsAllFourLines) { FourRowModuleShowsAllFourLines(false); }

// The user moves the serial module from COM6 to COM5 in the panel's module window, with keys
// and clicks, and saves: the running plugin starts the module again on COM5.
E2E_TEST(PluginSerialModuleFollowsTheModuleWindowsSaveConfig) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    StoreSerial("COM6", 19200, 0);
    constexpr const char* kListed5 = "\\Device\\QuilTestSerialPanel5";
    e2e::module::ListPort(kListed5, "COM5");
    REQUIRE(PtyCommand("COM5", "plug"));
    REQUIRE(PtyCommand("COM6", "plug"));
    const long long from5 = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_serial_panel", false);
    std::string saved;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        CHECK(WaitFor([] { return Status() == "Driving the display on COM6 at 19200 baud"; }, 5000));
        saved = SaveInModuleWindow([](HWND w) { return e2e::module::PickWithKeys(w, e2e::module::kSerialPort, "COM5"); },
                                   "Driving the display on COM5 at 19200 baud");
    });
    // The save wrote the module window's whole set, COM5 as picked; before it only the serial
    // values were stored.
    std::string values;
    for (const char* name : {"Columns", "Rows", "Module", "BaudRate", "StartupWaitMs", "DelayMultiplier"}) {
        const auto v = e2e::module::Dword(name);
        values += std::string(name) + "=" + (v ? std::to_string(*v) : "(none)") + " ";
    }
    values += "SerialPort=" + e2e::module::Text("SerialPort").value_or("(none)");
    CHECK_EQ(values,
             std::string("Columns=16 Rows=2 Module=1 BaudRate=19200 StartupWaitMs=0 DelayMultiplier=1 SerialPort=COM5"));
    CHECK(e2e::module::ClearValues());
    e2e::module::ListPort(kListed5, nullptr);
    CHECK_EQ(saved, std::string("Update complete!"));
    ExpectCleanCycles(r, 1);
    const auto on5 = Sessions(PtyLog("COM5"), from5);
    REQUIRE(on5.size() == 1);
    CHECK(StartsTheModule(on5[0]));
    SerialReplay five(16);
    Replay(five, on5[0]);
    Note("scroll steps on COM5 after the save: " + std::to_string(TitleSteps(five.line1)));
    CHECK(TitleSteps(five.line1) >= 2);
}

// A packet module: the pty helper answers every packet as the module would (or, muted, none);
// the log of what the plugin wrote is replayed into the model of a packet module, which
// refuses a command sent before the answer to the one before it (two in one read).
namespace {

struct PacketReplay {
    std::vector<std::pair<long long, std::string>> line1;
    cfpacket::Model model;
    explicit PacketReplay(int columns, int rows = 2) : model(columns, rows) {}
};
std::string ScreenLine(const cfpacket::Model& m, int row) {
    const std::vector<uint8_t>& codes = m.Line(row);
    return display::StandInText(std::string(codes.begin(), codes.end()));
}
void Replay(PacketReplay& r, const std::vector<PtyEvent>& session) {
    for (const PtyEvent& e : session) {
        if (e.what != "d") continue;
        r.model.Feed(e.bytes.data(), e.bytes.size(), static_cast<uint64_t>(e.ms));
        r.model.Take(UINT64_MAX, SIZE_MAX);  // the helper answered at once
        r.line1.push_back({e.ms, ScreenLine(r.model, 0)});
    }
    CHECK_EQ(r.model.Faults().size(), 0u);
    for (std::size_t i = 0; i < r.model.Faults().size() && i < 5; ++i) Note("module: " + r.model.Faults()[i]);
}

void StorePacketModule(const char* port, DWORD baud, DWORD waitMs) {
    StoreSerial(port, baud, waitMs);
    const DWORD packets = layout::kCrystalfontzPacket;
    SetPluginDword("CommandSet", port ? &packets : nullptr);
}

}  // namespace

E2E_TEST(PluginPacketModuleScrollsTheTitleSaysWhenItIsSilentAndSurvivesUnplugging) {
    REQUIRE(!PtyFolder().empty());
    StoreTitleOverPlayStatus();
    constexpr DWORD kWaitMs = 300;
    StorePacketModule("COM5", 115200, kWaitMs);
    ClearStatus();
    REQUIRE(PtyCommand("COM5", "plug"));
    REQUIRE(PtyCommand("COM5", "packets"));
    const long long from = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_packet", false);
    const std::string driving = "Driving the display on COM5 at 115200 baud (Crystalfontz packet)";
    std::string silentStatus, unpluggedStatus;
    long long longestAnswerUs = 0;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        CHECK(WaitFor([&] { return Status() == driving; }, 5000));
        Note("status: " + Status());
        Pause(2500);  // the title scrolls
        // Silent: the next scroll step goes unanswered, twice in a row.
        if (!PtyCommand("COM5", "mute")) return;
        CHECK(WaitFor([&] { return Status() != driving; }, 3000));
        silentStatus = Status();
        longestAnswerUs = LongestAnswerUs(PlayerWindow(pid), 2500);  // a retry or two meanwhile
        if (!PtyCommand("COM5", "packets")) return;
        CHECK(WaitFor([&] { return Status() == driving; }, 3500));
        Pause(1000);
        // Unplugged and plugged in again: started again from the beginning.
        if (!PtyCommand("COM5", "unplug")) return;
        CHECK(WaitFor([&] { return Status() != driving; }, 3000));
        unpluggedStatus = Status();
        if (!PtyCommand("COM5", "plug")) return;
        CHECK(WaitFor([&] { return Status() == driving; }, 2000 + kWaitMs + 1500));
        Pause(1500);
    });
    StorePacketModule(nullptr, 0, 0);
    PtyCommand("COM5", "bytes");
    CHECK_EQ(silentStatus, std::string("The module on COM5 does not answer"));
    CHECK_EQ(unpluggedStatus, std::string("The module on COM5 went away, trying again"));
    Note("the player's longest answer while the module was silent: " + std::to_string(longestAnswerUs / 1000) + " ms");
    CHECK(longestAnswerUs < 100'000);
    CHECK_EQ(Status(), std::string("Stopped"));
    ExpectCleanCycles(r, 1);

    const auto sessions = Sessions(PtyLog("COM5"), from);
    REQUIRE(sessions.size() == 2);
    for (const auto& session : sessions) {
        // The first bytes: the clear, 06 00 97 5B.
        const long long at = FirstBytesAt(session);
        REQUIRE(at >= 0);
        const auto first = std::find_if(session.begin(), session.end(), [](const PtyEvent& e) { return e.what == "d"; });
        CHECK(first->bytes.size() >= 4 && first->bytes[0] == 0x06 && first->bytes[1] == 0x00 && first->bytes[2] == 0x97 &&
              first->bytes[3] == 0x5B);
    }
    // The module's answers muted: replayed alone, the first session would show commands sent
    // again after no answer; the model takes each as it comes.
    PacketReplay one(16);
    Replay(one, sessions[0]);
    Note("scroll steps before the silence and after: " + std::to_string(TitleSteps(one.line1)));
    CHECK(TitleSteps(one.line1) >= 6);
    PacketReplay two(16);
    Replay(two, sessions[1]);
    CHECK(TitleSteps(two.line1) >= 3);
    CHECK_EQ(two.model.Backlight(), 0);
    CHECK_EQ(ScreenLine(two.model, 0), std::string(16, ' '));
}

E2E_TEST(PluginPacketModuleThatNeverAnswersQuitsWithinASecond) {
    REQUIRE(!PtyFolder().empty());
    StoreTitleOverPlayStatus();
    StorePacketModule("COM5", 19200, 0);
    ClearStatus();
    REQUIRE(PtyCommand("COM5", "plug"));
    REQUIRE(PtyCommand("COM5", "mute"));
    const std::string folder = MakePluginsFolder("quil_plugins_packet_silent", false);
    std::string status;
    long long longestAnswerUs = 0;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        CHECK(WaitFor([] { return Status() == "The module on COM5 does not answer"; }, 3000));
        status = Status();
        longestAnswerUs = LongestAnswerUs(PlayerWindow(pid), 1500);
        Pause(600);  // quit comes during a retry, or between two
    });
    StorePacketModule(nullptr, 0, 0);
    PtyCommand("COM5", "bytes");
    CHECK_EQ(status, std::string("The module on COM5 does not answer"));
    CHECK(longestAnswerUs < 100'000);
    Note("quit with a silent module: " + std::to_string(r.One("quit_us") / 1000) + " ms");
    CHECK(r.One("quit_us") < 1'000'000);
    ExpectCleanCycles(r, 1);
    CHECK_EQ(Status(), std::string("Stopped"));
}

namespace {

// The stored layout's four lines on a 20 x 4 serial module's four rows at once, with either
// command set, the log replayed into the module's model: every screen once the first whole
// one has gone out (a packet module's frame goes out row by row).
void FourRowModuleShowsAllFourLines(bool packets) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    SaveStored(2, layout::PageEntry{16, 1, 10, 0, 1000}, layout::PageEntry{12, 0, 14, 0, 1000}, kPort);
    const DWORD columns = 20, rows = 4;
    SetPluginDword("Columns", &columns);
    SetPluginDword("Rows", &rows);
    const DWORD baud = packets ? 115200 : 19200;
    if (packets) StorePacketModule("COM5", baud, 0);
    else StoreSerial("COM5", baud, 0);
    REQUIRE(PtyCommand("COM5", "plug"));
    if (packets) REQUIRE(PtyCommand("COM5", "packets"));
    const long long from = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder(packets ? "quil_plugins_packet_four" : "quil_plugins_serial_four", false);
    const std::string driving =
        "Driving the display on COM5 at " + std::to_string(baud) + " baud" + (packets ? " (Crystalfontz packet)" : "");
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        CHECK(WaitFor([&] { return Status() == driving; }, 5000));
        Pause(2500);  // on through the page delays of 1 s that two rows would switch on
    });
    SetPluginDword("Columns", nullptr);
    SetPluginDword("Rows", nullptr);
    StorePacketModule(nullptr, 0, 0);
    if (packets) PtyCommand("COM5", "bytes");
    ExpectCleanCycles(r, 1);
    const auto sessions = Sessions(PtyLog("COM5"), from);
    REQUIRE(sessions.size() == 1);
    if (!packets) CHECK(StartsTheModule(sessions[0]));
    orbital::Model orbital(20, 4);
    cfpacket::Model packet(20, 4);
    const auto line = [&](int row) { return packets ? ScreenLine(packet, row) : ScreenLine(orbital, row); };
    const auto lit = [&] { return packets ? packet.Backlight() == 100 : orbital.BacklightOn(); };
    const std::string title = std::string(kTitle) + "    " + kTitle;
    int frames = 0, wrong = 0;
    bool whole = false;
    const auto& events = sessions[0];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const PtyEvent& e = events[i];
        if (e.what != "d") continue;
        if (packets) {
            packet.Feed(e.bytes.data(), e.bytes.size(), static_cast<uint64_t>(e.ms));
            packet.Take(UINT64_MAX, SIZE_MAX);  // the helper answered at once
        } else {
            orbital.Feed(e.bytes.data(), e.bytes.size());
        }
        // A frame may come in several reads: the screen counts once the bytes pause.
        if (i + 1 < events.size() && events[i + 1].ms - e.ms < 40) continue;
        if (!lit() || line(1).rfind("Playing", 0) != 0) continue;
        const bool ok = title.find(line(0)) != std::string::npos && line(2).rfind("Time        ", 0) == 0 &&
                        line(3).rfind("QUIL v", 0) == 0;
        whole = whole || ok;
        if (!whole) continue;
        ++frames;
        if (!ok && ++wrong <= 3) Note("rows: '" + line(0) + "' '" + line(1) + "' '" + line(2) + "' '" + line(3) + "'");
    }
    const std::vector<std::string>& faults = packets ? packet.Faults() : orbital.Faults();
    for (std::size_t i = 0; i < faults.size() && i < 5; ++i) Note("module: " + faults[i]);
    CHECK_EQ(faults.size(), 0u);
    Note(std::to_string(frames) + " screens with all four rows shown");
    CHECK(frames >= 5);
    CHECK_EQ(wrong, 0);
    CHECK(!lit());
}

}  // namespace

// A 20 x 4 packet module (a CFA635): the stored layout's four lines on its four rows at once.
E2E_TEST(PluginPacketModuleAtTwentyByFourShowsAllFourLines) { FourRowModuleShowsAllFourLines(true); }

// The user picks the packet modules' command set in the panel's module window with clicks and
// saves: the running plugin drives the module on COM5 with packets from then on.
E2E_TEST(PluginPacketModuleFollowsTheModuleWindowsCommandSet) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    StoreSerial("COM5", 115200, 0);
    constexpr const char* kListed5 = "\\Device\\QuilTestSerialPanel5";
    e2e::module::ListPort(kListed5, "COM5");
    REQUIRE(PtyCommand("COM5", "plug"));
    REQUIRE(PtyCommand("COM5", "packets"));
    const std::string folder = MakePluginsFolder("quil_plugins_packet_panel", false);
    std::string saved;
    long long savedAt = -1;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        CHECK(WaitFor([] { return Status() == "Driving the display on COM5 at 115200 baud"; }, 5000));
        saved = SaveInModuleWindow(
            [&](HWND w) {
                settings::ClickAt(w, e2e::module::kPacket);
                savedAt = PtyLog("COM5").back().ms;
                return true;
            },
            "Driving the display on COM5 at 115200 baud (Crystalfontz packet)");
    });
    CHECK_EQ(e2e::module::Dword("CommandSet").value_or(99), 1u);
    CHECK(e2e::module::ClearValues());
    e2e::module::ListPort(kListed5, nullptr);
    PtyCommand("COM5", "bytes");
    CHECK_EQ(saved, std::string("Update complete!"));
    ExpectCleanCycles(r, 1);
    // From the save on, packets: the clear first, then the title scrolling on the model.
    std::vector<PtyEvent> after;
    bool started = false;
    for (const PtyEvent& e : PtyLog("COM5")) {
        if (e.ms < savedAt || e.what != "d") continue;
        if (!started && e.bytes.size() >= 4 && e.bytes[0] == 0x06 && e.bytes[1] == 0x00 && e.bytes[2] == 0x97) started = true;
        if (started) after.push_back(e);
    }
    REQUIRE(!after.empty());
    PacketReplay replay(16);
    Replay(replay, after);
    Note("scroll steps after the save: " + std::to_string(TitleSteps(replay.line1)));
    CHECK(TitleSteps(replay.line1) >= 2);
}

// The test player's log of the buttons that reach its window, which the key tests read: each
// as it came, posted or sent, and the player following it as its buttons do.
E2E_TEST(PlayerLogsEachButtonPressPostedOrSentAndFollowsIt) {
    const std::string folder = MakePluginsFolder("quil_plugins_buttons", true);
    const auto playState = [](HWND player) {
        DWORD_PTR answer = 99;
        SendMessageTimeoutA(player, WM_USER, 0, 104, SMTO_ABORTIFHUNG, 2000, &answer);
        return static_cast<int>(answer);
    };
    std::vector<int> states;
    const Report r = RunPlayer(folder, 1, [&](DWORD pid) {
        HWND player = PlayerWindow(pid);
        if (!player) return;
        // Stop posted, play and pause sent, pause posted again, next posted (player button numbers).
        PostMessageA(player, WM_COMMAND, 40047, 0);
        CHECK(WaitFor([&] { return playState(player) == 0; }, 2000));
        states.push_back(playState(player));
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(player, WM_COMMAND, 40045, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
        states.push_back(playState(player));
        SendMessageTimeoutA(player, WM_COMMAND, 40046, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
        states.push_back(playState(player));
        PostMessageA(player, WM_COMMAND, 40046, 0);
        CHECK(WaitFor([&] { return playState(player) == 1; }, 2000));
        states.push_back(playState(player));
    });
    CHECK(r.complete);
    std::string shown;
    for (int s : states) shown += std::to_string(s) + " ";
    Note("play states: " + shown);
    CHECK(states == (std::vector<int>{0, 1, 3, 1}));
    std::vector<std::string> commands;
    for (const Command& c : Commands(r)) {
        commands.push_back(std::to_string(c.id) + " " + c.how);
        Note("command " + std::to_string(c.id) + " " + c.how);
    }
    CHECK(commands == (std::vector<std::string>{"40047 posted", "40045 sent", "40046 sent", "40046 posted"}));
}

// The module's keys: bytes and reports written towards the plugin through the pty, and the
// buttons they pressed in the test player's log.
namespace {

// The player's buttons (its SDK's WM_COMMAND numbers).
constexpr int kPrevious = 40044, kPlay = 40045, kPause = 40046, kStop = 40047, kNext = 40048, kVolumeUp = 40058,
              kVolumeDown = 40059;
// From the byte on the wire to the posted button; the helper looks for the test's commands
// every 20 ms, so a send may reach the wire that much after the test asked for it.
constexpr long long kKeyBoundUs = 150'000, kHelperTurnUs = 25'000;

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string hex;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

// A key report as the packet modules' manual gives it: type 0x80, length 1, the key code,
// the CRC (CCITT reflected, 0x8408, from 0xFFFF, inverted) low byte first.
std::vector<uint8_t> KeyReport(uint8_t code) {
    std::vector<uint8_t> p = {0x80, 0x01, code};
    uint16_t crc = 0xFFFF;
    for (uint8_t b : p) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = crc & 1 ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    crc = static_cast<uint16_t>(~crc);
    p.push_back(static_cast<uint8_t>(crc & 0xFF));
    p.push_back(static_cast<uint8_t>(crc >> 8));
    return p;
}

// The bytes on the pty's wire towards the plugin, when the test asked for them (its clock).
long long SendOnWire(const char* port, const std::vector<uint8_t>& bytes) {
    const long long at = NowUs();
    PtyCommand(port, "send " + Hex(bytes));
    return at;
}

// Each key pressed in turn, with time for the plugin's rounds to see what it did; the
// moments they were sent, for the bound.
std::vector<long long> PressEach(const char* port, const std::vector<std::vector<uint8_t>>& keys) {
    std::vector<long long> sent;
    for (const auto& key : keys) {
        sent.push_back(SendOnWire(port, key));
        Pause(400);
    }
    return sent;
}

// The posted buttons are these, in order, each within the bound of the key sent before it
// (an empty `sent`: no bound to check), but for the last `unbounded` (keys the helper sent by
// itself).
void ExpectPressed(const Report& r, const std::string& port, const std::vector<int>& pressed,
                   const std::vector<long long>& sent, std::size_t unbounded = 0) {
    std::vector<int> ids;
    std::string shown;
    for (const Command& c : Commands(r)) {
        ids.push_back(c.id);
        shown += std::to_string(c.id) + " " + c.how + ", ";
        CHECK_EQ(c.how, std::string("posted"));
    }
    Note("buttons: " + shown);
    CHECK(ids == pressed);
    long long longest = 0;
    std::size_t key = 0;
    const std::vector<Command> commands = Commands(r);
    for (std::size_t i = 0; i + unbounded < commands.size(); ++i) {
        const Command& c = commands[i];
        while (key + 1 < sent.size() && sent[key + 1] <= c.us) ++key;  // the latest key before it
        if (key < sent.size()) longest = std::max(longest, c.us - sent[key]);
    }
    if (sent.empty()) return;
    Note("longest from the key asked for to its button: " + std::to_string(longest / 1000) + " ms");
    CHECK(longest <= kKeyBoundUs + kHelperTurnUs);
    // The figure from the byte on the wire, for the benchmark: the helper's times on the
    // system's raw monotonic clock, which Wine's performance counter reads too.
    std::vector<long long> wire;
    std::ifstream in(PtyFolder() + "\\log-" + port + ".txt");
    long long rawStartUs = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string what;
        long long ms = 0, us = 0, raw = 0;
        fields >> what >> ms;
        if (what == "clock" && fields >> us >> raw) rawStartUs = raw;
        if (what == "sent" && rawStartUs >= 0) wire.push_back(rawStartUs + ms * 1000);
    }
    long long longestOnWire = -1;
    for (std::size_t i = 0; i + unbounded < commands.size(); ++i) {
        const auto before = std::upper_bound(wire.begin(), wire.end(), commands[i].us);
        if (before != wire.begin()) longestOnWire = std::max(longestOnWire, commands[i].us - *(before - 1));
    }
    Note("longest from the byte on the wire to its button: " + std::to_string(longestOnWire / 1000) + " ms");
}

// Noise: 3000 bytes, none of them a key letter A-Y.
std::vector<uint8_t> Noise() {
    std::vector<uint8_t> noise;
    for (int i = 0; noise.size() < 3000; ++i) {
        const uint8_t b = static_cast<uint8_t>(i * 37 + 11);
        if (b < 'A' || b > 'Y') noise.push_back(b);
    }
    return noise;
}

long long LastSentMs(const char* port) {
    long long at = -1;
    for (const PtyEvent& e : PtyLog(port))
        if (e.what == "sent") at = e.ms;
    return at;
}

}  // namespace

// A Matrix Orbital module's keys A-F by default: previous, next, volume up and down,
// play/pause (pause while playing or paused, play when stopped), stop; noise presses nothing
// and the title goes on scrolling.
E2E_TEST(PluginSerialModuleKeysPressThePlayersButtons) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    StoreSerial("COM5", 19200, 0);
    REQUIRE(PtyCommand("COM5", "plug"));
    const long long from = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_serial_keys", false);
    std::vector<long long> sent;
    long long noiseMs = -1;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        REQUIRE(WaitFor([] { return Status() == "Driving the display on COM5 at 19200 baud"; }, 5000));
        Pause(500);
        const auto key = [](char c) { return std::vector<uint8_t>{static_cast<uint8_t>(c)}; };
        // E twice: paused, then playing again (the player's pause button resumes); F stops,
        // and E while stopped plays.
        sent = PressEach("COM5", {key('A'), key('B'), key('C'), key('D'), key('E'), key('E'), key('F'), key('E')});
        SendOnWire("COM5", Noise());
        noiseMs = LastSentMs("COM5");
        Pause(3000);
    });
    StoreSerial(nullptr, 0, 0);
    ExpectCleanCycles(r, 1);
    ExpectPressed(r, "COM5", {kPrevious, kNext, kVolumeUp, kVolumeDown, kPause, kPause, kStop, kPlay}, sent);
    const auto sessions = Sessions(PtyLog("COM5"), from);
    REQUIRE(sessions.size() == 1);
    CHECK(StartsTheModule(sessions[0]));  // key presses sent as they come (FE 41) among the modes
    SerialReplay replay(16);
    Replay(replay, sessions[0]);
    std::vector<std::pair<long long, std::string>> afterNoise;
    for (const auto& line : replay.line1)
        if (line.first > noiseMs) afterNoise.push_back(line);
    Note("scroll steps after the noise: " + std::to_string(TitleSteps(afterNoise)));
    CHECK(TitleSteps(afterNoise) >= 3);
}

// A packet module's key reports: a press of 1-6 (Up, Down, Left, Right, Enter, Exit) presses
// its button, a release (7-12) or a report with a bad CRC nothing, whatever arrives with
// them.
E2E_TEST(PluginPacketModuleKeysPressThePlayersButtons) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    StorePacketModule("COM5", 115200, 0);
    REQUIRE(PtyCommand("COM5", "plug"));
    REQUIRE(PtyCommand("COM5", "packets"));
    const std::string folder = MakePluginsFolder("quil_plugins_packet_keys", false);
    std::vector<long long> sent;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        REQUIRE(WaitFor([] { return Status() == "Driving the display on COM5 at 115200 baud (Crystalfontz packet)"; },
                        5000));
        Pause(500);
        std::vector<uint8_t> badCrc = KeyReport(4);
        badCrc.back() ^= 0x40;
        std::vector<uint8_t> releases;
        for (uint8_t code = 7; code <= 12; ++code) {
            const auto release = KeyReport(code);
            releases.insert(releases.end(), release.begin(), release.end());
        }
        std::vector<uint8_t> twoInOne = KeyReport(1);  // up and down in one write
        const std::vector<uint8_t> down = KeyReport(2);
        twoInOne.insert(twoInOne.end(), down.begin(), down.end());
        sent = PressEach("COM5", {KeyReport(3), KeyReport(4), releases, badCrc, twoInOne, KeyReport(5), KeyReport(6),
                                  KeyReport(5)});
        // Exit pressed while quit clears the module: the output thread has the key while the
        // player's thread waits for it to end.
        PtyCommand("COM5", "onclear " + Hex(KeyReport(6)));
    });
    StorePacketModule(nullptr, 0, 0);
    PtyCommand("COM5", "bytes");
    ExpectCleanCycles(r, 1);
    Note("quit with a key during the stop: " + std::to_string(r.One("quit_us") / 1000) + " ms");
    CHECK(r.One("quit_us") < 900'000);  // the output thread ended by itself
    CHECK_EQ(r.Text("status_after_quit"), std::string("Stopped"));
    ExpectPressed(r, "COM5", {kPrevious, kNext, kVolumeUp, kVolumeDown, kPause, kStop, kPlay, kStop}, sent, 1);
}

// The map changed in the module window (Next on K instead of B, clicks and keys) and stored
// by Save Config: the running plugin follows it without starting the module again. The
// display stands still (the player's version alone), so only the keys wake the output
// thread: each within the bound all the same.
E2E_TEST(PluginSerialModuleKeysFollowTheModuleWindowsMap) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    SaveStored(1, layout::PageEntry{13, 0, 0, 0, 10000}, layout::PageEntry{}, kPort);  // WinAMP Version
    StoreSerial("COM5", 19200, 0);
    REQUIRE(PtyCommand("COM5", "plug"));
    const long long from = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_serial_keymap", false);
    const std::string driving = "Driving the display on COM5 at 19200 baud";
    std::string saved;
    std::vector<long long> sent;
    const Report r = RunPlayer(folder, 1, [&](DWORD) {
        REQUIRE(WaitFor([&] { return Status() == driving; }, 5000));
        Pause(1500);  // the module's start is long done: nothing changes on it any more
        sent = PressEach("COM5", {{'B'}});
        saved = SaveInModuleWindow([](HWND w) { return e2e::module::PickWithKeys(w, e2e::module::kKeyNext, "K"); },
                                   driving);
        Pause(1500);
        for (long long at : PressEach("COM5", {{'B'}, {'K'}})) sent.push_back(at);
    });
    CHECK_EQ(saved, std::string("Update complete!"));
    CHECK_EQ(e2e::module::Text("MatrixOrbitalKeys").value_or("(none)"), std::string("AKCDEF"));
    CHECK(e2e::module::ClearValues());
    StoreSerial(nullptr, 0, 0);
    ExpectCleanCycles(r, 1);
    ExpectPressed(r, "COM5", {kNext, kNext}, sent);
    const auto sessions = Sessions(PtyLog("COM5"), from);
    REQUIRE(sessions.size() == 1);
    std::vector<uint8_t> all;
    for (const PtyEvent& e : sessions[0])
        if (e.what == "d") all.insert(all.end(), e.bytes.begin(), e.bytes.end());
    int starts = 0;
    for (auto at = all.begin(); (at = std::search(at, all.end(), kSerialStart.begin(), kSerialStart.end())) != all.end(); ++at)
        ++starts;
    CHECK_EQ(starts, 1);
}

// A stopped player: the module shows the time in big digits, read back from its character
// memory and its custom patterns; once the player plays, the layout again within a second.
namespace {

constexpr const char* kStoppedMs = "2500";

struct ClockRun {
    SYSTEMTIME before{}, after{};
    bool Shows(const std::string& clock) const {
        const std::string lit = testing_support::ColonLit(clock);
        return lit == testing_support::ExpectedBigClock(before) || lit == testing_support::ExpectedBigClock(after);
    }
};

// One screen of the module once its bytes paused: the clock read from it, or its line 2.
struct Screen {
    long long at;  // us on the player's counter, or ms on the pty helper's clock
    std::string clock, line2;
};

// A cell's dots as the module shows them: a custom code's from its character memory, the
// ROM's full cell and blank; any other character is no part of a clock.
testing_support::CellDots DotsOf(uint8_t code, const std::function<testing_support::CellDots(uint8_t)>& custom) {
    if (code < 8) return custom(code);
    if (code == 0xFF) return testing_support::ClockCell('F');
    if (code == ' ') return testing_support::CellDots{};
    return testing_support::CellDots{0x15, 0x0A, 0x15};
}

// Clock screens first, all of the run's time, the colon on and off; then the layout, with
// no clock after it, its first screen at most `withinOfClock` after the last clock's.
void ExpectClockThenLayout(const ClockRun& run, const std::vector<Screen>& screens, long long withinOfClock) {
    int clocks = 0, lit = 0, wrong = 0;
    long long lastClock = -1, firstLayout = -1;
    for (const Screen& s : screens) {
        if (!s.clock.empty()) {
            ++clocks;
            lit += s.clock[2] == ':';
            if (!run.Shows(s.clock) && ++wrong <= 3) Note("the clock shows '" + s.clock + "'");
            if (firstLayout >= 0 && ++wrong <= 3) Note("a clock after the layout came back");
            lastClock = s.at;
        } else if (s.line2.rfind("Playing", 0) == 0 && firstLayout < 0) {
            firstLayout = s.at;
        }
    }
    Note(std::to_string(clocks) + " clock screens, " + std::to_string(lit) + " with the colon lit; expected '" +
         testing_support::ExpectedBigClock(run.before) + "'");
    CHECK(clocks >= 4);  // 2.5 s of a colon that changes every half second
    CHECK(lit >= 2);
    CHECK(clocks - lit >= 2);
    CHECK_EQ(wrong, 0);
    REQUIRE(firstLayout > lastClock && lastClock >= 0);
    CHECK(firstLayout - lastClock <= withinOfClock);
}

}  // namespace

E2E_TEST(PluginShowsTheTimeInBigDigitsWhileThePlayerIsStopped) {
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    ClearStatus();
    const std::string folder = MakePluginsFolder("quil_plugins_clock", true);
    ClockRun run;
    GetLocalTime(&run.before);
    const Report r = RunPlayer(folder, 1, nullptr, "4000", nullptr, false, {{"QUIL_TEST_STOPPED_MS", kStoppedMs}});
    GetLocalTime(&run.after);
    ExpectCleanCycles(r, 1);
    const long long playingFrom = r.One("playing_from_us");
    REQUIRE(playingFrom > 0 && !r.writes.empty());
    constexpr int kWidth = 16;
    chip::Model model;
    std::vector<Screen> screens;
    for (std::size_t i = 0; i < r.writes.size(); ++i) {
        const PortWrite& w = r.writes[i];
        model.Write(w.port == kPort + 2u ? ::module::Register::Control : ::module::Register::Data,
                    static_cast<uint8_t>(w.value), w.ns);
        if (i + 1 < r.writes.size() && r.writes[i + 1].us - w.us < 40'000) continue;
        if (!model.DisplayOn()) continue;
        const auto cell = [&](int row, int column) {
            return DotsOf(model.Row(row, kWidth, 2)[static_cast<std::size_t>(column)],
                          [&](uint8_t code) { return model.Pattern(code); });
        };
        const std::vector<uint8_t> line2 = model.Row(1, kWidth, 2);
        screens.push_back({w.us, testing_support::ReadBigClock(cell, kWidth),
                           display::StandInText(std::string(line2.begin(), line2.end()))});
    }
    ExpectNoFaults(model);
    ExpectClockThenLayout(run, screens, 1'000'000);
    long long firstLayout = -1;
    for (const Screen& s : screens)
        if (firstLayout < 0 && s.clock.empty() && s.line2.rfind("Playing", 0) == 0) firstLayout = s.at;
    Note("the layout came " + std::to_string((firstLayout - playingFrom) / 1000) + " ms after the player played");
    CHECK(firstLayout >= playingFrom);
    CHECK(firstLayout - playingFrom <= 1'000'000);
}

E2E_TEST(PluginSerialModuleShowsTheTimeInBigDigitsWhileThePlayerIsStopped) {
    REQUIRE(!PtyFolder().empty());
    const StatusLeftBehind cleanup;
    StoreTitleOverPlayStatus();
    const DWORD columns = 20;
    SetPluginDword("Columns", &columns);
    StoreSerial("COM5", 19200, 0);
    REQUIRE(PtyCommand("COM5", "plug"));
    const long long from = PtyLog("COM5").back().ms;
    const std::string folder = MakePluginsFolder("quil_plugins_serial_clock", false);
    ClockRun run;
    GetLocalTime(&run.before);
    const Report r = RunPlayer(folder, 1, nullptr, "4000", nullptr, false, {{"QUIL_TEST_STOPPED_MS", kStoppedMs}});
    GetLocalTime(&run.after);
    SetPluginDword("Columns", nullptr);
    StoreSerial(nullptr, 0, 0);
    ExpectCleanCycles(r, 1);
    const auto sessions = Sessions(PtyLog("COM5"), from);
    REQUIRE(sessions.size() == 1);
    CHECK(StartsTheModule(sessions[0]));
    orbital::Model model(20, 2);
    std::vector<Screen> screens;
    const auto& events = sessions[0];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const PtyEvent& e = events[i];
        if (e.what != "d") continue;
        model.Feed(e.bytes.data(), e.bytes.size());
        if (i + 1 < events.size() && events[i + 1].ms - e.ms < 40) continue;
        if (!model.BacklightOn()) continue;
        const auto cell = [&](int row, int column) {
            return DotsOf(model.Line(row)[static_cast<std::size_t>(column)],
                          [&](uint8_t code) { return model.Pattern(code); });
        };
        screens.push_back({e.ms, testing_support::ReadBigClock(cell, 20), ScreenLine(model, 1)});
    }
    for (std::size_t i = 0; i < model.Faults().size() && i < 5; ++i) Note("module: " + model.Faults()[i]);
    CHECK_EQ(model.Faults().size(), 0u);
    ExpectClockThenLayout(run, screens, 1'000);
}
