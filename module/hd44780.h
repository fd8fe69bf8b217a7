// The driver of the display module: an HD44780 controller in 8-bit mode on a PC parallel
// port, fed with the engine's frames. Plain C++: no Windows header. The port is reached only
// through Port, so the same code drives a real port, a test double and a model of the chip.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/charset.h"
#include "display/render.h"
#include "layout/settings.h"
#include "module/cells.h"
#include "module/module.h"

namespace module {

// The two registers of the port, by their offset from the port's address.
enum class Register : uint8_t { Data = 0, Control = 2 };
constexpr uint16_t RegisterAddress(uint16_t portAddress, Register reg) {
    return static_cast<uint16_t>(portAddress + static_cast<uint8_t>(reg));
}

// How the module hangs on the control register (see the wiring table in the README).
// Strobe and Auto Linefeed are inverted by the port's hardware, Init is not.
constexpr uint8_t kControlEnableLow = 0x01;  // Strobe, pin 1 -> E: bit set = E low
constexpr uint8_t kControlWrite = 0x02;      // Auto Linefeed, pin 14 -> R/W: bit set = R/W low
constexpr uint8_t kControlData = 0x04;       // Init, pin 16 -> RS: bit set = RS high (data)

// What the driver needs of the port. Write puts a byte into one register; WaitMicroseconds
// waits at least that long (it may wait longer, never shorter).
class Port {
public:
    virtual ~Port() = default;
    virtual void Write(Register reg, uint8_t value) = 0;
    virtual void WaitMicroseconds(uint32_t us) = 0;
};

// The instructions the driver sends.
namespace instruction {
constexpr uint8_t kClear = 0x01;
constexpr uint8_t kReturnHome = 0x02;
constexpr uint8_t kEntryIncrement = 0x06;     // address up, no shift
constexpr uint8_t kDisplayOff = 0x08;
constexpr uint8_t kDisplayOn = 0x0C;          // no cursor, no blink
constexpr uint8_t kEightBitReset = 0x30;      // function set, 8-bit: the reset sequence's byte
constexpr uint8_t kEightBitTwoLines = 0x38;   // function set, 8-bit, two lines, 5 x 8
constexpr uint8_t kSetCgramAddress = 0x40;
constexpr uint8_t kSetDdramAddress = 0x80;
}  // namespace instruction

// Where each of the controller's two lines starts in the display RAM, and how long a line is.
constexpr std::array<uint8_t, 2> kLineAddress = {0x00, 0x40};
constexpr int kLineLength = 40;

// Where a row of the module starts. Two rows are the two lines. On four rows, rows 3 and 4
// continue lines 1 and 2 right after the row's width: 0x14 and 0x54 at 20 columns, 0x10 and
// 0x50 at 16, and the same rule at any other width up to 20 (a four-row frame is no wider).
constexpr uint8_t RowAddress(int row, int rows, int width) {
    const auto line = kLineAddress[static_cast<std::size_t>(row % 2)];
    return static_cast<uint8_t>(rows == display::kMaxRows && row >= 2 ? line + width : line);
}

// Waits at a delay multiplier of 1, in microseconds.
constexpr uint32_t kEnablePulseUs = 1;
constexpr uint32_t kExecutionUs = 40;
constexpr uint32_t kClearExecutionUs = 1640;  // Clear and Return Home
constexpr uint32_t kPowerOnUs = 15000;
constexpr uint32_t kResetFirstUs = 4100;
constexpr uint32_t kResetSecondUs = 100;

// Used from one thread at a time: the one that owns the port.
class Driver : public Module, private Encoder {
public:
    // delayMultiplier stretches every wait, for slow modules and long cables; values outside
    // 1-16 are clamped.
    explicit Driver(Port& port, int delayMultiplier = 1);

    // Initialises the module from whatever state it is in and leaves it on and blank.
    void Start() override;
    // Brings the module to the frame, two rows or four: only the cells and patterns that
    // changed since the last frame, unless the size changed or kFullRewriteMs passed since the last full write (nowMs
    // is any clock in milliseconds that does not go back); the full write also sends the
    // reset, the function set, the entry mode and display on again, so that a module that
    // lost power or fell into 4-bit mode shows both lines again. Call it at least every few seconds with the latest frame, so
    // that the full write comes. Does nothing before Start.
    void Show(const display::Frame& frame, uint64_t nowMs) override;
    // Clears the module and switches it off.
    void Stop() override;

    void SetDelayMultiplier(int delayMultiplier);
    int DelayMultiplier() const { return multiplier_; }
    bool Started() const override { return started_; }

    // The code that reaches the module for a frame's cell: one the module's ROM defines, or a
    // custom code whose pattern the frame brings; a blank for anything else.
    static uint8_t SentCode(const display::Frame& frame, uint8_t code);

private:
    void Send(bool data, uint8_t value);
    void Instruction(uint8_t value) { Send(false, value); }
    void Wait(uint32_t us);
    void Reset();  // the datasheet's reset by instruction: 8-bit mode from any mode
    // The encoder: instructions and data bytes.
    uint8_t Code(const display::Frame& frame, uint8_t code) const override { return SentCode(frame, code); }
    void Rewrite() override;
    void Pattern(int n, const display::Glyph& glyph) override;
    void Run(int row, int column, const uint8_t* codes, int count) override;

    Port& port_;
    int multiplier_ = 1;
    bool started_ = false;
    bool justStarted_ = false;  // no full write since the start, which has just reset the chip
    ChangedCells cells_{1};  // a run goes on over one unchanged cell, which costs what an address set does
    int width_ = 0, rows_ = display::kMinRows;  // the size shown
    std::optional<int> nextPattern_;  // the pattern the character RAM address points at, after a pattern
    std::optional<uint8_t> address_;  // the display RAM address the chip points at, when known
};

}  // namespace module
