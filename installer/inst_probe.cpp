// Helper of installer/test_installer.sh, run under Wine: reads what the setup left behind
// (registry values, version resources, the manifest, the Start-menu folder) and runs
// programs with bounded waits, ending only the processes it started itself.
//
//   inst_probe reg-get ROOT KEY [NAME]          value (default value without NAME): REG_SZ as
//                                               text, REG_DWORD in decimal, REG_BINARY in hex;
//                                               exit 3 no such key, 4 no such value, 5 other type
//   inst_probe reg-set ROOT KEY NAME sz|hex DATA  NAME "" is the default value
//   inst_probe reg-del ROOT KEY                 the key and everything under it
//   inst_probe version FILE                     the version resource, one NAME=VALUE a line
//   inst_probe manifest FILE                    the RT_MANIFEST resource 1
//   inst_probe folder programs|program-files    the all-users Start-menu programs folder, or
//                                               the 32-bit programs folder
//   inst_probe run MS COMMANDLINE               runs it and waits for it and every process it
//                                               starts; exit = its exit code, 124 on timeout
//   inst_probe panel MS EXE                     starts the panel, closes it with WM_CLOSE once
//                                               it is ready; exit = its exit code, 124 on timeout
//   inst_probe with-window CLASS MS COMMANDLINE  run, while a window of that class exists
//   inst_probe second-copy MS SETUP             a setup runs while another one shows its first
//                                               page; prints what the second copies did
//   inst_probe walk MS COMMANDLINE              runs an interactive setup, pressing Next (and at
//                                               last Finish) on every page; prints each page's
//                                               texts as page=TEXTS; exit = its exit code
// ROOT is HKLM or HKCU. Exit 2 on a usage or system error.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTimedOut = 124;
constexpr int kError = 2;

int Error(const char* what) {
    std::fprintf(stderr, "inst_probe: %s (error %lu)\n", what, GetLastError());
    return kError;
}

bool RootOf(const char* name, HKEY& root) {
    if (std::strcmp(name, "HKLM") == 0) root = HKEY_LOCAL_MACHINE;
    else if (std::strcmp(name, "HKCU") == 0) root = HKEY_CURRENT_USER;
    else return false;
    return true;
}

// ---- Registry

int RegGet(HKEY root, const char* path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 3;
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size + 2);
    if (rc == ERROR_SUCCESS) rc = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return 4;
    if (type == REG_SZ) {
        // Stored strings need not carry their terminator.
        std::string text(reinterpret_cast<const char*>(data.data()), size);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        std::printf("%s\n", text.c_str());
    } else if (type == REG_DWORD && size == 4) {
        DWORD v;
        std::memcpy(&v, data.data(), 4);
        std::printf("%lu\n", v);
    } else if (type == REG_BINARY) {
        for (DWORD i = 0; i < size; ++i) std::printf("%02x", data[i]);
        std::printf("\n");
    } else {
        return 5;
    }
    return 0;
}

int RegSet(HKEY root, const char* path, const char* name, const char* kind, const char* text) {
    std::vector<BYTE> data;
    DWORD type;
    if (std::strcmp(kind, "sz") == 0) {
        type = REG_SZ;
        data.assign(text, text + std::strlen(text) + 1);
    } else if (std::strcmp(kind, "hex") == 0) {
        type = REG_BINARY;
        const std::size_t n = std::strlen(text);
        if (n % 2) return Error("odd number of hex digits");
        for (std::size_t i = 0; i < n; i += 2) {
            const char pair[3] = {text[i], text[i + 1], 0};
            char* end = nullptr;
            const unsigned long byte = std::strtoul(pair, &end, 16);
            if (*end) return Error("not a hex digit");
            data.push_back(static_cast<BYTE>(byte));
        }
    } else {
        return Error("kind is sz or hex");
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return Error("cannot create the key");
    const LONG rc = RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 0 : Error("cannot set the value");
}

int RegDel(HKEY root, const char* path) {
    const DWORD rc = SHDeleteKeyA(root, path);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? 0 : Error("cannot delete the key");
}

// ---- Resources

int Version(const char* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0) return Error("no version resource");
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoA(file, 0, size, data.data())) return Error("cannot read the version resource");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || len < sizeof *fixed)
        return Error("no fixed version block");
    std::printf("Fixed=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
                fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
    std::printf("FixedProduct=%lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
                fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
                fixed->dwProductVersionLS & 0xFFFF);
    const char* kind = fixed->dwFileType == VFT_APP ? "app" : fixed->dwFileType == VFT_DLL ? "dll" : "other";
    std::printf("FileType=%s\n", kind);

    // Every translation the resource lists, with the strings of each.
    WORD* translations = nullptr;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &len))
        return Error("no translation list");
    static const char* const kNames[] = {"CompanyName",      "FileDescription", "FileVersion",
                                         "InternalName",     "LegalCopyright",  "OriginalFilename",
                                         "ProductName",      "ProductVersion"};
    for (UINT t = 0; t + 4 <= len; t += 4) {
        const WORD lang = translations[t / 2], codepage = translations[t / 2 + 1];
        std::printf("Translation=%04x%04x\n", lang, codepage);
        for (const char* name : kNames) {
            char query[128];
            std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", lang, codepage, name);
            char* value = nullptr;
            UINT n = 0;
            if (VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &n) && value)
                std::printf("%s=%s\n", name, value);
        }
    }
    return 0;
}

