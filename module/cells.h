// The changed-cells engine that every module family shares: from one frame to the next it
// finds the custom characters and the runs of cells that changed, and calls the family's
// encoder for them; a run goes on over a few unchanged cells where that is cheaper than
// starting a new one. Everything goes out again when the size changes, when nothing is known
// of the module, and every kFullRewriteMs, so that a byte lost on the way heals by itself.
// A family writes only its encoder. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/charset.h"
#include "display/render.h"

namespace module {

constexpr uint64_t kFullRewriteMs = 10000;  // the whole display again, so a glitch heals

// What a family sends for what the engine found, in the order the engine calls it.
class Encoder {
public:
    virtual ~Encoder() = default;
    // The code a frame's cell goes out as.
    virtual uint8_t Code(const display::Frame& frame, uint8_t code) const = 0;
    // A full write begins: the family's modes again, first of all, where it has them.
    virtual void Rewrite() {}
    // A custom character that changed (all that the frame uses, at a full write), before any
    // cell: no cell ever shows a code with the pattern of the frame before.
    virtual void Pattern(int n, const display::Glyph& glyph) = 0;
    // count codes at row, column (both from 0), left to right.
    virtual void Run(int row, int column, const uint8_t* codes, int count) = 0;
};

class ChangedCells {
public:
    // mergeGap: how many unchanged cells a run goes over rather than end there.
    explicit ChangedCells(int mergeGap) : mergeGap_(mergeGap) {}

    // Calls the encoder for what differs between the frame and what the module shows, at
    // width x rows as the family shows it (rows past the frame's, and cells past a row's
    // end, blank), and takes the module to show it from then on.
    void Show(const display::Frame& frame, int width, int rows, uint64_t nowMs, Encoder& encoder);
    // Nothing is known of the module: the next Show writes everything.
    void Forget();

private:
    int mergeGap_;
    int width_ = 0;  // 0: nothing known
    int rows_ = 0;
    std::vector<std::vector<int>> shown_;  // -1: not known
    std::array<std::optional<display::Glyph>, display::kCustomCells> patterns_;
    uint64_t lastFullMs_ = 0;
};

}  // namespace module
