// Method: the panel starts with a stored layout whose four lines all scroll (page 1 for 5 s,
// page 2 for 999 s); the preview is opened with Alt+V, P. CPU is the panel process's user
// plus kernel time over a wall-clock span, as a share of one core, read from its Linux
// process (Wine answers nothing for another process's times). Objects are the entries of its
// GDI handle table and its windows, with private bytes beside them, sampled while the
// preview plays, then after 50 openings and closings and after 100 clicks on "Next Page".
#include "bench/preview.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layout/plugin_exports.h"
#include "layout/store_format.h"
#include "tests/e2e/driver/test_player.h"
#include "tests/e2e/driver/send_key.h"

namespace bench {

namespace {

constexpr double kCpuTargetPercent = 1.0;

HWND TopOf(DWORD pid, const char* cls) {
    HWND h = nullptr;
    while ((h = FindWindowExA(nullptr, h, cls, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid && IsWindowVisible(h)) return h;
    }
    return nullptr;
}

template <class F>
bool WaitUntil(F f, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!f()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(10);
    }
    return true;
}

// View > Display Preview from the keyboard, as a user toggles it. A loaded machine can
// lose the window's activation or a key; a try that did not get through the menu is made
// again, up to three times.
bool ToggleByKeys(DWORD pid, HWND main) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SetForegroundWindow(main);
        if (!WaitUntil([&] { return GetForegroundWindow() == main; }, 1000)) continue;
        SendKey(VK_MENU, false);
        SendKey('V', false);
        SendKey('V', true);
        SendKey(VK_MENU, true);
        if (!WaitUntil([&] { return TopOf(pid, "#32768") != nullptr; }, 2000)) {
            SendKey(VK_ESCAPE, false);
            SendKey(VK_ESCAPE, true);
            continue;
        }
        SendKey('P', false);
        SendKey('P', true);
        if (WaitUntil([&] { return TopOf(pid, "#32768") == nullptr; }, 2000)) return true;
        for (int i = 0; i < 2; ++i) {
            SendKey(VK_ESCAPE, false);
            SendKey(VK_ESCAPE, true);
        }
    }
    return false;
}

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
    ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

struct WindowCount {
    DWORD pid;
    int n;
};

BOOL CALLBACK CountTop(HWND h, LPARAM lp) {
    auto* c = reinterpret_cast<WindowCount*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner != c->pid) return TRUE;
    ++c->n;
    EnumChildWindows(h, &CountChild, reinterpret_cast<LPARAM>(&c->n));
    return TRUE;
}

struct Objects {
    DWORD gdi = 0, user = 0;  // GetGuiResources: 0 under Wine, which does not count them
    long gdiTable = -1;        // live entries of the process's GDI handle table
    int windows = 0;
    double privateKb = 0;
};

// GDI objects as tools count them on Windows: the live entries of the GDI handle table the
// system maps into the process, found through its PEB. Wine keeps one such table per
// process, with 24-byte entries (object, owner, unique, type, flags, user pointer).
long GdiTableEntries(HANDLE process) {
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    struct {
        LONG exitStatus;
        void* peb;
        ULONG_PTR affinity;
        LONG priority;
        ULONG_PTR pid, parent;
    } basic{};
    if (!query || query(process, 0, &basic, sizeof basic, nullptr) != 0 || !basic.peb) return -1;
    DWORD table = 0;  // PEB.GdiSharedHandleTable of a 32-bit process
    if (!ReadProcessMemory(process, static_cast<char*>(basic.peb) + 0x94, &table, sizeof table, nullptr) || !table) return -1;
    constexpr std::size_t kEntry = 24, kEntries = 0x10000, kChunk = 4096;
    std::vector<unsigned char> buf(kEntry * kChunk);
    long live = 0;
    for (std::size_t first = 0; first < kEntries; first += kChunk) {
        SIZE_T got = 0;
        if (!ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(table) + first * kEntry), buf.data(),
                               buf.size(), &got) ||
            got != buf.size())
            return -1;
        for (std::size_t i = 0; i < kChunk; ++i) {
            const unsigned char* e = buf.data() + i * kEntry;
            unsigned long long object = 0;
            std::memcpy(&object, e, sizeof object);
            if (object != 0 && e[14] != 0) ++live;  // an object and its type
        }
    }
    return live;
}

Objects Count(HANDLE process, DWORD pid) {
    Objects o;
    o.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    o.user = GetGuiResources(process, GR_USEROBJECTS);
    o.gdiTable = GdiTableEntries(process);
    WindowCount c{pid, 0};
    EnumWindows(&CountTop, reinterpret_cast<LPARAM>(&c));
    o.windows = c.n;
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(process, &pmc, sizeof pmc)) o.privateKb = static_cast<double>(pmc.PagefileUsage) / 1024.0;
    return o;
}

