// What outlives one init and quit of the plugin: the owner of the module between an output
// thread that quit left stuck in the port library and the thread of the next init (real
// threads, a port whose first write blocks until the test lets go, the chip model as the
// glass), and when the library may let go of its reference on itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "module/hd44780.h"
#include "plugin/core/library_hold.h"
#include "plugin/core/module_owner.h"
#include "plugin/core/status.h"
#include "plugin/core/write_budget.h"
#include "tests/model/hd44780_model.h"
#include "tests/unit/module_frames.h"

namespace {

using namespace quil_plugin;
using namespace std::chrono_literals;

// Waits at most `limit` for `done`.
template <typename F>
bool Eventually(F done, std::chrono::milliseconds limit = 2000ms) {
    for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(1ms))
        if (done()) return true;
    return done();
}

// The parallel port in front of the chip model, shared by every thread as the real port is,
// on one fake clock. The first write of all blocks its thread until LetGo(), as the port
// library does while its driver installs itself.
class SharedPort : public module::Port {
public:
    void Write(module::Register reg, uint8_t value) override {
        {
            std::unique_lock lock(mutex_);
            if (stuck == std::thread::id()) stuck = std::this_thread::get_id();
            if (stuck == std::this_thread::get_id() && !letGo_) {
                blocked_ = true;
                released_.wait_for(lock, 10s, [this] { return letGo_; });
            }
        }
        std::lock_guard lock(mutex_);
        model.Write(reg, value, now_);
        writers.push_back(std::this_thread::get_id());
    }
    void WaitMicroseconds(uint32_t us) override {
        std::lock_guard lock(mutex_);
        now_ += int64_t(us) * chip::kUs;
    }
    bool Blocked() {
        std::lock_guard lock(mutex_);
        return blocked_;
    }
    void LetGo() {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        released_.notify_all();
    }
    template <typename F>
    auto Read(F f) {
        std::lock_guard lock(mutex_);
        return f();
    }

    std::thread::id stuck;  // the thread of the first write
    chip::Model model;
    std::vector<std::thread::id> writers;  // who made each write

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool letGo_ = false, blocked_ = false;
    int64_t now_ = 0;
};

// The status value, written by whichever thread drives.
struct StatusValue {
    std::mutex mutex;
    std::string text;
    void Write(const std::string& t) {
        std::lock_guard lock(mutex);
        text = t;
    }
    std::string Read() {
        std::lock_guard lock(mutex);
        return text;
    }
};

constexpr uint32_t kAddress = 0x378;

// An output thread's life as the plugin's has it: its turn at the module, the port library's
// status, the module started and kept at the frame until it is stopped, then cleared and off,
// "Stopped", the module left to the next. Stop() is quit's request; quit does not join.
class OutputThreadLife {
public:
    OutputThreadLife(ModuleOwner& owner, SharedPort& port, StatusValue& status, const display::Frame& frame)
        : thread_([this, &owner, &port, &status, frame] {
              if (owner.Take([this] { return stop_.load(); }, [](unsigned ms) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                  })) {
                  status.Write(StatusText(PortState::Driving, kAddress));
                  module::Driver driver(port);
                  driver.Start();
                  driver.Show(frame, 0);
                  while (!stop_) std::this_thread::sleep_for(1ms);
                  driver.Stop();
                  status.Write(StatusText(PortState::Stopped, 0));
                  owner.Leave();
              }
              ended_ = true;
          }) {}
    ~OutputThreadLife() {
        stop_ = true;
        thread_.join();
    }
    std::thread::id Id() const { return thread_.get_id(); }
    // Quit: asks it to end and waits a little, as quit waits at most 0.9 s.
    bool Stop(std::chrono::milliseconds wait = 100ms) {
        stop_ = true;
        return Eventually([this] { return ended_.load(); }, wait);
    }

private:
    std::atomic<bool> stop_{false}, ended_{false};
    std::thread thread_;
};

std::string Row(SharedPort& port, int row) {
    return port.Read([&] {
        const std::vector<uint8_t> codes = port.model.Row(row, 16, 2);
        return std::string(codes.begin(), codes.end());
    });
}

std::string Driving() { return "Driving the display at 0x378"; }