int Manifest(const char* file) {
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return Error("cannot open the file");
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    int rc = 0;
    if (!res) {
        rc = Error("no manifest resource 1");
    } else {
        const DWORD size = SizeofResource(module, res);
        const void* bytes = LockResource(LoadResource(module, res));
        if (!bytes) rc = Error("cannot load the manifest");
        else std::fwrite(bytes, 1, size, stdout);
    }
    FreeLibrary(module);
    return rc;
}

int KnownFolder(const std::string& which) {
    int csidl;
    if (which == "programs") csidl = CSIDL_COMMON_PROGRAMS;
    else if (which == "program-files") csidl = CSIDL_PROGRAM_FILES;
    else return Error("no such folder name");
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, csidl, nullptr, 0, path) != S_OK) return Error("no folder");
    std::printf("%s\n", path);
    return 0;
}

// ---- Processes

// Sleeps, serving this thread's messages: a window of ours must not stall a sender.
void PumpFor(DWORD ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A started process tree: a job holds the process and whatever it starts, so the wait
// covers an uninstaller's copy of itself, and a timeout ends only these processes.
class Started {
public:
    ~Started() {
        if (job_) {
            TerminateJobObject(job_, kTimedOut);
            CloseHandle(job_);
        }
        if (pi_.hProcess) CloseHandle(pi_.hProcess);
        if (pi_.hThread) CloseHandle(pi_.hThread);
    }
    bool Start(const std::string& commandLine) {
        // Under Wine the first window of a session starts the desktop process; started
        // from inside the job it would count as ours and never end.
        GetDesktopWindow();
        job_ = CreateJobObjectA(nullptr, nullptr);
        if (!job_) return false;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string cmd = commandLine;
        if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                            &pi_))
            return false;
        const bool assigned = AssignProcessToJobObject(job_, pi_.hProcess);
        ResumeThread(pi_.hThread);
        return assigned;
    }
    DWORD Pid() const { return pi_.dwProcessId; }
    // Names the job's processes that still run, for the timeout message.
    std::string Remaining() const {
        struct {
            JOBOBJECT_BASIC_PROCESS_ID_LIST list;
            ULONG_PTR more[63];
        } ids{};
        if (!QueryInformationJobObject(job_, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return "?";
        std::string out;
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList && i < 64; ++i) {
            const DWORD pid = static_cast<DWORD>(ids.list.ProcessIdList[i]);
            std::string name = "?";
            PROCESSENTRY32 e{};
            e.dwSize = sizeof e;
            for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e))
                if (e.th32ProcessID == pid) name = e.szExeFile;
            out += " " + name + "(" + std::to_string(pid) + ")";
        }
        CloseHandle(snap);
        return out;
    }
    // Waits until every process of the job has ended.
    bool WaitAll(DWORD timeoutMs) {
        const DWORD start = GetTickCount();
        for (;;) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
            if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr))
                return false;
            if (info.ActiveProcesses == 0) return true;
            if (GetTickCount() - start >= timeoutMs) return false;
            PumpFor(50);
        }
    }
    bool WaitMain(DWORD timeoutMs) { return WaitForSingleObject(pi_.hProcess, timeoutMs) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = kError;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

private:
    HANDLE job_ = nullptr;
    PROCESS_INFORMATION pi_{};
};

