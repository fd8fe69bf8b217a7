#include "module/hd44780.h"

#include <algorithm>

namespace module {
namespace {

int Clamped(int multiplier) { return std::clamp(multiplier, layout::kDelayMultiplier.min, layout::kDelayMultiplier.max); }

// Codes the module's ROM has a pattern for: the lower half from the blank, the upper half
// from 0xA0. 0x08-0x1F and 0x80-0x9F show CGRAM again or nothing defined.
bool RomDefines(uint8_t code) { return (code >= 0x20 && code < 0x80) || code >= 0xA0; }

}  // namespace

Driver::Driver(Port& port, int delayMultiplier) : port_(port), multiplier_(Clamped(delayMultiplier)) {}

void Driver::SetDelayMultiplier(int delayMultiplier) { multiplier_ = Clamped(delayMultiplier); }

uint8_t Driver::SentCode(const display::Frame& frame, uint8_t code) {
    if (code < display::kCustomCells) return frame.custom[code] ? code : ' ';
    return RomDefines(code) ? code : ' ';
}

void Driver::Wait(uint32_t us) { port_.WaitMicroseconds(us * static_cast<uint32_t>(multiplier_)); }

void Driver::Send(bool data, uint8_t value) {
    const uint8_t rs = data ? kControlData : 0;
    port_.Write(Register::Control, kControlWrite | rs | kControlEnableLow);
    port_.Write(Register::Data, value);
    port_.Write(Register::Control, kControlWrite | rs);  // E high
    Wait(kEnablePulseUs);
    port_.Write(Register::Control, kControlWrite | rs | kControlEnableLow);  // latched on this edge
    const bool slow = !data && (value == instruction::kClear || (value & 0xFE) == instruction::kReturnHome);
    Wait(slow ? kClearExecutionUs : kExecutionUs);
}

void Driver::Forget() {
    width_ = 0;
    for (auto& row : shown_) row.clear();
    patterns_ = {};
    address_.reset();
}

void Driver::Start() {
    // The data byte goes out first: should E be high now, the edge that brings it low latches
    // a function set, which the reset sequence below repeats anyway.
    port_.Write(Register::Data, instruction::kEightBitReset);
    port_.Write(Register::Control, kControlWrite | kControlEnableLow);
    Wait(kPowerOnUs);
    // Three 8-bit function sets bring the chip to 8-bit mode whether it was in 8-bit mode, in
    // 4-bit mode at either nibble, or still executing something.
    for (uint32_t after : {kResetFirstUs, kResetSecondUs, 0u}) {
        Instruction(instruction::kEightBitReset);
        if (after) Wait(after - kExecutionUs);
    }
    for (uint8_t i : {instruction::kEightBitTwoLines, instruction::kDisplayOff, instruction::kClear,
                      instruction::kEntryIncrement, instruction::kDisplayOn})
        Instruction(i);
    Forget();
    address_ = 0;
    started_ = true;
}

void Driver::Stop() {
    if (!started_) return;
    Instruction(instruction::kClear);
    Instruction(instruction::kDisplayOff);
    Forget();
    started_ = false;
}

void Driver::WritePatterns(const display::Frame& frame, bool all) {
    // Consecutive patterns share one address set: the CGRAM address runs on from one to the next.
    std::optional<int> next;
    for (int n = 0; n < display::kCustomCells; ++n) {
        const auto& want = frame.custom[n];
        if (!want || (!all && patterns_[n] == want)) continue;
        if (next != n) Instruction(static_cast<uint8_t>(instruction::kSetCgramAddress | n << 3));
        for (uint8_t row : want->rows) Send(true, row & 0x1F);
        patterns_[n] = want;
        next = n + 1;
    }
    // The address now points into CGRAM; the next cells need a DDRAM address set.
    if (next) address_.reset();
}

void Driver::WriteRun(int row, int from, const std::vector<uint8_t>& codes, int to) {
    const auto start = static_cast<uint8_t>(RowAddress(row, rows_, width_) + from);
    if (address_ != start) Instruction(instruction::kSetDdramAddress | start);
    for (int i = from; i < to; ++i) {
        Send(true, codes[i]);
        shown_[row][i] = codes[i];
    }
    address_ = static_cast<uint8_t>(start + (to - from));
}

void Driver::Show(const display::Frame& frame, uint64_t nowMs) {
    if (!started_) return;
    const int rows = display::RowsOf(frame.RowCount());
    const int width = std::clamp(frame.width, 1, rows == display::kMaxRows ? kLineLength / 2 : kLineLength);
    const bool full = width_ != width || rows_ != rows || nowMs < lastFullMs_ || nowMs - lastFullMs_ >= kFullRewriteMs;
    width_ = width;
    rows_ = rows;
    if (full) {
        lastFullMs_ = nowMs;
        // These heal a module that lost power and came back (8-bit, one line, display off) and
        // a stray pulse on E (a display switched off, an address that runs backwards).
        Instruction(instruction::kEightBitTwoLines);
        Instruction(instruction::kEntryIncrement);
        Instruction(instruction::kDisplayOn);
    }

    // Patterns first, so that no cell ever shows a custom code with the pattern of the frame before.
    WritePatterns(frame, full);

    for (int row = 0; row < rows; ++row) {
        std::vector<uint8_t> codes(static_cast<std::size_t>(width), ' ');
        for (int i = 0; i < width && row < frame.RowCount() && i < static_cast<int>(frame.rows[row].size()); ++i)
            codes[i] = SentCode(frame, frame.rows[row][i]);
        if (full) {
            address_.reset();  // the address set is part of the rewrite: it heals a lost address too
            shown_[row].assign(codes.size(), ' ');
            WriteRun(row, 0, codes, width);
            continue;
        }
        // Runs of changed cells; a run goes on over one unchanged cell, which costs what a new
        // address set would.
        auto& shown = shown_[row];
        int i = 0;
        while (i < width) {
            if (codes[i] == shown[i]) {
                ++i;
                continue;
            }
            int end = i + 1;
            for (int j = end; j < width; ++j) {
                if (codes[j] != shown[j]) end = j + 1;
                else if (j - end >= 1) break;
            }
            WriteRun(row, i, codes, end);
            i = end;
        }
    }
}

}  // namespace module
