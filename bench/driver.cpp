// Start-up time, splash offset, peak working set, private bytes and the time from WM_CLOSE to
// the process's end of QuilConfig.exe against bench_baseline.exe, the two started in turn
// (A B A B ...) in one run, with nothing stored and with a stored two-page layout; and the
// panel's size.
//
// Method: the clock starts just before CreateProcess. The driver then looks, every
// millisecond, for the process's top-level windows by class: "visible" is the first poll that sees the
// main window (or the splash) visible, "painted" the first poll that sees it visible with an
// empty update region, i.e. its first WM_PAINT has ended. The memory figures are read
// after the splash has gone, right before WM_CLOSE is posted to the main window.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/preview.h"
#include "layout/plugin_exports.h"
#include "layout/store_format.h"
#include "tests/support/raw_store.h"

namespace {

// Each limit ends a wait in RunOnce and turns the run into a failed sample, so a program that
// hangs cannot stop the whole benchmark. The splash stays up for three seconds by itself, which
// the 10 seconds below must cover.
constexpr DWORD kShowTimeoutMs = 15000;   // process start to splash painted
constexpr DWORD kSplashGoneTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kSettleMs = 200;          // after the splash has gone, before reading memory
constexpr DWORD kGapMs = 300;             // between two runs

// The ratios are the panel's median divided by the other program's, so 1.15 lets the panel take
// 115 ms where the baseline takes 100. The close time and the splash offset are absolute and judge
// the panel alone.
constexpr double kStartupRatioTarget = 1.15;
constexpr double kMemoryRatioTarget = 1.2;
constexpr double kPrivateRatioTarget = 1.15;
constexpr double kCloseTargetMs = 10.0;
constexpr long long kPanelSizeTarget = 400 * 1024;
constexpr double kSplashOffsetTargetMs = 50.0;

// Milliseconds per tick of the performance counter, set in main before the first NowMs. With 10
// million ticks a second it is 0.0001.
double g_tickMs;
// With 0, Sleep only gives up the rest of its time slice, so the polling loop then runs almost
// without pause.
DWORD g_pollMs = 1;

double NowMs() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * g_tickMs;
}

// The class names must be the ones the program registers, since they are the only way RunOnce
// tells the main window from the splash.
struct Program {
    const char* label;
    std::string exe;
    const char* mainClass;
    const char* splashClass;
};

// A time of -1 means "not seen yet", which the polling loop uses to record each event once. The
// four window times count from the process start. When ok is false, error says why and Column
// leaves the sample out.
struct Sample {
    bool ok = false;
    std::string error;
    double startQpcMs = 0;  // for relating the programs' own time marks
    double mainVisible = -1, mainPainted = -1, splashVisible = -1, splashPainted = -1;
    double closeQpcMs = 0;  // WM_CLOSE posted, on the same clock as startQpcMs
    double closeToExit = -1;
    double peakWsKb = 0, privateKb = 0;
};

