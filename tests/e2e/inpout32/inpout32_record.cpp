// A port I/O library of the tests' own, under the name the plugin looks for: it reaches no
// port, it records every write with its time (the performance counter's own ticks, the same
// clock in every process, unrounded), so a test can replay them into the chip model and
// measure every wait exactly, and the thread of each write. Never installed.
// QUIL_TEST_INPOUT_DRIVER=closed makes it say that its driver is not running;
// QUIL_TEST_INPOUT_HANG_MS=N makes the first write take N ms, as a driver that installs itself
// on first use can; QUIL_TEST_INPOUT_LOAD_HANG_MS=N makes its first load in the process take
// N ms (inside the system's loader, which no other thread enters meanwhile).
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Write {
    int64_t ticks;
    uint16_t port;
    uint16_t value;
    uint32_t thread;
};

constexpr int kMaxWrites = 1 << 20;
Write* writes = nullptr;
volatile LONG count = 0;

int64_t NowTicks() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

}  // namespace

extern "C" {

void __stdcall Out32(short port, short value) {
    if (!writes) return;
    static volatile LONG first = 1;
    if (InterlockedExchange(&first, 0))
        if (const char* hang = std::getenv("QUIL_TEST_INPOUT_HANG_MS")) Sleep(static_cast<DWORD>(std::atoi(hang)));
    const LONG at = InterlockedIncrement(&count) - 1;
    if (at >= kMaxWrites) return;
    writes[at] = Write{NowTicks(), static_cast<uint16_t>(port), static_cast<uint16_t>(value & 0xFF),
                       static_cast<uint32_t>(GetCurrentThreadId())};
}

short __stdcall Inp32(short) { return 0xFF; }

BOOL __stdcall IsInpOutDriverOpen() {
    const char* driver = std::getenv("QUIL_TEST_INPOUT_DRIVER");
    return !(driver && std::strcmp(driver, "closed") == 0);
}

// For the test only: copies up to max recorded writes out; returns how many there are.
int __stdcall RecordedWrites(Write* out, int max) {
    LONG n = count;
    if (n > kMaxWrites) n = kMaxWrites;
    if (out)
        for (LONG i = 0; i < n && i < max; ++i) out[i] = writes[i];
    return static_cast<int>(n);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        writes = static_cast<Write*>(VirtualAlloc(nullptr, sizeof(Write) * kMaxWrites, MEM_COMMIT, PAGE_READWRITE));
        // Once a process, as a driver installs itself once: the variable goes with the hang.
        char hang[16] = {};
        if (GetEnvironmentVariableA("QUIL_TEST_INPOUT_LOAD_HANG_MS", hang, sizeof hang) > 0) {
            SetEnvironmentVariableA("QUIL_TEST_INPOUT_LOAD_HANG_MS", nullptr);
            Sleep(static_cast<DWORD>(std::atoi(hang)));
        }
    } else if (reason == DLL_PROCESS_DETACH && writes) {
        VirtualFree(writes, 0, MEM_RELEASE);
        writes = nullptr;
    }
    return TRUE;
}

}  // extern "C"