void Print(const char* when, const Objects& o) {
    std::printf("  %-40s GDI table %4ld  windows %3d  private %8.0f KB  (GetGuiResources GDI %lu USER %lu)\n", when,
                o.gdiTable, o.windows, o.privateKb, static_cast<unsigned long>(o.gdi), static_cast<unsigned long>(o.user));
    std::fflush(stdout);
}

std::string ReadSmallFile(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    char buf[4096];
    DWORD n = 0;
    const BOOL ok = ReadFile(f, buf, sizeof buf, &n, nullptr);
    CloseHandle(f);
    return ok ? std::string(buf, n) : std::string();
}

// Under Wine, GetProcessTimes and GetGuiResources answer nothing for another process; the
// panel's Linux process is found in /proc (through the Z: drive) by its command line,
// which is the full path of the program we started.
int LinuxPidOf(const std::string& exe) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA("Z:\\proc\\*", &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int found = 0;
    do {
        const int pid = std::atoi(fd.cFileName);
        if (pid <= 0) continue;
        std::string cmdline = ReadSmallFile("Z:\\proc\\" + std::to_string(pid) + "\\cmdline");
        cmdline = cmdline.substr(0, cmdline.find('\0'));
        if (_stricmp(cmdline.c_str(), exe.c_str()) == 0) found = pid;
    } while (!found && FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

// User plus system time of a Linux process, in ms (clock ticks of 10 ms).
double CpuMs(int linuxPid) {
    const std::string stat = ReadSmallFile("Z:\\proc\\" + std::to_string(linuxPid) + "\\stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    unsigned long long utime = 0, stime = 0;
    const char* p = stat.c_str() + close + 2;
    for (int field = 3; field < 14 && *p; ++field) {
        p = std::strchr(p, ' ');
        if (!p) return -1;
        ++p;
    }
    if (std::sscanf(p, "%llu %llu", &utime, &stime) != 2) return -1;
    return static_cast<double>(utime + stime) * 10.0;
}

double WallMs() {
    static const double tick = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1000.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * tick;
}

// Four scrolling lines; page 2 stays 999 s, so only "Next Page" leaves it.
bool StoreScrollingLayout() {
    layout::PageEntry pages[2] = {{16, 1, 18, 2, 5000}, {19, 1, 20, 2, 999000}};
    layout::RecordHeader h{2, pages};
    return QUIL_SaveRegistry(&h, layout::kPortLpt1) == 1;
}

bool Grew(const Objects& before, const Objects& after) {
    return after.gdi > before.gdi || after.user > before.user || after.gdiTable > before.gdiTable ||
           after.windows > before.windows;
}

}  // namespace

int RunPreviewBench(const std::string& panelExe, int cpuSeconds, int watchSeconds, bool withPlayer) {
    if (!StoreScrollingLayout()) {
        std::printf("could not store the layout\n");
        return 2;
    }
    // There before the panel starts, as a player usually is.
    std::unique_ptr<e2e::TestPlayer> player;
    if (withPlayer) {
        player = std::make_unique<e2e::TestPlayer>();
        if (!player->Window()) {
            std::printf("the test player did not start\n");
            return 2;
        }
        std::printf("  a test player answers the preview's queries\n");
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + panelExe + "\"";
    if (!CreateProcessA(panelExe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("CreateProcess failed\n");
        return 2;
    }
    const DWORD pid = pi.dwProcessId;
    int status = 0;
    HWND main = nullptr;
    auto stop = [&](const char* why) {
        std::printf("FAILED: %s\n", why);
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return 2;
    };
    if (!WaitUntil([&] { return (main = TopOf(pid, "Tfvarlo")) != nullptr; }, 15000)) return stop("no main window");
    WaitUntil([&] { return TopOf(pid, "TFormAbout") != nullptr; }, 3000);
    if (!WaitUntil([&] { return TopOf(pid, "TFormAbout") == nullptr && IsWindowEnabled(main); }, 10000))
        return stop("splash did not close");
    Sleep(500);

    const int linuxPid = LinuxPidOf(panelExe);
    if (!linuxPid) return stop("the panel's Linux process was not found in /proc");
    const Objects atStart = Count(pi.hProcess, pid);
    Print("configuration window alone", atStart);
    // The window alone, for comparison.
    double cpu0 = CpuMs(linuxPid), wall0 = WallMs();
    Sleep(5000);
    const double idlePercent = 100.0 * (CpuMs(linuxPid) - cpu0) / (WallMs() - wall0);
    std::printf("  CPU, configuration window alone over 5 s: %.2f%% of one core\n", idlePercent);

    if (!ToggleByKeys(pid, main)) return stop("the View menu did not open");
    HWND preview = nullptr;
    if (!WaitUntil([&] { return (preview = TopOf(pid, "TDisplayPreview")) != nullptr; }, 5000)) return stop("no preview");
    Sleep(2000);

    std::vector<Objects> samples{Count(pi.hProcess, pid)};
    Print("preview open, playing", samples.back());
    cpu0 = CpuMs(linuxPid);
    wall0 = WallMs();
    const long queries0 = player ? player->Queries() : 0;
    Sleep(static_cast<DWORD>(cpuSeconds) * 1000);
    const double cpuPercent = 100.0 * (CpuMs(linuxPid) - cpu0) / (WallMs() - wall0);
    const bool cpuOk = cpu0 >= 0 && cpuPercent < kCpuTargetPercent;
    std::printf("  CPU, preview open and scrolling over %d s: %.2f%% of one core  target < %.0f%%  %s\n", cpuSeconds,
                cpuPercent, kCpuTargetPercent, cpuOk ? "met" : "MISSED");
    if (player) std::printf("  the test player answered %ld queries meanwhile\n", player->Queries() - queries0);
    if (!cpuOk) status = 1;

    for (int t = cpuSeconds; t < watchSeconds; t += 10) {
        Sleep(10000);
        samples.push_back(Count(pi.hProcess, pid));
    }
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(), [](const Objects& a, const Objects& b) {
        return a.gdi + a.user + a.gdiTable + a.windows < b.gdi + b.user + b.gdiTable + b.windows;
    });
    Print(("after " + std::to_string(watchSeconds) + " s playing").c_str(), samples.back());
    const bool flat = !Grew(samples.front(), samples.back()) && !Grew(*lo, *hi);
    std::printf("  objects over %d s (%zu samples): %s\n", watchSeconds, samples.size(), flat ? "flat" : "GREW");
    if (!flat) status = 1;

    const Objects beforeToggles = Count(pi.hProcess, pid);
    for (int i = 0; i < 100; ++i) {  // 50 closings and 50 openings
        const bool open = i % 2 == 1;
        bool followed = false;
        for (int attempt = 0; attempt < 3 && !followed; ++attempt) {
            if (!ToggleByKeys(pid, main)) return stop("the View menu did not open while toggling");
            followed = WaitUntil([&] { return (TopOf(pid, "TDisplayPreview") != nullptr) == open; }, 3000);
        }
        if (!followed) return stop("the preview did not follow the menu");
    }
    Sleep(1000);
    const Objects afterToggles = Count(pi.hProcess, pid);
    Print("after closing and opening it 50 times", afterToggles);
    const bool togglesFlat = !Grew(beforeToggles, afterToggles);
    std::printf("  50 closings and openings: %s, private bytes %+.0f KB\n", togglesFlat ? "no growth" : "GREW",
                afterToggles.privateKb - beforeToggles.privateKb);
    if (!togglesFlat) status = 1;

    preview = TopOf(pid, "TDisplayPreview");
    HWND next = preview ? FindWindowExA(preview, nullptr, "Button", "Next Page") : nullptr;
    if (!next) return stop("no Next Page button");
    const int nextId = GetDlgCtrlID(next);
    for (int i = 0; i < 100; ++i) {
        SendMessageA(preview, WM_COMMAND, MAKEWPARAM(nextId, BN_CLICKED), reinterpret_cast<LPARAM>(next));
        Sleep(20);
    }
    Sleep(1000);
    const Objects afterPages = Count(pi.hProcess, pid);
    Print("after 100 page switches", afterPages);
    const bool pagesFlat = !Grew(afterToggles, afterPages);
    std::printf("  100 page switches: %s, private bytes %+.0f KB\n", pagesFlat ? "no growth" : "GREW",
                afterPages.privateKb - afterToggles.privateKb);
    if (!pagesFlat) status = 1;

    PostMessageA(main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) return stop("did not exit after WM_CLOSE");
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (code != 0) {
        std::printf("exit code %lu\n", static_cast<unsigned long>(code));
        return 2;
    }
    std::printf("\n%s\n", status == 0 ? "ALL PREVIEW TARGETS MET" : "PREVIEW TARGETS MISSED");
    return status;
}

}  // namespace bench