// One request to the window server per call while the window does not exist yet: the
// driver must not slow the program down by asking.
HWND FindTopWindow(DWORD pid, const char* cls) {
    HWND h = nullptr;
    // Each search resumes behind the window found last, so a window of the same class in another
    // process is passed over and the next one tried.
    while ((h = FindWindowExA(nullptr, h, cls, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid) return h;
    }
    return nullptr;
}

// Visibility is tested first because a hidden window has nothing to paint, and its empty update
// region would pass for painted. The FALSE keeps the query from having the background erased.
bool Painted(HWND hwnd) { return IsWindowVisible(hwnd) && !GetUpdateRect(hwnd, nullptr, FALSE); }

// Ends a failed run. TerminateProcess returns before the process is gone, so the second wait keeps
// it from overlapping the next run. It closes both handles and must be called once per process.
void Stop(PROCESS_INFORMATION& pi) {
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

// Measures one full life of a program: start, both windows painted, splash gone, memory read,
// close, exit. The phases depend on each other, since the memory figures need a live process and
// the exit time needs the main window found earlier.
Sample RunOnce(const Program& p) {
    Sample s;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The quotes keep a path with spaces together as the first argument. The string is a local
    // copy because CreateProcessA takes a writable command line.
    std::string cmd = "\"" + p.exe + "\"";
    const double t0 = NowMs();
    s.startQpcMs = t0;
    if (!CreateProcessA(p.exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        s.error = "CreateProcess failed, error " + std::to_string(GetLastError());
        return s;
    }
    // Usable only once the process exists, since Stop needs valid handles. It returns a copy of
    // the sample with the times gathered so far.
    auto fail = [&](const char* why) {
        s.error = why;
        Stop(pi);
        return s;
    };

    HWND main = nullptr, splash = nullptr;
    for (;;) {
        const double now = NowMs();
        if (now - t0 > kShowTimeoutMs) return fail("main window or splash not painted in time");
        // A panel that is already running leads here as well: RunPanel finds its mutex taken and
        // returns at once.
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) return fail("exited before the splash was painted");
        if (!main) {
            HWND h = FindTopWindow(pi.dwProcessId, p.mainClass);
            if (h && IsWindowVisible(h)) {
                main = h;
                // This time was taken at the top of the pass, before the search, while the other
                // three events read the clock again after their checks.
                s.mainVisible = now - t0;
            }
        }
        if (main && s.mainPainted < 0 && Painted(main)) s.mainPainted = NowMs() - t0;
        // The splash is looked for only when the main window has been found, which keeps the
        // requests per pass low while the program is starting.
        if (main && !splash) {
            HWND h = FindTopWindow(pi.dwProcessId, p.splashClass);
            if (h && IsWindowVisible(h)) {
                splash = h;
                s.splashVisible = NowMs() - t0;
            }
        }
        if (splash && s.splashPainted < 0 && Painted(splash)) s.splashPainted = NowMs() - t0;
        if (s.mainPainted >= 0 && s.splashPainted >= 0) break;
        Sleep(g_pollMs);
    }

    // The splash closes itself after three seconds and gives the main window back.
    const double gone0 = NowMs();
    // The splash may be destroyed or merely hidden, and either one ends the wait.
    while (IsWindow(splash) && IsWindowVisible(splash)) {
        if (NowMs() - gone0 > kSplashGoneTimeoutMs) return fail("splash did not close");
        Sleep(10);
    }
    // An enabled main window shows that the program has finished with its splash. Both waits count
    // from gone0, so they share one limit of 10 seconds.
    while (!IsWindowEnabled(main)) {
        if (NowMs() - gone0 > kSplashGoneTimeoutMs) return fail("main window stayed disabled");
        Sleep(10);
    }
    Sleep(kSettleMs);

    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc)) return fail("GetProcessMemoryInfo failed");
    // The peak covers the process's whole life up to now, splash included, while PagefileUsage is
    // the private memory committed at this moment. Both come in bytes.
    s.peakWsKb = static_cast<double>(pmc.PeakWorkingSetSize) / 1024.0;
    s.privateKb = static_cast<double>(pmc.PagefileUsage) / 1024.0;

    const double close0 = NowMs();
    s.closeQpcMs = close0;
    // Posted rather than sent, so the driver does not wait inside the program's window procedure.
    // The clock was read before, so the delivery counts towards the exit time.
    PostMessageA(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0) return fail("did not exit after WM_CLOSE");
    s.closeToExit = NowMs() - close0;
    DWORD code = 99;
    // The exit code has to be read while the handle is still open. Stop is not needed on this
    // path, as the process has already ended.
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // The figures are complete here, but ok stays false, so a run that ended with an error code
    // does not enter the medians.
    if (code != 0) {
        s.error = "exit code " + std::to_string(code);
        return s;
    }
    s.ok = true;
    return s;
}

// ---- The stored layout

bool NothingStored() {
    // A port of 0 is taken to mean that no layout was loaded. The pages come back in memory the
    // caller frees, and free accepts the null pointer left when there are none.
    layout::RecordHeader h{0, nullptr};
    const uint32_t port = QUIL_LoadRegistry(&h);
    std::free(h.pages);
    return port == 0;
}

// Song Title left over Song Stats right for 5 s, then System Time over Current URL left for
// 3 s, on LPT2: two pages, scrolling lines and a port other than the default.
bool StoreTwoPages() {
    layout::PageEntry pages[2] = {{16, 1, 17, 2, 5000}, {12, 0, 19, 1, 3000}};
    layout::RecordHeader h{2, pages};
    if (QUIL_SaveRegistry(&h, layout::kPortLpt2) != 1) return false;
    layout::RecordHeader back{0, nullptr};
    const uint32_t port = QUIL_LoadRegistry(&back);
    // The layout is read back and compared before anything is measured. The count and the pointer
    // are tested before memcmp, which would otherwise read past a shorter list or through null.
    const bool ok = port == layout::kPortLpt2 && back.pageCount == 2 && back.pages &&
                    std::memcmp(back.pages, pages, sizeof pages) == 0;
    std::free(back.pages);
    return ok;
}

// ---- The installer's key

