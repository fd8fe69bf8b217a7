// The performance counter as the program's one steady clock. <windows.h> only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace win32 {

inline int64_t CounterFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    return frequency;
}

inline int64_t CounterTicks() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<int64_t>(c.QuadPart);
}

// Whole units of 1/perSecond since the counter's start, without overflowing the product.
inline int64_t CounterIn(int64_t perSecond) {
    const int64_t f = CounterFrequency(), c = CounterTicks();
    return c / f * perSecond + c % f * perSecond / f;
}
inline int64_t CounterMicroseconds() { return CounterIn(1'000'000); }
inline uint64_t CounterMilliseconds() { return static_cast<uint64_t>(CounterIn(1000)); }

// The counter's ticks that make up at least us microseconds: rounded up, so that a wait
// measured in them is never shorter than asked.
inline int64_t TicksForMicroseconds(int64_t us) {
    const int64_t f = CounterFrequency();
    return us / 1'000'000 * f + (us % 1'000'000 * f + 999'999) / 1'000'000;
}

}  // namespace win32
