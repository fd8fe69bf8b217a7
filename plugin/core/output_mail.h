// What the output thread is told between its wakes: the newest settings to start the module
// again with, and the newest frame, never one rendered before those settings (a frame of the
// old size would leave its cells past the new size on the glass). Plain C++: the caller
// guards Restart, Show and Take with one lock; Latest is the thread's own.
#pragma once

#include <optional>
#include <utility>

#include "display/render.h"
#include "plugin/core/settings.h"

namespace quil_plugin {

class OutputMail {
public:
    void Restart(const ModuleSettings& settings) {
        restart_ = settings;
        frame_.reset();
    }
    void Show(const display::Frame& frame) { frame_ = frame; }
    // On the thread: the restart that came, if any (the latest frame goes with it), and the
    // frame that came after it, which becomes the latest.
    std::optional<ModuleSettings> Take() {
        std::optional<ModuleSettings> restart = std::exchange(restart_, std::nullopt);
        if (restart) latest_.reset();
        if (frame_) latest_ = std::exchange(frame_, std::nullopt);
        return restart;
    }
    const display::Frame* Latest() const { return latest_ ? &*latest_ : nullptr; }

private:
    std::optional<ModuleSettings> restart_;
    std::optional<display::Frame> frame_;
    std::optional<display::Frame> latest_;
};

}  // namespace quil_plugin
