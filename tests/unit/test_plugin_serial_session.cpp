// The serial module over time on a fake port and a fake clock: the start-up wait, a port
// that does not open, a module that goes away and comes back, the stop; what the status says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/serial.h"
#include "plugin/core/serial_session.h"
#include "tests/model/matrix_orbital_model.h"
#include "tests/unit/module_frames.h"

namespace {

using namespace quil_plugin;
using testing_support::TextFrame;

// A port that opens when `present`, feeding a module model that is new at every open (a
// board restarts when its port opens); writes fail while `reading` is false. An open takes
// openMs on the clock `now`.
class FakeLine : public SerialLine {
public:
    bool Open(const std::string& port, int baudRate, std::string& reason) override {
        opens.push_back(port + " " + std::to_string(baudRate));
        now += openMs;
        if (!present) {
            reason = "File not found.";
            return false;
        }
        model = std::make_unique<orbital::Model>(16, 2);
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool Write(const uint8_t* bytes, std::size_t count) override {
        if (!open || !reading) return false;
        model->Feed(bytes, count);
        return true;
    }
    std::size_t Read(uint8_t*, std::size_t, uint32_t) override { return 0; }
    bool present = true, reading = true, open = false;
    uint64_t now = 0, openMs = 0;
    std::vector<std::string> opens;
    std::unique_ptr<orbital::Model> model;
};

struct Fixture {
    explicit Fixture(int waitMs = 500, std::string ignored = {}) {
        settings.kind = layout::kSerialModule;
        settings.serialPort = "COM5";
        settings.baudRate = 9600;
        settings.startupWaitMs = waitMs;
        settings.ignored = std::move(ignored);
    }
    SerialSession& Session() {
        if (!session)
            session = std::make_unique<SerialSession>(line, std::make_unique<module::SerialDriver>(line), settings,
                                                      [this](const std::string& s) { statuses.push_back(s); },
                                                      [this] { return line.now; });
        return *session;
    }
    FakeLine line;
    ModuleSettings settings;
    std::vector<std::string> statuses;
    std::unique_ptr<SerialSession> session;
};

const display::Frame kFrame = TextFrame(16, "Title scrolling", "Playing  1:23");

::testing::AssertionResult ShowsFrame(const FakeLine& line) {
    if (!line.model) return ::testing::AssertionFailure() << "never opened";
    for (int row = 0; row < 2; ++row)
        if (line.model->Line(row) != kFrame.rows[row]) return ::testing::AssertionFailure() << "row " << row << " differs";
    if (!line.model->Faults().empty()) return ::testing::AssertionFailure() << line.model->Faults().front();
    return ::testing::AssertionSuccess();
}

TEST(SerialSession, OpensAtOnceSendsNothingDuringTheStartupWaitThenStartsAndDrives) {
    Fixture f(500);
    SerialSession& s = f.Session();
    EXPECT_EQ(500u, s.Step(1000, &kFrame));
    EXPECT_EQ(std::vector<std::string>{"COM5 9600"}, f.line.opens);
    EXPECT_EQ(0, f.line.model->Count().bytes);
    EXPECT_EQ(300u, s.Step(1200, &kFrame)) << "a frame during the wait wakes it; it waits on";
    EXPECT_EQ(0, f.line.model->Count().bytes);
    EXPECT_TRUE(f.statuses.empty());
    EXPECT_EQ(kSerialRefreshMs, s.Step(1500, &kFrame));
    EXPECT_TRUE(s.Driving());
    EXPECT_TRUE(ShowsFrame(f.line));
    EXPECT_FALSE(f.line.model->LineWrap());
    EXPECT_EQ(std::vector<std::string>{"Driving the display on COM5 at 9600 baud"}, f.statuses);
    s.Stop();
    EXPECT_FALSE(f.line.model->BacklightOn());
    EXPECT_EQ(std::vector<uint8_t>(16, ' '), f.line.model->Line(0));
    EXPECT_FALSE(f.line.open);
}

TEST(SerialSession, TheStartupWaitCountsFromTheEndOfASlowOpen) {
    Fixture f(500);
    f.line.now = 1000;
    f.line.openMs = 400;  // a Bluetooth port, a USB adapter waking up
    SerialSession& s = f.Session();
    EXPECT_EQ(500u, s.Step(1000, &kFrame)) << "the whole wait, from the open's end at 1.4 s";
    s.Step(1500, &kFrame);
    EXPECT_EQ(0, f.line.model->Count().bytes) << "500 ms after the step, 100 ms after the open";
    s.Step(1899, &kFrame);
    EXPECT_EQ(0, f.line.model->Count().bytes);
    s.Step(1900, &kFrame);
    EXPECT_TRUE(s.Driving());
    EXPECT_TRUE(ShowsFrame(f.line));
}

TEST(SerialSession, APortThatDoesNotOpenIsTriedEveryTwoSeconds) {
    Fixture f(0, "BaudRate 14400 ignored: 9600, 19200, 38400, 57600 or 115200");
    f.line.present = false;
    SerialSession& s = f.Session();
    EXPECT_EQ(kRetryMs, s.Step(0, &kFrame));
    s.Step(1999, &kFrame);
    EXPECT_EQ(1u, f.line.opens.size()) << "not before 2 s";
    s.Step(2000, &kFrame);
    EXPECT_EQ(2u, f.line.opens.size());
    ASSERT_FALSE(f.statuses.empty());
    EXPECT_EQ("The port COM5 cannot be opened: File not found.; BaudRate 14400 ignored: 9600, 19200, 38400, 57600 or "
              "115200",
              f.statuses.back());
    f.line.present = true;
    s.Step(4000, &kFrame);
    EXPECT_TRUE(s.Driving()) << "no start-up wait set";
    EXPECT_TRUE(ShowsFrame(f.line));
    EXPECT_EQ(0u, f.statuses.back().rfind("Driving the display on COM5 at 9600 baud", 0));
}

TEST(SerialSession, AModuleThatWentAwayIsStartedAgainFromTheBeginningWhenItIsBack) {
    Fixture f(300);
    SerialSession& s = f.Session();
    s.Step(0, &kFrame);
    s.Step(300, &kFrame);
    ASSERT_TRUE(s.Driving());
    // Unplugged: the next write fails (the next frame that changes, or the full rewrite).
    f.line.reading = false;
    f.line.present = false;
    EXPECT_EQ(kSerialRefreshMs, s.Step(1000, &kFrame)) << "nothing to send: nothing noticed";
    const display::Frame next = TextFrame(16, "itle scrolling", "Playing  1:24");
    EXPECT_EQ(kRetryMs, s.Step(1300, &next));
    EXPECT_FALSE(s.Driving());
    EXPECT_FALSE(f.line.open);
    EXPECT_EQ("The module on COM5 went away, trying again", f.statuses.back());
    s.Step(3300, &kFrame);
    EXPECT_EQ("The module on COM5 went away, trying again", f.statuses.back()) << "while its port is missing";
    EXPECT_EQ(2u, f.line.opens.size());
    // Back: opened within 2 s, started after the wait, the whole frame again.
    f.line.present = f.line.reading = true;
    s.Step(5300, &kFrame);
    EXPECT_EQ(3u, f.line.opens.size());
    EXPECT_EQ(0, f.line.model->Count().bytes);
    s.Step(5600, &kFrame);
    EXPECT_TRUE(s.Driving());
    EXPECT_TRUE(ShowsFrame(f.line));
    EXPECT_EQ("Driving the display on COM5 at 9600 baud", f.statuses.back());
}

TEST(SerialSession, StopDuringTheStartupWaitSendsNothing) {
    Fixture f(2000);
    SerialSession& s = f.Session();
    s.Step(0, &kFrame);
    s.Stop();
    EXPECT_EQ(0, f.line.model->Count().bytes);
    EXPECT_FALSE(f.line.open);
    EXPECT_EQ(1u, f.line.opens.size());
}

}  // namespace
