// The parallel module over time: the port library loaded (or why not, for the status), the
// module started at once, then kept at the latest frame; at the end cleared, switched off and
// the library let go. Plain C++: the port library is a seam.
#pragma once

#include <cstdint>
#include <memory>

#include "module/module.h"
#include "plugin/core/session.h"
#include "plugin/core/settings.h"
#include "plugin/core/status.h"

namespace quil_plugin {

// The port I/O library as the session needs it.
class PortAccess {
public:
    virtual ~PortAccess() = default;
    // Loads it, when it is not loaded yet: Driving, NoLibrary or NoDriver.
    virtual PortState Load() = 0;
    virtual void Unload() = 0;
    // A start, a frame or a stop has gone out: the waits' fine timer goes back to what it was.
    virtual void Written() = 0;
};

class ParallelSession : public Session {
public:
    ParallelSession(PortAccess& access, std::unique_ptr<module::Module> module, const ModuleSettings& settings,
                    StatusWriter status);
    ~ParallelSession() override { Stop(); }

    void Begin() override;
    uint32_t Step(uint64_t nowMs, const display::Frame* latest) override;
    void Stop() override;

private:
    PortAccess& access_;
    std::unique_ptr<module::Module> module_;
    ModuleSettings settings_;
    StatusWriter status_;
    bool begun_ = false, driving_ = false;
};

}  // namespace quil_plugin
