// gen_quil.dll as the player's general-purpose plugin: the header the player asks for, and
// init, config and quit. On the player's main thread a timer on a message-only window of
// ours asks the player and renders; the output thread drives the module. The player's main
// window is subclassed only to see "QUIL_Config", which the panel sends after a save.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "display/clock.h"
#include "plugin/core/core.h"
#include "plugin/core/settings.h"
#include "plugin/core/status.h"
#include "plugin/lifetime.h"
#include "plugin/output_thread.h"
#include "player/round.h"
#include "layout/plugin_exports.h"
#include "layout/settings.h"
#include "layout/store_format.h"
#include "win32/clock.h"
#include "win32/local_time.h"
#include "win32/registry.h"

namespace {

using namespace quil_plugin;

// The plugin's header as the player's SDK documents it for general-purpose plugins: version
// 0x10; the player fills in its main window and our instance before it calls init.
struct PluginHeader {
    int version;
    const char* description;
    int(__cdecl* init)();
    void(__cdecl* config)();
    void(__cdecl* quit)();
    HWND hwndParent;
    HINSTANCE hDllInstance;
};
static_assert(sizeof(PluginHeader) == 28, "seven 32-bit fields");

int __cdecl Init();
void __cdecl Config();
void __cdecl Quit();

PluginHeader header = {0x10, "QUIL Display Plugin " QUIL_PROGRAM_VERSION, &Init, &Config, &Quit, nullptr, nullptr};

constexpr const char* kTimerClass = "QUIL_PluginTimer";
constexpr UINT_PTR kTimerId = 1;
constexpr DWORD kOutputEndMs = 900;  // quit as a whole stays within a second

// This library's handle and folder, and the message filter's calls, are looked up once, at
// the first init: a lookup goes into the system's loader, which an output thread left
// running in the port library's load may hold at a later init or quit.
HMODULE ThisModule() {
    static HMODULE self = nullptr;
    if (!self)
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&header), &self);
    return self;
}

std::string ModuleFolder() {
    static char folder[MAX_PATH] = {};
    static bool found = false;
    if (!found) {
        char path[MAX_PATH];
        const DWORD n = GetModuleFileNameA(ThisModule(), path, MAX_PATH);
        const std::string file(path, n < MAX_PATH ? n : 0);
        const std::size_t slash = file.find_last_of("\\/");
        if (slash != std::string::npos) file.copy(folder, slash);
        found = true;
    }
    return folder;
}

layout::StoredValue ReadOwnValue(const char* name) {
    return win32::ReadRegistryValue(HKEY_CURRENT_USER, quil_store::kKeyPath, name);
}

class PlayerEnvironment : public Environment {
public:
    explicit PlayerEnvironment(HWND player) : player_(player) {}

    // The layout through the library's own load, then the plugin's two values.
    Settings ReadSettings() override {
        layout::RecordHeader loaded{0, nullptr};
        const uint32_t port = QUIL_LoadRegistry(&loaded);
        const Settings settings = SettingsFrom(port, loaded, &ReadOwnValue);
        std::free(loaded.pages);
        return settings;
    }
    player::Answers AskPlayer() override { return player::QueryInProcess(player_); }
    uint64_t TickMs() override { return win32::CounterMilliseconds(); }
    display::TimeOfDay LocalTime() override {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return display::TimeOfDayFrom(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, win32::LocaleTimePattern());
    }

private:
    HWND player_;
};

struct Running {
    explicit Running(HWND player) : player(player), environment(player), output(ModuleFolder(), player), core(environment, output) {}
    HWND player;
    PlayerEnvironment environment;
    OutputThread output;
    PluginCore core;
    HWND timerWindow = nullptr;
    UINT reloadMessage = 0;
};

