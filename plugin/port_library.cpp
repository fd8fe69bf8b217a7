#include "plugin/port_library.h"

namespace quil_plugin {
namespace {

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string SystemFolder() {
    char path[MAX_PATH];
    const UINT n = GetSystemDirectoryA(path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

void PortLibrary::Load(const std::string& folder) {
    if (module) return;
    for (const std::string& place : {folder, FolderOf(ProgramPath()), SystemFolder()}) {
        if (place.empty()) continue;
        const std::string path = place + "\\inpout32.dll";
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) break;
    }
    if (!module) return;
    out32 = reinterpret_cast<Out32Fn>(reinterpret_cast<void*>(GetProcAddress(module, "Out32")));
    driverOpen = reinterpret_cast<DriverOpenFn>(reinterpret_cast<void*>(GetProcAddress(module, "IsInpOutDriverOpen")));
    if (!out32) Unload();  // not the port library
}

void PortLibrary::Unload() {
    if (module) FreeLibrary(module);
    *this = PortLibrary{};
}

PortState PortLibrary::State() const {
    if (!module) return PortState::NoLibrary;
    if (driverOpen && !driverOpen()) return PortState::NoDriver;
    return PortState::Driving;
}

}  // namespace quil_plugin
