// An exception that escaped a window procedure: shown in the standard exception box from a
// posted message, so never inside a paint, and once: faults that come while one waits or
// shows are dropped instead of stacking boxes. No Windows header.
#pragma once

#include <string>

namespace ui::win32 {

class EscapedFaults {
public:
    // True: post the message that shows it; false: a box already waits or shows.
    bool Offer(std::string message) {
        if (state_ != State::Idle) return false;
        state_ = State::Posted;
        message_ = std::move(message);
        return true;
    }
    // The posting failed: the next fault may try again.
    void PostFailed() { state_ = State::Idle; }
    // The posted message arrived: the text to show now, or false when there is none.
    bool Take(std::string& message) {
        if (state_ != State::Posted) return false;
        state_ = State::Showing;
        message = std::move(message_);
        return true;
    }
    void Shown() { state_ = State::Idle; }

private:
    enum class State { Idle, Posted, Showing };
    State state_ = State::Idle;
    std::string message_;
};

}  // namespace ui::win32
