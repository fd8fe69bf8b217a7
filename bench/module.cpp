// What the module drivers cost per frame: bytes latched by the chip for a full 20 x 2 and
// 20 x 4 frame and for each step of one scrolling line and of two (counted by the chip model),
// and the driver's own time per frame with the port's waits taken out; for the serial module,
// the bytes on the cable (counted by its model) and their time on the wire; for the packet
// modules, the bytes each way and the answers. Prints the figures; exit code 1 when one
// misses its target. Build it without sanitizers for the time (see bench/README.md).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>
#include <vector>

#include "display/render.h"
#include "module/crystalfontz.h"
#include "module/hd44780.h"
#include "module/serial.h"
#include "plugin/core/pacing.h"
#include "tests/model/hd44780_model.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/model/packet_model.h"

namespace {

// A port that only stores: what is left of a frame when the waits cost nothing.
class NullPort : public module::Port {
public:
    void Write(module::Register reg, uint8_t value) override { last_[static_cast<int>(reg)] = value; }
    void WaitMicroseconds(uint32_t us) override { waited_ += us; }
    uint64_t Waited() const { return waited_; }

private:
    volatile uint8_t last_[3] = {};
    uint64_t waited_ = 0;
};

// Two rows: top and bottom. Four rows: top, bottom, then lines 3 and 4.
display::Frame Frame(int32_t top, int32_t bottom, uint64_t ms, int width, int rows = 2, int32_t third = 0,
                     int32_t fourth = 0) {
    display::LayoutShown l;
    l.lines = {{{top, 1}, {bottom, 2}, {third, 1}, {fourth, 2}}};
    l.bothPages = true;
    l.delaySeconds = {10u, 10u};
    display::TrackInfo t = display::SampleTrack(ms);
    return display::Render(l, 0, {ms, ms, ms, ms}, t, {12, 34, 56}, "1.0.0", width, rows);
}

constexpr int32_t kEmpty = 0, kTitle = 16, kStats = 17, kFilename = 18, kProgress = 11, kStatus = 10, kTime = 12,
                  kVersion = 14;

}  // namespace

