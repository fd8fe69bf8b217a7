#include "plugin/core/serial_session.h"

#include <algorithm>
#include <utility>

#include "plugin/core/status.h"

namespace quil_plugin {

SerialSession::SerialSession(SerialLine& line, std::unique_ptr<module::Module> module, const ModuleSettings& settings,
                             StatusWriter status, Clock clock)
    : line_(line), module_(std::move(module)), settings_(settings), status_(std::move(status)), clock_(std::move(clock)) {}

std::string SerialSession::WithIgnoredValues(const std::string& text) const {
    return WithIgnored(text, settings_.ignored);
}

void SerialSession::Lost(uint64_t nowMs) {
    line_.Close();
    phase_ = Phase::Closed;
    wentAway_ = true;
    // Lost at 5000 ms, the port is tried again from 7000 ms on.
    dueMs_ = nowMs + kRetryMs;
    Status(SerialStatusText(SerialState::WentAway, settings_.serialPort, settings_.baudRate));
}

uint32_t SerialSession::Checked(uint64_t nowMs) {
    if (module_->Started()) {
        if (phase_ != Phase::Driving) {
            phase_ = Phase::Driving;
            wentAway_ = false;
            Status(SerialStatusText(SerialState::Driving, settings_.serialPort, settings_.baudRate, {},
                                    module_->StatusNote()));
        }
        return kSerialRefreshMs;
    }
    if (!module_->Silent()) {
        Lost(nowMs);
        return kRetryMs;
    }
    // The port is open and takes the bytes, but nothing answers (a wrong baud rate, a module
    // still starting): from the start again in a while, on the same port.
    if (phase_ != Phase::Silent) Status(SerialStatusText(SerialState::Silent, settings_.serialPort, settings_.baudRate));
    phase_ = Phase::Silent;
    dueMs_ = nowMs + kRetryMs;
    return kRetryMs;
}

uint32_t SerialSession::Step(uint64_t nowMs, const display::Frame* latest) {
    const bool due = due_ || nowMs >= dueMs_;
    due_ = false;
    if (phase_ == Phase::Closed && due) {
        std::string reason;
        if (!line_.Open(settings_.serialPort, settings_.baudRate, reason)) {
            dueMs_ = nowMs + kRetryMs;
            // A module that went away stays "went away" while its port is missing.
            if (!wentAway_) Status(SerialStatusText(SerialState::CannotOpen, settings_.serialPort, 0, reason));
            return kRetryMs;
        }
        // Boards built on a microcontroller restart when the port opens: nothing goes out
        // before their start-up wait, from the end of the open, is over.
        phase_ = Phase::Waiting;
        nowMs = std::max(nowMs, clock_());
        dueMs_ = nowMs + static_cast<uint64_t>(settings_.startupWaitMs);
    }
    if ((phase_ == Phase::Waiting || phase_ == Phase::Silent) && nowMs >= dueMs_) {
        module_->Start();
        const uint32_t next = Checked(nowMs);
        if (phase_ != Phase::Driving) return next;
    }
    if (phase_ == Phase::Driving) {
        if (latest) module_->Show(*latest, nowMs);
        module_->Poll();
        return Checked(nowMs);
    }
    if (phase_ == Phase::Silent) module_->Poll();
    return static_cast<uint32_t>(std::max<uint64_t>(dueMs_, nowMs) - nowMs);
}

void SerialSession::Stop() {
    if (phase_ == Phase::Driving) module_->Stop();
    if (phase_ != Phase::Closed) line_.Close();
    phase_ = Phase::Closed;
}

}  // namespace quil_plugin