TEST(PluginLifetime, InitAfterAStuckQuitWaitsForTheOldThreadThenDrivesAlone) {
    ModuleOwner owner;
    SharedPort port;
    StatusValue status;
    const display::Frame first = testing_support::TextFrame(16, "Old layout", "");
    const display::Frame second = testing_support::TextFrame(16, "New layout", "Playing");
    auto old = std::make_unique<OutputThreadLife>(owner, port, status, first);
    ASSERT_TRUE(Eventually([&] { return port.Blocked(); }));
    EXPECT_FALSE(old->Stop());  // quit leaves it running

    OutputThreadLife fresh(owner, port, status, second);  // init again; it returns at once
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(0u, port.Read([&] { return port.writers.size(); })) << "the new thread wrote beside the stuck one";

    port.LetGo();
    EXPECT_TRUE(Eventually([&] { return Row(port, 0) == "New layout      "; }));
    EXPECT_TRUE(old->Stop());  // came out, stopped the module, left it
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Driving(), status.Read());
    port.Read([&] {
        // The old thread's writes all come before the new one's first.
        std::size_t firstNew = 0;
        while (firstNew < port.writers.size() && port.writers[firstNew] != fresh.Id()) ++firstNew;
        ASSERT_LT(firstNew, port.writers.size());
        for (std::size_t i = firstNew; i < port.writers.size(); ++i)
            ASSERT_EQ(fresh.Id(), port.writers[i]) << "write " << i << " of " << port.writers.size();
        EXPECT_TRUE(port.model.Faults().empty()) << port.model.Faults().front();
        EXPECT_TRUE(port.model.DisplayOn());
    });
    EXPECT_EQ("Playing         ", Row(port, 1));
}

TEST(PluginLifetime, AQuitWhileTheNewThreadStillWaitsEndsItWithoutAWrite) {
    ModuleOwner owner;
    SharedPort port;
    StatusValue status;
    auto old = std::make_unique<OutputThreadLife>(owner, port, status, testing_support::TextFrame(16, "Old", ""));
    ASSERT_TRUE(Eventually([&] { return port.Blocked(); }));
    EXPECT_FALSE(old->Stop());
    {
        OutputThreadLife fresh(owner, port, status, testing_support::TextFrame(16, "New", ""));
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(fresh.Stop());  // the second quit is not held by the stuck thread
    }
    EXPECT_EQ(0u, port.Read([&] { return port.writers.size(); }));
    port.LetGo();
    EXPECT_TRUE(old->Stop(2000ms));
    // The old thread, once out, finished: the module cleared and off, and it said so.
    EXPECT_EQ("Stopped", status.Read());
    EXPECT_EQ(std::string(16, ' '), Row(port, 0));
    port.Read([&] {
        EXPECT_FALSE(port.model.DisplayOn());
        EXPECT_TRUE(port.model.Faults().empty());
    });
    EXPECT_FALSE(owner.Owned());
}

// The loader's calls, counted.
int takes = 0, releases = 0;
bool Take() {
    ++takes;
    return true;
}
void Release() { ++releases; }

TEST(PluginLifetime, TheLibraryLetsGoOfItselfOnlyWhenNothingOfOursCanStillRun) {
    // I init, Q quit, K a thread left running (or our subclass left in another's chain),
    // E and L a call through our window procedure begins and ends.
    struct Case {
        const char* events;
        int takes, releases;
        bool held;
    } cases[] = {
        {"IQ", 1, 1, false},          // a plain run: the player can unload it
        {"IQIQ", 2, 2, false},
        {"IKQ", 1, 0, true},          // quit left a thread: kept, without the loader
        {"IKQIQIQ", 1, 0, true},      // and later runs use the same reference
        {"IEQL", 1, 0, true},         // quit from inside our procedure: not unloaded under it
        {"IEQLIQ", 1, 1, false},      // a later quit with nothing on the stack lets go
        {"IEEQLL", 1, 0, true},
        {"IELQ", 1, 1, false},        // a call that has ended does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        takes = releases = 0;
        LibraryHold hold(&Take, &Release);
        for (const char* e = c.events; *e; ++e) switch (*e) {
                case 'I': hold.Init(); break;
                case 'Q': hold.Quit(); break;
                case 'K': hold.KeepForGood(); break;
                case 'E': hold.Enter(); break;
                case 'L': hold.Leave(); break;
            }
        EXPECT_EQ(c.takes, takes);
        EXPECT_EQ(c.releases, releases);
        EXPECT_EQ(c.held, hold.Held());
    }
}

}  // namespace

namespace {

// A serial write's timeout: 400 ms each while the plugin runs; from quit on, the writes left
// share 400 ms (with the one under way at quit, 0.8 s: inside quit's 0.9 s).
TEST(PluginLifetime, SerialWritesLeftAtQuitShareOneTimeout) {
    struct Step {
        uint64_t nowMs;
        bool stopping;
        uint32_t timeoutMs;
    };
    const std::vector<std::vector<Step>> cases = {
        {{0, false, 400}, {5000, false, 400}},                     // running: each its own
        {{0, false, 400}, {1000, true, 400}, {1250, true, 150}},  // the frame, then the stop
        {{1000, true, 400}, {1399, false, 1}, {1400, true, 1}},   // spent: at once, never "no timeout"
        {{1000, true, 400}, {1000, true, 400}},                    // nothing spent yet
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        WriteBudget budget(400);
        for (const Step& step : cases[i]) EXPECT_EQ(step.timeoutMs, budget.Next(step.nowMs, step.stopping)) << step.nowMs;
    }
}

}  // namespace
