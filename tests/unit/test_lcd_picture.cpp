// The module picture's pixels: every cell reads back as the pattern it was given, only
// changed cells are redrawn, and the looks hold at both widths and on finer screens.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/lcd_read.h"
#include "ui/lcd_picture.h"

namespace {

ui::LcdFrame RandomFrame(std::mt19937& rng, int columns, int rows = 2) {
    ui::LcdFrame f;
    f.columns = columns;
    f.rows = rows;
    f.cells.resize(static_cast<std::size_t>(rows * columns));
    for (auto& cell : f.cells)
        for (auto& row : cell) row = static_cast<uint8_t>(rng() & 0x1F);
    return f;
}

void ExpectReadsBack(const ui::LcdPicture& pic, const ui::LcdFrame& f) {
    for (int row = 0; row < f.rows; ++row)
        for (int column = 0; column < f.columns; ++column)
            ASSERT_EQ(testing_support::ReadLcdCell(pic.Pixels().data(), pic.Width(), 0, 0, pic.Geometry(), row, column),
                      f.cells[static_cast<std::size_t>(row * f.columns + column)])
                << "cell " << row << "," << column;
}

// A random driver through the path the binding takes: frames one after another, with
// random cells changing; after each the whole picture reads back as the last frame, and
// the reported rectangles cover exactly the changed cells, a run of neighbours as one.
TEST(LcdPicture, EveryFrameReadsBackAndOnlyChangedCellsAreReported) {
    std::mt19937 rng(12);
    for (int dpi : {96, 144}) {
        ui::LcdPicture pic;
        ui::LcdFrame shown = RandomFrame(rng, 16);
        auto first = pic.Show(shown, dpi);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0], (ui::LcdRect{0, 0, pic.Width(), pic.Height()}));
        ExpectReadsBack(pic, shown);
        for (int step = 0; step < 200; ++step) {
            ui::LcdFrame next = shown;
            if (step % 50 == 49) next = RandomFrame(rng, next.columns == 16 ? 20 : 16, step % 100 == 49 ? 4 : 2);
            std::size_t changedCells = 0;
            std::vector<ui::LcdRect> expected;
            const bool resized = next.columns != shown.columns || next.rows != shown.rows;
            for (int k = static_cast<int>(rng() % 6); k > 0 && !resized; --k) {
                const auto i = static_cast<std::size_t>(rng() % next.cells.size());
                next.cells[i][rng() % 8] ^= static_cast<uint8_t>(1u << (rng() % 5));
            }
            // One rectangle per run of neighbouring changed cells in a row.
            for (int row = 0; row < next.rows && !resized; ++row) {
                for (int column = 0; column < next.columns; ++column) {
                    const auto i = static_cast<std::size_t>(row * next.columns + column);
                    if (next.cells[i] == shown.cells[i]) continue;
                    ++changedCells;
                    const ui::LcdRect cell = pic.Geometry().Cell(row, column);
                    const bool extends = column > 0 && next.cells[i - 1] != shown.cells[i - 1];
                    if (extends)
                        expected.back().right = cell.right;
                    else
                        expected.push_back(cell);
                }
            }
            const auto rects = pic.Show(next, dpi);
            if (resized)
                EXPECT_EQ(rects, (std::vector<ui::LcdRect>{{0, 0, pic.Width(), pic.Height()}}));
            else
                EXPECT_EQ(rects, expected) << changedCells << " cells changed";
            ExpectReadsBack(pic, next);
            shown = next;
        }
    }
}

// Four rows: two more rows of cells below, at the same pitch, nothing else moves.
TEST(LcdPicture, FourRowsAddRowsBelowAtTheSamePitch) {
    for (int dpi : {96, 144}) {
        for (int columns : {16, 20}) {
            const ui::LcdGeometry two = ui::LcdGeometryFor(columns, 2, dpi), four = ui::LcdGeometryFor(columns, 4, dpi);
            EXPECT_EQ(two.Width(), four.Width());
            EXPECT_EQ(four.Height() - two.Height(), 2 * (two.Cell(1, 0).top - two.Cell(0, 0).top));
            for (int row = 0; row < 2; ++row) EXPECT_EQ(two.Cell(row, columns - 1), four.Cell(row, columns - 1));
            EXPECT_EQ(four.Cell(3, 0).top - four.Cell(2, 0).top, two.Cell(1, 0).top - two.Cell(0, 0).top);
            EXPECT_LE(four.Cell(3, columns - 1).bottom, four.Glass().bottom);
        }
    }
    EXPECT_EQ(ui::LcdGeometryFor(20, 4, 96).Height() - ui::LcdGeometryFor(20, 2, 96).Height(), 72)
        << "the preview's window grows by as much";
}

