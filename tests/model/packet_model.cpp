#include "tests/model/packet_model.h"

#include <algorithm>

#include "module/crc16.h"

namespace cfpacket {
namespace {

constexpr uint64_t kAnswerWaitMs = 250;  // the data sheets' wait for an answer

}  // namespace

Model::Model(int columns, int rows) : columns_(columns), rows_(rows) {
    Restart();
    for (std::size_t n = 0; n < patterns_.size(); ++n)
        for (std::size_t r = 0; r < 8; ++r) patterns_[n][r] = static_cast<uint8_t>((n * 5 + r * 7 + 3) & 0x1F);
}

void Model::Restart() {
    // What a module shows when it is powered: its start-up screen, not blanks.
    screen_.clear();
    for (int r = 0; r < rows_; ++r) {
        screen_.emplace_back();
        for (int c = 0; c < columns_; ++c) screen_.back().push_back(static_cast<uint8_t>('A' + (r * columns_ + c) % 26));
    }
    backlight_ = 100;
    cursor_ = 1;
    in_.clear();
}

void Model::Fault(const std::string& what) { faults_.push_back("byte " + std::to_string(counts_.bytes) + ": " + what); }

void Model::Feed(const uint8_t* bytes, std::size_t count, uint64_t nowMs) {
    counts_.bytes += static_cast<int>(count);
    in_.insert(in_.end(), bytes, bytes + count);
    Parse(nowMs);
}

void Model::Send(const std::vector<uint8_t>& bytes, uint64_t dueMs) {
    for (uint8_t b : bytes) out_.push_back({b, dueMs});
}

void Model::Parse(uint64_t nowMs) {
    while (in_.size() >= 2) {
        const std::size_t length = in_[1];
        if (length > module::packet::kMaxData) {
            Fault("length " + std::to_string(length) + " over 22");
            in_.erase(in_.begin());
            continue;
        }
        if (in_.size() < length + 4) return;
        const uint16_t crc = static_cast<uint16_t>(in_[length + 2] | in_[length + 3] << 8);
        module::Packet p{in_[0], std::vector<uint8_t>(in_.begin() + 2, in_.begin() + 2 + static_cast<std::ptrdiff_t>(length))};
        const bool good = module::PacketCrc(in_.data(), length + 2) == crc;
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(length + 4));
        if (!good) {
            Fault("bad CRC on a packet of type " + std::to_string(p.type));
            continue;
        }
        if (answerOwed_ && nowMs < commandMs_ + kAnswerWaitMs)
            Fault("command " + std::to_string(p.Number()) + " sent before the answer to the one before it");
        commandMs_ = nowMs;
        ++counts_.commands;
        std::vector<uint8_t> answer;
        const std::string refused = Run(p, answer);
        if (!refused.empty()) Fault(refused);
        else commands_.push_back(p.Number());
        if (!answering_) continue;
        const uint64_t due = nowMs + delayMs_;
        for (const module::Packet& r : reports_) Send(module::EncodePacket(r.type, r.data), due);
        reports_.clear();
        Send(module::EncodePacket(static_cast<uint8_t>((refused.empty() ? module::packet::kAnswer : module::packet::kError) |
                                                       p.Number()),
                                  answer),
             due);
        answerOwed_ = true;
        ++counts_.answers;
    }
}

std::string Model::Run(const module::Packet& p, std::vector<uint8_t>& answer) {
    if (p.Kind() != module::packet::kCommand) return "type " + std::to_string(p.type) + " is not a command";
    const std::vector<uint8_t>& d = p.data;
    const std::string name = "command " + std::to_string(p.Number());
    switch (p.Number()) {
        case 0:
            if (d.size() > 16) return name + ": a ping carries at most 16 bytes";
            answer = d;
            return {};
        case 6:
            if (!d.empty()) return name + ": a clear has no data";
            ++counts_.clears;
            for (auto& line : screen_) line.assign(line.size(), ' ');
            cleared_ = true;
            return {};
        case 9:
            if (d.size() != 9 || d[0] > 7) return name + ": a custom character is an index 0-7 and 8 rows";
            for (std::size_t r = 0; r < 8; ++r) {
                if (d[1 + r] > 0x3F) return name + ": a row has more than 6 dots";
                patterns_[d[0]][r] = d[1 + r] & 0x1F;
            }
            ++counts_.customCharacters;
            return {};
        case 12:
            if (d.size() != 1 || d[0] > 4) return name + ": a cursor style is one byte, 0-4";
            cursor_ = d[0];
            return {};
        case 14:
            if (d.size() != 1 || d[0] > 100) return name + ": a backlight is one byte, 0-100";
            backlight_ = d[0];
            lit_ = true;
            return {};
        case 31: {
            if (d.size() < 3) return name + ": text needs a column, a row and at least one character";
            const int column = d[0], row = d[1], count = static_cast<int>(d.size()) - 2;
            if (column >= columns_ || row >= rows_)
                return name + ": text at column " + std::to_string(column) + ", row " + std::to_string(row) +
                       " outside the screen of " + std::to_string(columns_) + " x " + std::to_string(rows_);
            if (column + count > columns_)
                return name + ": text of " + std::to_string(count) + " from column " + std::to_string(column) +
                       " past the end of row " + std::to_string(row);
            if (!cleared_ || !lit_) return name + ": text before a clear and a backlight";
            std::copy(d.begin() + 2, d.end(), screen_[static_cast<std::size_t>(row)].begin() + column);
            ++counts_.texts;
            counts_.characters += count;
            return {};
        }
    }
    return "unknown " + name;
}

std::vector<uint8_t> Model::Take(uint64_t nowMs, std::size_t most) {
    std::vector<uint8_t> got;
    while (!out_.empty() && out_.front().dueMs <= nowMs && got.size() < most) {
        got.push_back(out_.front().value);
        out_.pop_front();
    }
    if (out_.empty()) answerOwed_ = false;
    return got;
}

bool ModelLink::Write(const uint8_t* bytes, std::size_t count) {
    ++writes;
    if (failing) return false;
    sent += static_cast<long>(count);
    model_.Feed(bytes, count, clock_);
    return true;
}

std::size_t ModelLink::Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) {
    const uint64_t due = model_.NextDue();
    if (due > clock_ + waitMs) {
        clock_ += waitMs;
        return 0;
    }
    clock_ = std::max(clock_, due);
    const std::vector<uint8_t> got = model_.Take(clock_, most_ ? std::min(most_, capacity) : capacity);
    std::copy(got.begin(), got.end(), into);
    return got.size();
}

}  // namespace cfpacket
