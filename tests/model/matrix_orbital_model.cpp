#include "tests/model/matrix_orbital_model.h"

#include <cstdio>

namespace orbital {
namespace {

// The command set from the manuals: the byte after 0xFE and how many parameter bytes follow.
struct Command {
    uint8_t code;
    int parameters;
};
constexpr Command kCommands[] = {
    {0x58, 0},  // clear
    {0x48, 0},  // home
    {0x47, 2},  // cursor to column, row (from 1)
    {0x4E, 9},  // custom character: code, 8 rows
    {0x52, 0},  // auto-scroll off
    {0x51, 0},  // auto-scroll on
    {0x44, 0},  // line wrap off
    {0x43, 0},  // line wrap on
    {0x4B, 0},  // underline cursor off
    {0x4A, 0},  // underline cursor on
    {0x54, 0},  // blinking cursor off
    {0x53, 0},  // blinking cursor on
    {0x41, 0},  // key presses sent at once (auto transmit) on
    {0x4F, 0},  // auto transmit off: keys kept until polled
    {0x42, 1},  // backlight on, for minutes (0: for good)
    {0x46, 0},  // backlight off
};

std::string Hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", v);
    return s;
}

}  // namespace

Model::Model(int columns, int rows) : columns_(columns), rows_(rows) {
    Restart();
    for (std::size_t n = 0; n < patterns_.size(); ++n)
        for (std::size_t r = 0; r < 8; ++r) patterns_[n][r] = static_cast<uint8_t>((n * 7 + r * 3 + 5) & 0x1F);
}

void Model::Restart() {
    // What a module shows before anyone clears it: its start-up text, not blanks.
    screen_.clear();
    for (int r = 0; r < rows_; ++r) {
        screen_.emplace_back();
        for (int c = 0; c < columns_; ++c) screen_.back().push_back(static_cast<uint8_t>('a' + (r * columns_ + c) % 26));
    }
    column_ = row_ = 0;
    backlight_ = autoScroll_ = lineWrap_ = underline_ = blink_ = true;
    inCommand_ = false;
    command_.clear();
}

void Model::Fault(const std::string& what) {
    faults_.push_back("byte " + std::to_string(counts_.bytes) + ": " + what);
}

void Model::Feed(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Feed(bytes[i]);
}

void Model::Feed(uint8_t byte) {
    ++counts_.bytes;
    if (inCommand_) {
        command_.push_back(byte);
        if (command_.size() == 1) {
            bool known = false;
            for (const Command& c : kCommands) known = known || c.code == byte;
            if (!known) {
                Fault("unknown command " + Hex(byte));
                inCommand_ = false;
                return;
            }
        }
        for (const Command& c : kCommands)
            if (c.code == command_[0] && static_cast<int>(command_.size()) == 1 + c.parameters) {
                inCommand_ = false;
                Run();
            }
        return;
    }
    if (byte == 0xFE) {
        inCommand_ = true;
        command_.clear();
        return;
    }
    Draw(byte);
}

void Model::Draw(uint8_t code) {
    ++counts_.characters;
    if (column_ >= columns_) {
        Fault("character " + Hex(code) + " past the end of line " + std::to_string(row_ + 1));
        return;
    }
    screen_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = code;
    ++column_;
}

void Model::Run() {
    ++counts_.commands;
    const std::vector<uint8_t>& p = command_;
    switch (p[0]) {
        case 0x58:
            ++counts_.clears;
            for (auto& line : screen_) line.assign(line.size(), ' ');
            column_ = row_ = 0;
            break;
        case 0x48: column_ = row_ = 0; break;
        case 0x47:
            ++counts_.cursorMoves;
            if (p[1] < 1 || p[1] > columns_ || p[2] < 1 || p[2] > rows_) {
                Fault("cursor to column " + std::to_string(p[1]) + ", row " + std::to_string(p[2]) +
                      ": outside the screen of " + std::to_string(columns_) + " x " + std::to_string(rows_));
                break;
            }
            column_ = p[1] - 1;
            row_ = p[2] - 1;
            break;
        case 0x4E:
            ++counts_.customDefinitions;
            if (p[1] > 7) {
                Fault("custom character " + std::to_string(p[1]) + ": only 0-7");
                break;
            }
            for (int r = 0; r < 8; ++r) {
                if (p[2 + r] > 0x1F) Fault("custom character row " + Hex(p[2 + r]) + ": more than 5 dots");
                patterns_[p[1]][static_cast<std::size_t>(r)] = p[2 + r] & 0x1F;
            }
            break;
        case 0x52: autoScroll_ = false; break;
        case 0x51: autoScroll_ = true; break;
        case 0x44: lineWrap_ = false; break;
        case 0x43: lineWrap_ = true; break;
        case 0x4B: underline_ = false; break;
        case 0x4A: underline_ = true; break;
        case 0x54: blink_ = false; break;
        case 0x53: blink_ = true; break;
        case 0x41:  // how the keys are sent: nothing on the glass
        case 0x4F: break;
        case 0x42: backlight_ = true; break;
        case 0x46: backlight_ = false; break;
    }
}

bool ModelLink::Write(const uint8_t* bytes, std::size_t count) {
    ++writes_;
    for (std::size_t i = 0; i < count; ++i, ++sent_) {
        if (failFrom_ >= 0 && sent_ >= failFrom_) return false;
        if (sent_ == lose_) ++lost_;
        else model_.Feed(bytes[i]);
    }
    return true;
}

}  // namespace orbital
