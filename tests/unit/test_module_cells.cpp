// The changed-cells engine that every family shares, on an encoder that writes down what it is
// asked for: the runs and their merge over short gaps, the patterns before the cells, the
// rewrite every 10 s with the family's modes first, a new size, a module forgotten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/cells.h"
#include "tests/unit/module_frames.h"

namespace {

using testing_support::Stripes;
using testing_support::TextFrame;

// "R" for a rewrite, "P<n>" for a pattern, "<row>,<column>:<codes>" for a run.
struct Log : module::Encoder {
    uint8_t Code(const display::Frame&, uint8_t code) const override { return code == '#' ? '*' : code; }
    void Rewrite() override { calls.push_back("R"); }
    void Pattern(int n, const display::Glyph&) override { calls.push_back("P" + std::to_string(n)); }
    void Run(int row, int column, const uint8_t* codes, int count) override {
        calls.push_back(std::to_string(row) + "," + std::to_string(column) + ":" + std::string(codes, codes + count));
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST(ChangedCells, RunsOfChangedCellsMergeOverGapsUpToTheFamilysLimit) {
    const display::Frame before = TextFrame(12, "abcdefghijkl", "mnopqrstuvwx");
    struct Case {
        int gap;
        const char* top;
        Calls runs;
    } cases[] = {
        {1, "abcdefghijkl", {}},
        {1, "aBcdefghijkl", {"0,1:B"}},
        {1, "aBcDefghijkl", {"0,1:BcD"}},
        {1, "aBcdEfghijkl", {"0,1:B", "0,4:E"}},
        {3, "aBcdeFghijkl", {"0,1:BcdeF"}},
        {3, "aBcdefGhijkl", {"0,1:B", "0,6:G"}},
        {5, "ABcdefghijkL", {"0,0:AB", "0,11:L"}},
        {0, "ABCdEfghijkl", {"0,0:ABC", "0,4:E"}},
        {1, "abcdefghij##", {"0,10:**"}},  // compared as the encoder's codes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.top) + ", gap " + std::to_string(c.gap));
        module::ChangedCells cells(c.gap);
        Log log;
        cells.Show(before, 12, 2, 0, log);
        log.calls.clear();
        cells.Show(TextFrame(12, c.top, "mnopqrstuvwx"), 12, 2, 125, log);
        EXPECT_EQ(c.runs, log.calls);
    }
}

TEST(ChangedCells, EverythingAgainWithTheModesFirstEveryTenSecondsAtANewSizeAndWhenForgotten) {
    const display::Frame f = TextFrame(8, "ab\2", "cd", {{2, Stripes(2)}, {5, Stripes(5)}});
    const Calls whole = {"R", "P2", "P5", "0,0:ab\2     ", "1,0:cd      "};
    module::ChangedCells cells(1);
    Log log;
    cells.Show(f, 8, 2, 1000, log);
    EXPECT_EQ(whole, log.calls) << "the first frame: modes, patterns before cells, every row";
    log.calls.clear();
    cells.Show(f, 8, 2, 10'999, log);
    EXPECT_TRUE(log.calls.empty());
    cells.Show(f, 8, 2, 11'000, log);
    EXPECT_EQ(whole, log.calls) << "10 s after the last full write";
    log.calls.clear();
    cells.Show(f, 8, 2, 5'000, log);
    EXPECT_EQ(whole, log.calls) << "a clock that went back";
    log.calls.clear();
    cells.Show(f, 8, 4, 5'125, log);
    EXPECT_EQ((Calls{"R", "P2", "P5", "0,0:ab\2     ", "1,0:cd      ", "2,0:        ", "3,0:        "}), log.calls)
        << "four rows: the rows the frame lacks go out blank";
    log.calls.clear();
    cells.Forget();
    cells.Show(f, 8, 4, 5'250, log);
    EXPECT_EQ(7u, log.calls.size());
    log.calls.clear();
    display::Frame next = f;
    next.custom[5] = Stripes(6);
    next.custom[1] = Stripes(1);
    next.rows[1][7] = 1;
    cells.Show(next, 8, 4, 5'375, log);
    EXPECT_EQ((Calls{"P1", "P5", "1,7:\1"}), log.calls) << "the changed patterns, before the cell that shows one";
}

}  // namespace
