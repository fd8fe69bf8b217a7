// Reads a module picture back into cell patterns: the middle pixel of each dot, lit when it
// is nearer the lit colour than the unlit one. The host tests read LcdPicture's pixels with
// it, the end-to-end tests a screenshot of the real window.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "ui/lcd_picture.h"

namespace testing_support {

inline int LcdDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d;
}

// pixels: 0x00RRGGBB, row after row; (x0, y0) is the picture's top-left in them.
inline ui::LcdPattern ReadLcdCell(const uint32_t* pixels, int stride, int x0, int y0, const ui::LcdGeometry& g, int row,
                                  int column) {
    ui::LcdPattern pattern{};
    for (int y = 0; y < ui::kLcdCellRows; ++y) {
        for (int x = 0; x < ui::kLcdCellDots; ++x) {
            const int px = x0 + g.DotX(column, x) + g.dot / 2, py = y0 + g.DotY(row, y) + g.dot / 2;
            const uint32_t p = pixels[py * stride + px] & 0xFFFFFF;
            if (LcdDistance(p, ui::LcdPixel(ui::kLcdLit)) < LcdDistance(p, ui::LcdPixel(ui::kLcdUnlit)))
                pattern[static_cast<std::size_t>(y)] |= static_cast<uint8_t>(1u << (ui::kLcdCellDots - 1 - x));
        }
    }
    return pattern;
}

}  // namespace testing_support
