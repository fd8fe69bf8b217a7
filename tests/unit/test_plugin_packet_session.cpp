// A packet module over time on a fake port and a fake clock that only the waits for answers
// and the test move: the start after the start-up wait, a module that does not answer (the
// status, the retries every 2 s, never more than half a second in one step, the stop), one
// that answers again, one that is unplugged and plugged again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/crystalfontz.h"
#include "plugin/core/serial_session.h"
#include "tests/model/packet_model.h"
#include "tests/unit/module_frames.h"

namespace {

using namespace quil_plugin;
using testing_support::TextFrame;

// A port that opens while `present`, on a module that is new at every open (it restarts);
// writes fail while `reading` is false.
class FakePacketLine : public SerialLine {
public:
    explicit FakePacketLine(uint64_t& clock) : clock_(clock) {}
    bool Open(const std::string& port, int baudRate, std::string& reason) override {
        opens.push_back(port + " " + std::to_string(baudRate));
        if (!present) {
            reason = "File not found.";
            return false;
        }
        model = std::make_unique<cfpacket::Model>(16, 2);
        model->SetAnswering(answering);
        link = std::make_unique<cfpacket::ModelLink>(*model, clock_);
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool Write(const uint8_t* bytes, std::size_t count) override {
        return open && reading && link->Write(bytes, count);
    }
    std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) override {
        if (!open) {
            clock_ += waitMs;
            return 0;
        }
        return link->Read(into, capacity, waitMs);
    }
    void Answering(bool on) {
        answering = on;
        if (model) model->SetAnswering(on);
    }
    bool present = true, reading = true, open = false, answering = true;
    std::vector<std::string> opens;
    std::unique_ptr<cfpacket::Model> model;
    std::unique_ptr<cfpacket::ModelLink> link;

private:
    uint64_t& clock_;
};

struct Fixture {
    Fixture() {
        settings.kind = layout::kSerialModule;
        settings.commandSet = layout::kCrystalfontzPacket;
        settings.serialPort = "COM3";
        settings.baudRate = 115200;
        settings.startupWaitMs = 300;
        session = std::make_unique<SerialSession>(
            line, std::make_unique<module::PacketDriver>(line, [this] { return now; }), settings,
            [this](const std::string& s) { statuses.push_back(s); }, [this] { return now; });
    }
    // One step at `at` (the clock moves there first, then on by the waits inside).
    uint32_t StepAt(uint64_t at, const display::Frame* frame) {
        now = std::max(now, at);
        const uint64_t before = now;
        const uint32_t next = session->Step(now, frame);
        longest = std::max(longest, now - before);
        return next;
    }
    uint64_t now = 0, longest = 0;
    FakePacketLine line{now};
    ModuleSettings settings;
    std::vector<std::string> statuses;
    std::unique_ptr<SerialSession> session;
};

const display::Frame kFrame = TextFrame(16, "Title scrolling", "Playing  1:23");

::testing::AssertionResult Shows(const FakePacketLine& line, const display::Frame& f) {
    if (!line.model) return ::testing::AssertionFailure() << "never opened";
    for (int row = 0; row < 2; ++row)
        if (line.model->Line(row) != f.rows[row]) return ::testing::AssertionFailure() << "row " << row << " differs";
    if (!line.model->Faults().empty()) return ::testing::AssertionFailure() << line.model->Faults().front();
    return ::testing::AssertionSuccess();
}

TEST(PacketSession, StartsAfterTheStartupWaitAndSaysWhichCommandSet) {
    Fixture f;
    f.StepAt(0, &kFrame);
    EXPECT_EQ(0, f.line.model->Count().bytes) << "nothing during the start-up wait";
    f.StepAt(300, &kFrame);
    EXPECT_TRUE(f.session->Driving());
    EXPECT_TRUE(Shows(f.line, kFrame));
    EXPECT_EQ(100, f.line.model->Backlight());
    EXPECT_EQ(std::vector<std::string>{"Driving the display on COM3 at 115200 baud (Crystalfontz packet)"}, f.statuses);
    f.session->Stop();
    EXPECT_EQ(0, f.line.model->Backlight());
    EXPECT_FALSE(f.line.open);
}

TEST(PacketSession, AModuleThatDoesNotAnswerIsSaidSoAndTriedEveryTwoSecondsWithoutHoldingAnyone) {
    Fixture f;
    f.line.answering = false;
    f.StepAt(0, &kFrame);
    EXPECT_EQ(kRetryMs, f.StepAt(300, &kFrame));
    EXPECT_FALSE(f.session->Driving());
    ASSERT_EQ(1u, f.statuses.size());
    EXPECT_EQ("The module on COM3 does not answer", f.statuses.back());
    EXPECT_EQ(2, f.line.model->Count().commands) << "the clear and one more, each given up after 250 ms, not repeated";
    EXPECT_EQ(1u, f.line.opens.size()) << "the port stays open";

    const int before = f.line.model->Count().commands;
    f.StepAt(f.now + 1000, &kFrame);
    EXPECT_EQ(before, f.line.model->Count().commands) << "not before 2 s";
    const uint64_t silentAt = 300 + 500;
    f.StepAt(silentAt + kRetryMs, &kFrame);
    EXPECT_EQ(before + 2, f.line.model->Count().commands) << "from the start again after 2 s";
    EXPECT_EQ(1u, f.statuses.size()) << "the status stays";
    EXPECT_LE(f.longest, 500u) << "no step waits longer than two answers";

    const uint64_t stopFrom = f.now;
    f.session->Stop();
    EXPECT_EQ(stopFrom, f.now) << "a silent module is not waited for at the stop";
    EXPECT_FALSE(f.line.open);
}

TEST(PacketSession, AModuleThatAnswersAgainIsDrivenFromTheBeginning) {
    Fixture f;
    f.StepAt(0, &kFrame);
    f.StepAt(300, &kFrame);
    ASSERT_TRUE(f.session->Driving());
    // It stops answering while driven: a changed frame finds out within half a second.
    f.line.Answering(false);
    const display::Frame next = TextFrame(16, "itle scrolling", "Playing  1:24");
    const uint64_t from = 1000;
    f.StepAt(from, &next);
    EXPECT_FALSE(f.session->Driving());
    EXPECT_EQ("The module on COM3 does not answer", f.statuses.back());
    EXPECT_LE(f.now - from, 500u);
    f.line.Answering(true);
    f.StepAt(f.now + kRetryMs, &next);
    EXPECT_TRUE(f.session->Driving());
    EXPECT_TRUE(Shows(f.line, next)) << "the whole frame again";
    EXPECT_EQ("Driving the display on COM3 at 115200 baud (Crystalfontz packet)", f.statuses.back());
}

TEST(PacketSession, QuitStaysWithinASecondWhenTheModuleFallsSilentMidFrame) {
    Fixture f;
    f.StepAt(0, &kFrame);
    f.StepAt(300, &kFrame);
    f.line.Answering(false);
    const uint64_t quitAt = 1000;
    const display::Frame changed = TextFrame(16, "changed", "both rows");
    f.StepAt(quitAt, &changed);
    f.session->Stop();
    EXPECT_LE(f.now - quitAt, 900u) << "the frame under way and the stop";

    Fixture g;  // silent from the stop itself: the clear is given up on after 250 ms, no more
    g.StepAt(0, &kFrame);
    g.StepAt(300, &kFrame);
    g.line.Answering(false);
    const uint64_t stopAt = g.now;
    g.session->Stop();
    EXPECT_EQ(250u, g.now - stopAt);
}

TEST(PacketSession, UnpluggedAndBackIsStartedFromTheBeginning) {
    Fixture f;
    f.StepAt(0, &kFrame);
    f.StepAt(300, &kFrame);
    ASSERT_TRUE(f.session->Driving());
    f.line.reading = f.line.present = false;
    const display::Frame next = TextFrame(16, "itle scrolling", "Playing  1:24");
    EXPECT_EQ(kRetryMs, f.StepAt(1300, &next));
    EXPECT_EQ("The module on COM3 went away, trying again", f.statuses.back());
    f.StepAt(3300, &next);
    EXPECT_EQ("The module on COM3 went away, trying again", f.statuses.back());
    f.line.reading = f.line.present = true;
    f.StepAt(5300, &next);
    EXPECT_EQ(3u, f.line.opens.size());
    f.StepAt(5600, &next);
    EXPECT_TRUE(f.session->Driving());
    EXPECT_TRUE(Shows(f.line, next));
    EXPECT_EQ(0, f.line.model->Count().clears - 1) << "one clear: started from the beginning";
}

}  // namespace
