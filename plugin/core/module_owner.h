// Who drives the module: one output thread at a time. A thread that quit left running (stuck
// in the port library, whose driver installs itself on first use) still owns the module; the
// thread of a later init waits for it to end before it loads the port library or opens the
// port, and gives up without touching anything when it is stopped first. So no two threads
// ever write to the port or the status. Nothing here blocks: the caller says how to wait, so
// the wait is on the thread's own wake-up and init never waits for it. Plain C++ on atomics;
// constant-initialised, with nothing to destroy, so it can live in the library for good.
#pragma once

#include <atomic>
#include <functional>

namespace quil_plugin {

constexpr unsigned kModuleOwnerPollMs = 20;  // how soon a waiting thread sees the module free

class ModuleOwner {
public:
    constexpr ModuleOwner() = default;
    ModuleOwner(const ModuleOwner&) = delete;
    ModuleOwner& operator=(const ModuleOwner&) = delete;

    // Owns the module once no other thread does: true. False, owning nothing, as soon as
    // `stopped` says so first. Between tries it calls wait(kModuleOwnerPollMs), which may
    // return early.
    bool Take(const std::function<bool()>& stopped, const std::function<void(unsigned ms)>& wait);
    // The module is free for the next thread: after the last write and the last status.
    void Leave();
    bool Owned() const { return owned_.load(); }

private:
    std::atomic<bool> owned_{false};
};

}  // namespace quil_plugin
