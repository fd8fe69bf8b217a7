// A module over time, whichever family and connection: the output thread holds one Session
// (made by the module table, module_table.h), which holds one module::Module and its
// connection, and calls it whenever it wakes. Nothing here waits for long: Step says when it
// wants to run again, and the thread waits on its own event meanwhile, so quit is never held.
// Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "display/render.h"

namespace quil_plugin {

constexpr uint32_t kRetryMs = 2000;  // a connection that failed, or a silent module, is tried again
constexpr uint32_t kRefreshMs = 1000;  // the latest frame again, so the full rewrite comes
constexpr uint32_t kNoWake = UINT32_MAX;  // nothing to do until a frame or a restart comes

using StatusWriter = std::function<void(const std::string&)>;

class Session {
public:
    virtual ~Session() = default;
    // What has to happen at once when the settings arrive, before anything else, even when
    // quit comes with them (a module on the port is then cleared and switched off by Stop).
    virtual void Begin() {}
    // Does what is due at nowMs (any clock in milliseconds that does not go back), showing
    // `latest` when the module is driven; returns the milliseconds until it wants to run
    // again at the latest (kNoWake: none).
    virtual uint32_t Step(uint64_t nowMs, const display::Frame* latest) = 0;
    // Clears the module and switches it off when it is driven; lets go of the connection.
    virtual void Stop() = 0;
};

}  // namespace quil_plugin