TEST(LcdPicture, LooksAtBothWidths) {
    for (int columns : {16, 20}) {
        const ui::LcdGeometry g = ui::LcdGeometryFor(columns, 2, 96);
        EXPECT_EQ(g.dot, 3);
        EXPECT_EQ(g.pitch - g.dot, 1) << "one-pixel gap between dots at 96 pixels per inch";
        EXPECT_LE(g.Width(), 508) << "fits the preview's slot";
        EXPECT_LE(g.Height(), 100);
        // The gap between characters and between rows is one dot pitch of glass.
        EXPECT_EQ(g.Cell(0, 1).left - g.Cell(0, 0).right, g.pitch + (g.pitch - g.dot));
        EXPECT_EQ(g.Cell(1, 0).top - g.Cell(0, 0).bottom, g.pitch + (g.pitch - g.dot));
        EXPECT_LE(g.Cell(1, columns - 1).right, g.Glass().right);
        EXPECT_LE(g.Cell(1, columns - 1).bottom, g.Glass().bottom);
    }
    const ui::LcdGeometry fine = ui::LcdGeometryFor(16, 2, 192);
    EXPECT_EQ(fine.dot, 6);
    EXPECT_EQ(fine.pitch, 8);

    // At every DPI the picture grows with the window around it: it fits the slot scaled as the
    // window is, fills it about as at 96, and its dots stay apart.
    const ui::LcdGeometry at96 = ui::LcdGeometryFor(20, 2, 96);
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        SCOPED_TRACE(dpi);
        for (int columns : {16, 20}) {
            const ui::LcdGeometry g = ui::LcdGeometryFor(columns, 2, dpi);
            EXPECT_LT(g.dot, g.pitch);
            EXPECT_LE(g.Width(), 508 * dpi / 96);
            EXPECT_LE(g.Height(), 100 * dpi / 96);
        }
        const ui::LcdGeometry g = ui::LcdGeometryFor(20, 2, dpi);
        const double wide = static_cast<double>(g.Width()) * 96 / dpi / at96.Width();
        const double high = static_cast<double>(g.Height()) * 96 / dpi / at96.Height();
        EXPECT_NEAR(wide, 1.0, 0.06);
        EXPECT_NEAR(high, 1.0, 0.06);
    }

    // Unlit dots 5-13% darker than the glass, channel by channel on the sum.
    const auto sum = [](ui::Color c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
    const double darker = 1.0 - static_cast<double>(sum(ui::kLcdUnlit)) / sum(ui::kLcdGlass);
    EXPECT_GE(darker, 0.05);
    EXPECT_LE(darker, 0.13);
}

}  // namespace

#include "ui/placement.h"

namespace {

TEST(PlaceBeside, RightElseLeftElseWhollyOnScreen) {
    const ui::ScreenRect work{0, 0, 1920, 1040};
    struct Case {
        const char* name;
        ui::ScreenRect owner;
        ui::ScreenPoint at;
    } cases[] = {
        {"room on the right", {600, 300, 1160, 780}, {1168, 300}},
        {"only room on the left", {1300, 300, 1860, 780}, {1300 - 8 - 618, 300}},
        {"no room either side", {400, 100, 1500, 580}, {1920 - 618, 100}},
        {"owner low on screen", {100, 900, 660, 1380}, {668, 1040 - 217}},
        {"owner above the top", {100, -50, 660, 400}, {668, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::PlaceBeside(c.owner, 618, 217, work), c.at);
    }
    const ui::ScreenRect small{0, 0, 500, 400};
    const auto at = ui::PlaceBeside({0, 0, 300, 300}, 618, 217, small);
    EXPECT_EQ(at.x, 0) << "wider than the screen: its left edge stays on it";
}

}  // namespace
