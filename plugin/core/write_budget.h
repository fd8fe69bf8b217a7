// How long the serial module's next write may take. While the plugin runs, each write has
// its own timeout; once quit has asked the output thread to end, the writes still to go (the
// rest of the frame going out, the stop that clears the module) share one timeout, so that
// with the write that was under way they stay within the time quit waits. Plain C++.
#pragma once

#include <cstdint>

namespace quil_plugin {

class WriteBudget {
public:
    explicit WriteBudget(uint32_t timeoutMs) : timeoutMs_(timeoutMs) {}
    // The timeout in ms for a write that starts at nowMs (any clock that does not go back);
    // stopping: quit has asked. Never 0, which the port would read as no timeout at all.
    uint32_t Next(uint64_t nowMs, bool stopping);

private:
    uint32_t timeoutMs_;
    bool stopping_ = false;
    uint64_t endMs_ = 0;  // once stopping: when every write has to be done
};

}  // namespace quil_plugin