// The panel writes its path at every close into a key the installer makes. The key is made
// for the run when it is missing, so the write is in the closing figure, and removed again.
constexpr const char* kPathKey = "SOFTWARE\\Vantrel\\QUIL\\QUIL_MP3\\WinAMP";

// Ties the key to the object's lifetime. Only a key that this constructor created is removed
// again; one that was there before stays. If creation fails, made remains false and the
// measurement goes on without the key.
struct PathKey {
    bool made = false;
    PathKey() {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) ==
            ERROR_SUCCESS) {
            made = disposition == REG_CREATED_NEW_KEY;
            RegCloseKey(key);
        }
    }
    ~PathKey() {
        if (made) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPathKey);
    }
};

// ---- Figures

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Picks one figure out of each good sample. Failed samples are dropped here, so columns of the two
// programs may differ in length and must not be matched by index.
template <class F>
std::vector<double> Column(const std::vector<Sample>& samples, F f) {
    std::vector<double> out;
    for (const auto& s : samples)
        if (s.ok) out.push_back(f(s));
    return out;
}

// Joins the two 32-bit halves of the size. A file that cannot be queried gives -1, which main's
// size check rejects through its test for more than 0.
long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return -1;
    return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

std::string BinDir() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/"));
}

// Once a check has failed, met stays false whatever follows, so one object can gather the size
// check and both states.
struct Verdict {
    bool met = true;
    void Check(bool ok) { met = met && ok; }
};

void PrintRow(const char* what, const std::vector<double>& a, const std::vector<double>& b, const char* unit) {
    std::printf("  %-26s %9.1f %9.1f   [%.1f..%.1f] [%.1f..%.1f] %s\n", what, Median(a), Median(b), Min(a), Max(a),
                Min(b), Max(b), unit);
}

