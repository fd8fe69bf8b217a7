// Loading, saving and notifying as a user does it: the layout on screen, the store behind
// the plugin library, the player's window and the boxes in between.
#include <algorithm>
#include <cctype>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;

namespace {

// The box texts are compared whole, line break included, so changing one character of wording in
// the panel fails these tests. Which of the two saved texts appears depends on whether a player
// window was there to be told.
constexpr const char* kSavedNotified =
    "Registry has been updated with new settings.\nThe QUil WinAMP Plugin has been notified.";
constexpr const char* kSavedAlone = "Registry has been updated with new settings.";
constexpr const char* kPage1Refused = "The Page 1 Delay Time value must be a number greater than zero.";
constexpr const char* kPage2Refused = "The Page 2 Delay Time value must be a number greater than zero.";
constexpr const char* kPortRefused = "Choose LPT1, LPT2 or Other as the parallel port.";
constexpr const char* kBadAddress = "You must enter a valid non-zero hexadecimal number";

// The cast through unsigned char matters: tolower is undefined for negative values, which a plain
// char holds for letters beyond ASCII in a path.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One line column as the window should show it; row -1 means no content radio checked.
struct Line {
    int row;
    Scroll scroll;
    // True when the column's Left and Right scroll radios can be used. The expected layouts have
    // it true for contents that scroll, and false for fixed contents and for columns with no
    // content.
    bool pairEnabled;
};

struct Shown {
    Line lines[4];
    bool both;  // Display Both Pages?; columns 3, 4 and the page 2 delay follow it
    const char* delay1;
    const char* delay2;
    const char* port;
};

const Shown kDefaultShown{
    {{kPlayStatus, kNoScroll, false}, {kProgressBar, kNoScroll, false}, {kSongTitle, kLeft, true}, {kSongStats, kRight, true}},
    true, "10", "10", "LPT1"};

// Compares the whole window with one expected layout, column by column and then the fields that
// exist once. It reads the controls without waiting, so a caller that has just clicked must first
// wait for the change to arrive.
void ExpectShown(HWND main, const Shown& s) {
    for (int column = 1; column <= 4; ++column) {
        const Line& line = s.lines[column - 1];
        // Columns 1 and 2 belong to page 1 and stay usable; columns 3 and 4 belong to page 2 and
        // are greyed when both pages are not shown.
        const bool columnLive = column <= 2 || s.both;
        // Rows are compared by name so that a failure prints readable text; the -1 of an empty
        // column goes through RowName on both sides as well.
        CHECK_EQ(std::string(RowName(CheckedRow(main, column))), std::string(RowName(line.row)));
        CHECK_EQ(static_cast<int>(CheckedScroll(main, column)), static_cast<int>(line.scroll));
        for (int row = 0; row < kRowCount; ++row) CHECK_EQ(IsWindowEnabled(ContentRadio(main, column, row)) != 0, columnLive);
        CHECK_EQ(IsWindowEnabled(ScrollRadio(main, column, kLeft)) != 0, line.pairEnabled);
        CHECK_EQ(IsWindowEnabled(ScrollRadio(main, column, kRight)) != 0, line.pairEnabled);
    }
    CHECK_EQ(Checked(At(main, kDisplayBoth)), s.both);
    // The delay field pads its text with blanks to three characters, so "10" reads back as "10 "
    // and has to be trimmed before comparing.
    CHECK_EQ(Trimmed(Text(At(main, kPage1Delay))), std::string(s.delay1));
    CHECK_EQ(Trimmed(Text(At(main, kPage2Delay))), std::string(s.delay2));
    CHECK_EQ(IsWindowEnabled(At(main, kPage2Delay)) != 0, s.both);
    CHECK_EQ(Text(PortCombo(main)), std::string(s.port));
}

// The icon flag tells the two kinds of box apart: the expected success boxes carry none, while the
// refusals do.
void ExpectBox(const Box& box, const char* caption, const char* text, bool icon) {
    CHECK(box.hwnd != nullptr);
    CHECK_EQ(box.caption, std::string(caption));
    CHECK_EQ(box.text, std::string(text));
    CHECK_EQ(box.hasIcon, icon);
}

// Entries are turned into text by Show before comparing, so a mismatch prints all the fields of
// the page at once. The delay in an entry is in milliseconds, while the window shows seconds.
void ExpectStored(const Stored& s, int32_t pageCount, const layout::PageEntry& p1, const layout::PageEntry& p2,
                  uint32_t port) {
    CHECK_EQ(s.pageCount, pageCount);
    CHECK_EQ(Show(s.pages[0]), Show(p1));
    CHECK_EQ(Show(s.pages[1]), Show(p2));
    CHECK_EQ(s.port, port);
}

// Clicks a content radio and waits until the window shows it checked.
bool Choose(HWND main, int column, int row) {
    BringToFront(main);
    ClickAt(main, ContentPoint(column, row));
    return WaitFor([&] { return CheckedRow(main, column) == row; }, 2000);
}

}  // namespace

