// The connections the output thread drives its module on: the port library with the
// parallel port over it, and the COM port. Win32 only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "plugin/core/module_table.h"
#include "plugin/inpout_port.h"
#include "plugin/port_library.h"
#include "plugin/serial_port.h"

namespace quil_plugin {

class ThreadConnections : public Connections, private PortAccess {
public:
    // folder: where inpout32.dll is looked for first (the player's Plugins folder); stopping:
    // whether quit has asked the thread to end.
    ThreadConnections(std::string folder, std::function<bool()> stopping)
        : folder_(std::move(folder)), serial_(std::move(stopping)) {}
    ~ThreadConnections() override { library_.Unload(); }

    PortAccess& Library() override { return *this; }
    module::Port& ParallelPort(uint32_t address) override {
        port_.SetAddress(address);
        return port_;
    }
    SerialLine& Serial() override { return serial_; }
    uint64_t NowMs() override;

private:
    PortState Load() override {
        library_.Load(folder_);
        return library_.State();
    }
    void Unload() override { library_.Unload(); }
    void Written() override { port_.Written(); }

    const std::string folder_;
    PortLibrary library_;
    InpOutPort port_{library_};
    SerialPort serial_;
};

}  // namespace quil_plugin
