// <windows.h> for the binding: its MessageBox macro would rename our own toolkit's
// MessageBox member in these files only, so it goes; we call MessageBoxA by name. Every
// binding file includes this before any other header that could pull <windows.h> in.
#pragma once

#include <windows.h>

#undef MessageBox
