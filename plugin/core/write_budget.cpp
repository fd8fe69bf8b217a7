#include "plugin/core/write_budget.h"

namespace quil_plugin {

uint32_t WriteBudget::Next(uint64_t nowMs, bool stopping) {
    if (stopping && !stopping_) {
        stopping_ = true;
        endMs_ = nowMs + timeoutMs_;
    }
    if (!stopping_) return timeoutMs_;
    return nowMs + 1 >= endMs_ ? 1 : static_cast<uint32_t>(endMs_ - nowMs);
}

}  // namespace quil_plugin
