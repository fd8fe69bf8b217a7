// <windows.h> for the binding: its MessageBox macro would rename our own toolkit's
// MessageBox member in these files only, so it goes; we call MessageBoxA by name.
#pragma once

#include <windows.h>

#undef MessageBox
