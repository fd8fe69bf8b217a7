#include "tests/model/hd44780_model.h"

#include <algorithm>
#include <cstdio>

namespace chip {
namespace {

// The datasheet's figures, at the chip's typical clock of 270 kHz.
constexpr double kExecUs = 37;          // every instruction and data write
constexpr double kSlowExecUs = 1520;    // Clear, Return Home
constexpr double kResetFirstUs = 4100;  // the reset sequence's first two function sets
constexpr double kResetSecondUs = 100;
constexpr int64_t kPowerOnNs = 15 * kMs;
constexpr int64_t kEnablePulseNs = 450;  // PW_EH at the lowest supply the datasheet allows

std::string Hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", v);
    return s;
}

}  // namespace

Model::Model(Prior prior, double execScale) : execScale_(execScale) {
    lastWritten_.fill(-1);
    // What a module holds before anyone initialises it: not blanks.
    for (std::size_t i = 0; i < ddram_.size(); ++i) ddram_[i] = static_cast<uint8_t>('A' + i % 26);
    for (std::size_t i = 0; i < cgram_.size(); ++i) cgram_[i] = static_cast<uint8_t>((i * 7 + 3) & 0x1F);
    switch (prior) {
        case Prior::PoweredOn:
            // The internal reset leaves 8-bit mode, one line, display off; it is busy meanwhile.
            busyUntil_ = kPowerOnNs;
            resetStep_ = 0;
            twoLines_ = false;
            displayOn_ = false;
            break;
        case Prior::EightBit: break;
        case Prior::FourBitHigh: eightBit_ = false; break;
        case Prior::FourBitLowClear:
            eightBit_ = false;
            pendingLow_ = true;
            highNibble_ = 0x0;
            break;
        case Prior::FourBitLowAddress:
            eightBit_ = false;
            pendingLow_ = true;
            highNibble_ = 0x8;
            break;
        case Prior::Busy: busyUntil_ = Exec(kSlowExecUs) - 100 * kUs; break;
        case Prior::EnableHigh:
            control_ = wiring::ControlFor({true, false, false});  // E high, writing, RS low
            data_ = 0xFF;
            enableRoseAt_ = -1000 * kMs;
            break;
    }
}

void Model::Fault(int64_t ns, const std::string& what) {
    faults_.push_back("at " + std::to_string(ns / kUs) + " us: " + what);
}

std::array<uint8_t, 8> Model::Pattern(int n) const {
    std::array<uint8_t, 8> p{};
    for (int r = 0; r < 8; ++r) p[r] = cgram_[(n & 7) * 8 + r];
    return p;
}

std::vector<uint8_t> Model::Line(int line, int width) const {
    std::vector<uint8_t> codes;
    for (int i = 0; i < width; ++i) codes.push_back(ddram_[((line ? 0x40 : 0x00) + i) & 0x7F]);
    return codes;
}

uint8_t Model::RowStart(int row, int columns, int rows) {
    return static_cast<uint8_t>((row % 2 ? 0x40 : 0x00) + (rows == 4 && row >= 2 ? columns : 0));
}

std::vector<uint8_t> Model::Row(int row, int columns, int rows) const {
    const int start = RowStart(row, columns, rows);
    std::vector<uint8_t> codes;
    for (int i = 0; i < columns; ++i) codes.push_back(ddram_[(start + i) & 0x7F]);
    return codes;
}

bool Model::AddressOnLine(uint8_t address) const {
    if (!twoLines_) return address <= 0x4F;
    return address <= 0x27 || (address >= 0x40 && address <= 0x67);
}

void Model::PowerOff() { powered_ = false; }

void Model::PowerOn(int64_t ns) {
    powered_ = true;
    ddram_.fill(' ');
    lastWritten_.fill(ns);
    for (std::size_t i = 0; i < cgram_.size(); ++i) cgram_[i] = static_cast<uint8_t>((i * 11 + 5) & 0x1F);
    eightBit_ = true;
    pendingLow_ = false;
    twoLines_ = font5x10_ = shift_ = displayOn_ = false;
    increment_ = true;
    toCgram_ = wrapped_ = false;
    address_ = 0;
    resetStep_ = 3;
    busyUntil_ = missedUntil_ = ns + kPowerOnNs;
}

void Model::Write(module::Register reg, uint8_t value, int64_t ns) {
    if (!powered_) return;
    if (reg == module::Register::Data) {
        data_ = value;
        return;
    }
    if (value & 0x38) Fault(ns, "control bits 3-5 set: " + Hex(value));
    const wiring::Pins was = wiring::PinsOf(control_), now = wiring::PinsOf(value);
    const bool linesChanged = was.rs != now.rs || was.read != now.read;
    if (was.e && now.e && linesChanged) Fault(ns, "RS or R/W changed while E is high");
    if (!was.e && now.e) {
        if (linesChanged) Fault(ns, "RS or R/W set by the write that raises E");
        enableRoseAt_ = ns;
    }
    control_ = value;
    if (was.e && !now.e) {
        if (ns - enableRoseAt_ < kEnablePulseNs)
            Fault(ns, "E high for " + std::to_string(ns - enableRoseAt_) + " ns, less than 450 ns");
        if (now.read) {
            Fault(ns, "a read cycle: R/W is high");
            return;
        }
        Latch(now.rs, data_, ns);
    }
}

