// The control rules the window logic is written against, on a small form of its own.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/fakes.h"
#include "ui/model.h"

namespace {

using namespace ui;
using testing_support::ScriptedHost;

// Two panels give two radio groups. B2 names no handler, Box starts checked, and the masks give
// Delay three places for digits and Port four for letters or digits. The combo's items are
// separated by line breaks.
constexpr ControlDesc kControls[] = {
    {.name = "P1", .kind = Kind::Panel},
    {.name = "A1", .kind = Kind::RadioButton, .parent = "P1", .onClick = "A1Click"},
    {.name = "B1", .kind = Kind::RadioButton, .parent = "P1", .onClick = "B1Click"},
    {.name = "P2", .kind = Kind::Panel},
    {.name = "A2", .kind = Kind::RadioButton, .parent = "P2", .onClick = "A2Click"},
    {.name = "B2", .kind = Kind::RadioButton, .parent = "P2"},
    {.name = "Box", .kind = Kind::CheckBox, .flags = kChecked, .onClick = "BoxClick"},
    {.name = "Delay", .kind = Kind::MaskEdit, .caption = "   ", .mask = "999;1; "},
    {.name = "Port", .kind = Kind::MaskEdit, .caption = "0000", .mask = "aaaa;1; "},
    {.name = "Combo", .kind = Kind::ComboBox, .caption = "LPT1", .items = "LPT1\nLPT2\nOther", .onChange = "ComboChange"},
    {.name = "Over", .kind = Kind::Image, .flags = kHidden, .picture = "OVER"},
    {.name = "Logo", .kind = Kind::Image},
    {.name = "Ok", .kind = Kind::Button, .modalResult = mrOk, .onClick = "OkClick"},
};

constexpr FormDesc kDesc{.name = "TestForm",
                         .className = "TTestForm",
                         .caption = "Test",
                         .clientWidth = 100,
                         .clientHeight = 100,
                         .border = BorderStyle::Single,
                         .systemMenu = true,
                         .stayOnTop = false,
                         .position = Position::ScreenCenter,
                         .color = clSilver,
                         .fontName = "MS Sans Serif",
                         .fontHeight = -11,
                         .icon = nullptr,
                         .controls = kControls};

class TestForm : public Form {
public:
    explicit TestForm(Application& app) : Form(app, kDesc) {
        // The names match those in the control table. They must be registered before BindEvents,
        // which connects each control to its handler by name.
        for (const char* name : {"A1Click", "B1Click", "A2Click", "BoxClick", "ComboChange", "OkClick"}) {
            std::string n = name;
            // The name is captured by value because n ends with each turn of the loop.
            RegisterHandler(n, NotifyEvent([this, n](Control*) {
                                calls.push_back(n);
                                // Taken while the handler runs, which shows whether the button had
                                // already set the result by then.
                                if (n == "OkClick") modalResultInHandler = ModalResult();
                            }));
        }
        BindEvents();
    }
    std::vector<std::string> calls;
    // Stays -1 until OkClick has run.
    int modalResultInHandler = -1;
};

// Built in this order because the application refers to the host and the form to the application.
struct Fixture : ::testing::Test {
    ScriptedHost host;
    Application app{host};
    TestForm form{app};
    RadioButton& R(const char* n) { return form.Get<RadioButton>(n); }
};

TEST_F(Fixture, CheckingARadioUnchecksOnlyItsOwnGroupThenRunsItsHandler) {
    // Checks a radio in the other panel first; its own handler call is then cleared from the list.
    R("A2").SetChecked(true);
    form.calls.clear();
    // The handler sees the group already settled.
    R("B1").OnClick = [&](Control*) {
        form.calls.push_back("B1Click");
        EXPECT_TRUE(R("B1").Checked());
        EXPECT_FALSE(R("A1").Checked());
    };
    R("A1").SetChecked(true);
    R("B1").SetChecked(true);
    EXPECT_FALSE(R("A1").Checked());
    EXPECT_TRUE(R("B1").Checked());
    EXPECT_TRUE(R("A2").Checked()) << "other panels are other groups";
    // Checking B1 unchecks A1, yet A1Click appears only once, from the line that checked A1.
    EXPECT_EQ(form.calls, (std::vector<std::string>{"A1Click", "B1Click"})) << "the unchecked one runs nothing";
}

TEST_F(Fixture, SettingACheckedRadioAgainOrUncheckingRunsNothing) {
    R("A1").SetChecked(true);
    form.calls.clear();
    R("A1").SetChecked(true);
    form.UserClick(R("A1"));
    // Leaves the group with nothing checked; the program may do that, and it too runs no handler.
    R("A1").SetChecked(false);
    EXPECT_FALSE(R("A1").Checked());
    EXPECT_TRUE(form.calls.empty());
}

TEST_F(Fixture, UserClicksOnDisabledControlsDoNothingButProgramCanStillSetThem) {
    R("A1").SetEnabled(false);
    form.UserClick(R("A1"));
    EXPECT_FALSE(R("A1").Checked());
    // Enabled stops only the user. A value set by the program goes through and runs the handler as
    // usual.
    R("A1").SetChecked(true);
    EXPECT_TRUE(R("A1").Checked());
    EXPECT_EQ(form.calls, std::vector<std::string>{"A1Click"});
    form.calls.clear();
    R("A1").SetEnabled(true);
    EXPECT_TRUE(form.calls.empty()) << "Enabled changes run nothing";
}

TEST_F(Fixture, CheckBoxRunsItsHandlerOnEveryChangeOnly) {
    auto& box = form.Get<CheckBox>("Box");
    box.SetChecked(true);  // already checked
    EXPECT_TRUE(form.calls.empty());
    box.SetChecked(false);
    // The box is unchecked by now, so the click checks it again: one change by the program and one
    // by the user give two calls.
    form.UserClick(box);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(form.calls, (std::vector<std::string>{"BoxClick", "BoxClick"}));
}

TEST_F(Fixture, ComboRunsChangeOnlyForTheUserWithTextInPlace) {
    auto& combo = form.Get<ComboBox>("Combo");
    combo.SetText("Other");
    combo.SetItemIndex(1);
    EXPECT_TRUE(form.calls.empty());
    EXPECT_EQ(combo.Text(), "LPT2");
    std::string seen;
    // Reads the text from inside the handler, so seen shows whether the new text was already in
    // place when it ran.
    combo.OnChange = [&](Control*) { seen += combo.Text() + "|"; };
    form.UserPick(combo, 2);
    form.UserEdit(combo, "Oth");
    EXPECT_EQ(seen, "Other|Oth|");
    // "Oth" is typed text that matches no item, so the index falls back to -1.
    EXPECT_EQ(combo.ItemIndex(), -1);
}

// The expected text is as wide as the mask, three places for Delay and four for Port, with blanks
// for empty places.
struct MaskCase {
    const char* control;
    const char* set;
    const char* reads;
};

// Readable names for the cases: characters outside printable ASCII as \xNN.
std::string Shown(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        // Plain char may be negative, and shifting it would then give an index outside the digits.
        // As unsigned, \xE9 is 233: 233 >> 4 is 14 and 233 & 15 is 9, which prints as E9.
        const auto u = static_cast<unsigned char>(*c);
        if (u >= 32 && u < 127) {
            out += *c;
        } else {
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.control << " set \"" << Shown(c.set) << '"'; }

class MaskText : public Fixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskText, ProgramTextIsPlacedFromTheFirstPlaceAndPadded) {
    auto& edit = form.Get<MaskEdit>(GetParam().control);
    edit.SetText(GetParam().set);
    EXPECT_EQ(edit.Text(), GetParam().reads);
}

// Each character is matched to the place at its own position, and one the place refuses leaves a
// blank there: "a5" reads " 5 " and "3-8" reads "3 8 ". Text beyond the last place is cut, so
// "1000" reads "100". Typing differs, since it drops refused characters without using up a place.
INSTANTIATE_TEST_SUITE_P(Cases, MaskText,
                         ::testing::Values(MaskCase{"Delay", "10", "10 "}, MaskCase{"Delay", "0", "0  "},
                                           MaskCase{"Delay", "", "   "}, MaskCase{"Delay", "1000", "100"},
                                           MaskCase{"Delay", "a5", " 5 "}, MaskCase{"Port", "3bc", "3bc "},
                                           MaskCase{"Port", "02BC", "02BC"}, MaskCase{"Port", "3-8", "3 8 "}));

TEST_F(Fixture, TypingOverwritesPlacesAndRefusesWhatTheMaskDoesNot) {
    auto& delay = form.Get<MaskEdit>("Delay");
    // Type replaces the range from start to end and returns the new selection; its start is the
    // caret for the next key.
    int caret = delay.Type(0, 3, "5").start;  // all selected, as after focusing
    EXPECT_EQ(delay.Text(), "5  ");
    caret = delay.Type(caret, caret, "x").start;
    EXPECT_EQ(delay.Text(), "5  ");
    EXPECT_EQ(caret, 1);
    caret = delay.Type(caret, caret, "0").start;
    caret = delay.Type(caret, caret, "0").start;
    EXPECT_EQ(caret, 3);
    EXPECT_EQ(delay.Type(caret, caret, "7").start, 3) << "no place left";
    EXPECT_EQ(delay.Text(), "500");
    // Removing a character blanks its place and moves nothing: Backspace turns "500" into "50 ",
    // and Delete at the first place then gives " 0 ".
    caret = delay.Backspace(caret, caret);
    EXPECT_EQ(delay.Text(), "50 ");
    delay.Delete(0, 0);
    EXPECT_EQ(delay.Text(), " 0 ");
    auto& port = form.Get<MaskEdit>("Port");
    port.Type(0, 4, "g");
    EXPECT_EQ(port.Text(), "g   ") << "letters are admitted, the dialog judges them";
    // The mask's letters are the plain ones: \xE9 is refused and the caret stays.
    EXPECT_EQ(port.Type(1, 1, "\xE9").start, 1);
}

// Keys typed one by one and a paste of the same characters over the same selection: a
// refused character keeps text and selection, the first accepted one clears the selection.
struct OverSelection {
    const char* control;
    const char* before;
    int start, end;
    const char* typed;
    const char* after;
    MaskEdit::Selection sel;
};

void PrintTo(const OverSelection& c, std::ostream* os) {
    *os << c.control << " \"" << Shown(c.before) << "\" [" << c.start << "," << c.end << ") typed \"" << Shown(c.typed) << '"';
}

class MaskOverSelection : public Fixture, public ::testing::WithParamInterface<OverSelection> {};

TEST_P(MaskOverSelection, KeysAndPasteLeaveNoOldCharacterInTheSelection) {
    const auto& p = GetParam();
    auto& edit = form.Get<MaskEdit>(p.control);
    // One case runs both ways from the same text, so typing and pasting cannot drift apart.
    for (bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        edit.SetText(p.before);
        MaskEdit::Selection sel{p.start, p.end};
        if (paste) {
            sel = edit.Type(sel.start, sel.end, p.typed);
        } else {
            // Each key starts from the selection the previous one returned. After a refused key
            // that is still the whole range, so the next accepted one can still clear it.
            for (const char* c = p.typed; *c; ++c) sel = edit.Type(sel.start, sel.end, std::string_view(c, 1));
        }
        EXPECT_EQ(edit.Text(), p.after);
        EXPECT_EQ(sel.start, p.sel.start);
        EXPECT_EQ(sel.end, p.sel.end);
    }
}

// With "10" fully selected and "-5" entered, the dash is refused and the selection stays; the 5
// then clears it and lands in the first place, giving "5  " with the caret at 1. A blank is
// accepted as a character, so " \xE9z" over places 1 and 2 of "02BC" gives "0 zC". The literals
// with \xE9 are split because a hex escape would otherwise swallow a following digit or letter
// from A to F.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskOverSelection,
    ::testing::Values(
        // refused first
        OverSelection{"Delay", "10", 0, 3, "-5", "5  ", {1, 1}}, OverSelection{"Delay", "10", 0, 3, "x7", "7  ", {1, 1}},
        OverSelection{"Delay", "789", 0, 3, "\xE9" "5", "5  ", {1, 1}},
        OverSelection{"Port", "02BC", 0, 4, "-378", "378 ", {3, 3}},
        OverSelection{"Port", "02BC", 1, 3, " \xE9z", "0 zC", {3, 3}},
        // refused in the middle
        OverSelection{"Delay", "999", 0, 3, "1-2", "12 ", {2, 2}}, OverSelection{"Delay", "999", 1, 3, "4.", "94 ", {2, 2}},
        OverSelection{"Port", "FFFF", 0, 4, "3.B-C", "3BC ", {3, 3}},
        // only refused: nothing changes, the selection stays
        OverSelection{"Delay", "10", 0, 3, "-+x", "10 ", {0, 3}}, OverSelection{"Delay", "789", 1, 2, "\xE9", "789", {1, 2}},
        OverSelection{"Port", "02BC", 0, 4, "-.!", "02BC", {0, 4}},
        // more characters than places: the rest is dropped, the caret ends at the last place
        OverSelection{"Delay", "10", 0, 3, "12345", "123", {3, 3}}, OverSelection{"Delay", "10", 2, 2, "-4", "104", {3, 3}}));

