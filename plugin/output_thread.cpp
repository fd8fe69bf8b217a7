#include "plugin/output_thread.h"

#include <utility>

#include "module/hd44780.h"
#include "plugin/core/settings.h"
#include "plugin/core/status.h"
#include "layout/settings.h"
#include "layout/store_format.h"
#include "win32/clock.h"

namespace quil_plugin {
namespace {

// The port I/O library that users of parallel-port displays install; all __stdcall.
using Out32Fn = void(__stdcall*)(short port, short value);
using DriverOpenFn = BOOL(__stdcall*)();

int64_t NowUs() { return win32::CounterMicroseconds(); }

struct PortLibrary {
    HMODULE module = nullptr;
    Out32Fn out32 = nullptr;
    DriverOpenFn driverOpen = nullptr;

    // The Plugins folder first, else the normal search path.
    void Load(const std::string& folder) {
        if (module) return;
        const std::string beside = folder + "\\inpout32.dll";
        if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) module = LoadLibraryA(beside.c_str());
        if (!module) module = LoadLibraryA("inpout32.dll");
        if (!module) return;
        out32 = reinterpret_cast<Out32Fn>(reinterpret_cast<void*>(GetProcAddress(module, "Out32")));
        driverOpen = reinterpret_cast<DriverOpenFn>(reinterpret_cast<void*>(GetProcAddress(module, "IsInpOutDriverOpen")));
        if (!out32) Unload();  // not the port library
    }
    void Unload() {
        if (module) FreeLibrary(module);
        *this = PortLibrary{};
    }
    PortState State() const {
        if (!module) return PortState::NoLibrary;
        if (driverOpen && !driverOpen()) return PortState::NoDriver;
        return PortState::Driving;
    }
};

// The driver's port over Out32 at the stored address.
class InpOutPort : public module::Port {
public:
    explicit InpOutPort(const PortLibrary& library) : library_(library) {}
    void SetAddress(uint32_t address) { address_ = address; }
    void Write(module::Register reg, uint8_t value) override {
        if (library_.out32)
            library_.out32(static_cast<short>(module::RegisterAddress(static_cast<uint16_t>(address_), reg)),
                           static_cast<short>(value));
    }
    // At least us, counted in the counter's own ticks: long waits sleep most of the time, the
    // rest spins, as the system's sleep is coarse.
    void WaitMicroseconds(uint32_t us) override {
        const int64_t until = win32::CounterTicks() + win32::TicksForMicroseconds(us);
        if (us >= 3000) Sleep((us - 2000) / 1000);
        while (win32::CounterTicks() < until) {
        }
    }

private:
    const PortLibrary& library_;
    uint32_t address_ = 0;
};

}  // namespace

void WriteStatus(const std::string& text) {
    static std::string last;  // only the output thread writes
    if (text == last) return;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, quil_store::kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    if (RegSetValueExA(key, layout::kStatusValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS)
        last = text;
    RegCloseKey(key);
}

OutputThread::OutputThread(std::string pluginFolder) : folder_(std::move(pluginFolder)) {
    InitializeCriticalSection(&lock_);
    wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

OutputThread::~OutputThread() {
    End(1000);
    if (wake_) CloseHandle(wake_);
    DeleteCriticalSection(&lock_);
}

bool OutputThread::Begin() {
    if (thread_ || !wake_) return thread_ != nullptr;
    stop_ = false;
    thread_ = CreateThread(nullptr, 0, &OutputThread::Main, this, 0, nullptr);
    return thread_ != nullptr;
}

void OutputThread::Restart(const ModuleSettings& module) {
    EnterCriticalSection(&lock_);
    restart_ = module;
    LeaveCriticalSection(&lock_);
    SetEvent(wake_);
}

void OutputThread::Show(const display::Frame& frame) {
    EnterCriticalSection(&lock_);
    frame_ = frame;
    LeaveCriticalSection(&lock_);
    SetEvent(wake_);
}

bool OutputThread::End(DWORD timeoutMs) {
    if (!thread_) return true;
    EnterCriticalSection(&lock_);
    stop_ = true;
    LeaveCriticalSection(&lock_);
    SetEvent(wake_);
    const bool ended = WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
    // A thread still inside this library when it is unloaded would crash the player; one
    // that did not end in time is stuck in the port library, and goes.
    if (!ended) TerminateThread(thread_, 1);
    CloseHandle(thread_);
    thread_ = nullptr;
    return ended;
}

DWORD WINAPI OutputThread::Main(void* self) {
    static_cast<OutputThread*>(self)->Run();
    return 0;
}

void OutputThread::Run() {
    PortLibrary library;
    InpOutPort port(library);
    std::optional<module::Driver> driver;
    std::optional<display::Frame> latest;
    constexpr DWORD kRefreshMs = 1000;  // the driver's full rewrite comes from these calls
    for (;;) {
        WaitForSingleObject(wake_, driver ? kRefreshMs : INFINITE);
        EnterCriticalSection(&lock_);
        const bool stop = stop_;
        std::optional<ModuleSettings> restart = std::exchange(restart_, std::nullopt);
        if (frame_) latest = std::exchange(frame_, std::nullopt);
        LeaveCriticalSection(&lock_);

        // A restart still pending at the stop is made first: quit leaves the module cleared
        // and off even when it comes before the module was first driven.
        if (restart) {
            if (driver) driver->Stop();  // the module at the old address goes blank
            driver.reset();
            library.Load(folder_);
            PortState state = library.State();
            if (state == PortState::Driving && restart->port == 0) state = PortState::NoAddress;
            WriteStatus(StatusText(state, restart->port));
            if (state == PortState::Driving) {
                port.SetAddress(restart->port);
                driver.emplace(port, restart->delayMultiplier);
                driver->Start();
            }
        }
        if (stop) break;
        if (driver && latest) driver->Show(*latest, static_cast<uint64_t>(NowUs() / 1000));
    }
    if (driver) driver->Stop();
    driver.reset();
    library.Unload();
    WriteStatus(StatusText(PortState::Stopped, 0));
}

}  // namespace quil_plugin
