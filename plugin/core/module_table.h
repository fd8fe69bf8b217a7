// The one place that knows the module families: from the settings to the session that drives
// the chosen family on its connection. A new family is one driver in module/ and one row of
// the table in module_table.cpp. Plain C++: the connections are the caller's.
#pragma once

#include <cstdint>
#include <memory>

#include "plugin/core/parallel_session.h"
#include "plugin/core/serial_session.h"
#include "plugin/core/session.h"
#include "plugin/core/settings.h"

namespace module {
class Port;  // the parallel port's registers (module/hd44780.h)
}  // namespace module

namespace quil_plugin {

// The connections the families are driven on, owned by the output thread.
class Connections {
public:
    virtual ~Connections() = default;
    virtual PortAccess& Library() = 0;  // the port I/O library
    // The parallel port's registers at this I/O address.
    virtual module::Port& ParallelPort(uint32_t address) = 0;
    virtual SerialLine& Serial() = 0;
    // Milliseconds, never going back: the waits for a packet module's answers.
    virtual uint64_t NowMs() = 0;
};

// The session of the family the settings name (Module, and CommandSet for a serial module);
// keys: the module's input hook (its keys), for a family that has them.
std::unique_ptr<Session> SessionFor(const ModuleSettings& settings, Connections& connections, StatusWriter status,
                                    module::InputHook keys = {});
// Whether that family's modules have keys, which arrive only when the line is read.
bool HasKeys(const ModuleSettings& settings);
// The character table of that family's modules, for the frames.
display::CharacterTable CharactersOf(const ModuleSettings& settings);

}  // namespace quil_plugin
