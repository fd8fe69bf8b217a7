// The serial module over time: open the port, give the module its start-up wait, start it,
// keep it at the latest frame; a port that does not open, or a module that stops taking bytes,
// is tried again every kRetryMs and started again from the beginning when it is back. Nothing
// here waits: Step says when it wants to run next, and the output thread waits on its own
// event meanwhile, so quit is never held. Plain C++: the port is a seam.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "display/render.h"
#include "module/serial.h"
#include "plugin/core/settings.h"

namespace quil_plugin {

constexpr uint32_t kRetryMs = 2000;
constexpr uint32_t kSerialRefreshMs = 1000;  // the latest frame again, so the full rewrite comes

// A COM port: opened at a baud rate, then written through the Link.
class SerialLine : public module::Link {
public:
    // false with the system's reason when the port does not open.
    virtual bool Open(const std::string& port, int baudRate, std::string& reason) = 0;
    virtual void Close() = 0;
};

class SerialSession {
public:
    using StatusWriter = std::function<void(const std::string&)>;
    SerialSession(SerialLine& line, const ModuleSettings& settings, StatusWriter status);
    ~SerialSession() { Stop(); }
    SerialSession(const SerialSession&) = delete;
    SerialSession& operator=(const SerialSession&) = delete;

    // Does what is due at nowMs (any clock in milliseconds that does not go back), showing
    // `latest` when the module is driven; returns the milliseconds until it wants to run
    // again at the latest.
    uint32_t Step(uint64_t nowMs, const display::Frame* latest);
    // Clears the module and switches its light off when it is driven; closes the port.
    void Stop();

    bool Driving() const { return phase_ == Phase::Driving; }

private:
    enum class Phase { Closed, Waiting, Driving };
    void Lost(uint64_t nowMs);
    void Status(const std::string& text) { status_(WithIgnoredValues(text)); }
    std::string WithIgnoredValues(const std::string& text) const;

    SerialLine& line_;
    ModuleSettings settings_;
    StatusWriter status_;
    module::SerialDriver driver_;
    Phase phase_ = Phase::Closed;
    uint64_t dueMs_ = 0;
    bool due_ = true;      // the first Step opens at once
    bool wentAway_ = false;  // the status says so until the module is driven again
};

}  // namespace quil_plugin