std::string ClassOf(HWND hwnd) {
    char buf[256];
    const int n = GetClassNameA(hwnd, buf, sizeof buf);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string TextOf(HWND hwnd) {
    char buf[1024];
    const LRESULT n = SendMessageA(hwnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The first visible top-level window of a process, of one class when asked.
struct TopSearch {
    DWORD pid;
    const char* cls;
    HWND found;
};

BOOL CALLBACK MatchTop(HWND hwnd, LPARAM lp) {
    auto* d = reinterpret_cast<TopSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != d->pid || !IsWindowVisible(hwnd)) return TRUE;
    if (d->cls && ClassOf(hwnd) != d->cls) return TRUE;
    d->found = hwnd;
    return FALSE;
}

HWND TopWindow(DWORD pid, const char* cls) {
    TopSearch d{pid, cls, nullptr};
    EnumWindows(&MatchTop, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

HWND WaitTopWindow(DWORD pid, const char* cls, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND h = TopWindow(pid, cls)) return h;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(50);
    }
}

// The texts of a dialog's static controls, joined by " | ".
BOOL CALLBACK CollectStatic(HWND child, LPARAM lp) {
    auto* out = reinterpret_cast<std::string*>(lp);
    if (ClassOf(child) != "Static") return TRUE;
    const std::string text = TextOf(child);
    if (text.empty()) return TRUE;
    if (!out->empty()) *out += " | ";
    *out += text;
    return TRUE;
}

std::string StaticTexts(HWND dialog) {
    std::string out;
    EnumChildWindows(dialog, &CollectStatic, reinterpret_cast<LPARAM>(&out));
    return out;
}

int Run(DWORD timeoutMs, const char* commandLine) {
    Started p;
    if (!p.Start(commandLine)) return Error("cannot start the command");
    if (!p.WaitAll(timeoutMs)) {
        std::fprintf(stderr, "inst_probe: '%s' still runs after %lu ms:%s\n", commandLine, timeoutMs,
                     p.Remaining().c_str());
        return kTimedOut;
    }
    return static_cast<int>(p.ExitCode());
}

int Panel(DWORD timeoutMs, const char* exe) {
    Started p;
    if (!p.Start(std::string("\"") + exe + "\"")) return Error("cannot start the panel");
    const DWORD start = GetTickCount();
    HWND main = WaitTopWindow(p.Pid(), "Tfvarlo", timeoutMs);
    if (!main) {
        std::fprintf(stderr, "inst_probe: the panel showed no window\n");
        return kTimedOut;
    }
    // The splash follows the window, covers it for a few seconds and disables it meanwhile.
    WaitTopWindow(p.Pid(), "TFormAbout", 5000);
    while (TopWindow(p.Pid(), "TFormAbout") || !IsWindowEnabled(main)) {
        if (GetTickCount() - start >= timeoutMs) return kTimedOut;
        Sleep(50);
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    const DWORD used = GetTickCount() - start;
    if (!p.WaitMain(timeoutMs > used ? timeoutMs - used : 0)) {
        std::fprintf(stderr, "inst_probe: the panel did not close\n");
        return kTimedOut;
    }
    return static_cast<int>(p.ExitCode());
}

// One setup stays on its first page; then a silent and an interactive copy start. Prints
// first=shown, silent=EXITCODE, box=TEXTS of the interactive copy's first window and
// interactive=EXITCODE after that window's OK.
int SecondCopy(DWORD timeoutMs, const char* setup) {
    const std::string quoted = std::string("\"") + setup + "\"";
    Started first;
    if (!first.Start(quoted)) return Error("cannot start the setup");
    if (!WaitTopWindow(first.Pid(), nullptr, timeoutMs)) {
        std::printf("first=none\n");
        return 0;
    }
    std::printf("first=shown\n");

    Started silent;
    if (!silent.Start(quoted + " /S")) return Error("cannot start the silent setup");
    if (silent.WaitAll(timeoutMs)) std::printf("silent=%lu\n", silent.ExitCode());
    else std::printf("silent=running\n");

    Started interactive;
    if (!interactive.Start(quoted)) return Error("cannot start the setup");
    if (HWND box = WaitTopWindow(interactive.Pid(), nullptr, timeoutMs)) {
        std::printf("box=%s\n", StaticTexts(box).c_str());
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        if (interactive.WaitAll(timeoutMs)) std::printf("interactive=%lu\n", interactive.ExitCode());
        else std::printf("interactive=running\n");
    } else {
        std::printf("box=none\n");
    }
    std::fflush(stdout);
    // Each Started ends its own processes as it goes out of scope, the first setup too.
    return 0;
}

// The texts of a page's labels and buttons (its radio buttons too), joined by " | ", each on
// one line.
BOOL CALLBACK CollectPageText(HWND child, LPARAM lp) {
    auto* out = reinterpret_cast<std::string*>(lp);
    const std::string cls = ClassOf(child);
    if ((cls != "Static" && cls != "Button") || !IsWindowVisible(child)) return TRUE;
    std::string text = TextOf(child);
    if (text.empty()) return TRUE;
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    if (!out->empty()) *out += " | ";
    *out += text;
    return TRUE;
}

// Presses the default button (Next, Install, Finish: ID 1) of each page once its texts are
// new, so every page is printed once before it goes.
int Walk(DWORD timeoutMs, const char* commandLine) {
    Started p;
    if (!p.Start(commandLine)) return Error("cannot start the setup");
    const DWORD start = GetTickCount();
    std::string pressedOn;
    while (!p.WaitMain(0)) {
        if (GetTickCount() - start >= timeoutMs) {
            std::fprintf(stderr, "inst_probe: the setup did not end\n");
            return kTimedOut;
        }
        PumpFor(100);
        HWND top = TopWindow(p.Pid(), nullptr);
        HWND next = top ? GetDlgItem(top, 1) : nullptr;
        if (!next || !IsWindowEnabled(next)) continue;
        std::string texts;
        EnumChildWindows(top, &CollectPageText, reinterpret_cast<LPARAM>(&texts));
        if (texts == pressedOn) continue;
        // A page fills its texts after it shows: it is read once they hold still.
        PumpFor(250);
        std::string again;
        EnumChildWindows(top, &CollectPageText, reinterpret_cast<LPARAM>(&again));
        if (again != texts) continue;
        std::printf("page=%s\n", texts.c_str());
        std::fflush(stdout);
        pressedOn = texts;
        PostMessageA(top, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(next));
    }
    return static_cast<int>(p.ExitCode());
}

// Runs the command while a top-level window of the class exists, as a running program
// would show it.
int WithWindow(const char* cls, DWORD timeoutMs, const char* commandLine) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = cls;
    if (!RegisterClassA(&wc)) return Error("cannot register the window class");
    HWND hwnd = CreateWindowExA(0, cls, "inst_probe", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (!hwnd) return Error("cannot create the window");
    const int rc = Run(timeoutMs, commandLine);
    DestroyWindow(hwnd);
    return rc;
}

DWORD Millis(const char* text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
    // Plain line ends: the shell reads this output.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string cmd = argc > 1 ? argv[1] : "";
    HKEY root = nullptr;
    if (cmd == "reg-get" && (argc == 4 || argc == 5) && RootOf(argv[2], root))
        return RegGet(root, argv[3], argc == 5 ? argv[4] : nullptr);
    if (cmd == "reg-set" && argc == 7 && RootOf(argv[2], root))
        return RegSet(root, argv[3], argv[4][0] ? argv[4] : nullptr, argv[5], argv[6]);
    if (cmd == "reg-del" && argc == 4 && RootOf(argv[2], root)) return RegDel(root, argv[3]);
    if (cmd == "version" && argc == 3) return Version(argv[2]);
    if (cmd == "manifest" && argc == 3) return Manifest(argv[2]);
    if (cmd == "folder" && argc == 3) return KnownFolder(argv[2]);
    if (cmd == "run" && argc == 4) return Run(Millis(argv[2]), argv[3]);
    if (cmd == "panel" && argc == 4) return Panel(Millis(argv[2]), argv[3]);
    if (cmd == "with-window" && argc == 5) return WithWindow(argv[2], Millis(argv[3]), argv[4]);
    if (cmd == "second-copy" && argc == 4) return SecondCopy(Millis(argv[2]), argv[3]);
    if (cmd == "walk" && argc == 4) return Walk(Millis(argv[2]), argv[3]);
    std::fprintf(stderr, "inst_probe: unknown command or wrong arguments (see inst_probe.cpp)\n");
    return kError;
}
