// A model of a serial character module with the Matrix Orbital command set, as the modules'
// manuals describe it, for tests: it takes the bytes of the cable, runs the commands with
// their parameter bytes, draws every other byte at the cursor, and holds the screen, the
// eight custom characters, the modes and the light. It refuses what the driver must never
// send and says why in Faults(): an unknown command, a cursor outside the screen, text past
// the end of a line (line wrap is off, so a real module would lose it). 0xFE always starts a
// command: one meant as a character makes its next byte a command, which is refused when it
// is none. Plain C++, so host tests and the Wine tests' recordings alike feed it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "module/module.h"

namespace orbital {

class Model {
public:
    Model(int columns, int rows);

    void Feed(uint8_t byte);
    void Feed(const uint8_t* bytes, std::size_t count);

    const std::vector<std::string>& Faults() const { return faults_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The codes of a line (0 top), all columns.
    const std::vector<uint8_t>& Line(int row) const { return screen_[static_cast<std::size_t>(row)]; }
    const std::array<uint8_t, 8>& Pattern(int n) const { return patterns_[static_cast<std::size_t>(n & 7)]; }
    bool BacklightOn() const { return backlight_; }
    bool AutoScroll() const { return autoScroll_; }
    bool LineWrap() const { return lineWrap_; }
    bool UnderlineCursor() const { return underline_; }
    bool BlinkingCursor() const { return blink_; }
    // Inside a command that waits for more parameter bytes.
    bool InCommand() const { return inCommand_; }

    struct Counts {
        int bytes = 0, characters = 0, commands = 0, cursorMoves = 0, customDefinitions = 0, clears = 0;
    };
    const Counts& Count() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

private:
    void Fault(const std::string& what);
    void Run();
    void Draw(uint8_t code);

    int columns_, rows_;
    std::vector<std::vector<uint8_t>> screen_;
    std::array<std::array<uint8_t, 8>, 8> patterns_{};
    int column_ = 0, row_ = 0;  // the cursor, from 0
    bool backlight_ = true, autoScroll_ = true, lineWrap_ = true, underline_ = true, blink_ = true;
    bool inCommand_ = false;
    std::vector<uint8_t> command_;  // the command byte and its parameters so far
    std::vector<std::string> faults_;
    Counts counts_;
};

// A link that feeds the model; it fails every write from failAfter bytes on, when set.
class ModelLink : public module::Link {
public:
    explicit ModelLink(Model& model) : model_(model) {}
    bool Write(const uint8_t* bytes, std::size_t count) override;
    std::size_t Read(uint8_t*, std::size_t, uint32_t) override { return 0; }  // a module without keys
    // Drops the byte at this offset of the stream (counted over every write), as a cable may;
    // -1: none.
    void LoseByteAt(long offset) { lose_ = offset; }
    void FailFrom(long offset) { failFrom_ = offset; }
    long Sent() const { return sent_; }
    long Lost() const { return lost_; }
    int Writes() const { return writes_; }

private:
    Model& model_;
    long sent_ = 0, lose_ = -1, failFrom_ = -1, lost_ = 0;
    int writes_ = 0;
};

}  // namespace orbital
