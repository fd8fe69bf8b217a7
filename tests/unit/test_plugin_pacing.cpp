// A full 20 x 4 rewrite with eight custom characters, the serial module's largest write, into
// a board that takes 100 us per character and holds 64 bytes, its bytes arriving as they are
// written (a USB board, or a fast line): in pieces it loses nothing; the glass shows it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "module/serial.h"
#include "plugin/core/pacing.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/unit/module_frames.h"

namespace {

using namespace quil_plugin;
using testing_support::RowsFrame;
using testing_support::Stripes;

// The board: a buffer of 64 bytes that its controller empties at one byte per 100 us into the
// module; what comes while it is full is lost.
class SlowBoard : public module::Link {
public:
    explicit SlowBoard(orbital::Model& model, int baudRate) : model_(model), baudRate_(baudRate) {}
    bool Write(const uint8_t* bytes, std::size_t count) override {
        bursts.push_back(static_cast<int>(count));
        return paced.Write(bytes, count, baudRate_);
    }
    std::size_t Read(uint8_t*, std::size_t, uint32_t) override { return 0; }
    void Drain() {
        for (; !buffer_.empty(); takenUs_ += 100) Take();
    }

    PacedWriter paced{[this](const uint8_t* b, std::size_t n) { return Arrive(b, n); }, [this] { return nowUs; },
                      [this](int64_t until) { nowUs = std::max(nowUs, until); }};
    int64_t nowUs = 0;
    int lost = 0;
    std::vector<int> bursts;

private:
    bool Arrive(const uint8_t* bytes, std::size_t count) {
        while (!buffer_.empty() && takenUs_ + 100 <= nowUs) {
            takenUs_ += 100;
            Take();
        }
        if (buffer_.empty()) takenUs_ = nowUs;
        for (std::size_t i = 0; i < count; ++i)
            if (buffer_.size() < 64) buffer_.push_back(bytes[i]);
            else ++lost;
        return true;
    }
    void Take() {
        model_.Feed(buffer_.front());
        buffer_.pop_front();
    }
    orbital::Model& model_;
    int baudRate_;
    std::deque<uint8_t> buffer_;
    int64_t takenUs_ = 0;
};

TEST(Pacing, AFullRewriteOfTwentyByFourWithEightCustomCharactersReachesASlowBoardWhole) {
    display::Frame f = RowsFrame(20, {"\1Artist - A Kit Tit\2", "\3Playing      1:23\4", "\5Fenwick Lane - Cop\6",
                                      "\7abcdefghijklmnopq\0"});
    f.rows[3][19] = 0;
    for (int n = 0; n < display::kCustomCells; ++n) f.custom[n] = Stripes(n);
    for (int baud : {57600, 115200}) {
        SCOPED_TRACE(std::to_string(baud) + " baud");
        orbital::Model model(20, 4);
        SlowBoard board(model, baud);
        module::SerialDriver driver(board);
        driver.Start();
        driver.Show(f, 1000);
        board.Drain();
        ASSERT_EQ(2u, board.bursts.size());
        EXPECT_EQ(8 * 11 + 4 * (4 + 20), board.bursts[1]) << "the frame: eight custom characters, four runs";
        EXPECT_EQ(0, board.lost);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(std::vector<uint8_t>(f.rows[row].begin(), f.rows[row].end()), model.Line(row)) << "row " << row;
        for (int n = 0; n < display::kCustomCells; ++n) EXPECT_EQ(f.custom[n]->rows, model.Pattern(n)) << n;
        EXPECT_TRUE(model.Faults().empty());
        // No longer than the line or the board takes for the whole burst anyway.
        EXPECT_LE(board.nowUs, std::max<int64_t>(184 * 100, 184 * 10'000'000LL / baud));
    }
}

TEST(Pacing, EachPieceWaitsForTheLineAndTheModuleWhicheverIsSlower) {
    // 10 bits a byte: 32 bytes take 33.4 ms at 9600 baud, 2.8 ms at 115200, where the
    // module's 3.2 ms are the longer.
    EXPECT_EQ(33'334u, PieceUs(32, 9600));
    EXPECT_EQ(3'200u, PieceUs(32, 115200));
    std::vector<std::pair<int64_t, std::size_t>> pieces;
    int64_t now = 0;
    const PacedWriter paced{[&](const uint8_t*, std::size_t n) {
                                pieces.push_back({now, n});
                                return pieces.size() != 3;
                            },
                            [&] { return now; }, [&](int64_t until) { now = std::max(now, until); }};
    const std::vector<uint8_t> bytes(100, 'x');
    EXPECT_FALSE(paced.Write(bytes.data(), bytes.size(), 115200)) << "the third piece failed";
    EXPECT_EQ((std::vector<std::pair<int64_t, std::size_t>>{{0, 32}, {3200, 32}, {6400, 32}}), pieces);
}

}  // namespace
