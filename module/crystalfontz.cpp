#include "module/crystalfontz.h"

#include <algorithm>
#include <utility>

#include "display/charset.h"

namespace module {
namespace {

display::Glyph FullGlyph() {
    display::Glyph g;
    g.rows.fill(0x1F);
    return g;
}

}  // namespace

uint8_t PacketDriver::SentCode(const display::Frame& frame, uint8_t code) {
    if (code < display::kCustomCells) return frame.custom[code] ? code : ' ';
    if (code >= 0x20 && code <= 0x7D) return code;
    return display::kPlaceholder;
}

void PacketDriver::Lost() {
    started_ = false;
    failed_ = true;
    forget_ = true;
}

void PacketDriver::ForgetIfUnknown() {
    if (forget_) cells_.Forget();
    forget_ = false;
}

void PacketDriver::Take(const Packet& packet) {
    if (packet.Number() == awaited_ && (packet.Kind() == packet::kAnswer || packet.Kind() == packet::kError)) {
        answered_ = true;
        // A refused command leaves the module's screen unknown: it is written whole next time.
        if (packet.Kind() == packet::kError) forget_ = true;
        return;
    }
    if (packet.Kind() == packet::kReport) Received(Input{packet.type, packet.data});
    // A late answer to a command given up on is passed over.
}

bool PacketDriver::Command(uint8_t command, std::vector<uint8_t> data) {
    if (failed_) return false;
    const std::vector<uint8_t> bytes = EncodePacket(command, data);
    if (!link_.Write(bytes.data(), bytes.size())) {
        Lost();
        return false;
    }
    awaited_ = command;
    answered_ = false;
    const uint64_t deadline = clock_() + kAnswerWaitMs;
    uint8_t in[64];
    for (;;) {
        while (!answered_)
            if (const std::optional<Packet> p = reader_.Next()) Take(*p);
            else break;
        if (answered_) break;
        const uint64_t now = clock_();
        if (now >= deadline) break;
        const std::size_t n = link_.Read(in, sizeof in, static_cast<uint32_t>(deadline - now));
        reader_.Feed(in, n);
    }
    awaited_ = -1;
    if (answered_) {
        unanswered_ = 0;
        return true;
    }
    // Not sent again: the rewrite brings its cells. Two in a row and the module counts as silent.
    forget_ = true;
    if (++unanswered_ >= kUnansweredForSilent) {
        silent_ = true;
        Lost();
        return false;
    }
    return true;
}

void PacketDriver::Poll() {
    uint8_t in[64];
    for (std::size_t n; (n = link_.Read(in, sizeof in, 0)) > 0;) reader_.Feed(in, n);
    while (const std::optional<Packet> p = reader_.Next()) Take(*p);
}

void PacketDriver::Start() {
    using namespace packet_command;
    cells_.Forget();
    reader_.Reset();
    started_ = true;
    silent_ = failed_ = false;
    unanswered_ = 0;
    Command(kClear) && Modes();
    justStarted_ = true;
    ForgetIfUnknown();
}

bool PacketDriver::Modes() {
    return Command(packet_command::kCursorStyle, {0}) && Command(packet_command::kBacklight, {100});
}

void PacketDriver::Rewrite() {
    // A module that restarted by itself is back at its own cursor and light; no clear: the
    // rewrite covers every cell.
    if (!std::exchange(justStarted_, false)) Modes();
}

void PacketDriver::Stop() {
    if (!started_) return;
    failed_ = false;
    // At quit one unanswered command is enough: the stop must not wait for two.
    unanswered_ = kUnansweredForSilent - 1;
    Command(packet_command::kClear) && Command(packet_command::kBacklight, {0});
    started_ = false;
    justStarted_ = false;
    forget_ = false;
    cells_.Forget();
}

void PacketDriver::Pattern(int n, const display::Glyph& glyph) {
    std::vector<uint8_t> data{static_cast<uint8_t>(n)};
    for (uint8_t row : glyph.rows) data.push_back(row & 0x1F);
    Command(packet_command::kCustomCharacter, std::move(data));
}

void PacketDriver::Run(int row, int column, const uint8_t* codes, int count) {
    for (int at = 0; at < count; at += kMaxTextPerPacket) {
        std::vector<uint8_t> data{static_cast<uint8_t>(column + at), static_cast<uint8_t>(row)};
        data.insert(data.end(), codes + at, codes + std::min(count, at + kMaxTextPerPacket));
        if (!Command(packet_command::kText, std::move(data))) return;
    }
}

void PacketDriver::Show(const display::Frame& frame, uint64_t nowMs) {
    if (!started_) return;
    failed_ = false;
    // The modules' own full block is not where the HD44780 has it: a custom character of its own.
    const bool full = std::any_of(frame.rows.begin(), frame.rows.end(), [](const std::vector<uint8_t>& r) {
        return std::find(r.begin(), r.end(), display::kFullCell) != r.end();
    });
    // The highest custom code that the frame leaves free (the progress bar's are the lowest);
    // with all eight in use the full cell goes out as the placeholder.
    int slot = display::kCustomCells - 1;
    while (slot >= 0 && frame.custom[static_cast<std::size_t>(slot)]) --slot;
    if (full && slot >= 0) {
        display::Frame mapped = frame;
        mapped.custom[static_cast<std::size_t>(slot)] = FullGlyph();
        for (auto& r : mapped.rows) {
            // A cell of the slot's code without a pattern shows a blank, not the full cell.
            std::replace(r.begin(), r.end(), static_cast<uint8_t>(slot), static_cast<uint8_t>(' '));
            std::replace(r.begin(), r.end(), display::kFullCell, static_cast<uint8_t>(slot));
        }
        cells_.Show(mapped, std::clamp(frame.width, 1, display::kMaxWidth), frame.RowCount(), nowMs, *this);
    } else {
        cells_.Show(frame, std::clamp(frame.width, 1, display::kMaxWidth), frame.RowCount(), nowMs, *this);
    }
    // Only now: the engine is still walking its cells while a command fails.
    ForgetIfUnknown();
    Poll();
}

}  // namespace module