// Nothing stored, the default layout on screen, one edit, then the save ends the panel.
E2E_TEST(SavingAndClosingStoresNotifiesThePlayerFirstAndRegistersThePath) {
    struct Way {
        const char* name;
        bool (*edit)(HWND);
        void (*saveAndClose)(HWND);
        layout::PageEntry page1;
    };
    const Way ways[] = {
        {"Song Title on line 1, page 1 shows 5 s, the Save Config && Close button",
         [](HWND m) {
             if (!Choose(m, 1, kSongTitle)) return false;
             // The scroll pair wakes up scrolling left.
             CHECK(IsWindowEnabled(ScrollRadio(m, 1, kLeft)) && IsWindowEnabled(ScrollRadio(m, 1, kRight)));
             CHECK_EQ(static_cast<int>(CheckedScroll(m, 1)), static_cast<int>(kLeft));
             ReplaceField(m, kPage1Delay, "5");
             CHECK_EQ(Text(At(m, kPage1Delay)), std::string("5  "));
             return true;
         },
         [](HWND m) { ClickAt(m, kSaveAndClose); }, layout::PageEntry{16, 1, 11, 0, 5000}},
        {"Song Stats on line 2, Enter on that radio",
         [](HWND m) { return Choose(m, 2, kSongStats); },
         [](HWND) { Key(VK_RETURN); }, layout::PageEntry{10, 0, 17, 1, 10000}},
    };
    for (const auto& way : ways) {
        Note(way.name);
        ClearStored();
        // The key has to exist beforehand: the panel writes its path only into a key that is
        // already there, as the spine tests show by closing without it.
        CHECK(CreatePathKey());
        // The player stands ready before the panel opens, and WatchPanel gets the process id
        // before the save, so that each message can record whether a box was already up.
        FakePlayer player;
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        player.WatchPanel(panel.Pid());
        ExpectShown(main, kDefaultShown);
        REQUIRE(way.edit(main));
        way.saveAndClose(main);
        const Box box = WaitBox(panel.Pid());
        ExpectBox(box, "Update complete!", kSavedNotified, false);
        const auto early = player.Messages();
        REQUIRE(early.size() == 1u);
        CHECK_EQ(early[0].wParam, static_cast<WPARAM>(0));
        CHECK_EQ(early[0].lParam, static_cast<LPARAM>(0));
        // The player must hear of the save before the box appears, so this message has to have
        // arrived with no box showing.
        CHECK(!early[0].boxWasUp);
        // The store is written before the box tells the user so.
        ExpectStored(LoadStored(), 2, way.page1, layout::PageEntry{16, 1, 17, 2, 10000}, layout::kPortLpt1);
        DismissBox(box);
        // Starts from a value that is not a success code, so an exit code that was never filled in
        // cannot pass for 0.
        DWORD code = 1234;
        CHECK(panel.WaitExit(10000, code));
        CHECK_EQ(code, 0ul);
        // Still one message after the exit: closing must not notify the player a second time.
        CHECK_EQ(player.Messages().size(), 1u);
        std::string path;
        DWORD type = 0;
        CHECK(ReadPathKeyDefault(path, type));
        CHECK_EQ(type, static_cast<DWORD>(REG_SZ));
        // Windows paths ignore case, so both spellings are lowered before comparing.
        CHECK_EQ(Lower(path), Lower(PanelPath()));
    }
    DeletePathKey();
}

