// plugin_player.exe: a player of the tests' own for the plugin. Its window of the player's
// class answers the queries in this process; it loads gen_quil.dll from a Plugins folder as
// the player does, fills in the plugin's header, calls init and quit on the window's thread,
// unloads the library, and writes what it saw (timings, threads, what stayed loaded, CPU and
// memory, every port write the test inpout32.dll recorded in the counter's ticks, and how
// long after the round of queries that found a changed frame its last write came) into a
// report for the test. Each WM_COMMAND that reaches the window is a line "command US ID
// posted|sent" as it comes (the report is flushed), and the player follows it.
//
//   plugin_player.exe PLUGINS_FOLDER REPORT [CYCLES [FIRST_MS]]
//
// The first cycle runs for FIRST_MS, or until the event "QUIL_PluginPlayer_<pid>" is set (at
// most 120 s); later cycles load, run for half a second and unload again. With
// QUIL_TEST_CALL_CONFIG=1 the first cycle also calls config, as the player's Configure does;
// with QUIL_TEST_SUBCLASS_AFTER=1 the first cycle subclasses the window after init, as
// another plugin would; with QUIL_TEST_SKIP_QUIT=1 the library is unloaded without quit and
// the player goes on for a while, its timers and window messages running; with
// QUIL_TEST_QUIT_IN_MESSAGE=1 the first cycle's quit and unload are made from inside the
// player's window procedure, through every subclass of it, as the player's own close does.
// With QUIL_TEST_INIT_AT_ONCE=1 the next cycle's init comes right after the quit, while a
// thread that quit left running may still run; QUIL_TEST_LATER_MS sets how long later
// cycles run. With
// QUIL_TEST_RECORD_FILTER=1 the player's own user32 export of ChangeWindowMessageFilterEx
// points at a recorder first, so that what the plugin asks of the message filter is reported.
// QUIL_TEST_TITLE picks the title it answers: "japanese" or "russian" in UTF-16, "old" for a
// player that answers 1 to the UTF-16 queries; else it answers as a player before version 5.
// With QUIL_TEST_STOPPED_MS=N the first cycle's player is stopped for its first N ms and then
// plays; the report says when it began to play (playing_from_us, on the writes' counter).
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver/test_player.h"

namespace {

// The plugin's header as the player's SDK documents it for general-purpose plugins.
struct PluginHeader {
    int version;
    const char* description;
    int(__cdecl* init)();
    void(__cdecl* config)();
    void(__cdecl* quit)();
    HWND hwndParent;
    HINSTANCE hDllInstance;
};
using GetPlugin = PluginHeader*(__cdecl*)();

struct Write {
    int64_t ticks;  // of the performance counter
    uint16_t port;
    uint16_t value;
    uint32_t thread;  // that wrote it
};
using RecordedWritesFn = int(__stdcall*)(Write*, int);

int64_t Frequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

int64_t MicrosecondsOf(int64_t ticks) {
    const int64_t f = Frequency();
    return ticks / f * 1'000'000 + ticks % f * 1'000'000 / f;
}

int64_t NowUs() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return MicrosecondsOf(c.QuadPart);
}

int Threads() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    int n = 0;
    const DWORD pid = GetCurrentProcessId();
    for (BOOL more = Thread32First(snap, &te); more; more = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == pid) ++n;
    CloseHandle(snap);
    return n;
}

int64_t CpuUs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto us = [](FILETIME t) { return (static_cast<int64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10; };
    return us(kernel) + us(user);
}

// Committed bytes (the system's page file use) and the working set.
struct Memory {
    long long committed, workingSet;
};
Memory MemoryNow() {
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
    return {static_cast<long long>(m.PagefileUsage), static_cast<long long>(m.WorkingSetSize)};
}

// The end of each round of the plugin's queries: the title is the last thing it asks, in
// UTF-16 (213) and, where that gives nothing, in 8 bits (212).
std::vector<int64_t> roundEnds;