int main() {
    bool met = true;
    const auto report = [&](const char* what, double value, double target, const char* unit) {
        const bool ok = value <= target;
        met = met && ok;
        std::printf("%-58s %8.1f %-6s (target <= %.0f)%s\n", what, value, unit, target, ok ? "" : "  MISSED");
    };

    // A full frame of text, and one with the progress bar's partial cell.
    for (auto [top, bottom, name] : {std::tuple{kStatus, kTime, "full 20 x 2 frame of text: bytes written"},
                                     std::tuple{kProgress, kStatus, "full 20 x 2 frame, progress bar: bytes written"}}) {
        chip::Model m;
        chip::ModelPort port(m);
        module::Driver d(port);
        d.Start();
        m.ResetCounts();
        const display::Frame f = Frame(top, bottom, 50'000, 20);
        d.Show(f, 0);
        std::printf("  (%d address sets, %d other instructions, %d data writes, %d custom patterns)\n",
                    m.Count().addressSets, m.Count().instructions - m.Count().addressSets, m.Count().dataWrites,
                    f.CustomInUse());
        report(name, m.Count().Total(), f.CustomInUse() ? 50 + 9 * f.CustomInUse() : 50, "bytes");
    }

    // A full 20 x 4 frame: four address sets, 80 characters.
    {
        chip::Model m;
        chip::ModelPort port(m);
        module::Driver d(port);
        d.Start();
        m.ResetCounts();
        const display::Frame f = Frame(kStatus, kTime, 50'000, 20, 4, kVersion, kStatus);
        d.Show(f, 0);
        std::printf("  (%d address sets, %d other instructions, %d data writes)\n", m.Count().addressSets,
                    m.Count().instructions - m.Count().addressSets, m.Count().dataWrites);
        report("full 20 x 4 frame of text: bytes written", m.Count().Total(), 90, "bytes");
    }

    // A scrolling title over a fixed line: every 250 ms step for a minute, 125 ms apart.
    {
        chip::Model m;
        chip::ModelPort port(m);
        module::Driver d(port);
        d.Start();
        d.Show(Frame(kTitle, kEmpty, 0, 20), 0);
        int maxBytes = 0, maxData = 0, steps = 0, twoRuns = 0;
        for (uint64_t ms = 125; ms <= 60'000; ms += 125) {
            m.ResetCounts();
            d.Show(Frame(kTitle, kEmpty, ms, 20), ms);
            if (m.Count().Total() == 0 || m.Count().dataWrites >= 40) continue;  // no step, or the full rewrite
            ++steps;
            twoRuns += m.Count().addressSets > 1;
            maxBytes = std::max(maxBytes, m.Count().Total());
            maxData = std::max(maxData, m.Count().dataWrites);
        }
        // Two runs come where unchanged cells between them cost more than a second address set.
        std::printf("  (%d scroll steps of a 20-column title; %d in two runs; data writes at most %d)\n", steps,
                    twoRuns, maxData);
        report("scrolling line, per step: bytes written, at most", maxBytes, 1 + 20, "bytes");
    }

    // 20 x 4 with the title scrolling left on row 3 and the file name right on row 4, both
    // stepping at once, under two fixed rows.
    {
        chip::Model m;
        chip::ModelPort port(m);
        module::Driver d(port);
        d.Start();
        d.Show(Frame(kVersion, kEmpty, 0, 20, 4, kTitle, kFilename), 0);
        int maxBytes = 0, maxAddressSets = 0, steps = 0;
        for (uint64_t ms = 125; ms <= 60'000; ms += 125) {
            m.ResetCounts();
            d.Show(Frame(kVersion, kEmpty, ms, 20, 4, kTitle, kFilename), ms);
            if (m.Count().Total() == 0 || m.Count().dataWrites >= 80) continue;  // no step, or the full rewrite
            ++steps;
            maxBytes = std::max(maxBytes, m.Count().Total());
            maxAddressSets = std::max(maxAddressSets, m.Count().addressSets);
        }
        std::printf("  (%d steps of two scrolling rows of a 20 x 4 module; address sets at most %d)\n", steps,
                    maxAddressSets);
        report("two scrolling rows of 20 x 4, per step: bytes, at most", maxBytes, 2 * (1 + 20), "bytes");
    }

    // The serial module: bytes on the cable, and their time there (10 bits a byte: start,
    // 8 data, stop).
    {
        const auto wireMs = [](int bytes, int baud) { return bytes * 10.0 * 1000.0 / baud; };
        for (auto [width, rows, name] : {std::tuple{20, 2, "serial: full 20 x 2 frame of text: bytes"},
                                         std::tuple{16, 2, "serial: full 16 x 2 frame of text: bytes"},
                                         std::tuple{20, 4, "serial: full 20 x 4 frame of text: bytes"}}) {
            orbital::Model m(width, rows);
            orbital::ModelLink link(m);
            module::SerialDriver d(link);
            d.Start();
            m.ResetCounts();
            d.Show(Frame(kStatus, kTime, 50'000, width, rows, kStatus, kTime), 0);
            std::printf("  (%d cursor commands, %d characters; %.1f ms at 9600 baud, %.1f ms at 19200, %.1f ms at 115200)\n",
                        m.Count().cursorMoves, m.Count().characters, wireMs(m.Count().bytes, 9600),
                        wireMs(m.Count().bytes, 19200), wireMs(m.Count().bytes, 115200));
            report(name, m.Count().bytes, rows * (4 + width), "bytes");
        }
        orbital::Model m(20, 2);
        orbital::ModelLink link(m);
        module::SerialDriver d(link);
        d.Start();
        m.ResetCounts();
        const display::Frame bar = Frame(kProgress, kStatus, 50'000, 20);
        d.Show(bar, 0);
        std::printf("  (full 20 x 2 frame with the progress bar: %d bytes, %d custom characters)\n", m.Count().bytes,
                    bar.CustomInUse());
        d.Show(Frame(kTitle, kEmpty, 0, 20), 0);
        int maxBytes = 0, steps = 0;
        for (uint64_t ms = 125; ms <= 60'000; ms += 125) {
            m.ResetCounts();
            d.Show(Frame(kTitle, kEmpty, ms, 20), ms);
            if (m.Count().bytes == 0 || m.Count().characters >= 40) continue;  // no step, or the full rewrite
            ++steps;
            maxBytes = std::max(maxBytes, m.Count().bytes);
        }
        std::printf("  (%d scroll steps of a 20-column title; the step on the wire: %.1f ms at 9600 baud, %.1f ms "
                    "at 19200, %.1f ms at 115200)\n",
                    steps, wireMs(maxBytes, 9600), wireMs(maxBytes, 19200), wireMs(maxBytes, 115200));
        report("serial: scrolling line, per step: bytes, at most", maxBytes, 4 + 20, "bytes");
        report("serial: a step on the wire at 9600 baud, ms", wireMs(maxBytes, 9600), display::kScrollStepMs / 2, "ms");
    }

    // The serial module's largest write: a full 20 x 4 rewrite with eight custom characters,
    // one burst; in pieces a board of 100 us a character and 64 bytes keeps up with, and the
    // time until such a board has taken the last byte at 115200 baud.
    {
        display::Frame f;
        f.width = 20;
        f.rows.clear();
        for (int row = 0; row < 4; ++row) f.rows.emplace_back(20, static_cast<uint8_t>('a' + row));
        for (int n = 0; n < display::kCustomCells; ++n) {
            f.custom[n] = display::Glyph{};
            f.custom[n]->rows.fill(static_cast<uint8_t>(n + 1));
        }
        orbital::Model m(20, 4);
        orbital::ModelLink link(m);
        module::SerialDriver d(link);
        d.Start();
        const int before = link.Writes();
        const long sentBefore = link.Sent();
        d.Show(f, 0);
        const int burst = static_cast<int>(link.Sent() - sentBefore);
        int64_t now = 0, lastPiece = 0;
        std::size_t lastBytes = 0;
        const quil_plugin::PacedWriter paced{[&](const uint8_t*, std::size_t n) {
                                                 lastPiece = now;
                                                 lastBytes = n;
                                                 return true;
                                             },
                                             [&] { return now; }, [&](int64_t until) { now = std::max(now, until); }};
        const std::vector<uint8_t> bytes(static_cast<std::size_t>(burst), 'x');
        paced.Write(bytes.data(), bytes.size(), 115200);
        const double takenMs = (lastPiece + static_cast<int64_t>(quil_plugin::PieceUs(lastBytes, 115200))) / 1000.0;
        std::printf("  (%d write of %d bytes, in pieces of %zu; at 115200 baud on the wire alone %.1f ms)\n",
                    link.Writes() - before, burst, quil_plugin::kPieceBytes, burst * 10.0 * 1000.0 / 115200);
        report("serial: full 20 x 4 rewrite with eight custom characters: bytes", burst, 184, "bytes");
        report("serial: that rewrite taken by a 100 us board at 115200 baud, ms", takenMs, display::kScrollStepMs / 2, "ms");
    }

    // The packet modules: each command a packet (4 bytes around its data) and an answer of 4
    // bytes back, one at a time; a frame's time on the wire both ways, the module's own time
    // to answer aside.
    {
        const auto wireMs = [](int bytes, int baud) { return bytes * 10.0 * 1000.0 / baud; };
        struct Cost {
            int out = 0, answers = 0;
            int Wire() const { return out + 4 * answers; }
        };
        const auto costOf = [](cfpacket::Model& m) { return Cost{m.Count().bytes, m.Count().answers}; };
        for (auto [width, rows, name] : {std::tuple{16, 2, "packet: full 16 x 2 frame of text: bytes out"},
                                         std::tuple{20, 2, "packet: full 20 x 2 frame of text: bytes out"},
                                         std::tuple{20, 4, "packet: full 20 x 4 frame of text: bytes out"}}) {
            cfpacket::Model m(width, rows);
            uint64_t clock = 0;
            cfpacket::ModelLink link(m, clock);
            module::PacketDriver d(link, [&clock] { return clock; });
            d.Start();
            m.ResetCounts();
            d.Show(Frame(kStatus, kTime, 50'000, width, rows, kStatus, kTime), 0);
            const Cost c = costOf(m);
            std::printf("  (%d text commands, %d answers of 4 bytes; both ways %.1f ms at 19200 baud, %.1f ms at 115200)\n",
                        m.Count().texts, c.answers, wireMs(c.Wire(), 19200), wireMs(c.Wire(), 115200));
            report(name, c.out, rows * (6 + width), "bytes");
        }
        for (int width : {16, 20}) {
            cfpacket::Model m(width, 2);
            uint64_t clock = 0;
            cfpacket::ModelLink link(m, clock);
            module::PacketDriver d(link, [&clock] { return clock; });
            d.Start();
            d.Show(Frame(kTitle, kEmpty, 0, width), 0);
            Cost worst;
            int steps = 0, answers = 0;
            for (uint64_t ms = 125; ms <= 60'000; ms += 125) {
                m.ResetCounts();
                d.Show(Frame(kTitle, kEmpty, ms, width), ms);
                if (m.Count().bytes == 0 || m.Count().characters >= 2 * width) continue;  // no step, or the rewrite
                ++steps;
                const Cost c = costOf(m);
                answers = std::max(answers, c.answers);
                if (c.Wire() > worst.Wire()) worst = c;
            }
            std::printf("  (%d scroll steps of a %d-column title: at most %d bytes out and %d answers; the step both "
                        "ways %.1f ms at 19200 baud, %.1f ms at 115200)\n",
                        steps, width, worst.out, answers, wireMs(worst.Wire(), 19200), wireMs(worst.Wire(), 115200));
            report(width == 16 ? "packet: 16-column scrolling line, per step: bytes out, at most"
                               : "packet: 20-column scrolling line, per step: bytes out, at most",
                   worst.out, 6 + width, "bytes");
            report("packet: a step both ways at 19200 baud, ms", wireMs(worst.Wire(), 19200), display::kScrollStepMs / 2,
                   "ms");
        }
    }

    // The driver's own time: the frames are rendered beforehand, the waits cost nothing.
    {
        std::vector<display::Frame> frames;
        for (uint64_t ms = 0; ms < 60'000; ms += 125) frames.push_back(Frame(kTitle, kStats, ms, 20));
        NullPort port;
        module::Driver d(port);
        d.Start();
        double best = 1e9, bestFull = 1e9;
        for (int round = 0; round < 20; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < frames.size(); ++i) d.Show(frames[i], round * 60'000 + i * 125);
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / frames.size());
            // A full rewrite of every frame: the width changes each time.
            const auto t2 = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < 200; ++i) {
                display::Frame f = frames[i];
                if (i % 2) {
                    f.width = 16;
                    for (auto& row : f.rows) row.resize(16);
                }
                d.Show(f, round * 60'000 + i);
            }
            const auto t3 = std::chrono::steady_clock::now();
            bestFull = std::min(bestFull, std::chrono::duration<double, std::micro>(t3 - t2).count() / 200);
        }
        const uint64_t before = port.Waited();
        d.Show(frames[0], 1'000'000'000);  // a full rewrite: its waits, at multiplier 1
        std::printf("  (the controller's waits of a full rewrite of a 20 x 2 frame: %.2f ms)\n",
                    (port.Waited() - before) / 1000.0);
        const uint64_t before4 = port.Waited();
        d.Show(Frame(kTitle, kStats, 0, 20, 4, kTitle, kFilename), 1'000'000'000);  // a new size: a full rewrite
        std::printf("  (the controller's waits of a full rewrite of a 20 x 4 frame: %.2f ms)\n",
                    (port.Waited() - before4) / 1000.0);
        report("driver's own time per scrolling frame, waits aside", best, 50, "us");
        report("driver's own time per full rewrite, waits aside", bestFull, 50, "us");
    }
    return met ? 0 : 1;
}
