#include "plugin/core/module_table.h"

#include <utility>

#include "module/crystalfontz.h"
#include "module/hd44780.h"
#include "module/serial.h"

namespace quil_plugin {
namespace {

using ModulePtr = std::unique_ptr<module::Module>;

struct Family {
    int kind;        // layout::ModuleKind
    int commandSet;  // layout::CommandSet; -1: any (a parallel module has none)
    display::CharacterTable characters;
    bool keys;  // its modules have keys
    ModulePtr (*make)(Connections& c, const ModuleSettings& s);
};

constexpr Family kFamilies[] = {
    {layout::kParallelModule, -1, display::CharacterTable::Hd44780, false,
     [](Connections& c, const ModuleSettings& s) -> ModulePtr {
         return std::make_unique<module::Driver>(c.ParallelPort(s.port), s.delayMultiplier);
     }},
    {layout::kSerialModule, layout::kMatrixOrbital, display::CharacterTable::Hd44780, true,
     [](Connections& c, const ModuleSettings&) -> ModulePtr { return std::make_unique<module::SerialDriver>(c.Serial()); }},
    {layout::kSerialModule, layout::kCrystalfontzPacket, display::CharacterTable::Ascii, true,
     [](Connections& c, const ModuleSettings&) -> ModulePtr {
         return std::make_unique<module::PacketDriver>(c.Serial(), [&c] { return c.NowMs(); });
     }},
};

const Family& FamilyOf(const ModuleSettings& settings) {
    const Family* family = &kFamilies[0];
    for (const Family& f : kFamilies)
        if (f.kind == settings.kind && (f.commandSet < 0 || f.commandSet == settings.commandSet)) family = &f;
    return *family;
}

}  // namespace

display::CharacterTable CharactersOf(const ModuleSettings& settings) { return FamilyOf(settings).characters; }

bool HasKeys(const ModuleSettings& settings) { return FamilyOf(settings).keys; }

std::unique_ptr<Session> SessionFor(const ModuleSettings& settings, Connections& connections, StatusWriter status,
                                    module::InputHook keys) {
    const Family* family = &FamilyOf(settings);
    ModulePtr module = family->make(connections, settings);
    if (family->keys) module->SetInputHook(std::move(keys));
    if (family->kind == layout::kSerialModule)
        return std::make_unique<SerialSession>(connections.Serial(), std::move(module), settings, std::move(status),
                                               [&connections] { return connections.NowMs(); });
    return std::make_unique<ParallelSession>(connections.Library(), std::move(module), settings, std::move(status));
}

}  // namespace quil_plugin
