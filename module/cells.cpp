#include "module/cells.h"

namespace module {

void ChangedCells::Forget() {
    width_ = rows_ = 0;
    shown_.clear();
    patterns_ = {};
}

void ChangedCells::Show(const display::Frame& frame, int width, int rows, uint64_t nowMs, Encoder& encoder) {
    const bool full = width_ != width || rows_ != rows || nowMs < lastFullMs_ || nowMs - lastFullMs_ >= kFullRewriteMs;
    if (full) {
        lastFullMs_ = nowMs;
        width_ = width;
        rows_ = rows;
        // Nothing the module shows is known: every cell differs and goes out.
        shown_.assign(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(width), -1));
        patterns_ = {};
        encoder.Rewrite();
    }

    for (int n = 0; n < display::kCustomCells; ++n) {
        const auto& want = frame.custom[n];
        if (!want || patterns_[n] == want) continue;
        encoder.Pattern(n, *want);
        patterns_[n] = want;
    }

    std::vector<uint8_t> codes(static_cast<std::size_t>(width));
    for (int row = 0; row < rows; ++row) {
        const std::vector<uint8_t>* cells = row < frame.RowCount() ? &frame.rows[static_cast<std::size_t>(row)] : nullptr;
        for (int i = 0; i < width; ++i)
            codes[i] = cells && i < static_cast<int>(cells->size()) ? encoder.Code(frame, (*cells)[i]) : ' ';
        auto& shown = shown_[static_cast<std::size_t>(row)];
        for (int i = 0; i < width;) {
            if (codes[i] == shown[i]) {
                ++i;
                continue;
            }
            int end = i + 1;
            for (int j = end; j < width && j - end <= mergeGap_; ++j)
                if (codes[j] != shown[j]) end = j + 1;
            encoder.Run(row, i, codes.data() + i, end - i);
            for (; i < end; ++i) shown[i] = codes[i];
        }
    }
}

}  // namespace module
