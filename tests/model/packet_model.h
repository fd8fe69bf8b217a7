// A model of a Crystalfontz packet module as the modules' data sheets describe it, for tests:
// it takes the host's bytes, finds the packets, runs the commands the driver uses (ping,
// clear, custom character, cursor style, backlight, text) on a screen of its size and answers
// each one a little later, on the link's clock. It refuses, and says why in Faults(): a bad
// CRC (no answer: the module never saw a command), a length over 22, a packet that is not a
// command, an unknown command, text outside the screen or past a row's end, text before a
// clear and a backlight, and a command sent before the answer to the one before it came (and
// within the wait for it). Refused commands are answered with an error. Plain C++.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "module/module.h"
#include "module/packet.h"

namespace cfpacket {

class Model {
public:
    Model(int columns, int rows);

    // The host's bytes, arriving at nowMs.
    void Feed(const uint8_t* bytes, std::size_t count, uint64_t nowMs);
    // What the module has sent by nowMs, taken from its output: answers and reports.
    std::vector<uint8_t> Take(uint64_t nowMs, std::size_t most);
    // When the next byte of its output is due; UINT64_MAX when none.
    uint64_t NextDue() const { return out_.empty() ? UINT64_MAX : out_.front().dueMs; }

    // How it behaves: whether it answers at all, how long an answer takes, a report (a key)
    // that goes out right before the next answer.
    void SetAnswering(bool answering) { answering_ = answering; }
    void SetAnswerDelayMs(uint32_t ms) { delayMs_ = ms; }
    void ReportBeforeNextAnswer(const module::Packet& report) { reports_.push_back(report); }

    // Restarts by itself while the cable stays: its start-up screen, its own cursor (style 1)
    // and light; the refusal of text before a clear stays with the first start.
    void Restart();

    const std::vector<std::string>& Faults() const { return faults_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    const std::vector<uint8_t>& Line(int row) const { return screen_[static_cast<std::size_t>(row)]; }
    const std::array<uint8_t, 8>& Pattern(int n) const { return patterns_[static_cast<std::size_t>(n & 7)]; }
    int Backlight() const { return backlight_; }
    int CursorStyle() const { return cursor_; }

    struct Counts {
        int bytes = 0, commands = 0, texts = 0, characters = 0, customCharacters = 0, clears = 0, answers = 0;
    };
    const Counts& Count() const { return counts_; }
    void ResetCounts() { counts_ = {}; }
    // The numbers of the commands run, in order.
    const std::vector<uint8_t>& Commands() const { return commands_; }

private:
    void Fault(const std::string& what);
    void Parse(uint64_t nowMs);
    // An error text, or empty when the command is run.
    std::string Run(const module::Packet& p, std::vector<uint8_t>& answer);
    void Send(const std::vector<uint8_t>& bytes, uint64_t dueMs);

    int columns_, rows_;
    std::vector<std::vector<uint8_t>> screen_;
    std::array<std::array<uint8_t, 8>, 8> patterns_{};
    int backlight_ = 100, cursor_ = 1;
    bool cleared_ = false, lit_ = false;  // a clear and a backlight seen since power on
    bool answering_ = true;
    uint32_t delayMs_ = 2;
    std::vector<uint8_t> in_;
    struct Byte {
        uint8_t value;
        uint64_t dueMs;
    };
    std::deque<Byte> out_;
    std::deque<module::Packet> reports_;
    bool answerOwed_ = false;  // an answer not taken by the host yet
    uint64_t commandMs_ = 0;   // when the last command came
    std::vector<std::string> faults_;
    std::vector<uint8_t> commands_;
    Counts counts_;
};

// The module on the other end of a link, on a clock of the test's (milliseconds) that only
// the waits move. Writes fail while `failing`.
class ModelLink : public module::Link {
public:
    ModelLink(Model& model, uint64_t& clockMs) : model_(model), clock_(clockMs) {}
    bool Write(const uint8_t* bytes, std::size_t count) override;
    // Delivers what the module has sent by now, else waits for its next byte up to waitMs
    // (the clock moves on by the wait); at most `most` bytes a read, when set.
    std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) override;
    void SetMostPerRead(std::size_t most) { most_ = most; }
    bool failing = false;
    int writes = 0;
    long sent = 0;

private:
    Model& model_;
    uint64_t& clock_;
    std::size_t most_ = 0;
};

}  // namespace cfpacket