void Model::Latch(bool rs, uint8_t bus, int64_t ns) {
    if (ns < missedUntil_) return;  // the driver cannot know that the module just came on
    if (ns < busyUntil_) {
        Fault(ns, std::string(rs ? "data " : "instruction ") + Hex(bus) + " while busy, " +
                      std::to_string((busyUntil_ - ns) / kUs) + " us early");
        return;  // a busy chip misses it
    }
    if (eightBit_) return Run(rs, bus, ns);
    // 4-bit mode reads D7-D4 only: the high nibble first, then the low one.
    if (!pendingLow_) {
        highNibble_ = bus >> 4;
        pendingLow_ = true;
        return;
    }
    pendingLow_ = false;
    Run(rs, static_cast<uint8_t>(highNibble_ << 4 | bus >> 4), ns);
}

void Model::Advance() {
    if (toCgram_) {
        address_ = static_cast<uint8_t>((address_ + (increment_ ? 1 : -1)) & 0x3F);
        return;
    }
    const uint8_t first = address_ >= 0x40 && twoLines_ ? 0x40 : 0x00;
    const uint8_t last = twoLines_ ? static_cast<uint8_t>(first + 0x27) : 0x4F;
    if (increment_) {
        wrapped_ = address_ == last;
        address_ = wrapped_ ? static_cast<uint8_t>(twoLines_ ? first ^ 0x40 : 0) : static_cast<uint8_t>(address_ + 1);
    } else {
        wrapped_ = address_ == first;
        address_ = wrapped_ ? static_cast<uint8_t>(twoLines_ ? (first ^ 0x40) + 0x27 : 0x4F)
                            : static_cast<uint8_t>(address_ - 1);
    }
}

void Model::Run(bool rs, uint8_t b, int64_t ns) {
    busyUntil_ = ns + Exec(kExecUs);
    if (rs) {
        ++counts_.dataWrites;
        if (resetStep_ < 3) return Fault(ns, "data " + Hex(b) + " before the reset sequence");
        if (toCgram_) {
            cgram_[address_ & 0x3F] = b & 0x1F;
        } else {
            if (wrapped_) Fault(ns, "data " + Hex(b) + " past the end of a line");
            ddram_[address_] = b;
            lastWritten_[address_] = ns;
            if (b < 16) customWrites_.push_back({address_, static_cast<uint8_t>(b & 7), Pattern(b)});
        }
        return Advance();
    }
    ++counts_.instructions;
    if (resetStep_ < 3) {
        if ((b & 0xF0) != 0x30) return Fault(ns, "instruction " + Hex(b) + " before the reset sequence");
        // After power-on the chip takes 8-bit function sets with these waits before anything else.
        if (resetStep_ < 2) busyUntil_ = ns + Exec(resetStep_ == 0 ? kResetFirstUs : kResetSecondUs);
        ++resetStep_;
        eightBit_ = true;
        return;
    }
    if (b == 0x00) return Fault(ns, "0x00 is no instruction");
    if (b == 0x01) {
        ddram_.fill(' ');
        lastWritten_.fill(ns);
        address_ = 0;
        toCgram_ = wrapped_ = false;
        increment_ = true;
        busyUntil_ = ns + Exec(kSlowExecUs);
    } else if (b < 0x04) {
        address_ = 0;
        toCgram_ = wrapped_ = false;
        busyUntil_ = ns + Exec(kSlowExecUs);
    } else if (b < 0x08) {
        increment_ = b & 0x02;
        shift_ = b & 0x01;
    } else if (b < 0x10) {
        displayOn_ = b & 0x04;
    } else if (b < 0x20) {
        Fault(ns, "cursor or display shift " + Hex(b) + ", which the driver does not use");
    } else if (b < 0x40) {
        eightBit_ = b & 0x10;
        twoLines_ = b & 0x08;
        font5x10_ = b & 0x04;
        pendingLow_ = false;
    } else if (b < 0x80) {
        ++counts_.addressSets;
        toCgram_ = true;
        address_ = b & 0x3F;
    } else {
        ++counts_.addressSets;
        const uint8_t a = b & 0x7F;
        if (!AddressOnLine(a)) Fault(ns, "display address " + Hex(a) + " past the line");
        toCgram_ = wrapped_ = false;
        address_ = a;
    }
}

}  // namespace chip
