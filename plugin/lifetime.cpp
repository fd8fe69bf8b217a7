#include "plugin/lifetime.h"

#include "plugin/core/module_owner.h"

namespace quil_plugin {
namespace {

HMODULE reference = nullptr;

bool TakeReference() {
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&reference),
                              &reference) != FALSE;
}

void ReleaseReference() {
    if (reference) FreeLibrary(reference);
    reference = nullptr;
}

constinit LibraryHold hold(&TakeReference, &ReleaseReference);
constinit ModuleOwner owner;

}  // namespace

LibraryHold& SelfHold() { return hold; }

bool TakeTheModule(HANDLE wake, const std::function<bool()>& stopped) {
    return owner.Take(stopped, [wake](unsigned ms) { WaitForSingleObject(wake, ms); });
}

void LeaveTheModule() { owner.Leave(); }

}  // namespace quil_plugin
