// The frame: two or four rows of codes cut, padded or scrolled to the width, and the custom
// patterns the rows use (one set of eight for all rows).
#include "display/render.h"

#include <algorithm>

#include "display/clock.h"
#include "layout/record.h"

namespace display {

bool IsScrollingContent(int32_t contentCode) {
    for (const auto& row : layout::kContentRows)
        if (row.code == contentCode) return row.kind == layout::RowKind::Scrolling;
    return false;
}

std::vector<uint8_t> ScrolledLine(std::string_view codes, bool scrolling, int32_t scroll, uint64_t scrollMs,
                                  int width) {
    width = std::clamp(width, kMinWidth, kMaxWidth);
    std::vector<uint8_t> line(static_cast<std::size_t>(width), ' ');
    const std::size_t n = codes.size();
    if (!scrolling || n <= line.size()) {
        std::copy_n(codes.begin(), std::min(n, line.size()), line.begin());
        return line;
    }
    // The text runs round a ring of itself and a gap; the window onto the ring moves one
    // place per step, rightwards along the ring for a left scroll.
    const uint64_t ring = n + kScrollGap;
    const uint64_t step = (scrollMs / kScrollStepMs) % ring;
    const uint64_t offset = scroll == layout::kScrollLeft ? step : (ring - step) % ring;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const uint64_t at = (offset + i) % ring;
        line[i] = at < n ? static_cast<uint8_t>(codes[at]) : ' ';
    }
    return line;
}

namespace {

std::array<std::optional<Glyph>, kCustomCells> PatternsInUse(const std::vector<std::vector<uint8_t>>& rows) {
    std::array<std::optional<Glyph>, kCustomCells> custom;
    for (const auto& row : rows)
        for (uint8_t code : row)
            if (code < kCustomCells && !custom[code]) custom[code] = CustomPattern(code);
    return custom;
}

}  // namespace

int LineOfRow(const LayoutShown& layout, int page, int rows, int row) {
    if (RowsOf(rows) == kMinRows) return (page == 1 ? 2 : 0) + row;
    return row < 2 || layout.bothPages ? row : -1;
}

Frame Render(const LayoutShown& layout, int page, std::array<uint64_t, kMaxRows> rowScrollMs, const TrackInfo& track,
             TimeOfDay time, std::string_view programVersion, int width, int rows, CharacterTable table) {
    rows = RowsOf(rows);
    Frame frame;
    frame.width = std::clamp(width, kMinWidth, rows == kMaxRows ? kMaxFourRowWidth : kMaxWidth);
    frame.rows.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const int at = LineOfRow(layout, page, rows, r);
        const LayoutShown::Line line = at < 0 ? LayoutShown::Line{} : layout.lines[static_cast<std::size_t>(at)];
        const std::string codes = ContentText(line.content, track, time, programVersion, frame.width, table);
        frame.rows[r] = ScrolledLine(codes, IsScrollingContent(line.content), line.scroll, rowScrollMs[r], frame.width);
    }
    frame.custom = PatternsInUse(frame.rows);
    return frame;
}

std::optional<Frame> RenderClock(const LayoutShown& layout, std::array<uint64_t, kMaxRows> rowScrollMs,
                                 const TrackInfo& track, TimeOfDay time, std::string_view programVersion, int width,
                                 int rows) {
    Frame frame = Render(layout, 0, rowScrollMs, track, time, programVersion, width, rows);
    if (!FitsBigClock(frame.width)) return std::nullopt;
    auto clock = BigClockRows(time, frame.width);
    for (int r = 0; r < kBigClockRows; ++r) frame.rows[r] = std::move(clock[r]);
    frame.custom = PatternsInUse(frame.rows);
    return frame;
}

Glyph CustomPattern(uint8_t code) { return IsClockCode(code) ? ClockPattern(code) : PartialCell(code); }

const Glyph& Frame::CellGlyph(uint8_t code) const {
    if (code < kCustomCells && custom[code]) return *custom[code];
    return GlyphFor(code);
}

int Frame::CustomInUse() const {
    return static_cast<int>(std::count_if(custom.begin(), custom.end(), [](const auto& g) { return g.has_value(); }));
}

std::string Frame::Text() const {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) text += "\r\n";
        text += StandInText(std::string_view(reinterpret_cast<const char*>(rows[r].data()), rows[r].size()));
    }
    return text;
}

}  // namespace display