// Text another program sets keeps the characters the places admit, in order, as typing
// them into an empty field would; the rest of the field is blank.
TEST_F(Fixture, TextFromOutsideIsTypedIntoAnEmptyField) {
    const MaskCase cases[] = {
        {"Delay", "-5", "5  "},   {"Delay", "1e3", "13 "}, {"Delay", "7 5", "7 5"}, {"Delay", "\t9", "9  "},
        {"Delay", "4x2", "42 "},  {"Delay", "", "   "},    {"Delay", "-+", "   "},   {"Delay", "12345", "123"},
        {"Port", "-5", "5   "},   {"Port", "3 C", "3 C "}, {"Port", "0x3B", "0x3B"}, {"Port", "\xE9" "3BC", "3BC "},
    };
    for (const auto& c : cases) {
        auto& edit = form.Get<MaskEdit>(c.control);
        // The field is filled first, so a character that Retype failed to remove would show. The
        // std::string makes this a comparison of contents rather than of pointers.
        edit.SetText(c.control == std::string("Delay") ? "999" : "FFFF");
        // Refused characters take up no place: "1e3" gives "13 ". An admitted blank does take one,
        // so "7 5" stays as it is.
        edit.Retype(c.set);
        EXPECT_EQ(edit.Text(), c.reads) << c.control << " \"" << Shown(c.set) << '"';
    }
}

