// A model of the HD44780U controller as the datasheet describes it, for tests: it takes the
// writes to the parallel port's data and control registers with their times, latches on E's
// falling edge, runs the instructions the driver uses and holds the display RAM, the
// character generator RAM and the display's on/off state. It refuses what a real chip would
// not take and says why in Faults(). Plain C++, so that host tests and the Wine tests'
// recordings alike can be replayed into it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "module/hd44780.h"

namespace chip {

constexpr int64_t kUs = 1000;  // times are in nanoseconds
constexpr int64_t kMs = 1000 * kUs;

// The README's wiring table, read from the module's side: Strobe (control bit 0) drives E and
// Auto Linefeed (bit 1) R/W, both inverted by the port; Init (bit 2) drives RS as written.
namespace wiring {
constexpr uint8_t kStrobe = 0x01, kAutoLinefeed = 0x02, kInit = 0x04;
constexpr uint8_t kInvertedByThePort = kStrobe | kAutoLinefeed;
// The levels on the module's pins for a control register's value.
struct Pins {
    bool e, read, rs;  // read: R/W high
};
constexpr Pins PinsOf(uint8_t control) {
    const uint8_t pins = control ^ kInvertedByThePort;
    return {(pins & kStrobe) != 0, (pins & kAutoLinefeed) != 0, (pins & kInit) != 0};
}
// The control register's value that puts those levels on the pins.
constexpr uint8_t ControlFor(Pins p) {
    return static_cast<uint8_t>((p.e ? kStrobe : 0) | (p.read ? kAutoLinefeed : 0) | (p.rs ? kInit : 0)) ^
           kInvertedByThePort;
}
}  // namespace wiring

// What the module is doing when the driver starts.
enum class Prior {
    PoweredOn,         // power comes up as the driver starts: internal reset, then instructions
    EightBit,          // running in 8-bit mode, showing text
    FourBitHigh,       // running in 4-bit mode, next write is a high nibble
    FourBitLowClear,   // 4-bit mode, a high nibble 0 latched: the next nibble makes Clear/Home
    FourBitLowAddress, // 4-bit mode, a high nibble 8 latched: the next nibble makes an address set
    Busy,              // 8-bit mode, a Clear just started
    EnableHigh,        // 8-bit mode, but the port left E high with a byte on the data lines
};

class Model {
public:
    // execScale stretches every execution time: 1 is the datasheet's typical chip
    // (270 kHz), 2 a chip at half that clock.
    explicit Model(Prior prior = Prior::PoweredOn, double execScale = 1.0);

    // One register write at time ns (never before the previous one).
    void Write(module::Register reg, uint8_t value, int64_t ns);
    // The module's supply goes and comes back: without it every write is lost; when it comes
    // (at ns), the internal reset leaves the display blank and off, 8-bit, one line, and the
    // chip busy for 15 ms; the character RAM holds garbage. The driver knows of neither.
    void PowerOff();
    void PowerOn(int64_t ns);
    // A stray pulse on E has left the chip in 4-bit mode, the next write a high nibble, or
    // the low nibble after a high nibble of 0.
    void FallIntoFourBit(bool lowNext) {
        eightBit_ = false;
        pendingLow_ = lowNext;
        highNibble_ = 0;
    }

    const std::vector<std::string>& Faults() const { return faults_; }
    bool DisplayOn() const { return displayOn_; }
    bool EightBit() const { return eightBit_; }
    bool TwoLines() const { return twoLines_; }
    bool FiveByEight() const { return !font5x10_; }
    bool Increment() const { return increment_; }
    bool Shift() const { return shift_; }
    uint8_t Ddram(uint8_t address) const { return ddram_[address & 0x7F]; }
    uint8_t Cgram(uint8_t address) const { return cgram_[address & 0x3F]; }
    std::array<uint8_t, 8> Pattern(int n) const;
    // The codes in columns 0..width-1 of one of the controller's lines (0 at 0x00, 1 at 0x40).
    std::vector<uint8_t> Line(int line, int width) const;
    // What row `row` of a module of columns x rows shows. A two-line module's glass shows the
    // two lines; a four-line module with one controller shows rows 3 and 4 from the rest of
    // lines 1 and 2 (16 x 4: 0x10 and 0x50, 20 x 4: 0x14 and 0x54, as their datasheets give).
    std::vector<uint8_t> Row(int row, int columns, int rows) const;
    static uint8_t RowStart(int row, int columns, int rows);

    // Counts of latched bytes since the last ResetCounts.
    struct Counts {
        int instructions = 0, addressSets = 0, dataWrites = 0;
        int Total() const { return instructions + dataWrites; }
    };
    const Counts& Count() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

    // Every data write into the display RAM of a custom code 0-7, with the pattern that code
    // had at that moment: what the cell showed as soon as it was written.
    struct CustomCellWrite {
        uint8_t address, code;
        std::array<uint8_t, 8> pattern;
    };
    const std::vector<CustomCellWrite>& CustomCellWrites() const { return customWrites_; }
    void ClearCustomCellWrites() { customWrites_.clear(); }
    // When each display RAM address was last written, in ns; -1 when never.
    int64_t LastWritten(uint8_t address) const { return lastWritten_[address & 0x7F]; }

private:
    void Latch(bool rs, uint8_t bus, int64_t ns);
    void Run(bool rs, uint8_t byte, int64_t ns);
    void Fault(int64_t ns, const std::string& what);
    int64_t Exec(double us) const { return static_cast<int64_t>(us * execScale_ * kUs); }
    bool AddressOnLine(uint8_t address) const;
    void Advance();

    double execScale_;
    std::vector<std::string> faults_;
    uint8_t control_ = wiring::ControlFor({false, false, false});  // E low, writing, RS low
    uint8_t data_ = 0;
    int64_t enableRoseAt_ = 0;
    int64_t busyUntil_ = 0;
    int resetStep_ = 3;  // 0-2 while a power-on reset sequence is under way, 3 when done
    bool eightBit_ = true, pendingLow_ = false;
    uint8_t highNibble_ = 0;
    bool twoLines_ = true, font5x10_ = false, increment_ = true, shift_ = false, displayOn_ = true;
    bool toCgram_ = false, wrapped_ = false;
    bool powered_ = true;
    int64_t missedUntil_ = -1;  // writes latched while the internal reset runs are lost, no fault
    uint8_t address_ = 0;
    std::array<uint8_t, 128> ddram_{};
    std::array<uint8_t, 64> cgram_{};
    std::array<int64_t, 128> lastWritten_{};
    std::vector<CustomCellWrite> customWrites_;
    Counts counts_;
};

// A port that feeds the model, on a clock of its own that only the waits move. A write
// itself takes no time, so every timing the chip needs has to come from the driver's waits.
class ModelPort : public module::Port {
public:
    explicit ModelPort(Model& model, int64_t startNs = 0) : model_(model), now_(startNs) {}
    void Write(module::Register reg, uint8_t value) override {
        model_.Write(reg, value, now_);
        ++portWrites_;
    }
    void WaitMicroseconds(uint32_t us) override { now_ += int64_t(us) * kUs; }
    int64_t Now() const { return now_; }
    void Advance(int64_t ns) { now_ += ns; }
    int PortWrites() const { return portWrites_; }

private:
    Model& model_;
    int64_t now_;
    int portWrites_ = 0;
};

}  // namespace chip
