// The driver of a serial character module with the Matrix Orbital command set: command bytes
// after 0xFE, every other byte a character at the cursor: the encoder of the shared
// changed-cells engine (module/cells.h). Plain C++: no Windows header; the bytes go out through Link, so
// the same code drives a COM port, a test double and a model of the module.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/charset.h"
#include "display/render.h"
#include "module/cells.h"
#include "module/module.h"

namespace module {

// The commands the driver sends, each after kCommand.
namespace serial_command {
constexpr uint8_t kCommand = 0xFE;
constexpr uint8_t kClear = 0x58;
constexpr uint8_t kCursorTo = 0x47;        // column, row, both from 1
constexpr uint8_t kDefineCustom = 0x4E;    // code 0-7, then 8 rows, top first
constexpr uint8_t kAutoScrollOff = 0x52;
constexpr uint8_t kLineWrapOff = 0x44;
constexpr uint8_t kUnderlineOff = 0x4B;
constexpr uint8_t kBlinkOff = 0x54;
constexpr uint8_t kKeysAutoTransmitOn = 0x41;  // each key press sent at once, as one byte
constexpr uint8_t kBacklightOn = 0x42;     // then the minutes it stays on; 0: for good
constexpr uint8_t kBacklightOff = 0x46;
}  // namespace serial_command

// Used from one thread at a time: the one that owns the port.
class SerialDriver : public Module, private Encoder {
public:
    explicit SerialDriver(Link& link) : link_(link) {}

    // The module's modes (no auto-scroll, no line wrap, no cursor, its keys sent as they are
    // pressed), the light on, cleared.
    // The caller gives the module its start-up time after the port opens, before this.
    void Start() override;
    // The custom characters that changed, then each run of changed cells as one cursor
    // command and its characters (a run spans up to 3 unchanged cells, which cost less than
    // a cursor command); everything, the modes first, when the width or rows
    // changed or kFullRewriteMs passed since the last full write. A write that fails leaves the module
    // not started.
    void Show(const display::Frame& frame, uint64_t nowMs) override;
    // Clears the module and switches its light off.
    void Stop() override;
    bool Started() const override { return started_; }
    // Hands the bytes that arrived (its keys) to the input hook; after every write too.
    void Poll() override;

    // The code that goes out for a frame's cell: the parallel module's code, except 0xFE,
    // which would start a command and goes out as a blank.
    static uint8_t SentCode(const display::Frame& frame, uint8_t code);

private:
    void Command(uint8_t command) { out_.insert(out_.end(), {serial_command::kCommand, command}); }
    bool Flush();
    void Modes();  // no auto-scroll, no line wrap, no cursor, the light on
    // The encoder: commands and characters into out_.
    uint8_t Code(const display::Frame& frame, uint8_t code) const override { return SentCode(frame, code); }
    void Rewrite() override;
    void Pattern(int n, const display::Glyph& glyph) override;
    void Run(int row, int column, const uint8_t* codes, int count) override;

    Link& link_;
    std::vector<uint8_t> out_;  // the bytes of one call, written at once
    bool started_ = false;
    bool justStarted_ = false;  // no full write since the start, which has just sent the modes
    // A run goes on over fewer unchanged cells than a cursor command has bytes: sending them
    // again is cheaper than a new run, so no step costs more than the whole line.
    ChangedCells cells_{3};
};

}  // namespace module