// For each burst of writes after the first (the module's initialisation), from the end of the
// round that made its frame to its last write.
void ReportLatency(FILE* report, const std::vector<Write>& writes) {
    std::vector<int64_t> latencies;
    std::size_t first = 0;
    const auto us = [&](std::size_t i) { return MicrosecondsOf(writes[i].ticks); };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (i + 1 < writes.size() && us(i + 1) - us(i) < 40'000) continue;
        if (first > 0) {
            const int64_t start = us(first);
            int64_t round = -1;
            for (int64_t end : roundEnds)
                if (end <= start) round = end;
            if (round >= 0) latencies.push_back(us(i) - round);
        }
        first = i + 1;
    }
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    std::fprintf(report, "frame_to_last_write_us median %lld max %lld bursts %u\n",
                 static_cast<long long>(latencies[latencies.size() / 2]), static_cast<long long>(latencies.back()),
                 static_cast<unsigned>(latencies.size()));
}

struct Call {
    PluginHeader* header;
    int result = -1;
    HMODULE plugin = nullptr;
};

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// Another plugin's subclass of the player's window, which only passes everything on.
WNDPROC beforeOther = nullptr;
LRESULT CALLBACK OtherPluginProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(beforeOther, hwnd, msg, wParam, lParam);
}

// The player's version as any window message would reach it, through every subclass.
long long AskVersion(HWND player) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(player, WM_USER, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer)) return -1;
    return static_cast<long long>(answer);
}

// What the plugin asked of the message filter: the messages it allowed on the player's window.
using FilterWindowFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
FilterWindowFn realFilter = nullptr;
HWND filterWindow = nullptr;
std::vector<UINT> allowed;
BOOL WINAPI RecordFilter(HWND hwnd, UINT message, DWORD action, void* status) {
    if (hwnd == filterWindow && action == 1 /* MSGFLT_ALLOW */) allowed.push_back(message);
    return realFilter ? realFilter(hwnd, message, action, status) : TRUE;
}

// Points user32's export at RecordFilter, as any GetProcAddress after this finds it. The
// table holds offsets from the module's base; 32-bit arithmetic wraps, so one below works.
bool RedirectFilterExport() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA("user32.dll"));
    if (!base) return false;
    const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* names = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(base + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(base + names[i]), "ChangeWindowMessageFilterEx") != 0) continue;
        DWORD* slot = &functions[ordinals[i]];
        realFilter = reinterpret_cast<FilterWindowFn>(reinterpret_cast<void*>(base + *slot));
        DWORD old = 0;
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
        *slot = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&RecordFilter) - reinterpret_cast<uintptr_t>(base));
        VirtualProtect(slot, sizeof *slot, old, &old);
        return true;
    }
    return false;
}

