// Arbitrary records and ports through loading and saving again: whatever was stored, the
// window must show something it can save as a valid layout. Runs as a seeded random driver;
// built with -DQUIL_LIBFUZZER and -fsanitize=fuzzer it is a libFuzzer target instead.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/convert.h"

namespace {

using namespace layout;

// Turns a string of bytes into a port, a page count and an optional page block, takes them through
// RecordToWindow and WindowToRecord, and checks the result against rules written out here. Fields
// hands out the values in a fixed order, so the same bytes give the same case. CheckOne makes the
// checks and is where both entry points, the libFuzzer one and the random main, end up. The first
// broken rule goes to Fail, which prints the input and output records and aborts, so a case that
// returns has passed.
[[noreturn]] void Fail(const char* what, uint32_t port, int32_t pageCount, const PageEntry* in, const LayoutRecord& out) {
    std::fprintf(stderr, "fuzz_layout: %s\n  in: port %u, pages %d", what, port, pageCount);
    if (in)
        for (int p = 0; p < (pageCount >= 2 ? 2 : 1); ++p)
            std::fprintf(stderr, " {%d,%d,%d,%d,%u}", in[p].topContent, in[p].topScroll, in[p].bottomContent,
                         in[p].bottomScroll, in[p].delayMs);
    std::fprintf(stderr, "\n  out: port %u, pages %d", out.port, out.pageCount);
    for (const auto& e : out.pages)
        std::fprintf(stderr, " {%d,%d,%d,%d,%u}", e.topContent, e.topScroll, e.bottomContent, e.bottomScroll,
                     e.delayMs);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Reads fields from the input; a leading selector byte mostly picks a value near the edges
// the conversions care about, so random bytes reach them often.
class Fields {
public:
    // Keeps the pointer and does not copy, so the bytes must outlive this object.
    Fields(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Puts the first byte highest. When the input ends early the rest is zero: the bytes 12 34
    // (hex) alone give 0x12340000.
    uint32_t Raw() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    // The edges lie on both sides of the content ranges 10 to 14 and 15 to 20, with the signed
    // extremes and -1 added.
    int32_t Code() { return Pick({0, 1, 9, 10, 14, 15, 20, 21, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu}, 10); }
    int32_t Scroll() { return Pick({0, 1, 2, 3, 0xFFFFFFFFu}, 0); }
    // In milliseconds: around one second, and around 999 seconds, the largest delay a saved entry
    // may hold.
    uint32_t Delay() { return Pick({0, 999, 1000, 1500, 998999, 999000, 999999, 1000000, 0xFFFFFFFFu}, 0); }
    int32_t PageCount() { return Pick({0, 1, 2, 3, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFF}, 0); }
    uint32_t Port() { return Pick({0, 888, 632, 0x2F8, 0x10000, 0x10378, 0x10278, 0xFFFF, 0xFFFFFFFFu}, 0); }
    bool Flag() { return Byte() & 1; }

private:
    // Past the end it gives 0, so a short input still makes a full case. An empty one gives port
    // 0, no pages and no block, which must be refused.
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Selector: low quarter raw, the rest an edge value plus a small offset.
    uint32_t Pick(std::initializer_list<uint32_t> edges, uint32_t base) {
        // A raw value costs five bytes, an edge value two. The selector also chooses which edge:
        // 130 with five edges takes number 130 % 5 = 0.
        const uint8_t sel = Byte();
        if (sel < 64) return Raw();
        const uint32_t edge = edges.begin()[sel % edges.size()];
        // From -2 to 2. The byte is read even when the selector (64 to 127) takes the edge as it
        // is, so both kinds of edge value use the same amount of input.
        const int offset = static_cast<int>(Byte() % 5) - 2;
        // Unsigned addition wraps, so edge 0 with offset -2 becomes 0xFFFFFFFE, which the signed
        // fields see as -2.
        return (sel & 0x80) ? edge + static_cast<uint32_t>(offset) : (sel & 0x40 ? edge : base + (sel & 0x0F));
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Accepts "0", "10" and "999", but not "", "010" or "1000".
bool IsDigits(const std::string& s) {
    if (s.empty() || s.size() > 3 || (s.size() > 1 && s[0] == '0')) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// An entry fit to be saved: a fixed row (0 or 10 to 14) has scroll 0, a scrolling row (15 to 20)
// has 1 or 2, and the delay is whole seconds up to 999. A delay of 0 passes here.
bool ValidEntry(const PageEntry& e) {
    const auto line = [](int32_t content, int32_t scroll) {
        if (content == 0 || (content >= 10 && content <= 14)) return scroll == 0;
        if (content >= 15 && content <= 20) return scroll == 1 || scroll == 2;
        return false;
    };
    return line(e.topContent, e.topScroll) && line(e.bottomContent, e.bottomScroll) && e.delayMs % 1000 == 0 &&
           e.delayMs <= 999000;
}

// Codes outside 10 to 20 come back as 0, so 9 and 21 both give 0.
int32_t ExpectedContent(int32_t stored) { return stored >= 10 && stored <= 20 ? stored : 0; }

void CheckOne(const uint8_t* data, size_t size) {
    Fields f(data, size);
    const uint32_t port = f.Port();
    const int32_t pageCount = f.PageCount();
    // The second flag byte is read only when the first flag is false, so the choice uses one or
    // two bytes of input.
    const bool withBlock = f.Flag() || f.Flag();  // mostly a block, sometimes none
    // A count of 3 or more is held to two entries, and 0 or a negative one still gets one entry,
    // so a block is never empty.
    const int entries = pageCount >= 2 ? 2 : 1;
    // Exactly as many entries as the page count needs: ASan catches a read past them.
    std::unique_ptr<PageEntry[]> block;
    if (withBlock) {
        block.reset(new PageEntry[entries]);
        // Braced initializers are evaluated left to right, which fixes the order the fields are
        // read in. With plain function arguments the same bytes could mean different cases under
        // different compilers.
        for (int p = 0; p < entries; ++p)
            block[p] = PageEntry{f.Code(), f.Scroll(), f.Code(), f.Scroll(), f.Delay()};
    }

    const auto window = RecordToWindow(port, RecordHeader{pageCount, block.get()});
    // The port is tested in its full 32 bits: 0x10000 counts as usable although its low half is 0.
    // A page count of 3 is usable too, and is then treated as 2.
    const bool usable = pageCount >= 1 && port != 0 && withBlock;
    if (window.has_value() != usable) Fail("usable record refused, or unusable accepted", port, pageCount, block.get(), {});
    if (!window) return;

    for (int p = 0; p < kMaxPages; ++p) {
        const std::string& text = window->delayTexts[p];
        // A page that was not stored must have an empty text, not "0".
        if (p < entries ? !IsDigits(text) : !text.empty())
            Fail("delay text not as the field shows it", port, pageCount, block.get(), {});
    }
    // The empty text of an absent page 2 counts as 0; std::stoul would throw on it.
    const auto seconds = [](const std::string& t) { return t.empty() ? 0u : static_cast<uint32_t>(std::stoul(t)); };
    const LayoutRecord saved = WindowToRecord(*window, seconds(window->delayTexts[0]), seconds(window->delayTexts[1]));

    if (saved.pageCount != entries) Fail("page count", port, pageCount, block.get(), saved);
    for (int p = 0; p < kMaxPages; ++p) {
        const PageEntry& e = saved.pages[p];
        if (p >= entries) {
            if (e.topContent || e.topScroll || e.bottomContent || e.bottomScroll || e.delayMs)
                Fail("page 2 entry not zero on one page", port, pageCount, block.get(), saved);
            continue;
        }
        if (!ValidEntry(e)) Fail("invalid page entry", port, pageCount, block.get(), saved);
        if (e.topContent != ExpectedContent(block[p].topContent) ||
            e.bottomContent != ExpectedContent(block[p].bottomContent))
            Fail("content changed", port, pageCount, block.get(), saved);
        // Rounded down to whole seconds and held at 999: 1500 gives 1000, 999999 gives 999000, and
        // so does 1000000.
        const uint32_t wantDelay = block[p].delayMs >= 1000000 ? 999000 : block[p].delayMs / 1000 * 1000;
        if (e.delayMs != wantDelay) Fail("delay", port, pageCount, block.get(), saved);
    }
    // Other ports keep their low 16 bits, so 0x10378 must be saved as 0x378 and 0x10000 as 0.
    const uint32_t wantPort = port == kPortLpt1 || port == kPortLpt2 ? port : (port & 0xFFFFu);
    if (saved.port != wantPort || saved.port > 0xFFFF) Fail("port", port, pageCount, block.get(), saved);

    // Saving is a fixed point: what was saved loads and saves again unchanged, unless its port became 0.
    if (saved.port != 0) {
        // Works on a copy, so saved stays as it was for the comparison below.
        LayoutRecord copy = saved;
        const auto again = RecordToWindow(copy.port, copy.Header());
        if (!again) Fail("saved layout refused", port, pageCount, block.get(), saved);
        const LayoutRecord twice = WindowToRecord(*again, seconds(again->delayTexts[0]), seconds(again->delayTexts[1]));
        if (!(twice == saved)) Fail("saved layout saves differently", port, pageCount, block.get(), twice);
    }
}

}  // namespace

// A failure is reported by the abort in Fail, not by the return value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckOne(data, size);
    return 0;
}

#ifndef QUIL_LIBFUZZER
// fuzz_layout [--seconds N] [--iterations N] [--seed N]: stops at whichever limit comes first.
int main(int argc, char** argv) {
    double seconds = 10;
    unsigned long long iterations = 2000000;
    unsigned long long seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--seconds") seconds = std::strtod(argv[i + 1], nullptr);
        else if (opt == "--iterations") iterations = std::strtoull(argv[i + 1], nullptr, 10);
        else if (opt == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("fuzz_layout: seed %llu\n", seed);
    // abort need not flush stdout, so without this the seed could be lost just when a failure has
    // to be repeated.
    std::fflush(stdout);
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> input;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long long n = 0;
    for (; n < iterations; ++n) {
        // The clock is read once per 1024 inputs to keep the loop fast, so a run can go past its
        // time by up to 1023 inputs.
        if (n % 1024 == 0 && std::chrono::steady_clock::now() >= deadline) break;
        // 0 to 95 bytes. The longest case reads 62 (five each for port and page count, two flags,
        // ten fields of five), so some inputs fill a case and shorter ones leave zeros at its end.
        input.resize(rng() % 96);
        for (auto& b : input) b = static_cast<uint8_t>(rng());
        CheckOne(input.data(), input.size());
    }
    std::printf("fuzz_layout: %llu inputs, all valid\n", n);
    return 0;
}
#endif
