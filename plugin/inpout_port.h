// The parallel module's port over the port library's Out32 at the stored address, with its
// waits counted in the performance counter's ticks. Win32 only.
#pragma once

#include <cstdint>

#include "module/hd44780.h"
#include "plugin/fine_timer.h"
#include "plugin/port_library.h"

namespace quil_plugin {

class InpOutPort : public module::Port {
public:
    explicit InpOutPort(const PortLibrary& library) : library_(library) {}
    // The frame, initialisation or stop has gone out: the timer goes back to what it was.
    void Written() { timer_.End(); }
    void SetAddress(uint32_t address) { address_ = address; }
    void Write(module::Register reg, uint8_t value) override;
    // At least us, counted in the counter's own ticks. A wait as long as a byte's execution
    // sleeps (1 ms or more: a step of 21 bytes then takes about 21 ms, well inside a tick, at
    // no CPU); only shorter ones, the enable pulse, and what is left after a sleep spin.
    void WaitMicroseconds(uint32_t us) override;

private:
    static constexpr uint32_t kSleepFromUs = module::kExecutionUs;
    FineTimer timer_;
    const PortLibrary& library_;
    uint32_t address_ = 0;
};

}  // namespace quil_plugin