std::string StatusValue() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\QUIL\\QUIL_MP3", 0, KEY_QUERY_VALUE, &key)) return "";
    char text[256] = {};
    DWORD size = sizeof text - 1, type = 0;
    const LONG rc = RegQueryValueExA(key, "DisplayStatus", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plugin_player PLUGINS_FOLDER REPORT [CYCLES [FIRST_MS]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int cycles = argc > 3 ? std::atoi(argv[3]) : 1;
    const DWORD firstMs = argc > 4 ? static_cast<DWORD>(std::atoi(argv[4])) : 120000;
    FILE* report = std::fopen(argv[2], "w");
    if (!report) return 2;
    char eventName[64];
    std::snprintf(eventName, sizeof eventName, "QUIL_PluginPlayer_%lu", GetCurrentProcessId());
    HANDLE quitEvent = CreateEventA(nullptr, TRUE, FALSE, eventName);

    e2e::TestPlayer player;
    if (!player.Window()) return 3;
    if (const char* title = std::getenv("QUIL_TEST_TITLE")) {
        auto& answers = player.Answers();
        if (std::strcmp(title, "japanese") == 0) answers.wideTitleAddress = player.Address(player.JapaneseTitle());
        if (std::strcmp(title, "russian") == 0) answers.wideTitleAddress = player.Address(player.RussianTitle());
        if (std::strcmp(title, "old") == 0) answers.wideTitleAddress = answers.wideFileAddress = 1;
    }
    roundEnds.reserve(1 << 16);
    player.onAnswer = [](LPARAM query, void*) {
        if ((query == 212 || query == 213) && roundEnds.size() < roundEnds.capacity()) roundEnds.push_back(NowUs());
    };
    // Every button press that reaches the window, as it comes, for a test that waits for it.
    player.commandContext = report;
    player.onCommand = [](WORD command, bool sent, void* r) {
        std::fprintf(static_cast<FILE*>(r), "command %lld %u %s\n", static_cast<long long>(NowUs()), command, sent ? "sent" : "posted");
        std::fflush(static_cast<FILE*>(r));
    };
    if (EnvIs("QUIL_TEST_RECORD_FILTER", "1")) {
        filterWindow = player.Window();
        std::fprintf(report, "filter_recorded %d\n", RedirectFilterExport() ? 1 : 0);
    }
    const int threadsBefore = Threads();
    std::fprintf(report, "threads_before %d\n", threadsBefore);
    const std::string recorderPath = folder + "\\inpout32.dll";
    const std::string pluginPath = folder + "\\gen_quil.dll";
    // The test's own hold on the recorder, so the recording outlives the plugin's; not when its
    // load is to hang inside the plugin's.
    HMODULE recorder = std::getenv("QUIL_TEST_INPOUT_LOAD_HANG_MS") ? nullptr : LoadLibraryA(recorderPath.c_str());
    const char* laterMs = std::getenv("QUIL_TEST_LATER_MS");

    for (int cycle = 1; cycle <= cycles; ++cycle) {
        std::fprintf(report, "cycle %d\n", cycle);
        const Memory memoryBefore = MemoryNow();
        HMODULE plugin = LoadLibraryA(pluginPath.c_str());
        auto get = plugin ? reinterpret_cast<GetPlugin>(
                                reinterpret_cast<void*>(GetProcAddress(plugin, "winampGetGeneralPurposePlugin")))
                          : nullptr;
        PluginHeader* header = get ? get() : nullptr;
        if (!header) {
            std::fprintf(report, "no_plugin\n");
            break;
        }
        std::fprintf(report, "version %d\ndescription %s\n", header->version, header->description);
        if (cycle == 1 && std::getenv("QUIL_TEST_STOPPED_MS")) player.Answers().playState = 0;
        header->hwndParent = player.Window();
        header->hDllInstance = plugin;
        Call call{header};
        int64_t t0 = NowUs();
        player.RunOnThread([](void* c) { static_cast<Call*>(c)->result = static_cast<Call*>(c)->header->init(); },
                           &call);
        std::fprintf(report, "init_us %lld\ninit_result %d\n", static_cast<long long>(NowUs() - t0), call.result);
        if (cycle == 1 && EnvIs("QUIL_TEST_SUBCLASS_AFTER", "1"))
            player.RunOnThread(
                [](void* w) {
                    beforeOther = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                        static_cast<HWND>(w), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OtherPluginProc)));
                },
                player.Window());
        std::fflush(report);
        std::fprintf(report, "answered %lld\n", AskVersion(player.Window()));
        for (UINT message : allowed) std::fprintf(report, "filter_allowed %u\n", message);
        allowed.clear();
        std::fflush(report);

        const char* callConfig = std::getenv("QUIL_TEST_CALL_CONFIG");
        if (cycle == 1 && callConfig && std::strcmp(callConfig, "1") == 0)
            player.PostToThread([](void* c) { static_cast<Call*>(c)->header->config(); }, &call);
        const int64_t cpuFrom = CpuUs(), wallFrom = NowUs();
        const char* stopped = std::getenv("QUIL_TEST_STOPPED_MS");
        if (cycle == 1 && stopped) {
            const DWORD stoppedMs = std::min<DWORD>(static_cast<DWORD>(std::atoi(stopped)), firstMs);
            if (WaitForSingleObject(quitEvent, stoppedMs) != WAIT_OBJECT_0) {
                player.Answers().playState = 1;
                std::fprintf(report, "playing_from_us %lld\n", static_cast<long long>(NowUs()));
                WaitForSingleObject(quitEvent, firstMs - stoppedMs);
            }
        } else if (cycle == 1)
            WaitForSingleObject(quitEvent, firstMs);
        else
            Sleep(laterMs ? static_cast<DWORD>(std::atoi(laterMs)) : 500);
        const Memory memory = MemoryNow();
        std::fprintf(report, "cpu_us %lld\nwall_us %lld\ncommitted_added %lld\nworking_set_added %lld\n",
                     static_cast<long long>(CpuUs() - cpuFrom), static_cast<long long>(NowUs() - wallFrom),
                     memory.committed - memoryBefore.committed, memory.workingSet - memoryBefore.workingSet);

        std::fprintf(report, "status_before_quit %s\n", StatusValue().c_str());
        const bool skipQuit = EnvIs("QUIL_TEST_SKIP_QUIT", "1");
        const bool quitInMessage = cycle == 1 && EnvIs("QUIL_TEST_QUIT_IN_MESSAGE", "1");
        call.plugin = plugin;
        if (quitInMessage) {
            // Quit, then the unload, before the message returns through the plugin's procedure.
            t0 = NowUs();
            player.RunInWindow(
                [](void* c) {
                    static_cast<Call*>(c)->header->quit();
                    FreeLibrary(static_cast<Call*>(c)->plugin);
                },
                &call);
            std::fprintf(report, "quit_us %lld\n", static_cast<long long>(NowUs() - t0));
            std::fprintf(report, "answered_after_quit %lld\n", AskVersion(player.Window()));
        } else if (!skipQuit) {
            t0 = NowUs();
            player.RunOnThread([](void* c) { static_cast<Call*>(c)->header->quit(); }, &call);
            std::fprintf(report, "quit_us %lld\n", static_cast<long long>(NowUs() - t0));
            std::fprintf(report, "status_after_quit %s\n", StatusValue().c_str());
        }
        if (!quitInMessage) FreeLibrary(plugin);
        std::fprintf(report, "unloaded %d\n", GetModuleHandleA(pluginPath.c_str()) == nullptr ? 1 : 0);
        std::fflush(report);
        if (skipQuit) {
            Sleep(700);  // the plugin's timer would fire into whatever is at its address now
            std::fprintf(report, "answered_after_unload %lld\n", AskVersion(player.Window()));
            std::fflush(report);
        }
        // A thread that ended may take a moment to leave the system's list, and one that quit
        // left running ends when the port library returns.
        int threads = Threads();
        const bool atOnce = cycle < cycles && EnvIs("QUIL_TEST_INIT_AT_ONCE", "1");
        for (int i = 0; i < 250 && !skipQuit && !atOnce && threads != threadsBefore; ++i) {
            Sleep(20);
            threads = Threads();
        }
        std::fprintf(report, "threads_after %d\n", threads);
        std::fflush(report);
    }

    if (recorder) {
        auto recorded = reinterpret_cast<RecordedWritesFn>(
            reinterpret_cast<void*>(GetProcAddress(recorder, "RecordedWrites")));
        std::vector<Write> writes(recorded ? static_cast<size_t>(recorded(nullptr, 0)) : 0);
        if (!writes.empty()) recorded(writes.data(), static_cast<int>(writes.size()));
        FreeLibrary(recorder);
        std::fprintf(report, "recorder_unloaded %d\n", GetModuleHandleA(recorderPath.c_str()) == nullptr ? 1 : 0);
        std::fprintf(report, "writes %u\ncounter_frequency %lld\n", static_cast<unsigned>(writes.size()),
                     static_cast<long long>(Frequency()));
        if (cycles == 1) ReportLatency(report, writes);
        for (const Write& w : writes)
            std::fprintf(report, "w %lld %u %u %u\n", static_cast<long long>(w.ticks), w.port, w.value,
                         static_cast<unsigned>(w.thread));
    }
    std::fprintf(report, "end\n");
    std::fclose(report);
    CloseHandle(quitEvent);
    return 0;
}
