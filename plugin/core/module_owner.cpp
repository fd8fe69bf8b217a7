#include "plugin/core/module_owner.h"

namespace quil_plugin {

bool ModuleOwner::Take(const std::function<bool()>& stopped, const std::function<void(unsigned ms)>& wait) {
    for (;;) {
        if (stopped()) return false;
        bool free = false;
        // Acquire: everything the last owner wrote (its status cache too) is seen from here on.
        if (owned_.compare_exchange_strong(free, true, std::memory_order_acquire)) return true;
        wait(kModuleOwnerPollMs);
    }
}

void ModuleOwner::Leave() { owned_.store(false, std::memory_order_release); }

}  // namespace quil_plugin
