// The plugin's output thread: it owns the port library and the module, takes the newest frame
// from one slot guarded by one lock, and never sends a message to any window, so the player's
// main thread can always wait for it. Win32 only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "display/render.h"
#include "plugin/core/core.h"

namespace quil_plugin {

class OutputThread : public ModuleOutput {
public:
    // pluginFolder: where inpout32.dll is looked for first (the player's Plugins folder).
    explicit OutputThread(std::string pluginFolder);
    ~OutputThread() override;
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    bool Begin();
    void Restart(const ModuleSettings& module) override;
    void Show(const display::Frame& frame) override;
    // Clears the module and switches it off, unloads the port library and ends the thread,
    // waiting at most timeoutMs; false when it did not end in time.
    bool End(DWORD timeoutMs);

private:
    static DWORD WINAPI Main(void* self);
    void Run();

    std::string folder_;
    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;
    HANDLE thread_ = nullptr;
    // Under lock_:
    std::optional<ModuleSettings> restart_;
    std::optional<display::Frame> frame_;
    bool stop_ = false;
};

// Writes the plugin's status line for the user when it differs from the last one written.
void WriteStatus(const std::string& text);

}  // namespace quil_plugin
