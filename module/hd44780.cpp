#include "module/hd44780.h"

#include <algorithm>
#include <utility>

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

void Driver::Start() {
    // The data byte goes out first: should E be high now, the edge that brings it low latches
    // a function set, which the reset sequence below repeats anyway.
    port_.Write(Register::Data, instruction::kEightBitReset);
    port_.Write(Register::Control, kControlWrite | kControlEnableLow);
    Wait(kPowerOnUs);
    Reset();
    for (uint8_t i : {instruction::kEightBitTwoLines, instruction::kDisplayOff, instruction::kClear,
                      instruction::kEntryIncrement, instruction::kDisplayOn})
        Instruction(i);
    cells_.Forget();
    address_ = 0;
    started_ = true;
    justStarted_ = true;
}

void Driver::Reset() {
    // Three 8-bit function sets bring the chip to 8-bit mode whether it was in 8-bit mode, in
    // 4-bit mode at either nibble, or still executing something.
    for (uint32_t after : {kResetFirstUs, kResetSecondUs, 0u}) {
        Instruction(instruction::kEightBitReset);
        if (after) Wait(after - kExecutionUs);
    }
}

void Driver::Stop() {
    if (!started_) return;
    Instruction(instruction::kClear);
    Instruction(instruction::kDisplayOff);
    cells_.Forget();
    started_ = false;
    justStarted_ = false;
}

void Driver::Rewrite() {
    // These heal a module that lost power and came back (8-bit, one line, display off) and a
    // stray pulse on E (4-bit mode, a display switched off, an address that runs backwards).
    // Right after the start they were all just sent.
    if (!std::exchange(justStarted_, false)) Reset();
    Instruction(instruction::kEightBitTwoLines);
    Instruction(instruction::kEntryIncrement);
    Instruction(instruction::kDisplayOn);
    address_.reset();  // the address sets are part of the rewrite: they heal a lost address too
}

void Driver::Pattern(int n, const display::Glyph& glyph) {
    // Consecutive patterns share one address set: the CGRAM address runs on from one to the next.
    if (nextPattern_ != n) Instruction(static_cast<uint8_t>(instruction::kSetCgramAddress | n << 3));
    for (uint8_t row : glyph.rows) Send(true, row & 0x1F);
    nextPattern_ = n + 1;
    address_.reset();  // it points into CGRAM now: the next cells need a DDRAM address set
}

void Driver::Run(int row, int column, const uint8_t* codes, int count) {
    const auto start = static_cast<uint8_t>(RowAddress(row, rows_, width_) + column);
    if (address_ != start) Instruction(instruction::kSetDdramAddress | start);
    for (int i = 0; i < count; ++i) Send(true, codes[i]);
    address_ = static_cast<uint8_t>(start + count);
    nextPattern_.reset();
}

void Driver::Show(const display::Frame& frame, uint64_t nowMs) {
    if (!started_) return;
    rows_ = display::RowsOf(frame.RowCount());
    width_ = std::clamp(frame.width, 1, rows_ == display::kMaxRows ? kLineLength / 2 : kLineLength);
    nextPattern_.reset();
    cells_.Show(frame, width_, rows_, nowMs, *this);
}

}  // namespace module
