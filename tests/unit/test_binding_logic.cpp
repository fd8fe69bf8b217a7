// The Win32 binding's logic that needs no window: the mouse among windowless controls, the
// port list's deferred picks and edits, and the gate of the exception box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fakes.h"
#include "ui/model.h"
#include "ui/win32/logic/deferral.h"
#include "ui/win32/logic/faults.h"
#include "ui/win32/logic/pointer.h"

namespace {

using namespace ui;
using ui::win32::Box;
using ui::win32::PointerRouter;
using testing_support::ScriptedHost;

// Back fills the form; Top lies over it; Off (disabled) lies over Back and hides it; Gone is
// hidden; Caption is a label; Tray is a container holding one image.
constexpr ControlDesc kControls[] = {
    {.name = "Back", .kind = Kind::Image, .left = 0, .top = 0, .width = 100, .height = 100, .onClick = "Back",
     .onMouseMove = "Back", .onMouseDown = "Back", .onMouseUp = "BackUp"},
    {.name = "Top", .kind = Kind::Image, .left = 20, .top = 20, .width = 20, .height = 20, .flags = kHandCursor,
     .onClick = "Top", .onMouseMove = "Top", .onMouseDown = "Top", .onMouseUp = "TopUp"},
    {.name = "Off", .kind = Kind::Image, .left = 60, .top = 60, .width = 20, .height = 20, .flags = kDisabled,
     .onClick = "Off", .onMouseMove = "Off", .onMouseDown = "Off", .onMouseUp = "OffUp"},
    {.name = "Gone", .kind = Kind::Image, .left = 0, .top = 0, .width = 10, .height = 10, .flags = kHidden,
     .onClick = "Gone", .onMouseMove = "Gone", .onMouseDown = "Gone", .onMouseUp = "GoneUp"},
    {.name = "Caption", .kind = Kind::Label, .left = 0, .top = 90, .width = 50, .height = 10, .onClick = "Caption",
     .onMouseMove = "Caption"},
    {.name = "Tray", .kind = Kind::Panel, .left = 100, .top = 0, .width = 50, .height = 50, .onMouseMove = "Tray"},
    {.name = "InTray", .kind = Kind::Image, .parent = "Tray", .left = 10, .top = 10, .width = 10, .height = 10,
     .onClick = "InTray", .onMouseMove = "InTray", .onMouseDown = "InTray", .onMouseUp = "InTrayUp"},
};

// The form itself has a move handler but none for presses or clicks. That is why a press at 65,65,
// over the disabled control, adds nothing to the log while a move there logs "Form move 65,65".
constexpr FormDesc kDesc{.name = "Pointer",
                         .className = "TPointer",
                         .caption = "Pointer",
                         .clientWidth = 200,
                         .clientHeight = 100,
                         .border = BorderStyle::Single,
                         .systemMenu = true,
                         .stayOnTop = false,
                         .position = Position::Designed,
                         .color = clSilver,
                         .fontName = "MS Sans Serif",
                         .fontHeight = -11,
                         .icon = nullptr,
                         .onMouseMove = "Form",
                         .controls = kControls};

// Every handler writes one line of the log: "<name> click", "<name> move 5,5", ...
class PointerForm : public Form {
public:
    // A reference to the test's own list, which the fixture's capture callback also writes to, so
    // handler calls and capture changes appear in one sequence. The list must outlive the form.
    std::vector<std::string>& log;
    PointerForm(Application& app, std::vector<std::string>& log) : Form(app, kDesc), log(log) {
        // Click, move and press handlers share one name and differ by event type, as the
        // descriptors use "Back" for onClick, onMouseMove and onMouseDown alike. Press and release
        // have the same type, so the release handler needs its own name, "BackUp".
        for (const char* n : {"Back", "Top", "Off", "Gone", "Caption", "Tray", "InTray", "Form"}) {
            const std::string name = n;
            RegisterHandler(name, NotifyEvent([this, name](Control*) { this->log.push_back(name + " click"); }));
            RegisterHandler(name, MouseMoveEvent([this, name](Control*, ShiftState, int x, int y) {
                                this->log.push_back(name + " move " + Point(x, y));
                            }));
            RegisterHandler(name, MouseButtonEvent([this, name](Control*, MouseButton b, ShiftState, int x, int y) {
                                this->log.push_back(name + " down " + Letter(b) + " " + Point(x, y));
                            }));
            RegisterHandler(name + "Up", MouseButtonEvent([this, name](Control*, MouseButton b, ShiftState, int x, int y) {
                                this->log.push_back(name + " up " + Letter(b) + " " + Point(x, y));
                            }));
        }
        // Comes after the loop, so the names used in kControls and kDesc have their handlers
        // registered by the time events are bound.
        BindEvents();
    }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string Letter(MouseButton b) { return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M"; }
};

// Lost stands for the capture being taken away from outside. Its step still carries coordinates,
// but they are ignored.
enum class Op { Move, Down, Up, Lost };
struct Step {
    Op op;
    const char* container;  // nullptr: the form
    // Relative to the container, not to the form: 12,13 in Tray lies on InTray, whose corner is at
    // 10,10, and is logged as 2,3. The same pair with a null container falls on Back.
    int x, y;
    MouseButton button = MouseButton::Left;
};

// The log holds the complete expected sequence, capture and release lines included, so an event
// that should have no effect is expressed by its absence.
struct PointerCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> log;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

class Pointer : public ::testing::TestWithParam<PointerCase> {
protected:
    // The order of the members matters: the form keeps a reference to the log, and the router is
    // built on the form and has a callback that writes to the log, so both come after it.
    ScriptedHost host;
    Application app{host};
    std::vector<std::string> log;
    PointerForm form{app, log};
    PointerRouter router{form,
                         [](const Control& c) {
                             // A Box takes edges, not a size: Top, at 20,20 and 20 wide and high,
                             // becomes 20,20,40,40.
                             const auto& d = c.Desc();
                             return Box{d.left, d.top, d.left + d.width, d.top + d.height};
                         },
                         [this](const Control* container, bool take) {
                             // Capture is asked for on a window, so the line names the container
                             // or the form and not the control that holds the mouse. A press on
                             // InTray therefore logs "capture Tray".
                             log.push_back(std::string(take ? "capture " : "release ") +
                                           (container ? container->Name() : "form"));
                         }};
};

TEST_P(Pointer, RoutesEachEventToTheControlUnderItOrHoldingIt) {
    for (const auto& s : GetParam().steps) {
        const Control* container = s.container ? form.Find(s.container) : nullptr;
        switch (s.op) {
            case Op::Move: router.Move(container, 0, s.x, s.y); break;
            case Op::Down: router.Down(container, s.button, 0, s.x, s.y); break;
            case Op::Up: router.Up(container, s.button, 0, s.x, s.y); break;
            case Op::Lost: router.CaptureLost(); break;
        }
    }
    // Comparing whole lists catches extra and misplaced lines as well as missing ones, for example
    // a click logged before the capture is released.
    EXPECT_EQ(log, GetParam().log);
    EXPECT_EQ(router.Holder(), nullptr) << "every case ends with the buttons up";
}

constexpr auto L = MouseButton::Left;
constexpr auto R = MouseButton::Right;

// Expected coordinates are the point less the control's corner, even outside it: with Top at 20,20
// holding the mouse, a release at 5,5 reads -15,-15. While Top holds, moves and releases go to it,
// but a second button's press goes to the control under the pointer. The capture ends with the
// button that began it. Once capture is lost there is no holder, so the left release at 5,5 gives
// Back both a click and an up. Caption has no press or release handler, so its log shows just the
// capture changes and the click.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pointer,
    ::testing::Values(
        PointerCase{"TopmostTakesTheMoveInItsOwnCoordinates",
                    {{Op::Move, nullptr, 25, 26}, {Op::Move, nullptr, 5, 6}},
                    {"Top move 5,6", "Back move 5,6"}},
        PointerCase{"HiddenOnesAreSkippedDisabledOnesHideWhatLiesBeneath",
                    {{Op::Move, nullptr, 5, 5}, {Op::Move, nullptr, 65, 65}, {Op::Down, nullptr, 65, 65}},
                    {"Back move 5,5", "Form move 65,65"}},
        PointerCase{"PressAndReleaseInsideIsAClickAfterTheCaptureIsLetGo",
                    {{Op::Down, nullptr, 25, 25}, {Op::Up, nullptr, 30, 30}},
                    {"capture form", "Top down L 5,5", "release form", "Top click", "Top up L 10,10"}},
        PointerCase{"TheHolderKeepsTheMouseAndAReleaseOutsideIsNoClick",
                    {{Op::Down, nullptr, 25, 25}, {Op::Move, nullptr, 90, 90}, {Op::Up, nullptr, 90, 90}},
                    {"capture form", "Top down L 5,5", "Top move 70,70", "release form", "Top up L 70,70"}},
        PointerCase{"ASecondButtonNeitherCapturesNorReleases",
                    {{Op::Down, nullptr, 25, 25},
                     {Op::Down, nullptr, 5, 5, R},
                     {Op::Up, nullptr, 5, 5, R},
                     {Op::Up, nullptr, 25, 25}},
                    {"capture form", "Top down L 5,5", "Back down R 5,5", "Top up R -15,-15", "release form",
                     "Top click", "Top up L 5,5"}},
        PointerCase{"TheRightButtonAloneNeverClicks",
                    {{Op::Down, nullptr, 25, 25, R}, {Op::Up, nullptr, 25, 25, R}},
                    {"capture form", "Top down R 5,5", "release form", "Top up R 5,5"}},
        PointerCase{"AfterTheCaptureIsLostTheReleaseGoesWhereItIs",
                    {{Op::Down, nullptr, 25, 25}, {Op::Lost, nullptr, 0, 0}, {Op::Up, nullptr, 5, 5}},
                    {"capture form", "Top down L 5,5", "Back click", "Back up L 5,5"}},
        PointerCase{"LabelsTakeTheMouseToo",
                    {{Op::Move, nullptr, 10, 95}, {Op::Down, nullptr, 10, 95}, {Op::Up, nullptr, 10, 95}},
                    {"Caption move 10,5", "capture form", "release form", "Caption click"}},
        PointerCase{"AContainerRoutesAmongItsOwnAndOverItselfToItself",
                    {{Op::Move, "Tray", 12, 13}, {Op::Move, "Tray", 30, 30}, {Op::Move, nullptr, 12, 13},
                     {Op::Down, "Tray", 12, 13}, {Op::Up, "Tray", 12, 13}},
                    {"InTray move 2,3", "Tray move 30,30", "Back move 12,13",
                     "capture Tray", "InTray down L 2,3", "release Tray", "InTray click", "InTray up L 2,3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the holder through a press on Top: before it the pointer's place decides, during it Top
// answers even at 5,5, where Back lies, and after the release the place decides again.
TEST(PointerCursor, TheHolderOwnsTheCursorWhereverThePointerIs) {
    ScriptedHost host;
    Application app{host};
    std::vector<std::string> log;
    PointerForm form{app, log};
    const auto box = [](const Control& c) {
        const auto& d = c.Desc();
        return Box{d.left, d.top, d.left + d.width, d.top + d.height};
    };
    // The capture callback does nothing, since this test reads the router's answers and not the
    // log.
    PointerRouter router{form, box, [](const Control*, bool) {}};
    EXPECT_EQ(router.CursorOwner(nullptr, 25, 25), form.Find("Top"));
    // The point lies on Off. Being disabled it gives no owner, and it also keeps Back beneath from
    // being chosen.
    EXPECT_EQ(router.CursorOwner(nullptr, 65, 65), nullptr);
    router.Down(nullptr, MouseButton::Left, 0, 25, 25);
    EXPECT_EQ(router.CursorOwner(nullptr, 5, 5), form.Find("Top"));
    router.Up(nullptr, MouseButton::Left, 0, 25, 25);
    EXPECT_EQ(router.CursorOwner(nullptr, 5, 5), form.Find("Back"));
}

// SelectionChanged is told whether the list is open and returns true when the pick is to be
// delivered now. CloseUp returns true when a pick was held back until the list closed.
TEST(ComboDeferral, APickInTheOpenListWaitsForItToCloseOthersGoAtOnce) {
    ui::win32::ComboDeferral d;
    EXPECT_TRUE(d.SelectionChanged(false)) << "arrow keys on the closed list";
    EXPECT_FALSE(d.CloseUp()) << "nothing waited";
    EXPECT_FALSE(d.SelectionChanged(true));
    // Two moves in the open list add up to a single delivery: the next CloseUp returns true and
    // the one after it false.
    EXPECT_FALSE(d.SelectionChanged(true)) << "moving through the open list";
    EXPECT_TRUE(d.CloseUp());
    EXPECT_FALSE(d.CloseUp()) << "posted once";
}

// Edits queue up and do not overwrite each other. "O" is still handed out although "Ot" arrived
// before anything was taken, and an empty queue makes TakeEdit return false.
TEST(ComboDeferral, EditsAreDeliveredOnceEachInTheirOrder) {
    ui::win32::ComboDeferral d;
    d.Edited("O");
    d.Edited("Ot");
    std::string text;
    ASSERT_TRUE(d.TakeEdit(text));
    EXPECT_EQ(text, "O");
    ASSERT_TRUE(d.TakeEdit(text));
    EXPECT_EQ(text, "Ot");
    EXPECT_FALSE(d.TakeEdit(text));
}

// Offer returns true when the fault is accepted and a box should be posted, Take hands its text
// over once, and Shown reopens the gate after the box. Between an accepted Offer and Shown,
// further offers are refused and their text is dropped, not queued.
TEST(EscapedFaults, OneBoxAtATimeAndNoneStackedWhileItWaitsOrShows) {
    ui::win32::EscapedFaults f;
    std::string m;
    EXPECT_FALSE(f.Take(m)) << "nothing offered";
    EXPECT_TRUE(f.Offer("first"));
    EXPECT_FALSE(f.Offer("again")) << "one waits already";
    ASSERT_TRUE(f.Take(m));
    // The refused "again" has not replaced the text that was waiting.
    EXPECT_EQ(m, "first");
    EXPECT_FALSE(f.Offer("while shown")) << "a fault repeating under the box";
    // The message has already been taken, and the one offered under the box was not kept for
    // later.
    EXPECT_FALSE(f.Take(m));
    f.Shown();
    EXPECT_TRUE(f.Offer("later"));
    // Stands in for Take and Shown when the box could not be posted: "later" is discarded and the
    // gate opens again. Without this step the gate would stay shut and "next" would be refused.
    f.PostFailed();
    EXPECT_FALSE(f.Take(m)) << "a post that failed delivers nothing";
    EXPECT_TRUE(f.Offer("next"));
    ASSERT_TRUE(f.Take(m));
    EXPECT_EQ(m, "next");
}

}  // namespace
