// Where a window opens beside its owner: to the right where the work area has room, else
// to the left, else wholly on screen as near the right of the owner as it fits. Plain C++,
// shared by the Win32 binding and the host tests.
#pragma once

#include <algorithm>

namespace ui {

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

constexpr int kBesideGap = 8;

inline ScreenPoint PlaceBeside(const ScreenRect& owner, int width, int height, const ScreenRect& work) {
    const auto clampX = [&](int x) { return std::max(work.left, std::min(x, work.right - width)); };
    const int y = std::max(work.top, std::min(owner.top, work.bottom - height));
    const int right = owner.right + kBesideGap;
    if (right + width <= work.right) return {right, y};
    const int left = owner.left - kBesideGap - width;
    if (left >= work.left) return {left, y};
    return {clampX(right), y};
}

}  // namespace ui
