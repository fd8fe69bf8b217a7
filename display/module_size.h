// The character module's sizes (its rows, the widest four-row module) that both the display
// engine and the toolkit's picture of it share. Plain C++: no Windows header.
#pragma once

#include "layout/settings.h"

namespace display {

// A module has two rows (a page of the layout at a time) or four (all four lines at once).
constexpr int kMinRows = layout::kRows.min;
constexpr int kMaxRows = layout::kRows.max;
// The rows of a module from a stored or chosen value: 4, else 2.
constexpr int RowsOf(int rows) { return rows == kMaxRows ? kMaxRows : kMinRows; }
// One controller holds 80 cells of display memory: four rows of at most 20.
constexpr int kMaxFourRowWidth = 20;

}  // namespace display
