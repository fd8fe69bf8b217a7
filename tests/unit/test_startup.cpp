// Start-up and shutdown of the whole program against the recording platform and host.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup.h"
#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// Platform and host write to one log, so the order of calls across both can be checked.
struct StartupTest : ::testing::Test {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    int Run() { return app::RunPanel(platform, host, "www.vantrel.example"); }
    std::size_t Count(const std::string& what) const { return std::count(log.begin(), log.end(), what); }
};

TEST_F(StartupTest, ASecondCopyEndsSilentlyWithZero) {
    // The handle is valid but the mutex already existed. The second copy must still close its own
    // handle, which the check on closedHandles confirms.
    platform.mutex = {0x51, true};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(platform.mutexNames, std::vector<std::string>{"QUILMP3_Configurator"});
    EXPECT_EQ(platform.closedHandles, std::vector<platform::Handle>{0x51});
    EXPECT_EQ(platform.loadCalls, 0) << "no window was built";
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.exceptions.empty());
}

TEST_F(StartupTest, NoMutexMeansNothingRunsAndNothingIsShown) {
    // Handle 0 stands for a failed creation, so there is nothing to close either.
    platform.mutex = {0, false};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(platform.loadCalls, 0);
    EXPECT_TRUE(platform.closedHandles.empty());
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(StartupTest, ARunLoadsOnceShowsTheWindowAndClosesTheGuardLast) {
    std::string title;
    host.onRun = [&](ui::Form& main) {
        // Read inside the run, because the application lives only as long as RunPanel.
        title = main.App().Title();
        main.UserClose();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(title, "QUIL WinAMP Configuration Panel");
    EXPECT_EQ(host.shown, std::vector<std::string>{"fvarlo"}) << "the port dialog stays hidden";
    EXPECT_EQ(platform.loadCalls, 1);
    EXPECT_TRUE(host.terminated);
    ASSERT_EQ(platform.registryWrites.size(), 1u);
    EXPECT_EQ(platform.registryWrites[0].key, "SOFTWARE\\Vantrel\\QUIL\\QUIL_MP3\\WinAMP");
    EXPECT_EQ(platform.registryWrites[0].value, platform.exePath);
    // First and last entries: no other logged call happens outside the time the guard is held.
    EXPECT_EQ(log.front(), "CreateMutex");
    EXPECT_EQ(log.back(), "CloseHandle");
}

// The Windows program ends its process in `ended`: by then the path is registered and the
// guard released, and nothing of the forms is gone yet (read after its end, the main form
// would be a use after free, which the sanitizer reports).
EventLog* g_endLog = nullptr;
ui::Form* g_mainForm = nullptr;
std::vector<std::string> g_seenAtEnd;
std::string g_mainNameAtEnd;
int g_endCode = -1;
void RecordEnd(int code) {
    g_endCode = code;
    // Copied before "ended" is added, so the last entry of the copy is the step just before the
    // end.
    g_seenAtEnd = *g_endLog;
    g_mainNameAtEnd = g_mainForm->Name();
    g_endLog->push_back("ended");
}

TEST_F(StartupTest, TheEndComesAfterThePathAndTheGuardAndBeforeTheFormsGo) {
    host.onRun = [&](ui::Form& main) {
        // The form exists only inside RunPanel, so its address can be taken no earlier than here.
        g_mainForm = &main;
        main.UserClose();
    };
    // Must be set before the run, since RecordEnd follows the pointer without a check.
    g_endLog = &log;
    EXPECT_EQ(app::RunPanel(platform, host, "www.vantrel.example", &RecordEnd), 0);
    EXPECT_EQ(g_endCode, 0);
    ASSERT_FALSE(g_seenAtEnd.empty());
    EXPECT_EQ(std::count(g_seenAtEnd.begin(), g_seenAtEnd.end(), "RegisterPath"), 1);
    EXPECT_EQ(g_seenAtEnd.back(), "CloseHandle") << "the guard is released first";
    EXPECT_EQ(g_mainNameAtEnd, "fvarlo");
    EXPECT_EQ(Count("ended"), 1u);
    EXPECT_EQ(log.back(), "ended");
}

TEST_F(StartupTest, EachWayOfClosingRegistersThePathOnce) {
    const std::vector<std::function<void(forms::Tfvarlo&)>> ways = {
        [](forms::Tfvarlo& w) { w.UserClick(w.Button2); },
        [](forms::Tfvarlo& w) { w.UserClick(w.Exit1); },
        [](forms::Tfvarlo& w) { w.UserClose(); },
        [](forms::Tfvarlo& w) { w.UserClick(w.Button3); },  // a save that passes, then the close
    };
    for (const auto& way : ways) {
        // The fixture lasts for all four runs. Leftover writes would spoil the count, and a
        // terminated flag still set would hide a way that fails to close.
        log.clear();
        platform.registryWrites.clear();
        host.terminated = false;
        // The main form is the Tfvarlo window, which the cast relies on.
        host.onRun = [&](ui::Form& main) { way(static_cast<forms::Tfvarlo&>(main)); };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(platform.registryWrites.size(), 1u);
        EXPECT_TRUE(host.terminated);
    }
}

TEST_F(StartupTest, AnExceptionDuringStartUpIsShownAndTheProgramStillEndsWithZero) {
    // The return type is spelled out because a body that only throws would give void, which load
    // does not accept.
    platform.load = [](layout::RecordHeader&) -> uint32_t { throw ui::Error("The library could not be read"); };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(host.exceptions.size(), 1u);
    // The full stop is added when the error is shown; the thrown text has none.
    EXPECT_EQ(host.exceptions[0].text, "The library could not be read.");
    EXPECT_EQ(host.exceptions[0].caption, "QUIL WinAMP Configuration Panel");
    EXPECT_TRUE(host.shown.empty()) << "no window is shown when building it failed";
    // The guard is released even when the window could not be built.
    EXPECT_EQ(platform.closedHandles.size(), 1u);
    EXPECT_EQ(Count("RegisterPath"), 0u);
}

}  // namespace