E2E_TEST(StoredLayoutsShowAfterARestart) {
    struct Case {
        const char* name;
        int32_t pageCount;
        layout::PageEntry page1, page2;
        uint32_t port;
        Shown shown;
    };
    // The stored numbers map to rows and scrolls: 19, 2 shows Current URL scrolling right, and 12,
    // 0 shows System Time without scrolling. The delay drops the part below a second, so 25999
    // shows as 25. An address that is neither LPT port shows as "Other".
    const Case cases[] = {
        {"one page on LPT2", 1, {19, 2, 12, 0, 7000}, {}, layout::kPortLpt2,
         {{{kCurrentUrl, kRight, true}, {kSystemTime, kNoScroll, false}, {-1, kNoScroll, false}, {-1, kNoScroll, false}},
          false, "7", "0", "LPT2"}},
        {"two pages on 0x2F8", 2, {15, 1, 20, 2, 3000}, {13, 0, 18, 1, 25999}, 0x2F8,
         {{{kWinampStats, kLeft, true}, {kEqInfo, kRight, true}, {kWinampVersion, kNoScroll, false}, {kSongFilename, kLeft, true}},
          true, "3", "25", "Other"}},
    };
    for (const auto& c : cases) {
        Note(c.name);
        // The store is filled before the panel opens, so what appears comes from loading at
        // start-up.
        SaveStored(c.pageCount, c.page1, c.page2, c.port);
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        ExpectShown(main, c.shown);
        // A stored address is no question for the user.
        CHECK(TopWindows(panel.Pid(), "TCustomPortDialog").empty());
        CHECK(IsWindowEnabled(main));
        // Each pass ends its own panel, because a copy started while another one runs exits at
        // once.
        panel.Kill();
    }
}

// Without page 2 the save keeps a single page; with no player the box says less.
E2E_TEST(OnePageSavedWithoutAPlayerKeepsTheWindowOpen) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    BringToFront(main);
    // The box starts checked with the default layout, so a single click turns page 2 off.
    ClickAt(main, kDisplayBoth);
    CHECK(WaitFor([&] { return !Checked(At(main, kDisplayBoth)); }, 2000));
    // Turning page 2 off also empties its columns and sets its delay to 0; they are not just
    // greyed.
    ExpectShown(main, Shown{{{kPlayStatus, kNoScroll, false}, {kProgressBar, kNoScroll, false}, {-1, kNoScroll, false},
                             {-1, kNoScroll, false}},
                            false, "10", "0", "LPT1"});
    ClickAt(main, kSave);
    const Box box = WaitBox(panel.Pid());
    ExpectBox(box, "Update complete!", kSavedAlone, false);
    DismissBox(box);
    CHECK(BoxGone(panel.Pid()));
    // A window that closed by mistake would need a moment to go, so the checks below wait before
    // trusting that it stayed.
    Pause(500);
    CHECK(panel.Running());
    CHECK(IsWindowVisible(main));
    ExpectStored(LoadStored(), 1, layout::PageEntry{10, 0, 11, 0, 10000}, layout::PageEntry{}, layout::kPortLpt1);
    const auto raw = RawStored();
    REQUIRE(raw.has_value());
    // Page 2 is also checked in the raw stored value, so the blank entry must really be there and
    // not only in what LoadStored returns.
    CHECK_EQ(Show(RawPage2(*raw)), Show(layout::PageEntry{}));
    panel.Kill();
}

