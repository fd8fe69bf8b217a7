// The character module's shape that both the display engine and the toolkit's picture of
// it share. Plain C++: no Windows header.
#pragma once

namespace display {

constexpr int kRows = 2;  // lines of the module

}  // namespace display
