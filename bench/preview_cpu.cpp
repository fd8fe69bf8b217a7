// CPU use of the panel with the display preview open, with no player and with the test
// player (tests/e2e/driver/test_player.h, on a thread of this program) answering the
// preview's queries.
//
// Method: the panel starts with a stored layout that keeps the display busy: page 1 the
// title scrolling left over the stats scrolling right, page 2 "Play Status" over "Progress
// Bar", 5 s each. Once the splash has gone, Alt+V, P opens the preview as a user would.
// After 2 s to settle, the panel's process times (kernel + user) are read, again after the
// measuring time, and the difference is divided by the wall time between the two reads.
// Under Wine the times are the Linux process's, read from /proc through drive Z:
// (GetProcessTimes of another process there misses most of it); elsewhere GetProcessTimes.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/quil_plugin.h"
#include "tests/e2e/driver/test_player.h"
#include "tests/support/raw_store.h"

namespace {

constexpr double kTargetPercent = 1.0;

HWND FindTopWindow(DWORD pid, const char* cls) {
    HWND h = nullptr;
    while ((h = FindWindowExA(nullptr, h, cls, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid && IsWindowVisible(h)) return h;
    }
    return nullptr;
}

HWND WaitTopWindow(DWORD pid, const char* cls, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND h = FindTopWindow(pid, cls)) return h;
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(20);
    }
}

void Key(WORD vk, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = flags;
    SendInput(1, &in, sizeof in);
    Sleep(30);
}

double CpuMs(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    const auto ms = [](const FILETIME& f) {
        return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// The Linux process running exe under Wine: its user + system time in ms from
// /proc/<pid>/stat, found by its command line; -1 when there is no such process or no /proc.
double LinuxCpuMs(const std::string& exe) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    double ms = -1;
    do {
        const std::string pid = found.cFileName;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto read = [&](const char* file) {
            std::string text;
            HANDLE h = CreateFileA(("Z:\\proc\\" + pid + "\\" + file).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) return text;
            char buf[4096];
            DWORD got = 0;
            if (ReadFile(h, buf, sizeof buf, &got, nullptr)) text.assign(buf, got);
            CloseHandle(h);
            return text;
        };
        const std::string cmdline = read("cmdline");
        if (cmdline.compare(0, exe.size(), exe) != 0 || (cmdline.size() > exe.size() && cmdline[exe.size()] != '\0'))
            continue;
        // After the command name in parentheses: state is field 3, utime 14 and stime 15.
        const std::string stat = read("stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        unsigned long long utime = 0, stime = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                        &stime) == 2) {
            ms = static_cast<double>(utime + stime) * 10.0;  // 100 clock ticks a second
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ms;
}

struct Figures {
    bool ok = false;
    std::string error;
    double cpuMs = 0, wallMs = 0;
    bool linuxTimes = false;
    long queries = 0;
    double Percent() const { return wallMs > 0 ? 100.0 * cpuMs / wallMs : 0; }
};

Figures Measure(const std::string& exe, bool withPlayer, DWORD seconds) {
    Figures f;
    e2e::TestPlayer* player = withPlayer ? new e2e::TestPlayer : nullptr;
    if (player && !player->Window()) {
        f.error = "the test player did not start";
        delete player;
        return f;
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + exe + "\"";
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        f.error = "CreateProcess failed, error " + std::to_string(GetLastError());
        delete player;
        return f;
    }
    HWND main = WaitTopWindow(pi.dwProcessId, "Tfvarlo", 15000);
    // The splash comes just after the main window and keeps it disabled while it shows.
    if (main && WaitTopWindow(pi.dwProcessId, "TFormAbout", 3000)) {
        const DWORD shown = GetTickCount();
        while ((FindTopWindow(pi.dwProcessId, "TFormAbout") || !IsWindowEnabled(main)) && GetTickCount() - shown < 10000)
            Sleep(50);
    }
    HWND preview = nullptr;
    if (main) {
        Sleep(300);
        SetForegroundWindow(main);
        Sleep(200);
        Key(VK_MENU, 0);
        Key('V', 0);
        Key('V', KEYEVENTF_KEYUP);
        Key(VK_MENU, KEYEVENTF_KEYUP);
        Key('P', 0);
        Key('P', KEYEVENTF_KEYUP);
        preview = WaitTopWindow(pi.dwProcessId, "TDisplayPreview", 5000);
    }
    if (!main || !preview) {
        f.error = main ? "the preview did not open" : "the panel's window was not shown";
    } else {
        Sleep(2000);
        const long queries0 = player ? player->Queries() : 0;
        const double linux0 = LinuxCpuMs(exe);
        f.linuxTimes = linux0 >= 0;
        const double cpu0 = f.linuxTimes ? linux0 : CpuMs(pi.hProcess);
        const DWORD t0 = GetTickCount();
        Sleep(seconds * 1000);
        f.cpuMs = (f.linuxTimes ? LinuxCpuMs(exe) : CpuMs(pi.hProcess)) - cpu0;
        f.wallMs = GetTickCount() - t0;
        f.queries = player ? player->Queries() - queries0 : 0;
        f.ok = IsWindowVisible(preview) != FALSE;
        if (!f.ok) f.error = "the preview closed while measured";
    }
    if (main) PostMessageA(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    delete player;
    return f;
}

std::string BinDir() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/"));
}

}  // namespace

int main(int argc, char** argv) {
    DWORD seconds = 30;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = static_cast<DWORD>(std::max(1, std::atoi(argv[++i])));
        } else if ((arg == "--only") && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::printf("usage: bench_preview [--seconds N] [--only sample|player]\n");
            return 2;
        }
    }
    const raw_store::RawValue before = raw_store::ReadRaw();
    layout::PageEntry pages[2] = {{16, layout::kScrollLeft, 17, layout::kScrollRight, 5000}, {10, 0, 11, 0, 5000}};
    layout::RecordHeader stored{2, pages};
    if (QUIL_SaveRegistry(&stored, layout::kPortLpt1) != 1) {
        std::printf("the layout could not be stored\n");
        return 2;
    }
    const std::string exe = BinDir() + "\\QuilConfig.exe";
    int status = 0;
    std::printf("Panel with the preview open, %lu s each (target: under %.0f%% of one core)\n",
                static_cast<unsigned long>(seconds), kTargetPercent);
    for (const bool withPlayer : {false, true}) {
        const char* name = withPlayer ? "player" : "sample";
        if (only && std::strcmp(only, name) != 0) continue;
        const Figures f = Measure(exe, withPlayer, seconds);
        if (!f.ok) {
            std::printf("  %-28s run failed: %s\n", withPlayer ? "a player answering" : "no player (sample track)",
                        f.error.c_str());
            status = 2;
            continue;
        }
        std::printf("  %-28s CPU %6.0f ms in %6.0f ms = %.2f%% of one core (%s)",
                    withPlayer ? "a player answering" : "no player (sample track)", f.cpuMs, f.wallMs, f.Percent(),
                    f.linuxTimes ? "Linux process times" : "GetProcessTimes");
        if (withPlayer) std::printf("; %ld queries answered", f.queries);
        std::printf("\n");
        if (f.Percent() >= kTargetPercent && status == 0) status = 1;
    }
    if (before.present) {
        raw_store::WriteRaw(before.type, before.bytes);
    } else {
        raw_store::DeleteValue();
    }
    return status;
}
