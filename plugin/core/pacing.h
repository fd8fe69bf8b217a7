// A serial module's bytes in pieces it keeps up with. The common microcontroller boards take
// about 100 us per character and hold 64 bytes: a full rewrite (up to 184 bytes at 20 x 4 with
// eight custom characters) written at once overflows them on a fast line or a USB board, so
// a write goes out in pieces, each once the one before has had the time to go out on the line
// and be taken by such a module. Plain C++: the write, the clock and the wait are the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quil_plugin {

constexpr std::size_t kPieceBytes = 32;  // half such a module's buffer
constexpr uint32_t kModuleByteUs = 100;  // such a module's time per character

// How long a piece of `count` bytes needs at baudRate (10 bits a byte), in microseconds.
constexpr uint64_t PieceUs(std::size_t count, int baudRate) {
    const uint64_t wire = baudRate > 0 ? (count * 10'000'000ull + static_cast<uint64_t>(baudRate) - 1) / baudRate : 0;
    const uint64_t module = count * kModuleByteUs;
    return wire > module ? wire : module;
}

struct PacedWriter {
    std::function<bool(const uint8_t*, std::size_t)> write;  // one piece; false: it did not all go out
    std::function<int64_t()> nowUs;                          // never going back
    std::function<void(int64_t untilUs)> waitUntil;          // returns at untilUs or later

    // The bytes in pieces of kPieceBytes, each after the one before has had its PieceUs; false
    // as soon as a piece fails. Nothing is waited after the last piece: the next write comes
    // with a frame, a quarter of a second later at the soonest.
    bool Write(const uint8_t* bytes, std::size_t count, int baudRate) const {
        for (std::size_t at = 0; at < count;) {
            const std::size_t n = count - at < kPieceBytes ? count - at : kPieceBytes;
            const int64_t start = nowUs();
            if (!write(bytes + at, n)) return false;
            at += n;
            if (at < count) waitUntil(start + static_cast<int64_t>(PieceUs(n, baudRate)));
        }
        return true;
    }
};

}  // namespace quil_plugin
