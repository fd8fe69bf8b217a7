// The module picture: where every dot lies, its colours, and the picture itself as 32-bit
// pixels, redrawn cell by cell. Shared by the Win32 binding, which only copies the pixels
// to the screen, by the host tests and by the end-to-end tests that read the picture back.
// Plain C++, no Windows headers. Dots are squares of 3 pixels with a 1-pixel gap at 96
// pixels per inch (75% of the pitch, the nearest whole-pixel size to 80%), times a
// whole-number scale on finer screens.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/desc.h"
#include "ui/model.h"

namespace ui {

constexpr int kLcdCellDots = 5;   // columns of a cell
constexpr int kLcdCellRows = 8;   // rows of a cell

// The colours of the page pictures: yellow-green glass, unlit dots a shade darker (about
// 6%), dark lit dots, a near-black bezel with a lighter rim.
constexpr Color kLcdGlass = 0x0032D2BA;   // 186,210,50
constexpr Color kLcdUnlit = 0x002CC8AE;   // 174,200,44
constexpr Color kLcdLit = 0x00163C28;     // 40,60,22
constexpr Color kLcdBezel = 0x00262220;   // 32,34,38
constexpr Color kLcdBezelRim = 0x005E5652;  // 82,86,94

struct LcdRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const LcdRect&) const = default;
};

struct LcdGeometry {
    int columns = 16;
    int rows = 2;
    int scale = 1;
    int dot = 3;     // side of a dot
    int pitch = 4;   // from one dot to the next
    int bezel = 6;   // dark frame around the glass
    int margin = 8;  // glass between the frame and the first dot

    int Origin() const { return bezel + margin; }
    int Width() const { return 2 * Origin() + (columns * (kLcdCellDots + 1) - 1) * pitch - (pitch - dot); }
    int Height() const { return 2 * Origin() + (rows * (kLcdCellRows + 1) - 1) * pitch - (pitch - dot); }
    // Top-left pixel of one dot of one cell.
    int DotX(int column, int dotColumn) const { return Origin() + (column * (kLcdCellDots + 1) + dotColumn) * pitch; }
    int DotY(int row, int dotRow) const { return Origin() + (row * (kLcdCellRows + 1) + dotRow) * pitch; }
    // The pixels a cell's dots cover.
    LcdRect Cell(int row, int column) const {
        return {DotX(column, 0), DotY(row, 0), DotX(column, kLcdCellDots - 1) + dot, DotY(row, kLcdCellRows - 1) + dot};
    }
    LcdRect Glass() const { return {bezel, bezel, Width() - bezel, Height() - bezel}; }
    bool operator==(const LcdGeometry&) const = default;
};

// Every length scaled by dpi / 96 from its size at 96 DPI, as the window around it is, so the
// preview keeps its proportions; whole factors give exact multiples. The rim is whole pixels:
// 1 up to 143, 2 from 144 to 239, ...
inline LcdGeometry LcdGeometryFor(int columns, int rows, int dpi) {
    const auto scaled = [dpi](int v) { return std::max(1, (v * dpi + 48) / 96); };
    LcdGeometry g;
    g.columns = std::max(1, columns);
    g.rows = std::max(1, rows);
    g.scale = std::max(1, (dpi + 48) / 96);
    g.dot = scaled(3);
    g.pitch = std::max(g.dot + 1, scaled(4));
    g.bezel = scaled(6);
    g.margin = scaled(8);
    return g;
}

// A pixel as the window system's 32-bit top-down bitmaps hold it: 0x00RRGGBB.
constexpr uint32_t LcdPixel(Color c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The picture of the frames shown so far. Show redraws only the cells whose pattern
// changed and says which rectangles those are, one per run of neighbouring changed cells
// of a row; a new size or scale redraws everything.
class LcdPicture {
public:
    const LcdGeometry& Geometry() const { return geometry_; }
    int Width() const { return geometry_.Width(); }
    int Height() const { return geometry_.Height(); }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }  // row after row, top first
    bool Empty() const { return pixels_.empty(); }

    // Returns the changed rectangles; all of the picture when the geometry is new.
    std::vector<LcdRect> Show(const LcdFrame& frame, int dpi);

private:
    void DrawAll();
    void DrawCell(int row, int column, const LcdPattern& pattern);
    void Fill(const LcdRect& r, uint32_t pixel);

    LcdGeometry geometry_;
    std::vector<uint32_t> pixels_;
    std::vector<LcdPattern> cells_;  // what each cell shows now
};

}  // namespace ui
