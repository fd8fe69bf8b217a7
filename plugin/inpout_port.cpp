#include "plugin/inpout_port.h"

#include "win32/clock.h"

namespace quil_plugin {

void InpOutPort::Write(module::Register reg, uint8_t value) {
    if (library_.out32)
        library_.out32(static_cast<short>(module::RegisterAddress(static_cast<uint16_t>(address_), reg)),
                       static_cast<short>(value));
}

void InpOutPort::WaitMicroseconds(uint32_t us) {
    const int64_t until = win32::CounterTicks() + win32::TicksForMicroseconds(us);
    if (us >= kSleepFromUs) timer_.Sleep(us < 2000 ? 1 : (us - 1000) / 1000);
    while (win32::CounterTicks() < until) {
    }
}

}  // namespace quil_plugin