TEST_F(Fixture, CutAndClearBlankOnlyASelection) {
    auto& delay = form.Get<MaskEdit>("Delay");
    delay.SetText("123");
    EXPECT_EQ(delay.Clear(2, 2), 2);
    EXPECT_EQ(delay.Text(), "123") << "a bare caret clears nothing";
    // The ends may come in either order; places 0 and 1 are blanked and the lower end is returned
    // as the caret.
    EXPECT_EQ(delay.Clear(2, 0), 0);
    EXPECT_EQ(delay.Text(), "  3");
}

// A random driver over what the system's edit does on its own: it replaces the selection
// with some text (a paste it does not report), or takes one character before or after a
// bare caret. Taking the window's new text in ends exactly where the handled way would.
TEST_F(Fixture, AChangeTheHandlersMissEndsAsTheHandledOne) {
    // The fixed seed repeats the same rounds on each run, so the number in a failure's trace is
    // enough to find the case again.
    std::mt19937 rng(18);
    const std::string alphabet = "0123456789 -xe\t\xE9" "AbZ";
    // Plain remainder instead of a standard distribution, whose results may differ between
    // libraries.
    const auto pick = [&](int below) { return static_cast<int>(rng() % static_cast<unsigned>(below)); };
    for (int round = 0; round < 4000; ++round) {
        auto& edit = form.Get<MaskEdit>(round % 2 ? "Delay" : "Port");
        const int places = edit.Mask().Places();
        std::string before;
        // The first twelve characters of the alphabet are the digits, the blank and the dash, so
        // the starting text has gaps but no letters.
        for (int i = 0; i < places; ++i) before += alphabet[static_cast<std::size_t>(pick(12))];
        edit.SetText(before);
        // Read back because the mask blanks what it refuses; the simulated edit has to start from
        // what the field really holds.
        const std::string old = edit.Text();
        // The range includes the position after the last place, and a may lie behind b, like a
        // selection dragged backwards.
        int a = pick(places + 1), b = pick(places + 1);
        // Every third round has a bare caret, which the Backspace and Delete branches need.
        if (round % 3 == 0) b = a;
        std::string shown;
        int caret = 0;
        MaskEdit::Selection handled{};
        // A real selection is always replaced; a bare caret picks between inserting, Backspace and
        // Delete.
        const int kind = a == b ? pick(3) : 0;
        std::string typed;
        if (kind == 0) {  // the selection replaced by typed text
            for (int k = pick(6); k > 0; --k) typed += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
            const int lo = std::min(a, b), hi = std::max(a, b);
            // What a plain edit without a mask would show, so it may be longer or shorter than the
            // mask.
            shown = old.substr(0, lo) + typed + old.substr(hi);
            caret = lo + static_cast<int>(typed.size());
            // With nothing typed the selection is just removed, which is Clear. It returns only a
            // caret, so the next line sets the end to match.
            handled = typed.empty() ? MaskEdit::Selection{edit.Clear(a, b), 0} : edit.Type(a, b, typed);
            if (typed.empty()) handled.end = handled.start;
        } else if (kind == 1 && a > 0) {  // Backspace
            // The plain edit closes the gap: "123" with the caret at 2 becomes "13", while the
            // handled Backspace leaves "1 3". Adopt has to rebuild the second from the first.
            shown = old.substr(0, a - 1) + old.substr(a);
            caret = a - 1;
            handled.start = handled.end = edit.Backspace(a, a);
        } else if (a < places) {  // Delete
            shown = old.substr(0, a) + old.substr(a + 1);
            caret = a;
            handled.start = handled.end = edit.Delete(a, a);
        } else {
            // Delete after the last place changes nothing, so there is nothing to compare.
            continue;
        }
        const std::string want = edit.Text();
        // The handled way has already changed the field. Adopt works from the old text, so that
        // must be put back first.
        edit.SetText(old);
        // Takes the text now shown, the selection before the change and the caret after it.
        const auto got = edit.Adopt(shown, {a, b}, caret);
        SCOPED_TRACE(::testing::Message() << "round " << round << " \"" << Shown(old.c_str()) << "\" [" << a << "," << b
                                          << ") kind " << kind << " typed \"" << Shown(typed.c_str()) << "\" shown \""
                                          << Shown(shown.c_str()) << '"');
        ASSERT_EQ(edit.Text(), want);
        // A backwards selection and its forward twin cover the same places, so the ends are sorted
        // before comparing.
        const auto ordered = [](MaskEdit::Selection s) {
            return MaskEdit::Selection{std::min(s.start, s.end), std::max(s.start, s.end)};
        };
        ASSERT_EQ(ordered(got), ordered(handled));
    }
}
TEST_F(Fixture, PictureCopyAndClear) {
    auto& logo = form.Get<Image>("Logo");
    // Copies from a hidden image: pictures can be kept in hidden controls and shown through
    // another one.
    logo.SetPicture(form.Get<Image>("Over").Picture());
    EXPECT_EQ(logo.Picture().resource, "OVER");
    logo.SetPicture({});
    EXPECT_TRUE(logo.Picture().Empty());
}

