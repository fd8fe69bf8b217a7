// Entry point of the panel. It takes no notice of its command line.
#include "ui/win32/win.h"

#include "app/startup.h"
#include "platform/win32_platform.h"
#include "ui/win32/host.h"

#ifndef QUIL_WEB_ADDRESS
#error "QUIL_WEB_ADDRESS comes from the build"
#endif

namespace {

// Once the loop is over nothing is left to do that the system does not do itself: it
// destroys the windows and frees the memory at exit. Taking down some hundred windows one
// by one, and every object behind them, took 20 to 40 ms under Wine.
void EndProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    platform::Win32Platform platform;
    ui::win32::Win32Host host(instance);
    return app::RunPanel(platform, host, QUIL_WEB_ADDRESS, &EndProcess);
}
