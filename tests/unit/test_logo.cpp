// The logo button on the configuration window: its looks under the mouse and its web link.
#include <gtest/gtest.h>

#include <map>

#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using namespace ui;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

constexpr const char* kAddress = "www.vantrel.example";

// Counts picture assignments per control: each one repaints the real window.
class PictureCountingHost : public ScriptedHost {
public:
    // Each view keeps a reference to this map, so the host has to outlive the window whose views
    // it creates.
    std::map<std::string, int> assignments;
    std::unique_ptr<FormView> CreateView(Form&) override { return std::make_unique<View>(assignments); }

private:
    struct View : FormView {
        explicit View(std::map<std::string, int>& counts) : counts(counts) {}
        void ControlChanged(Control& c, Prop p) override {
            // Clearing the picture counts as well: hovering and then leaving gives 2, one
            // assignment for the lit picture and one for the empty one.
            if (p == Prop::Picture) ++counts[c.Name()];
        }
        void FormChanged(FormProp) override {}
        std::map<std::string, int>& counts;
    };
};

enum class Ev { Hover, MoveOnWindow, MoveOnSideBar, Down, Up, Click, RightDown, RightUp, MiddleDown, MiddleUp };

// One sequence of events and the state after the last of them; the two counts run over the whole
// sequence, so they also catch needless repaints in between.
struct LogoCase {
    const char* name;
    std::vector<Ev> events;
    const char* picture;  // resource shown at the end, "" for none
    bool pressed;
    int assignments;  // pictures assigned to the logo
    int opened;
};

void PrintTo(const LogoCase& c, std::ostream* os) { *os << c.name; }

class Logo : public ::testing::TestWithParam<LogoCase> {
protected:
    // The declaration order matters: the application is built on the host, and the window on the
    // application and the platform, so the window comes last and is destroyed first.
    PictureCountingHost host;
    Application app{host};
    FakePlatform platform;
    forms::Tfvarlo fvarlo{app, platform, kAddress};

    void Play(Ev e) {
        auto& logo = fvarlo.Image_LogoButton;
        switch (e) {
            case Ev::Hover: fvarlo.UserMouseMove(&logo, 0, 50, 40); break;
            // A null control stands for the window's own surface, with no control under the mouse.
            case Ev::MoveOnWindow: fvarlo.UserMouseMove(nullptr, 0, 200, 400); break;
            case Ev::MoveOnSideBar: fvarlo.UserMouseMove(&fvarlo.Image_SideBar, 0, 50, 200); break;
            case Ev::Down: fvarlo.UserMouseDown(logo, MouseButton::Left, 0, 50, 40); break;
            case Ev::Up: fvarlo.UserMouseUp(logo, MouseButton::Left, 0, 50, 40); break;
            case Ev::Click: fvarlo.UserClick(logo); break;
            case Ev::RightDown: fvarlo.UserMouseDown(logo, MouseButton::Right, 0, 50, 40); break;
            case Ev::RightUp: fvarlo.UserMouseUp(logo, MouseButton::Right, 0, 50, 40); break;
            case Ev::MiddleDown: fvarlo.UserMouseDown(logo, MouseButton::Middle, 0, 50, 40); break;
            case Ev::MiddleUp: fvarlo.UserMouseUp(logo, MouseButton::Middle, 0, 50, 40); break;
        }
    }
};

TEST_P(Logo, EventsGiveItsPictureAndPressedState) {
    const auto& c = GetParam();
    ASSERT_TRUE(fvarlo.Image_LogoButton.Picture().Empty());
    // Only what the events cause should be counted, so anything assigned during construction is
    // dropped.
    host.assignments.clear();  // whatever loading the window did
    for (Ev e : c.events) Play(e);
    EXPECT_EQ(fvarlo.Image_LogoButton.Picture().resource, c.picture);
    EXPECT_EQ(fvarlo.LogoPressed(), c.pressed);
    EXPECT_EQ(host.assignments["Image_LogoButton"], c.assignments);
    // Compares the whole list of opened addresses, so the number of openings and the address
    // itself are checked together; opened = 0 expects an empty list.
    EXPECT_EQ(platform.opened, std::vector<std::string>(c.opened, kAddress));
    EXPECT_TRUE(host.exceptions.empty());
}

using enum Ev;
// In ReleaseInsideOpensTheLinkOnce, Hover assigns LOGO_OVER, Down assigns LOGO_ON, Click opens the
// link without touching the picture, and Up clears it: 3 assignments, 1 opening. Click comes
// before Up there. ReleaseOutsideOpensNothing has no Click, so the release alone must not open the
// link.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Logo,
    ::testing::Values(LogoCase{"HoverLightsIt", {Hover}, "LOGO_OVER", false, 1, 0},
                      LogoCase{"HoverAgainAssignsAgain", {Hover, Hover}, "LOGO_OVER", false, 2, 0},
                      LogoCase{"LeavingToTheWindowClears", {Hover, MoveOnWindow}, "", false, 2, 0},
                      LogoCase{"LeavingToTheSideBarClears", {Hover, MoveOnSideBar}, "", false, 2, 0},
                      LogoCase{"MovingAwayAssignsAgainEachTime", {Hover, MoveOnWindow, MoveOnSideBar}, "", false, 3, 0},
                      LogoCase{"PressShowsItOn", {Hover, Down}, "LOGO_ON", true, 2, 0},
                      LogoCase{"ReleaseInsideOpensTheLinkOnce", {Hover, Down, Click, Up}, "", false, 3, 1},
                      LogoCase{"MovesWhilePressedChangeNothing",
                               {Down, Hover, MoveOnWindow, MoveOnSideBar}, "LOGO_ON", true, 1, 0},
                      LogoCase{"ReleaseOutsideOpensNothing",
                               {Hover, Down, MoveOnWindow, MoveOnSideBar, Up}, "", false, 3, 0},
                      LogoCase{"HoverAfterReleaseLightsItAgain", {Down, Up, Hover}, "LOGO_OVER", false, 3, 0},
                      LogoCase{"RightButtonDoesNothing", {Hover, RightDown, RightUp}, "LOGO_OVER", false, 1, 0},
                      LogoCase{"MiddleButtonDoesNothing", {Hover, MiddleDown, MiddleUp}, "LOGO_OVER", false, 1, 0},
                      LogoCase{"OtherButtonsDoNotReleaseIt", {Down, RightUp, MiddleUp}, "LOGO_ON", true, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A different address from the fixture's shows that the window uses the one passed to it. The
// click comes without a press before it and still opens the link.
TEST(LogoLink, OpensTheAddressTheWindowWasGiven) {
    ScriptedHost host;
    Application app{host};
    FakePlatform platform;
    const std::string address = "http://other.example/quil";
    forms::Tfvarlo fvarlo{app, platform, address};
    fvarlo.UserClick(fvarlo.Image_LogoButton);
    EXPECT_EQ(platform.opened, std::vector<std::string>{address});
}

}  // namespace
