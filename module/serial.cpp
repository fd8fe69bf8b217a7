#include "module/serial.h"

#include <algorithm>

#include "module/hd44780.h"

namespace module {
namespace {

constexpr int kCursorBytes = 4;  // FE 47 column row

}  // namespace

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
        Forget();
    }
    return sent;
}

void SerialDriver::Forget() {
    width_ = 0;
    shown_.clear();
    patterns_ = {};
}

void SerialDriver::Start() {
    using namespace serial_command;
    Forget();
    for (uint8_t mode : {kAutoScrollOff, kLineWrapOff, kUnderlineOff, kBlinkOff}) Command(mode);
    Command(kBacklightOn);
    out_.push_back(0);
    Command(kClear);
    started_ = true;
    Flush();
}

void SerialDriver::Stop() {
    if (!started_) return;
    Command(serial_command::kClear);
    Command(serial_command::kBacklightOff);
    Flush();
    started_ = false;
    Forget();
}

void SerialDriver::Show(const display::Frame& frame, uint64_t nowMs) {
    if (!started_) return;
    const int width = std::clamp(frame.width, 1, display::kMaxWidth);
    const int rows = frame.RowCount();
    const bool full = width_ != width || static_cast<int>(shown_.size()) != rows || nowMs < lastFullMs_ ||
                      nowMs - lastFullMs_ >= kFullRewriteMs;
    if (full) {
        lastFullMs_ = nowMs;
        // Blanks that the module surely does not show: every cell differs and goes out.
        shown_.assign(static_cast<std::size_t>(rows), std::vector<uint8_t>(static_cast<std::size_t>(width), 0xFE));
        patterns_ = {};
    }

    // Custom characters first, so that no cell shows a code with the pattern of the frame before.
    for (int n = 0; n < display::kCustomCells; ++n) {
        const auto& want = frame.custom[n];
        if (!want || patterns_[n] == want) continue;
        Command(serial_command::kDefineCustom);
        out_.push_back(static_cast<uint8_t>(n));
        for (uint8_t row : want->rows) out_.push_back(row & 0x1F);
        patterns_[n] = want;
    }

    for (int row = 0; row < rows; ++row) {
        const std::vector<uint8_t>& cells = frame.rows[static_cast<std::size_t>(row)];
        auto& shown = shown_[static_cast<std::size_t>(row)];
        std::vector<uint8_t> codes(static_cast<std::size_t>(width), ' ');
        for (int i = 0; i < width && i < static_cast<int>(cells.size()); ++i) codes[i] = SentCode(frame, cells[i]);
        for (int i = 0; i < width;) {
            if (codes[i] == shown[i]) {
                ++i;
                continue;
            }
            // A run goes on over fewer unchanged cells than a cursor command has bytes: sending
            // them again is cheaper than a new run, so no step costs more than the whole line.
            int end = i + 1;
            for (int j = end; j < width && j - end < kCursorBytes; ++j)
                if (codes[j] != shown[j]) end = j + 1;
            Command(serial_command::kCursorTo);
            out_.push_back(static_cast<uint8_t>(i + 1));
            out_.push_back(static_cast<uint8_t>(row + 1));
            for (; i < end; ++i) {
                out_.push_back(codes[i]);
                shown[i] = codes[i];
            }
        }
    }
    width_ = width;
    Flush();
}

}  // namespace module
