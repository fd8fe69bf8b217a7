// The driver of the Crystalfontz packet modules (CFA533 and CFA633 16 x 2, CFA631 20 x 2,
// CFA635 20 x 4): every command a packet (module/packet.h) that the module answers, sent one
// at a time; the encoder of the shared changed-cells engine (module/cells.h), one text
// command per run. Plain C++: the packets go out and the answers come in through Link, on a
// clock of the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/render.h"
#include "module/cells.h"
#include "module/module.h"
#include "module/packet.h"

namespace module {

// The commands the driver sends; the module answers each with kAnswer | command (kError |
// command when it refuses it).
namespace packet_command {
constexpr uint8_t kPing = 0;
constexpr uint8_t kClear = 6;
constexpr uint8_t kCustomCharacter = 9;  // index 0-7, then 8 rows, top first
constexpr uint8_t kCursorStyle = 12;     // 0: no cursor
constexpr uint8_t kBacklight = 14;       // 0-100
constexpr uint8_t kText = 31;            // column, row (both from 0), then 1 to the width's characters
}  // namespace packet_command

constexpr uint32_t kAnswerWaitMs = 250;  // a command unanswered by then is given up
constexpr int kUnansweredForSilent = 2;  // in a row: the module counts as silent
constexpr int kMaxTextPerPacket = static_cast<int>(packet::kMaxData) - 2;  // after column and row

// Used from one thread at a time: the one that owns the port.
class PacketDriver : public Module, private Encoder {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds, never going back
    PacketDriver(Link& link, Clock clock) : link_(link), clock_(std::move(clock)) {}

    // Clear, no cursor, the light at 100.
    void Start() override;
    // The custom characters that changed, then one text command per run of changed cells (a
    // run spans up to 5 unchanged cells: a packet and its answer cost more); everything, the
    // cursor style and the light first, when the size changed or kFullRewriteMs passed. A write that fails, or a second command in a
    // row left unanswered, leaves the module not started.
    void Show(const display::Frame& frame, uint64_t nowMs) override;
    // Clear, the light at 0.
    void Stop() override;
    bool Started() const override { return started_; }
    bool Silent() const override { return silent_; }
    std::string StatusNote() const override { return "Crystalfontz packet"; }
    void Poll() override;

    // The code that goes out for a frame's cell: the ASCII the modules share with every
    // character table (0x20-0x7D), a custom code whose pattern the frame brings, and '?' for
    // anything else: the modules' upper half is not the HD44780's. The full cell goes out as
    // a custom character where the frame leaves one free.
    static uint8_t SentCode(const display::Frame& frame, uint8_t code);

private:
    // Sends one command and waits for its answer; false when the module can no longer be
    // driven (the write failed, or it went silent).
    bool Command(uint8_t command, std::vector<uint8_t> data = {});
    void Take(const Packet& packet);
    void Lost();
    void ForgetIfUnknown();
    bool Modes();  // no cursor, the light at 100
    uint8_t Code(const display::Frame& frame, uint8_t code) const override { return SentCode(frame, code); }
    void Rewrite() override;
    void Pattern(int n, const display::Glyph& glyph) override;
    void Run(int row, int column, const uint8_t* codes, int count) override;

    Link& link_;
    Clock clock_;
    PacketReader reader_;
    ChangedCells cells_{5};
    bool started_ = false, silent_ = false;
    bool justStarted_ = false;  // no full write since the start, which has just sent the modes
    bool failed_ = false;  // within one Show: stop sending
    bool forget_ = false;  // what the module shows is unknown: everything goes out next time
    int unanswered_ = 0;   // commands in a row
    int awaited_ = -1;     // the command whose answer is awaited
    bool answered_ = false;
};

}  // namespace module
