// The display preview's running costs under Wine: CPU while it plays, GDI and USER objects
// over time, and what opening and closing it and switching pages leave behind.
#pragma once

#include <string>

namespace bench {

// Returns 0 when every target is met, 1 when one is missed, 2 when a run failed. With
// withPlayer a test player (tests/e2e/driver/test_player.h) answers the preview's queries.
int RunPreviewBench(const std::string& panelExe, int cpuSeconds, int watchSeconds, bool withPlayer);

}  // namespace bench
