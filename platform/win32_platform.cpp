#include "platform/win32_platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "display/clock.h"
#include "player/round.h"
#include "layout/plugin_exports.h"
#include "layout/settings.h"
#include "layout/store_format.h"
#include "win32/handle.h"
#include "win32/local_time.h"
#include "win32/registry.h"

namespace platform {
namespace {

class Win32Lock : public Lock {
public:
    Win32Lock() { InitializeCriticalSection(&section_); }
    ~Win32Lock() override { DeleteCriticalSection(&section_); }
    void Acquire() override { EnterCriticalSection(&section_); }
    void Release() override { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// What the thread and its owner share; the thread keeps it alive after a stop that timed out.
struct WorkerShared {
    WorkerStep step;
    std::atomic<bool> stopping{false};
    win32::UniqueKernelHandle wake{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
};

class Win32Worker : public Worker {
public:
    Win32Worker(std::shared_ptr<WorkerShared> shared, HANDLE thread) : shared_(std::move(shared)), thread_(thread) {}
    ~Win32Worker() override {
        shared_->stopping = true;
        SetEvent(shared_->wake.get());
        WaitForSingleObject(thread_.get(), kWorkerStopMs);
    }

private:
    std::shared_ptr<WorkerShared> shared_;
    win32::UniqueKernelHandle thread_;
};

DWORD WINAPI WorkerMain(void* parameter) {
    std::shared_ptr<WorkerShared> shared;
    {
        auto* handed = static_cast<std::shared_ptr<WorkerShared>*>(parameter);
        shared = std::move(*handed);
        delete handed;
    }
    while (!shared->stopping) {
        const unsigned wait = shared->step(shared->stopping);
        if (shared->stopping) break;
        WaitForSingleObject(shared->wake.get(), wait);
    }
    return 0;
}

}  // namespace

Win32Platform::Win32Platform() : tickLock_(CreateLock()) {}

// Bound at load time through the import library: without the plugin library the panel
// does not start.
uint32_t Win32Platform::LoadRegistry(layout::RecordHeader& header) { return QUIL_LoadRegistry(&header); }

void Win32Platform::SaveRegistry(layout::RecordHeader& header, uint32_t port) { QUIL_SaveRegistry(&header, port); }

// The plugin library shares this C runtime heap.
void* Win32Platform::AllocateBlock(std::size_t bytes) { return std::malloc(bytes); }

void Win32Platform::FreeBlock(void* block) { std::free(block); }

Handle Win32Platform::FindWindowByClass(const char* className) {
    return reinterpret_cast<Handle>(FindWindowA(className, nullptr));
}

unsigned Win32Platform::RegisterMessage(const char* name) { return RegisterWindowMessageA(name); }

// A player whose thread has stopped must not stop the panel with it.
bool Win32Platform::SendMessageTo(Handle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                               static_cast<LPARAM>(lParam), SMTO_NORMAL | SMTO_ABORTIFHUNG, kSendTimeoutMs,
                               &result) != 0;
}

player::Round Win32Platform::QueryPlayer(player::Queries which, const std::function<bool()>& answered) {
    return player::QueryRemote(which, answered);
}

std::unique_ptr<Lock> Win32Platform::CreateLock() { return std::make_unique<Win32Lock>(); }

std::unique_ptr<Worker> Win32Platform::StartWorker(WorkerStep step) {
    auto shared = std::make_shared<WorkerShared>();
    if (!shared->wake) return nullptr;
    shared->step = std::move(step);
    auto* handed = new std::shared_ptr<WorkerShared>(shared);
    HANDLE thread = CreateThread(nullptr, 0, &WorkerMain, handed, 0, nullptr);
    if (!thread) {
        delete handed;
        return nullptr;
    }
    return std::make_unique<Win32Worker>(std::move(shared), thread);
}

void Win32Platform::SetDefaultValueOfExistingKey(const std::string& key, const std::string& value) {
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return;
    win32::UniqueKey opened(raw);
    RegSetValueA(opened.get(), "", REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool Win32Platform::ReadPluginValue(const char* name, uint32_t& type, std::vector<uint8_t>& data) {
    layout::StoredValue value = win32::ReadRegistryValue(HKEY_CURRENT_USER, quil_store::kKeyPath, name, 256);
    if (!value.found) return false;
    type = value.type;
    data = std::move(value.data);
    return true;
}

bool Win32Platform::WritePluginValue(const char* name, uint32_t type, const std::vector<uint8_t>& data) {
    return win32::WriteRegistryValue(HKEY_CURRENT_USER, quil_store::kKeyPath, name, type, data.data(), data.size());
}

// Each value of the key is one port: its data is the port's name, whatever the value is called.
std::vector<std::string> Win32Platform::ListSerialPorts() {
    std::vector<std::string> ports;
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
        return ports;
    win32::UniqueKey key(raw);
    for (DWORD i = 0; i < 1024; ++i) {
        char valueName[256];
        DWORD nameSize = sizeof valueName;
        BYTE data[64];
        DWORD dataSize = sizeof data;
        DWORD type = REG_NONE;
        const LONG rc = RegEnumValueA(key.get(), i, valueName, &nameSize, nullptr, &type, data, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
        layout::StoredValue value{true, type, std::vector<uint8_t>(data, data + dataSize)};
        const auto text = layout::TextFrom(value);
        if (const auto port = text ? layout::SerialPortName(*text) : std::nullopt) ports.push_back(*port);
    }
    std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

bool Win32Platform::PluginRunning() {
    if (HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, layout::kPluginRunningName)) {
        ::CloseHandle(event);
        return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;  // an elevated player's: there, not ours to open
}

std::string Win32Platform::ExecutablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The shell's open verb on a full web address: no console window, and nothing to
// report when no browser answers.
void Win32Platform::OpenWebAddress(const std::string& address) {
    const std::string url = "http://" + address;
    // The shell library is loaded on the first click, not at start-up, where it and the
    // libraries it needs cost time and memory.
    using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell) return;
    if (auto fn = reinterpret_cast<ShellExecuteFn>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteA"))))
        fn(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

MutexResult Win32Platform::CreateNamedMutex(const char* name) {
    HANDLE h = CreateMutexA(nullptr, FALSE, name);
    const bool existed = h && GetLastError() == ERROR_ALREADY_EXISTS;
    return {reinterpret_cast<Handle>(h), existed};
}

void Win32Platform::CloseHandle(Handle handle) { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }

// GetTickCount wraps after 49 days; the preview only needs a clock that never goes back
// while it runs, so the wraps are counted.
uint64_t Win32Platform::TickMs() {
    Locked hold(*tickLock_);
    const DWORD now = GetTickCount();
    if (now < lastTick_) ++tickWraps_;
    lastTick_ = now;
    return (static_cast<uint64_t>(tickWraps_) << 32) | now;
}

ClockTime Win32Platform::LocalTime() {
    SYSTEMTIME s;
    GetLocalTime(&s);
    const display::TimeOfDay t =
        display::TimeOfDayFrom(s.wHour, s.wMinute, s.wSecond, s.wMilliseconds, win32::LocaleTimePattern());
    return ClockTime{t.hour, t.minute, t.second, t.millisecond, t.hours24, t.leadingZero};
}

}  // namespace platform
