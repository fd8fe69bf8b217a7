// The plugin's output thread: it owns the connections and the one module (a session made by
// the module table, core/module_table.h), takes the newest frame from one slot guarded by one
// lock, and never sends a message to any window (the module's keys are posted to the
// player), so the player's main thread can always wait for it. The slot, the lock and the
// wake-up live on the heap, owned jointly by the thread and this object: a thread that does
// not end in time is left running on them, never killed. Win32 only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "display/render.h"
#include "plugin/core/core.h"
#include "plugin/status_line.h"

namespace quil_plugin {

class OutputThread : public ModuleOutput {
public:
    // pluginFolder: where inpout32.dll is looked for first (the player's Plugins folder);
    // player: the window the module's keys post the player's buttons to.
    OutputThread(std::string pluginFolder, HWND player);
    // Asks a thread still running to end and lets go of the shared state; never waits.
    ~OutputThread() override;
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    bool Begin();
    void Restart(const ModuleSettings& module) override;
    void Show(const display::Frame& frame) override;
    void Keys(const KeySettings& keys) override;
    void PlayState(std::optional<int32_t> playState) override;
    // Clears the module and switches it off, unloads the port library and ends the thread,
    // waiting at most timeoutMs; false when it did not end in time: the thread then goes on
    // to do all that by itself, in this library's code, which must stay loaded.
    bool End(DWORD timeoutMs);

private:
    struct Shared;
    static DWORD WINAPI Main(void* shared);
    static void Run(Shared& s);

    Shared* shared_;
    HANDLE thread_ = nullptr;
};

}  // namespace quil_plugin
