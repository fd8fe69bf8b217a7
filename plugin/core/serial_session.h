// A serial module over time, whichever command set: open the port, give the module its
// start-up wait, start it, keep it at the latest frame; a port that does not open, or a
// module that stops taking bytes, is tried again every kRetryMs and started again from the
// beginning when it is back; a module that does not answer (a packet module) is started again
// every kRetryMs on the open port. Plain C++: the port is a seam.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "display/render.h"
#include "module/module.h"
#include "plugin/core/session.h"
#include "plugin/core/settings.h"

namespace quil_plugin {

constexpr uint32_t kSerialRefreshMs = kRefreshMs;

// A COM port: opened at a baud rate, then written and read through the Link.
class SerialLine : public module::Link {
public:
    // false with the system's reason when the port does not open.
    virtual bool Open(const std::string& port, int baudRate, std::string& reason) = 0;
    virtual void Close() = 0;
};

class SerialSession : public Session {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds, the clock of Step's nowMs
    // module: a family's driver on `line`. The clock is read again once the port is open: an
    // open can take a while, and the start-up wait counts from its end.
    SerialSession(SerialLine& line, std::unique_ptr<module::Module> module, const ModuleSettings& settings,
                  StatusWriter status, Clock clock);
    ~SerialSession() override { Stop(); }
    SerialSession(const SerialSession&) = delete;
    SerialSession& operator=(const SerialSession&) = delete;

    uint32_t Step(uint64_t nowMs, const display::Frame* latest) override;
    // Clears the module and switches its light off when it is driven; closes the port.
    void Stop() override;

    bool Driving() const { return phase_ == Phase::Driving; }

private:
    enum class Phase { Closed, Waiting, Driving, Silent };
    // After a start or a frame: still driven, silent, or gone.
    uint32_t Checked(uint64_t nowMs);
    void Lost(uint64_t nowMs);
    void Status(const std::string& text) { status_(WithIgnoredValues(text)); }
    std::string WithIgnoredValues(const std::string& text) const;

    SerialLine& line_;
    std::unique_ptr<module::Module> module_;
    ModuleSettings settings_;
    StatusWriter status_;
    Clock clock_;
    Phase phase_ = Phase::Closed;
    uint64_t dueMs_ = 0;
    bool due_ = true;      // the first Step opens at once
    bool wentAway_ = false;  // the status says so until the module is driven again
};

}  // namespace quil_plugin
