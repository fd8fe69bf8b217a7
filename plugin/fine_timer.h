// Sleeps of about a millisecond for the waits between a module's bytes: the system's default
// timer of about 15.6 ms would make every such sleep that long. Win32 only.
#pragma once

#include <windows.h>

namespace quil_plugin {

// A high-resolution waitable timer where the system has one (it changes nothing for other
// programs); else the system timer at 1 ms, asked for only while a frame is written, through
// winmm.dll, which is loaded when first needed, so that the panel, which maps this library
// too, never loads it.
class FineTimer {
public:
    FineTimer();
    ~FineTimer();
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;
    // Sleeps at least about ms milliseconds, without spinning.
    void Sleep(DWORD ms);
    // A frame has gone out: the system timer goes back to what it was.
    void End();

private:
    void Begin();

    using PeriodFn = UINT(WINAPI*)(UINT);
    HMODULE winmm_ = nullptr;
    PeriodFn begin_ = nullptr, end_ = nullptr;
    bool tried_ = false, held_ = false;
    HANDLE waitable_ = nullptr;
};

}  // namespace quil_plugin