// Plain pointers, so that no destructor of ours runs when the library goes: between init and
// quit the library holds a reference to itself (SelfHold), so a player that unloads it
// without quit leaves the timer, the subclass and the output thread in code that stays loaded.
Running* running = nullptr;
// The procedure we replaced and the window; kept past quit, for a subclass that could not be
// undone: ours then stays in the chain, and a later init must not subclass again.
WNDPROC previousProc = nullptr;
HWND subclassed = nullptr;
bool previousUnicode = false;

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const CallThrough call(SelfHold());  // a quit from inside this call must not unload us under it
    if (running && msg == running->reloadMessage && msg != 0) running->core.Reload();
    return previousUnicode ? CallWindowProcW(previousProc, hwnd, msg, wParam, lParam)
                           : CallWindowProcA(previousProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kTimerId && running) {
        running->core.Tick();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Subclass(HWND player) {
    if (previousProc && subclassed == player && IsWindow(player)) return;  // still in its chain
    subclassed = player;
    previousUnicode = IsWindowUnicode(player) != FALSE;
    const LONG_PTR ours = reinterpret_cast<LONG_PTR>(&PlayerProc);
    previousProc = reinterpret_cast<WNDPROC>(previousUnicode ? SetWindowLongPtrW(player, GWLP_WNDPROC, ours)
                                                             : SetWindowLongPtrA(player, GWLP_WNDPROC, ours));
}

// Puts the player's procedure back when ours is still the one it calls. When someone
// subclassed after us, ours stays in their chain: the library then stays loaded for good, so
// that chain never calls into a library that is gone.
void Unsubclass(HWND player) {
    if (!previousProc || !IsWindow(player)) return;
    const LONG_PTR now =
        previousUnicode ? GetWindowLongPtrW(player, GWLP_WNDPROC) : GetWindowLongPtrA(player, GWLP_WNDPROC);
    if (now == reinterpret_cast<LONG_PTR>(&PlayerProc)) {
        const LONG_PTR back = reinterpret_cast<LONG_PTR>(previousProc);
        previousUnicode ? SetWindowLongPtrW(player, GWLP_WNDPROC, back) : SetWindowLongPtrA(player, GWLP_WNDPROC, back);
        previousProc = nullptr;
        subclassed = nullptr;
        return;
    }
    SelfHold().KeepForGood();
}

// A player started as administrator (as the port library's driver needs once) drops window
// messages from the panel, which is not: let the panel's "QUIL_Config" and the player's query
// message through. Looked up at run time: the calls exist from Windows 7 and Vista on.
void AllowPanelMessages(HWND player, UINT reload) {
    using FilterWindow = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    using FilterProcess = BOOL(WINAPI*)(UINT, DWORD);
    static FilterWindow forWindow = nullptr;
    static FilterProcess forProcess = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        if (const HMODULE user32 = GetModuleHandleA("user32.dll")) {
            forWindow = reinterpret_cast<FilterWindow>(
                reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
            forProcess = reinterpret_cast<FilterProcess>(
                reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")));
        }
    }
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW, and MSGFLT_ADD for the older call
    for (const UINT message : {reload, static_cast<UINT>(WM_USER)}) {
        if (forWindow)
            forWindow(player, message, kAllow, nullptr);
        else if (forProcess)
            forProcess(message, kAllow);
    }
}

HWND CreateTimerWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &TimerProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kTimerClass;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, kTimerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (hwnd && !SetTimer(hwnd, kTimerId, kTickMs, nullptr)) {
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    if (!hwnd) UnregisterClassA(kTimerClass, wc.hInstance);
    return hwnd;
}

int __cdecl Init() {
    if (running) return 0;
    SelfHold().Init();  // before the output thread first loads the port library
    running = new Running(header.hwndParent);
    running->timerWindow = CreateTimerWindow();
    if (IsWindow(header.hwndParent)) {
        running->reloadMessage = RegisterWindowMessageA(layout::kConfigMessageName);
        AllowPanelMessages(header.hwndParent, running->reloadMessage);
        Subclass(header.hwndParent);
    }
    // Last: from here on the output thread may be inside the port library's load.
    running->output.Begin();
    running->core.Start();
    return 0;
}

void __cdecl Quit() {
    if (!running) return;
    if (running->timerWindow) {
        KillTimer(running->timerWindow, kTimerId);
        DestroyWindow(running->timerWindow);
        UnregisterClassA(kTimerClass, ThisModule());
    }
    Unsubclass(running->player);
    // A thread that did not end goes on in this library's code: it stays loaded for good, on
    // the reference init took, without entering the loader that the thread may hold.
    if (!running->output.End(kOutputEndMs)) {
        SelfHold().KeepForGood();
        const ModuleSettings& module = running->core.Module();
        WriteStatusValue(module.kind == layout::kSerialModule ? SerialStatusText(SerialState::Stuck, module.serialPort, 0)
                                                              : StatusText(PortState::Stuck, 0));
    }
    delete running;
    running = nullptr;
    // The player's own reference remains while it calls quit, so this never unloads us here.
    SelfHold().Quit();
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path the panel records at every close, else QuilConfig.exe beside this library.
std::string PanelPath() {
    const std::optional<std::string> recorded =
        layout::TextFrom(win32::ReadRegistryValue(HKEY_LOCAL_MACHINE, layout::kPanelPathKey, nullptr, MAX_PATH));
    if (recorded && IsFile(*recorded)) return *recorded;
    const std::string beside = ModuleFolder() + "\\QuilConfig.exe";
    return IsFile(beside) ? beside : std::string();
}

// The panel's main window, when a panel runs: one panel at a time, and a second copy ends
// silently, so Configure brings the open one to the front instead.
bool RaiseOpenPanel() {
    const HWND open = FindWindowA(layout::kPanelWindowClass, nullptr);
    if (!open) return false;
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    const HWND front = GetLastActivePopup(open);  // a dialog of the panel's, when one is up
    SetForegroundWindow(front ? front : open);
    return true;
}

void __cdecl Config() {
    if (RaiseOpenPanel()) return;
    const std::string panel = PanelPath();
    if (!panel.empty()) {
        std::string command = "\"" + panel + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(panel.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            return;
        }
    }
    const std::string text = "The configuration panel QuilConfig.exe was not found. The setup program puts it into " +
                             ModuleFolder() +
                             ", beside gen_quil.dll; run the setup again, or start QuilConfig.exe from where you "
                             "put it once, so the plugin finds it from then on.";
    MessageBoxA(header.hwndParent, text.c_str(), "QUIL Display Plugin", MB_OK | MB_ICONWARNING);
}

}  // namespace

extern "C" __declspec(dllexport) PluginHeader* __cdecl winampGetGeneralPurposePlugin() { return &header; }
