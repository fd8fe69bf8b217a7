#include "plugin/output_thread.h"

#include <utility>

#include "module/hd44780.h"
#include "plugin/core/serial_session.h"
#include "plugin/core/settings.h"
#include "plugin/core/status.h"
#include "plugin/lifetime.h"
#include "plugin/serial_port.h"
#include "layout/settings.h"
#include "layout/store_format.h"
#include "win32/clock.h"
#include "win32/registry.h"

namespace quil_plugin {
namespace {

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string SystemFolder() {
    char path[MAX_PATH];
    const UINT n = GetSystemDirectoryA(path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

// The port I/O library that users of parallel-port displays install; all __stdcall.
using Out32Fn = void(__stdcall*)(short port, short value);
using DriverOpenFn = BOOL(__stdcall*)();

int64_t NowUs() { return win32::CounterMicroseconds(); }

struct PortLibrary {
    HMODULE module = nullptr;
    Out32Fn out32 = nullptr;
    DriverOpenFn driverOpen = nullptr;

    // By full path only, from the Plugins folder, the player's folder or the system folder:
    // never the current directory or PATH, where a planted library would run inside the
    // player (elevated, when the player is). Its own imports are looked for beside it.
    void Load(const std::string& folder) {
        if (module) return;
        for (const std::string& place : {folder, FolderOf(ProgramPath()), SystemFolder()}) {
            if (place.empty()) continue;
            const std::string path = place + "\\inpout32.dll";
            const DWORD attributes = GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (module) break;
        }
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

// Sleeps of about a millisecond: the system's default timer of about 15.6 ms would make every
// sleep between bytes that long. A high-resolution waitable timer where the system has one
// (it changes nothing for other programs); else the system timer at 1 ms, asked for only
// while a frame is written, through winmm.dll, which the output thread loads when first
// needed, so that the panel, which maps this library too, never loads it.
class FineTimer {
public:
    FineTimer() {
        // Looked up at run time: kernel32 has it from Vista on, the flag from Windows 10 1803.
        using CreateFn = HANDLE(WINAPI*)(SECURITY_ATTRIBUTES*, const wchar_t*, DWORD, DWORD);
        const auto create = reinterpret_cast<CreateFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateWaitableTimerExW")));
        constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
        constexpr DWORD kTimerAllAccess = 0x001F0003;  // TIMER_ALL_ACCESS
        if (create) waitable_ = create(nullptr, nullptr, kHighResolution, kTimerAllAccess);
    }
    ~FineTimer() {
        End();
        if (winmm_) FreeLibrary(winmm_);
        if (waitable_) CloseHandle(waitable_);
    }
    // Sleeps at least about ms milliseconds, without spinning.
    void Sleep(DWORD ms) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(ms) * 10'000;  // relative, in 100 ns
        if (waitable_ && SetWaitableTimer(waitable_, &due, 0, nullptr, nullptr, FALSE)) {
            WaitForSingleObject(waitable_, INFINITE);
            return;
        }
        Begin();
        ::Sleep(ms);
    }
    void End() {
        if (held_) end_(1);
        held_ = false;
    }

private:
    void Begin() {
        if (held_) return;
        if (!winmm_ && !tried_) {
            tried_ = true;
            const std::string system = SystemFolder();
            if (!system.empty()) winmm_ = LoadLibraryExA((system + "\\winmm.dll").c_str(), nullptr, 0);
            if (winmm_) {
                begin_ = reinterpret_cast<PeriodFn>(reinterpret_cast<void*>(GetProcAddress(winmm_, "timeBeginPeriod")));
                end_ = reinterpret_cast<PeriodFn>(reinterpret_cast<void*>(GetProcAddress(winmm_, "timeEndPeriod")));
            }
        }
        held_ = begin_ && end_ && begin_(1) == 0;  // TIMERR_NOERROR
    }

    using PeriodFn = UINT(WINAPI*)(UINT);
    HMODULE winmm_ = nullptr;
    PeriodFn begin_ = nullptr, end_ = nullptr;
    bool tried_ = false, held_ = false;
    HANDLE waitable_ = nullptr;
};

// The driver's port over Out32 at the stored address.
class InpOutPort : public module::Port {
public:
    explicit InpOutPort(const PortLibrary& library) : library_(library) {}
    // The frame, initialisation or stop has gone out: the timer goes back to what it was.
    void Written() { timer_.End(); }
    void SetAddress(uint32_t address) { address_ = address; }
    void Write(module::Register reg, uint8_t value) override {
        if (library_.out32)
            library_.out32(static_cast<short>(module::RegisterAddress(static_cast<uint16_t>(address_), reg)),
                           static_cast<short>(value));
    }
    // At least us, counted in the counter's own ticks. A wait as long as a byte's execution
    // sleeps (1 ms or more: a step of 21 bytes then takes about 21 ms, well inside a tick, at
    // no CPU); only shorter ones, the enable pulse, and what is left after a sleep spin.
    void WaitMicroseconds(uint32_t us) override {
        const int64_t until = win32::CounterTicks() + win32::TicksForMicroseconds(us);
        if (us >= kSleepFromUs) timer_.Sleep(us < 2000 ? 1 : (us - 1000) / 1000);
        while (win32::CounterTicks() < until) {
        }
    }

private:
    static constexpr uint32_t kSleepFromUs = module::kExecutionUs;
    FineTimer timer_;
    const PortLibrary& library_;
    uint32_t address_ = 0;
};

}  // namespace

bool WriteStatusValue(const std::string& text) {
    return win32::WriteRegistryValue(HKEY_CURRENT_USER, quil_store::kKeyPath, layout::kStatusValue, REG_SZ, text.c_str(),
                                     text.size() + 1);
}

void WriteStatus(const std::string& text) {
    static std::string last;  // only the output thread writes
    if (text != last && WriteStatusValue(text)) last = text;
}

// Everything the thread and the main thread share; the last of the two to let go frees it.
struct OutputThread::Shared {
    explicit Shared(std::string folder) : folder(std::move(folder)) {
        InitializeCriticalSection(&lock);
        wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        running = CreateEventA(nullptr, TRUE, FALSE, layout::kPluginRunningName);
    }
    ~Shared() {
        if (running) CloseHandle(running);
        if (wake) CloseHandle(wake);
        DeleteCriticalSection(&lock);
    }
    void Release() {
        if (InterlockedDecrement(&owners) == 0) delete this;
    }
    void Stop() {
        EnterCriticalSection(&lock);
        stop = true;
        LeaveCriticalSection(&lock);
        SetEvent(wake);
    }
    bool Stopping() {
        EnterCriticalSection(&lock);
        const bool stopping = stop;
        LeaveCriticalSection(&lock);
        return stopping;
    }

    LONG owners = 1;
    const std::string folder;
    CRITICAL_SECTION lock;
    HANDLE wake = nullptr;
    HANDLE running = nullptr;  // the panel's sign that the status is the plugin's own, now
    // Under lock:
    std::optional<ModuleSettings> restart;
    std::optional<display::Frame> frame;
    bool stop = false;
};

OutputThread::OutputThread(std::string pluginFolder) : shared_(new Shared(std::move(pluginFolder))) {}

OutputThread::~OutputThread() {
    if (thread_) {
        shared_->Stop();
        CloseHandle(thread_);
    }
    shared_->Release();
}

bool OutputThread::Begin() {
    if (thread_ || !shared_->wake) return thread_ != nullptr;
    shared_->stop = false;
    InterlockedIncrement(&shared_->owners);  // the thread's share
    thread_ = CreateThread(nullptr, 0, &OutputThread::Main, shared_, 0, nullptr);
    if (!thread_) shared_->Release();
    return thread_ != nullptr;
}

void OutputThread::Restart(const ModuleSettings& module) {
    EnterCriticalSection(&shared_->lock);
    shared_->restart = module;
    LeaveCriticalSection(&shared_->lock);
    SetEvent(shared_->wake);
}

void OutputThread::Show(const display::Frame& frame) {
    EnterCriticalSection(&shared_->lock);
    shared_->frame = frame;
    LeaveCriticalSection(&shared_->lock);
    SetEvent(shared_->wake);
}

bool OutputThread::End(DWORD timeoutMs) {
    if (!thread_) return true;
    shared_->Stop();
    // A thread that does not end in time is stuck in the port library (its driver installs
    // itself on first use, inside the loader): killing it could leave the loader's or the
    // heap's lock held. It goes on with the shared state and ends by itself.
    const bool ended = WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(thread_);
    thread_ = nullptr;
    return ended;
}

DWORD WINAPI OutputThread::Main(void* shared) {
    Shared& s = *static_cast<Shared*>(shared);
    // A thread that an earlier quit left running may still come out of the port library and
    // drive the module: this one starts only once that one has ended.
    if (TakeTheModule(s.wake, [&s] { return s.Stopping(); })) {
        SetEvent(s.wake);  // the notes that came while it waited
        Run(s);
        LeaveTheModule();
    }
    s.Release();
    return 0;
}

void OutputThread::Run(Shared& s) {
    PortLibrary library;
    InpOutPort port(library);
    std::optional<module::Driver> driver;
    SerialPort serialPort([&s] { return s.Stopping(); });
    std::optional<SerialSession> serial;  // the serial module instead of the parallel one
    DWORD serialWaitMs = 0;
    std::optional<display::Frame> latest;
    constexpr DWORD kRefreshMs = 1000;  // the driver's full rewrite comes from these calls
    for (;;) {
        WaitForSingleObject(s.wake, driver ? kRefreshMs : serial ? serialWaitMs : INFINITE);
        EnterCriticalSection(&s.lock);
        const bool stop = s.stop;
        std::optional<ModuleSettings> restart = std::exchange(s.restart, std::nullopt);
        if (s.frame) latest = std::exchange(s.frame, std::nullopt);
        LeaveCriticalSection(&s.lock);

        // A restart still pending at the stop is made first: quit leaves the module cleared
        // and off even when it comes before the module was first driven.
        if (restart) {
            if (driver) driver->Stop();  // the module at the old address goes blank
            driver.reset();
            serial.reset();  // and so does the serial module
            PortState state = PortState::Stopped;
            if (restart->kind == layout::kSerialModule) {
                library.Unload();
                serial.emplace(serialPort, *restart, &WriteStatus);
            } else {
                library.Load(s.folder);
                state = library.State();
                if (state == PortState::Driving && restart->port == 0) state = PortState::NoAddress;
                WriteStatus(StatusText(state, restart->port, restart->ignored));
            }
            if (state == PortState::Driving) {
                port.SetAddress(restart->port);
                driver.emplace(port, restart->delayMultiplier);
                driver->Start();
                port.Written();
            }
        }
        if (stop) break;
        const auto nowMs = static_cast<uint64_t>(NowUs() / 1000);
        if (driver && latest) driver->Show(*latest, nowMs);
        port.Written();
        if (serial) serialWaitMs = serial->Step(nowMs, latest ? &*latest : nullptr);
    }
    if (driver) driver->Stop();
    driver.reset();
    serial.reset();
    library.Unload();
    WriteStatus(StatusText(PortState::Stopped, 0));
}

}  // namespace quil_plugin
