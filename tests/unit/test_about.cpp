// The start-up splash and the About window, both built from the About form.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/About.h"
#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using namespace ui;
using forms::TFormAbout;
using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// The fixture hands this address to the main form, and the link tests look for it in
// platform.opened, so a match there means it travelled through fvarlo into the About window.
constexpr const char* kAddress = "www.vantrel.example";

// A view per form that logs when its form is destroyed, so tests can see when a window goes.
class TrackingHost : public ScriptedHost {
public:
    // The same log goes to the base and to the views made here. The expected lists mix "Modal"
    // lines with "Destroyed" lines, so their order can be compared only if both land in one list.
    explicit TrackingHost(EventLog* log) : ScriptedHost(log), log_(log) {}
    std::unique_ptr<FormView> CreateView(Form& form) override { return std::make_unique<View>(*log_, form.Name()); }

private:
    struct View : FormView {
        // The name is held as the view's own string, because the destructor logs it while the form
        // is going away and must not ask the form for it. The log is held by reference and has to
        // outlive the view.
        View(EventLog& log, std::string name) : log(log), name(std::move(name)) {}
        ~View() override { log.push_back("Destroyed " + name); }
        void ControlChanged(Control&, Prop) override {}
        void FormChanged(FormProp) override {}
        EventLog& log;
        std::string name;
    };
    EventLog* log_;
};

// Members are destroyed in reverse order, so fvarlo goes before the application and host it was
// built on. The log stands first because a view destroyed late still writes to it.
struct AboutTest : ::testing::Test {
    EventLog log;
    TrackingHost host{&log};
    Application app{host};
    FakePlatform platform;
    forms::Tfvarlo fvarlo{app, platform, kAddress};

    // Throws on a wrong form instead of recording a failed expectation, since it has to return a
    // reference and the scripts could not go on without an About window.
    static TFormAbout& About(Form& f) {
        auto* about = dynamic_cast<TFormAbout*>(&f);
        if (!about) throw std::logic_error("modal run of " + f.Name() + ", not the About window");
        return *about;
    }
    // What happened to About windows, in order.
    std::vector<std::string> AboutLog() const {
        std::vector<std::string> out;
        // Matching the end of the line keeps both "Modal FormAbout" and "Destroyed FormAbout" and
        // drops lines about other forms.
        std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                     [](const std::string& s) { return s.ends_with("FormAbout"); });
        return out;
    }
};

TEST_F(AboutTest, SplashShowsOnlyThePictureOnceAndItsTimerEndsIt) {
    // Queued here but run inside the modal run that the first TimerTick on fvarlo starts, so these
    // checks see the splash while it is showing.
    host.modalScripts.push_back([&](Form& f) {
        auto& splash = About(f);
        EXPECT_EQ(splash.Owner(), &fvarlo);
        EXPECT_EQ(splash.Border(), BorderStyle::None);
        EXPECT_EQ(splash.ClientWidth(), 400);
        EXPECT_EQ(splash.ClientHeight(), 300);
        EXPECT_TRUE(splash.Timer_Splash.Enabled());
        EXPECT_EQ(splash.Timer_Splash.Interval(), 3000);
        EXPECT_FALSE(splash.Image_URLButton.Enabled());
        EXPECT_TRUE(splash.Image_URLCoverUp.Visible());

        // The tick is delivered by hand, so the test does not wait out the 3000 ms. It has to set
        // a result, which ends the run, and stop the timer.
        splash.TimerTick(splash.Timer_Splash);
        EXPECT_EQ(splash.ModalResult(), mrOk);
        EXPECT_FALSE(splash.Timer_Splash.Enabled());
    });
    fvarlo.TimerTick(fvarlo.Timer_Startup);
    EXPECT_EQ(AboutLog(), (std::vector<std::string>{"Modal FormAbout", "Destroyed FormAbout"}));
    EXPECT_FALSE(fvarlo.Timer_Startup.Enabled());

    // A tick is forced although the startup timer is already disabled. No second script is queued,
    // and the count of modal runs has to stay at one.
    fvarlo.TimerTick(fvarlo.Timer_Startup);
    EXPECT_EQ(host.modalRuns.size(), 1u) << "no second splash";
    EXPECT_TRUE(host.exceptions.empty());
}

TEST_F(AboutTest, SplashIsDestroyedWhenItsRunFails) {
    // The host throws when a run ends without a result; the window must not outlive it.
    host.modalScripts.push_back([](Form&) {});
    // The failure must come out in host.exceptions and not through this call. The log still has to
    // show the window destroyed after its run.
    fvarlo.TimerTick(fvarlo.Timer_Startup);
    EXPECT_EQ(AboutLog(), (std::vector<std::string>{"Modal FormAbout", "Destroyed FormAbout"}));
    EXPECT_EQ(host.exceptions.size(), 1u);
}

TEST_F(AboutTest, AboutShowsAsDesignedEachTimeInAFreshWindowAndItsLinkLeavesItOpen) {
    // One script serves both runs, so the second window is held to the same starting state as the
    // first, including the cover that the first run made visible.
    auto run = [&](Form& f) {
        auto& about = About(f);
        EXPECT_EQ(about.Owner(), &fvarlo);
        EXPECT_EQ(about.Border(), BorderStyle::Dialog);
        EXPECT_EQ(about.Caption(), "About Vantrel");
        EXPECT_EQ(about.ClientWidth(), 398);
        EXPECT_EQ(about.ClientHeight(), 328);
        EXPECT_TRUE(about.Button_Ok.Visible());
        EXPECT_TRUE(about.Image_URLButton.Enabled());
        EXPECT_FALSE(about.Image_URLCoverUp.Visible());
        EXPECT_FALSE(about.Timer_Splash.Enabled());

        about.UserClick(about.VantrelURL);
        EXPECT_EQ(about.ModalResult(), mrNone) << "the link does not close the window";
        // Spoil this window; the next one must not show it.
        about.Image_URLCoverUp.SetVisible(true);
        // The link left the result at mrNone, so this click is what gives the run its result.
        about.UserClick(about.Button_Ok);
    };
    host.modalScripts.push_back(run);
    host.modalScripts.push_back(run);
    fvarlo.UserClick(fvarlo.About1);
    fvarlo.UserClick(fvarlo.About1);
    // The pairs must not interleave: the first window is gone before the second run begins.
    EXPECT_EQ(AboutLog(), (std::vector<std::string>{"Modal FormAbout", "Destroyed FormAbout", "Modal FormAbout",
                                                    "Destroyed FormAbout"}));
    EXPECT_EQ(platform.opened, (std::vector<std::string>{kAddress, kAddress}));
    EXPECT_TRUE(host.exceptions.empty());
}

TEST_F(AboutTest, BothLinkAreasOpenTheConfiguredAddress) {
    // Standalone, so the address can only come from what the window was given.
    const std::string address = "http://other.example/quil";
    TFormAbout about(app, &fvarlo, platform, address);
    about.UserClick(about.VantrelURL);
    about.UserClick(about.Image_URLButton);
    EXPECT_EQ(platform.opened, (std::vector<std::string>{address, address}));
}

}  // namespace