// A refused save tells why, stores nothing, tells the player nothing and keeps the window
// with everything the user did.
E2E_TEST(RefusedSavesStoreNothingAndKeepTheEdits) {
    struct Case {
        const char* name;
        void (*enter)(HWND);
        POINT field;            // where the entry went
        const char* fieldText;  // what that field holds then
        POINT button;
        const char* caption;
        const char* text;
    };
    // The blank and zero delays fail the test for a number greater than zero. "1 2" gets another
    // message because a blank between digits is no integer at all. The port text is matched by
    // case, so "lpt1" is refused although "LPT1" is a valid choice. Both save buttons appear, as a
    // refusal must stop the close too.
    const Case cases[] = {
        {"page 1 delay deleted", [](HWND m) { SelectField(m, kPage1Delay); Chord(VK_DELETE); }, kPage1Delay, "   ",
         kSave, "Error", kPage1Refused},
        {"page 1 delay typed over with blanks, closing", [](HWND m) { ReplaceField(m, kPage1Delay, "   "); },
         kPage1Delay, "   ", kSaveAndClose, "Error", kPage1Refused},
        {"page 1 delay zero", [](HWND m) { ReplaceField(m, kPage1Delay, "0"); }, kPage1Delay, "0  ", kSave, "Error",
         kPage1Refused},
        {"page 2 delay erased with Backspace, closing", [](HWND m) { SelectField(m, kPage2Delay); Key(VK_BACK); },
         kPage2Delay, "   ", kSaveAndClose, "Error", kPage2Refused},
        {"port typed as LPT3", [](HWND m) { ReplaceField(m, kPortEdit, "LPT3"); }, kPortEdit, "LPT3", kSave, "Error",
         kPortRefused},
        {"port typed as lpt1, closing", [](HWND m) { ReplaceField(m, kPortEdit, "lpt1"); }, kPortEdit, "lpt1",
         kSaveAndClose, "Error", kPortRefused},
        {"page 1 delay 1 2, closing", [](HWND m) { ReplaceField(m, kPage1Delay, "1 2"); }, kPage1Delay, "1 2",
         kSaveAndClose, "QUIL WinAMP Configuration Panel", "'1 2' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        Note(c.name);
        SaveStored(2, layout::PageEntry{10, 0, 12, 0, 4000}, layout::PageEntry{16, 1, 17, 2, 6000}, layout::kPortLpt2);
        const auto before = RawStored();
        REQUIRE(before.has_value());
        FakePlayer player;
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        player.WatchPanel(panel.Pid());
        // A valid edit made before the bad entry shows that a refused save neither stores part of
        // the work nor resets the window.
        REQUIRE(Choose(main, 1, kEqInfo));
        c.enter(main);
        CHECK_EQ(Text(At(main, c.field)), std::string(c.fieldText));
        BringToFront(main);
        ClickAt(main, c.button);
        const Box box = WaitBox(panel.Pid());
        ExpectBox(box, c.caption, c.text, true);
        DismissBox(box);
        CHECK(BoxGone(panel.Pid()));
        Pause(500);
        CHECK(panel.Running());
        CHECK(IsWindowVisible(main));
        // "#32770" is the window class of standard Windows dialogs, message boxes included, so no
        // second box may follow the first.
        CHECK(TopWindows(panel.Pid(), "#32770").empty());
        CHECK_EQ(std::string(RowName(CheckedRow(main, 1))), std::string(RowName(kEqInfo)));
        CHECK_EQ(static_cast<int>(CheckedScroll(main, 1)), static_cast<int>(kLeft));
        CHECK_EQ(Text(At(main, c.field)), std::string(c.fieldText));
        const auto after = RawStored();
        // Both sides are optional values and the earlier one is known to be filled, so a deleted
        // value fails here as well as a changed one.
        CHECK(after == before);
        CHECK(player.Messages().empty());
        panel.Kill();
    }
}

// An address of one's own: refused entries keep the dialog, a good one is stored, shown
// again after a restart and offered back; Cancel then keeps it.
E2E_TEST(AnOtherPortIsEnteredStoredAndOfferedAgain) {
    ClearStored();
    {
        // This panel lives in its own block, so its lifetime ends before the second one is opened;
        // two copies cannot run side by side.
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        // Index 2 counts from zero and is the third entry, "Other", after LPT1 and LPT2.
        REQUIRE(PickPortWithMouse(main, 2));
        HWND dlg = WaitPortDialog(panel.Pid());
        REQUIRE(dlg != nullptr);
        CHECK_EQ(Text(dlg), std::string("Other Parallel Port"));
        RECT client;
        GetClientRect(dlg, &client);
        CHECK_EQ(client.right, 185L);
        CHECK_EQ(client.bottom, 114L);
        CHECK(!(GetWindowLongA(dlg, GWL_STYLE) & WS_SYSMENU));
        // The dialog is modal: its owner stays disabled until it closes, even after a refused
        // entry.
        CHECK(!IsWindowEnabled(main));
        CHECK_EQ(Text(At(dlg, kDialogField)), std::string("03BC"));
        // "3G8" fails because G is no hexadecimal digit; "0000" is valid hexadecimal but zero.
        for (const char* refused : {"3G8", "0000"}) {
            Note(std::string("address ") + refused);
            ReplaceField(dlg, kDialogField, refused);
            ClickAt(dlg, kDialogOk);
            const Box box = WaitBox(panel.Pid());
            ExpectBox(box, "Error", kBadAddress, true);
            DismissBox(box);
            CHECK(BoxGone(panel.Pid()));
            CHECK(IsWindowVisible(dlg));
            CHECK(!IsWindowEnabled(main));
        }
        // Lower case and fewer than four digits are accepted: "2bc" is stored as 0x2BC, which is
        // 700, and is later offered as "02BC", in capitals and padded to four digits.
        ReplaceField(dlg, kDialogField, "2bc");
        ClickAt(dlg, kDialogOk);
        CHECK(PortDialogGone(panel.Pid()));
        CHECK(WaitFor([&] { return IsWindowEnabled(main) != 0; }, 2000));
        CHECK_EQ(Text(PortCombo(main)), std::string("Other"));
        BringToFront(main);
        ClickAt(main, kSave);
        const Box box = WaitBox(panel.Pid());
        ExpectBox(box, "Update complete!", kSavedAlone, false);
        DismissBox(box);
        CHECK(BoxGone(panel.Pid()));
        CHECK_EQ(LoadStored().port, 0x2BCu);
    }
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    CHECK_EQ(Text(PortCombo(main)), std::string("Other"));
    CHECK(TopWindows(panel.Pid(), "TCustomPortDialog").empty());
    // Picking "Other" while it is already the choice must open the dialog again, as this is how
    // the user changes a stored address.
    REQUIRE(PickPortWithMouse(main, 2));
    HWND dlg = WaitPortDialog(panel.Pid());
    REQUIRE(dlg != nullptr);
    CHECK_EQ(Text(At(dlg, kDialogField)), std::string("02BC"));
    BringToFront(dlg);
    ClickAt(dlg, kDialogCancel);
    CHECK(PortDialogGone(panel.Pid()));
    CHECK_EQ(Text(PortCombo(main)), std::string("Other"));
    CHECK(WaitFor([&] { return IsWindowEnabled(main) != 0; }, 2000));
    BringToFront(main);
    // Saving after Cancel shows that the address itself survived, which the word "Other" in the
    // list could not prove.
    ClickAt(main, kSave);
    const Box box = WaitBox(panel.Pid());
    ExpectBox(box, "Update complete!", kSavedAlone, false);
    DismissBox(box);
    CHECK(BoxGone(panel.Pid()));
    CHECK_EQ(LoadStored().port, 0x2BCu);
}

// With no address yet, leaving the dialog puts the list back on LPT1; the dialog comes
// back where the user left it.
E2E_TEST(LeavingAFirstOtherChoiceFallsBackToLpt1) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    REQUIRE(PickPortWithKeys(main, 2, false));
    HWND dlg = WaitPortDialog(panel.Pid());
    REQUIRE(dlg != nullptr);
    RECT first;
    GetWindowRect(dlg, &first);
    // Drag it by its caption.
    const POINT grip{first.left + 60, first.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    DragScreen(grip, POINT{grip.x - 120, grip.y + 90});
    RECT moved;
    GetWindowRect(dlg, &moved);
    CHECK_EQ(moved.left, first.left - 120);
    CHECK_EQ(moved.top, first.top + 90);
    BringToFront(dlg);
    Key(VK_ESCAPE);
    // A dialog left open would block everything after it, so the failure is recorded and Cancel is
    // used to go on.
    if (!PortDialogGone(panel.Pid())) {
        Fail(__FILE__, __LINE__, "Escape left the port dialog open");
        ClickAt(dlg, kDialogCancel);  // so the rest is still looked at
        CHECK(PortDialogGone(panel.Pid()));
    }
    CHECK(WaitFor([&] { return Text(PortCombo(main)) == "LPT1"; }, 2000));
    CHECK(WaitFor([&] { return IsWindowEnabled(main) != 0; }, 2000));

    REQUIRE(PickPortWithKeys(main, 2, true));
    dlg = WaitPortDialog(panel.Pid());
    REQUIRE(dlg != nullptr);
    RECT again;
    GetWindowRect(dlg, &again);
    // Comparing the full rectangle checks both that the place was kept between two openings and
    // that the size did not change.
    CHECK(EqualRect(&again, &moved));
    CHECK_EQ(Text(At(dlg, kDialogField)), std::string("03BC"));
    BringToFront(dlg);
    ClickAt(dlg, kDialogCancel);
    CHECK(PortDialogGone(panel.Pid()));
    CHECK(WaitFor([&] { return Text(PortCombo(main)) == "LPT1"; }, 2000));
    // Nothing was asked to be stored.
    CHECK(!RawStored().has_value());
}