TEST_F(Fixture, ButtonSetsItsModalResultBeforeItsHandler) {
    // The script runs inside ShowModal, and its click on Ok sets the result that ends the modal
    // state.
    host.modalScripts.push_back([&](Form& f) { f.UserClick(f.Get<Button>("Ok")); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.modalResultInHandler, mrOk);
}

TEST_F(Fixture, AnExceptionFromAHandlerGoesToTheStandardBoxWithAFullStop) {
    app.SetTitle("App Title");
    // The exception must not leave UserClick; the application catches it and passes it to the host
    // with its own title.
    R("A1").OnClick = [](Control*) { throw Error("'1 2' is not a valid integer value"); };
    form.UserClick(R("A1"));
    ASSERT_EQ(host.exceptions.size(), 1u);
    EXPECT_EQ(host.exceptions[0].text, "'1 2' is not a valid integer value.");
    EXPECT_EQ(host.exceptions[0].caption, "App Title");
}

TEST_F(Fixture, ClosingTheMainFormTerminatesAndClosingAModalOneCancelsIt) {
    host.modalScripts.push_back([&](Form& f) { f.UserClose(); });
    // While the form is shown modally, closing it only ends ShowModal with mrCancel. The same
    // close outside ShowModal, two lines down, ends the program.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(host.terminated);
    form.UserClose();
    EXPECT_TRUE(host.terminated);
}

}  // namespace
