#include "plugin/fine_timer.h"

#include <string>

#include "plugin/port_library.h"

namespace quil_plugin {

FineTimer::FineTimer() {
    // Looked up at run time: kernel32 has it from Vista on, the flag from Windows 10 1803.
    using CreateFn = HANDLE(WINAPI*)(SECURITY_ATTRIBUTES*, const wchar_t*, DWORD, DWORD);
    const auto create = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateWaitableTimerExW")));
    constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    constexpr DWORD kTimerAllAccess = 0x001F0003;  // TIMER_ALL_ACCESS
    if (create) waitable_ = create(nullptr, nullptr, kHighResolution, kTimerAllAccess);
}

FineTimer::~FineTimer() {
    End();
    if (winmm_) FreeLibrary(winmm_);
    if (waitable_) CloseHandle(waitable_);
}

void FineTimer::Sleep(DWORD ms) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10'000;  // relative, in 100 ns
    if (waitable_ && SetWaitableTimer(waitable_, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(waitable_, INFINITE);
        return;
    }
    Begin();
    ::Sleep(ms);
}

void FineTimer::End() {
    if (held_) end_(1);
    held_ = false;
}

void FineTimer::Begin() {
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

}  // namespace quil_plugin
