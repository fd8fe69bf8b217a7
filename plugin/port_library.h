// The port I/O library that users of parallel-port displays install (inpout32.dll): found by
// full path only, loaded and let go. Win32 only.
#pragma once

#include <windows.h>

#include <string>

#include "plugin/core/status.h"

namespace quil_plugin {

std::string SystemFolder();

// Its functions, all __stdcall.
using Out32Fn = void(__stdcall*)(short port, short value);
using DriverOpenFn = BOOL(__stdcall*)();

struct PortLibrary {
    HMODULE module = nullptr;
    Out32Fn out32 = nullptr;
    DriverOpenFn driverOpen = nullptr;

    // By full path only, from `folder` (the Plugins folder), the player's folder or the system
    // folder: never the current directory or PATH, where a planted library would run inside
    // the player (elevated, when the player is). Its own imports are looked for beside it.
    void Load(const std::string& folder);
    void Unload();
    PortState State() const;
};

}  // namespace quil_plugin
