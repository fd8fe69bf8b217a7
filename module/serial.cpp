#include "module/serial.h"

#include <algorithm>
#include <utility>

#include "module/hd44780.h"

namespace module {
uint8_t SerialDriver::SentCode(const display::Frame& frame, uint8_t code) {
    const uint8_t sent = Driver::SentCode(frame, code);  // the same character set as the parallel module
    return sent == serial_command::kCommand ? ' ' : sent;
}

bool SerialDriver::Flush() {
    const bool sent = out_.empty() || link_.Write(out_.data(), out_.size());
    out_.clear();
    if (!sent) {
        // What the module holds is unknown now; it is started again from the beginning.
        started_ = false;
        cells_.Forget();
    }
    Poll();
    return sent;
}

void SerialDriver::Poll() {
    uint8_t bytes[64];
    for (std::size_t n; (n = link_.Read(bytes, sizeof bytes, 0)) > 0;) Received(Input{0, {bytes, bytes + n}});
}

void SerialDriver::Modes() {
    using namespace serial_command;
    for (uint8_t mode : {kAutoScrollOff, kLineWrapOff, kUnderlineOff, kBlinkOff, kKeysAutoTransmitOn}) Command(mode);
    Command(kBacklightOn);
    out_.push_back(0);
}

void SerialDriver::Start() {
    cells_.Forget();
    Modes();
    Command(serial_command::kClear);
    started_ = true;
    justStarted_ = true;
    Flush();
}

void SerialDriver::Rewrite() {
    // A module that restarted by itself while the port stayed open is back at its own modes;
    // no clear: the rewrite covers every cell, so nothing flickers.
    if (!std::exchange(justStarted_, false)) Modes();
}

void SerialDriver::Stop() {
    if (!started_) return;
    Command(serial_command::kClear);
    Command(serial_command::kBacklightOff);
    Flush();
    started_ = false;
    cells_.Forget();
}

void SerialDriver::Pattern(int n, const display::Glyph& glyph) {
    Command(serial_command::kDefineCustom);
    out_.push_back(static_cast<uint8_t>(n));
    for (uint8_t row : glyph.rows) out_.push_back(row & 0x1F);
}

void SerialDriver::Run(int row, int column, const uint8_t* codes, int count) {
    Command(serial_command::kCursorTo);
    out_.push_back(static_cast<uint8_t>(column + 1));
    out_.push_back(static_cast<uint8_t>(row + 1));
    out_.insert(out_.end(), codes, codes + count);
}

void SerialDriver::Show(const display::Frame& frame, uint64_t nowMs) {
    if (!started_) return;
    cells_.Show(frame, std::clamp(frame.width, 1, display::kMaxWidth), frame.RowCount(), nowMs, *this);
    Flush();
}

}  // namespace module