// One state of the store: N rounds of A then B, the first round thrown away.
bool RunState(const char* title, const Program& a, const Program& b, int rounds, bool verbose, Verdict& verdict) {
    std::vector<Sample> sa, sb;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        // Taking turns lets a slow change in the machine's load fall on both programs alike,
        // rather than on whichever ran last.
        for (const Program* p : {&a, &b}) {
            Sample s = RunOnce(*p);
            if (!s.ok) {
                ++failures;
                std::printf("  round %d %s: FAILED: %s\n", round, p->label, s.error.c_str());
            } else if (verbose) {
                std::printf("  round %d %-9s t0=%.3f visible %.1f painted %.1f splash visible %.1f painted %.1f "
                            "peak %.0f KB private %.0f KB close posted at %.3f exit %.1f ms\n",
                            round, p->label, s.startQpcMs, s.mainVisible, s.mainPainted, s.splashVisible,
                            s.splashPainted, s.peakWsKb, s.privateKb, s.closeQpcMs, s.closeToExit);
            }
            std::fflush(stdout);
            // Failed samples are kept too, so that index i means the same round in both lists; the
            // pairing further down depends on it. Round 0 is left out of the figures, but a
            // failure in it still counts.
            if (round > 0) (p == &a ? sa : sb).push_back(s);
            Sleep(kGapMs);
        }
    }

    const auto visible = [](const Sample& s) { return s.mainVisible; };
    const auto painted = [](const Sample& s) { return s.mainPainted; };
    // The splash times are turned into offsets from the main window's, so a slow process start
    // does not show up in them.
    const auto splashVisible = [](const Sample& s) { return s.splashVisible - s.mainVisible; };
    const auto splashPainted = [](const Sample& s) { return s.splashPainted - s.mainPainted; };
    const auto peak = [](const Sample& s) { return s.peakWsKb; };
    const auto priv = [](const Sample& s) { return s.privateKb; };
    const auto exitMs = [](const Sample& s) { return s.closeToExit; };

    std::printf("\n%s: %zu + %zu rounds measured (1 warm-up round dropped), %d failed runs\n", title,
                Column(sa, visible).size(), Column(sb, visible).size(), failures);
    std::printf("  %-26s %9s %9s   %-13s %-13s\n", "median (min..max)", a.label, b.label, "range a", "range b");
    PrintRow("start-up, window visible", Column(sa, visible), Column(sb, visible), "ms");
    PrintRow("start-up, window painted", Column(sa, painted), Column(sb, painted), "ms");
    PrintRow("splash visible after main", Column(sa, splashVisible), Column(sb, splashVisible), "ms");
    PrintRow("splash painted after main", Column(sa, splashPainted), Column(sb, splashPainted), "ms");
    PrintRow("peak working set", Column(sa, peak), Column(sb, peak), "KB");
    PrintRow("private bytes", Column(sa, priv), Column(sb, priv), "KB");
    PrintRow("WM_CLOSE to exit", Column(sa, exitMs), Column(sb, exitMs), "ms");

    // The same ratio round by round: each a is set against the b started right after it.
    std::vector<double> paired;
    // A round counts only if both of its runs succeeded. With 110 ms for a and 100 ms for b it
    // adds 1.1.
    for (std::size_t i = 0; i < sa.size() && i < sb.size(); ++i)
        if (sa[i].ok && sb[i].ok) paired.push_back(sa[i].mainVisible / sb[i].mainVisible);

    // If b has no good run its median is 0, and the division gives infinity or NaN, neither of
    // which passes a "<=" test. If a has none, the ratio can be 0 and pass, but the failures then
    // make this function return false, and main puts that above the verdict.
    const double startRatio = Median(Column(sa, visible)) / Median(Column(sb, visible));
    const double paintRatio = Median(Column(sa, painted)) / Median(Column(sb, painted));
    const double memRatio = Median(Column(sa, peak)) / Median(Column(sb, peak));
    const double privRatio = Median(Column(sa, priv)) / Median(Column(sb, priv));
    const double closeMs = Median(Column(sa, exitMs));
    const double offset = Median(Column(sa, splashPainted));
    const bool startOk = startRatio <= kStartupRatioTarget;
    const bool memOk = memRatio <= kMemoryRatioTarget;
    const bool privOk = privRatio <= kPrivateRatioTarget;
    const bool closeOk = closeMs <= kCloseTargetMs;
    const bool splashOk = offset <= kSplashOffsetTargetMs;
    std::printf("  start-up ratio a/b (visible)  %.3f  target <= %.2f  %s\n", startRatio, kStartupRatioTarget,
                startOk ? "met" : "MISSED");
    std::printf("  start-up ratio a/b (painted)  %.3f  (for information)\n", paintRatio);
    std::printf("  start-up ratio a/b per round  median %.3f [%.3f..%.3f]  (for information)\n", Median(paired),
                Min(paired), Max(paired));
    std::printf("  peak working set ratio a/b    %.3f  target <= %.2f  %s\n", memRatio, kMemoryRatioTarget,
                memOk ? "met" : "MISSED");
    std::printf("  private bytes ratio a/b       %.3f  target <= %.2f  %s\n", privRatio, kPrivateRatioTarget,
                privOk ? "met" : "MISSED");
    std::printf("  WM_CLOSE to exit of a         median %.1f ms, max %.1f ms  target <= %.0f ms  %s\n", closeMs,
                Max(Column(sa, exitMs)), kCloseTargetMs, closeOk ? "met" : "MISSED");
    std::printf("  splash first paint after main window's first paint: median %.1f ms, max %.1f ms  target <= %.0f ms  %s\n",
                offset, Max(Column(sa, splashPainted)), kSplashOffsetTargetMs, splashOk ? "met" : "MISSED");
    std::fflush(stdout);
    // The painted and the round-by-round ratios are printed but do not enter the verdict. The
    // return value tells only whether all the runs succeeded, so missed targets and failed runs
    // stay apart.
    verdict.Check(startOk && memOk && privOk && closeOk && splashOk);
    return failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using bench::RunPreviewBench;
    int rounds = 16;
    bool verbose = false;
    bool preview = false, withPlayer = false;
    int cpuSeconds = 30, watchSeconds = 120;
    std::string only, panelExe, variantExe;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            // At least two rounds, since the first is thrown away; text that is no number reads as
            // 0 and also becomes 2. The default of 16 leaves 15 measured.
            rounds = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--preview") {
            preview = true;
        } else if (arg == "--preview-player") {
            preview = withPlayer = true;
        } else if (arg == "--preview-seconds" && i + 2 < argc) {
            cpuSeconds = std::max(5, std::atoi(argv[++i]));
            // The watch time is at least the CPU time, so "60 30" becomes 60 and 60.
            watchSeconds = std::max(cpuSeconds, std::atoi(argv[++i]));
        } else if (arg == "--state" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--poll-ms" && i + 1 < argc) {
            g_pollMs = static_cast<DWORD>(std::max(0, std::atoi(argv[++i])));
        } else if (arg == "--panel" && i + 1 < argc) {
            panelExe = argv[++i];
        } else if (arg == "--against-panel" && i + 1 < argc) {
            variantExe = argv[++i];
        } else {
            std::printf("usage: bench_driver [--rounds N] [--verbose] [--state nothing|two-pages]\n"
                        "                    [--poll-ms N] [--panel EXE] [--against-panel EXE]\n"
                        "       bench_driver --preview|--preview-player [--preview-seconds CPU WATCH] [--panel EXE]\n"
                        "  --preview            the display preview's CPU and objects instead of start-up\n"
                        "  --preview-player     the same with a test player answering the preview's queries\n"
                        "  --poll-ms N          wait N ms between two looks at the windows (default 1)\n"
                        "  --panel EXE          measure this build of the panel instead of QuilConfig.exe\n"
                        "  --against-panel EXE  compare with another build of the panel instead of the baseline\n");
            return 2;
        }
    }
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // Has to come before any run, because NowMs multiplies by this value.
    g_tickMs = 1000.0 / static_cast<double>(f.QuadPart);

    const std::string bin = BinDir();
    // A bare file name is looked up beside the driver.
    const auto inBin = [&](const std::string& name) {
        // A name containing a slash, backslash or colon is taken as a path and left as it is.
        return name.find_first_of("\\/:") == std::string::npos ? bin + "\\" + name : name;
    };
    if (!panelExe.empty()) panelExe = inBin(panelExe);
    if (!variantExe.empty()) variantExe = inBin(variantExe);
    // The class names in these entries repeat those the programs register; the baseline's are
    // kMainClass and kSplashClass in bench/baseline.c, and a change there must be made here too.
    const Program panel{"panel", panelExe.empty() ? bin + "\\QuilConfig.exe" : panelExe, "Tfvarlo", "TFormAbout"};
    // A second build of the panel in place of the baseline weighs a change to the panel.
    const Program baseline = variantExe.empty()
                                 ? Program{"baseline", bin + "\\bench_baseline.exe", "BenchBaseline", "BenchSplash"}
                                 : Program{"variant", variantExe, "Tfvarlo", "TFormAbout"};

    std::printf("sizes: %s %lld bytes, gen_quil.dll %lld bytes, %s %lld bytes\n", panel.exe.c_str(),
                FileSize(panel.exe), FileSize(bin + "\\gen_quil.dll"), baseline.exe.c_str(), FileSize(baseline.exe));
    std::printf("a = %s, b = %s; %d rounds each per state, alternating a b a b ...\n", panel.label, baseline.label,
                rounds);
    std::fflush(stdout);

    // Whatever was stored goes back afterwards.
    const raw_store::RawValue saved = raw_store::ReadRaw();

    // The preview has its own measurement and exit code. It puts the stored value back itself
    // because it leaves before the restoring at the end of main, and a value that was absent is
    // deleted rather than written empty.
    if (preview) {
        const int result = RunPreviewBench(panel.exe, cpuSeconds, watchSeconds, withPlayer);
        if (saved.present)
            raw_store::WriteRaw(saved.type, saved.bytes);
        else
            raw_store::DeleteValue();
        return result;
    }

    // Must be alive while the panels run and close, so it is a local of main, and its destructor
    // removes a key it made when main returns.
    const PathKey pathKey;
    Verdict verdict;
    const long long panelSize = FileSize(panel.exe);
    // The limit is 400 * 1024 = 409600 bytes, and a panel that cannot be found counts as missed.
    verdict.Check(panelSize > 0 && panelSize <= kPanelSizeTarget);
    std::printf("panel size %lld bytes  target <= %lld  %s\n", panelSize, kPanelSizeTarget,
                panelSize > 0 && panelSize <= kPanelSizeTarget ? "met" : "MISSED");
    bool allRan = true;
    if (only.empty() || only == "nothing") {
        raw_store::DeleteValue();
        if (!NothingStored()) {
            std::printf("could not clear the stored layout\n");
            return 2;
        }
        // RunState stands on the left of && so that it is called even when an earlier state had
        // failures.
        allRan = RunState("nothing stored", panel, baseline, rounds, verbose, verdict) && allRan;
    }
    if (only.empty() || only == "two-pages") {
        if (!StoreTwoPages()) {
            std::printf("could not store the two-page layout\n");
            return 2;
        }
        allRan = RunState("two-page layout stored", panel, baseline, rounds, verbose, verdict) && allRan;
    }

    if (saved.present)
        raw_store::WriteRaw(saved.type, saved.bytes);
    else
        raw_store::DeleteValue();

    std::printf("\n%s\n", !allRan ? "SOME RUNS FAILED" : verdict.met ? "ALL TARGETS MET" : "TARGETS MISSED");
    // Failed runs give 2 and outrank the targets, because figures from an incomplete set decide
    // nothing. Otherwise 0 means that all targets were met and 1 that at least one was missed.
    return !allRan ? 2 : verdict.met ? 0 : 1;
}
