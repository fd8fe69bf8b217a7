/*
 * Keeps a dot-matrix display as an array of pixels and repaints what differs from the next frame.
 * Show works out the geometry and, if it is new, has DrawAll paint the frame, the glass and blank
 * cells. It then compares the frame with cells_ and passes differing cells to DrawCell, which
 * paints dots through Fill. cells_ must match what pixels_ shows, so the two are reset and updated
 * together.
 */
#include "ui/lcd_picture.h"

namespace ui {

std::vector<LcdRect> LcdPicture::Show(const LcdFrame& frame, int dpi) {
    const LcdGeometry next = LcdGeometryFor(frame.columns, frame.rows, dpi);
    std::vector<LcdRect> changed;
    if (pixels_.empty() || next != geometry_) {
        geometry_ = next;
        cells_.assign(static_cast<std::size_t>(geometry_.rows * geometry_.columns), LcdPattern{});
        DrawAll();
        changed.push_back({0, 0, Width(), Height()});
    }
    // The full rectangle is already listed, so the loop below still draws cells but adds no
    // rectangles.
    const bool whole = !changed.empty();
    for (int row = 0; row < geometry_.rows; ++row) {
        int runStart = -1;  // neighbouring changed cells go out as one rectangle
        // One step past the last column, where nothing differs, closes a run that reaches the
        // row's end.
        for (int column = 0; column <= geometry_.columns; ++column) {
            bool differs = false;
            if (column < geometry_.columns) {
                const auto i = static_cast<std::size_t>(row * geometry_.columns + column);
                // Cells the frame does not supply keep what they show.
                differs = i < frame.cells.size() && frame.cells[i] != cells_[i];
                if (differs) {
                    cells_[i] = frame.cells[i];
                    DrawCell(row, column, cells_[i]);
                }
            }
            if (differs && runStart < 0) runStart = column;
            if (!differs && runStart >= 0) {
                if (!whole) {
                    const LcdRect first = geometry_.Cell(row, runStart), last = geometry_.Cell(row, column - 1);
                    changed.push_back({first.left, first.top, last.right, last.bottom});
                }
                runStart = -1;
            }
        }
    }
    return changed;
}

// Right and bottom are exclusive; the rectangle is clipped to the picture.
void LcdPicture::Fill(const LcdRect& r, uint32_t pixel) {
    const int w = Width();
    for (int y = std::max(0, r.top); y < std::min(Height(), r.bottom); ++y)
        std::fill(pixels_.begin() + y * w + std::max(0, r.left), pixels_.begin() + y * w + std::min(w, r.right), pixel);
}

void LcdPicture::DrawAll() {
    // Painted back to front: each later Fill covers part of the earlier ones.
    pixels_.assign(static_cast<std::size_t>(Width() * Height()), LcdPixel(kLcdBezel));
    const int rim = geometry_.scale;
    Fill({0, 0, Width(), rim}, LcdPixel(kLcdBezelRim));
    Fill({0, 0, rim, Height()}, LcdPixel(kLcdBezelRim));
    Fill(geometry_.Glass(), LcdPixel(kLcdGlass));
    for (int row = 0; row < geometry_.rows; ++row)
        for (int column = 0; column < geometry_.columns; ++column) DrawCell(row, column, LcdPattern{});
}

void LcdPicture::DrawCell(int row, int column, const LcdPattern& pattern) {
    for (int y = 0; y < kLcdCellRows; ++y) {
        for (int x = 0; x < kLcdCellDots; ++x) {
            // The leftmost dot is the highest of the five bits, so 0b10000 lights x = 0.
            const bool lit = (pattern[static_cast<std::size_t>(y)] >> (kLcdCellDots - 1 - x)) & 1;
            const int left = geometry_.DotX(column, x), top = geometry_.DotY(row, y);
            Fill({left, top, left + geometry_.dot, top + geometry_.dot}, LcdPixel(lit ? kLcdLit : kLcdUnlit));
        }
    }
}

}  // namespace ui
