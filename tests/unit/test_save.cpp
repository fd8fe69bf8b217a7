// Saving: checking the delays and the port, the record handed to the library, the player's
// notification, and closing after Save Config && Close.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "forms/CustomPortDlg.h"
#include "forms/Winampform.h"
#include "layout/convert.h"
#include "layout/record.h"
#include "tests/unit/fakes.h"

namespace layout {
// Readable failures; found by argument lookup, so it lives beside the type.
static void PrintTo(const PageEntry& e, std::ostream* os) {
    *os << "{" << e.topContent << "," << e.topScroll << "," << e.bottomContent << "," << e.bottomScroll << ","
        << e.delayMs << "}";
}
}  // namespace layout

namespace {

using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

constexpr const char* kPage1Refused = "The Page 1 Delay Time value must be a number greater than zero.";
constexpr const char* kPage2Refused = "The Page 2 Delay Time value must be a number greater than zero.";
constexpr const char* kPortRefused = "Choose LPT1, LPT2 or Other as the parallel port.";

// The window starts on the default layout: Play Status over Progress Bar, then Song Title
// scrolling left over Song Stats scrolling right, 10 seconds each, LPT1.
struct SaveWindow : ::testing::Test {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    ui::Application app{host};
    forms::Tfvarlo fvarlo{app, platform, "www.vantrel.example"};
    forms::TCustomPortDialog dialog{app};

    SaveWindow() {
        app.SetTitle(forms::kApplicationTitle);
        fvarlo.SetPortDialog(&dialog);
        log.clear();
    }
    bool StoredOrSentAnything() const {
        return platform.allocations != 0 || !platform.saves.empty() || !platform.sent.empty() ||
               std::find(log.begin(), log.end(), "FindWindow Winamp v1.x") != log.end();
    }
};

// Picks "Other" and enters an address in the port dialog.
void ChooseOtherPort(SaveWindow& t, const char* address) {
    t.host.modalScripts.push_back([address](ui::Form& f) {
        auto& d = static_cast<forms::TCustomPortDialog&>(f);
        d.ME_Port.SetText(address);
        d.UserClick(d.Button1);
    });
    t.fvarlo.UserEdit(t.fvarlo.ComboBox1, "Other");
}

struct Saved {
    int32_t pageCount;
    layout::PageEntry page1, page2;
    uint32_t port;
};

struct SaveCase {
    const char* name;
    std::function<void(SaveWindow&)> edit;
    std::optional<Saved> saved;   // nullopt: refused
    const char* refusal = nullptr;  // the "Error" box, or nullptr for the conversion error
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

constexpr layout::PageEntry kDefaultPage1{10, 0, 11, 0, 10000};
constexpr layout::PageEntry kDefaultPage2{16, 1, 17, 2, 10000};

void Delays(SaveWindow& t, const char* page1, const char* page2) {
    t.fvarlo.Page1Delay.SetText(page1);
    t.fvarlo.Page2Delay.SetText(page2);
}

class Save : public SaveWindow, public ::testing::WithParamInterface<SaveCase> {};

// Save Config && Close: stores, notifies and closes only when the input passes.
TEST_P(Save, StoresWhatPassesAndClosesOnlyThen) {
    const auto& c = GetParam();
    c.edit(*this);
    ASSERT_TRUE(host.boxes.empty() && host.exceptions.empty()) << "the edit itself complained: "
                                                             << (host.exceptions.empty() ? "" : host.exceptions[0].text);
    const std::string page1 = fvarlo.Page1Delay.Text(), page2 = fvarlo.Page2Delay.Text();
    log.clear();

    fvarlo.UserClick(fvarlo.Button3);

    if (c.saved) {
        ASSERT_EQ(platform.saves.size(), 1u);
        const auto& s = platform.saves[0];
        EXPECT_FALSE(s.blockWasNull);
        EXPECT_EQ(s.pageCount, c.saved->pageCount);
        EXPECT_EQ(s.pages[0], c.saved->page1);
        EXPECT_EQ(s.pages[1], c.saved->page2);
        EXPECT_EQ(s.port, c.saved->port);
        EXPECT_EQ(platform.allocations, 1);
        EXPECT_TRUE(platform.outstanding.empty());
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].caption, "Update complete!");
        EXPECT_TRUE(host.exceptions.empty());
        EXPECT_TRUE(host.terminated);
        EXPECT_EQ(platform.registryWrites.size(), 1u) << "closing records where the panel lives";
        return;
    }
    EXPECT_FALSE(StoredOrSentAnything());
    if (c.refusal) {
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.refusal);
        EXPECT_EQ(host.boxes[0].caption, "Error");
        EXPECT_EQ(host.boxes[0].style, ui::kMbIconError);
        EXPECT_TRUE(host.exceptions.empty());
    } else {
        EXPECT_TRUE(host.boxes.empty());
        ASSERT_EQ(host.exceptions.size(), 1u);
        EXPECT_EQ(host.exceptions[0].text, "'1 2' is not a valid integer value.");
        EXPECT_EQ(host.exceptions[0].caption, forms::kApplicationTitle);
    }
    EXPECT_FALSE(host.terminated);
    EXPECT_TRUE(platform.registryWrites.empty());
    EXPECT_EQ(fvarlo.Page1Delay.Text(), page1) << "the user's edits stay";
    EXPECT_EQ(fvarlo.Page2Delay.Text(), page2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Save,
    ::testing::Values(
        SaveCase{"Page1Blank", [](auto& t) { Delays(t, "", "5"); }, std::nullopt, kPage1Refused},
        SaveCase{"Page1Zero", [](auto& t) { Delays(t, "0", "5"); }, std::nullopt, kPage1Refused},
        SaveCase{"Page1AllZeros", [](auto& t) { Delays(t, "000", "5"); }, std::nullopt, kPage1Refused},
        SaveCase{"Page1Gap", [](auto& t) { Delays(t, "1 2", "5"); }, std::nullopt, nullptr},
        SaveCase{"Page1ComesFirst", [](auto& t) { Delays(t, "", ""); }, std::nullopt, kPage1Refused},
        SaveCase{"Page1Padded",
                 [](auto& t) { Delays(t, " 5 ", "7"); },
                 Saved{2, {10, 0, 11, 0, 5000}, {16, 1, 17, 2, 7000}, 888}},
        SaveCase{"LeadingZerosAndTheLongest",
                 [](auto& t) { Delays(t, "999", "007"); },
                 Saved{2, {10, 0, 11, 0, 999000}, {16, 1, 17, 2, 7000}, 888}},
        SaveCase{"Page2Blank", [](auto& t) { Delays(t, "5", "   "); }, std::nullopt, kPage2Refused},
        SaveCase{"Page2Zero", [](auto& t) { Delays(t, "5", "00"); }, std::nullopt, kPage2Refused},
        SaveCase{"Page2Gap", [](auto& t) { Delays(t, "5", "1 2"); }, std::nullopt, nullptr},
        // With page 2 hidden its field is neither read nor stored.
        SaveCase{"Page2HiddenIsOnePage",
                 [](auto& t) { t.fvarlo.UserClick(t.fvarlo.DisplayBothCheckBox); },
                 Saved{1, kDefaultPage1, {}, 888}},
        SaveCase{"Page2HiddenIsNotRead",
                 [](auto& t) {
                     t.fvarlo.UserClick(t.fvarlo.DisplayBothCheckBox);
                     Delays(t, "3", "1 2");
                 },
                 Saved{1, {10, 0, 11, 0, 3000}, {}, 888}},
        SaveCase{"Lpt2", [](auto& t) { t.fvarlo.UserPick(t.fvarlo.ComboBox1, 1); },
                 Saved{2, kDefaultPage1, kDefaultPage2, 632}},
        SaveCase{"OtherPort", [](auto& t) { ChooseOtherPort(t, "3BC"); }, Saved{2, kDefaultPage1, kDefaultPage2, 956}},
        SaveCase{"TypedLowerCasePort", [](auto& t) { t.fvarlo.UserEdit(t.fvarlo.ComboBox1, "lpt1"); }, std::nullopt,
                 kPortRefused},
        SaveCase{"TypedUnknownPort", [](auto& t) { t.fvarlo.UserEdit(t.fvarlo.ComboBox1, "LPT3"); }, std::nullopt,
                 kPortRefused},
        SaveCase{"DelaysBeforePort",
                 [](auto& t) {
                     t.fvarlo.UserEdit(t.fvarlo.ComboBox1, "LPT3");
                     Delays(t, "5", "0");
                 },
                 std::nullopt, kPage2Refused}),
    [](const auto& info) { return std::string(info.param.name); });

// Each content row as the code the library knows, in every column, with each scroll state.
TEST_F(SaveWindow, EveryRowIsStoredAsItsCode) {
    struct Row {
        const char* stem;
        int32_t code;
        bool scrolls;
    };
    const Row rows[] = {{"WampStatsButton", 15, true}, {"SongButton", 16, true},     {"StatsButton", 17, true},
                        {"FilenameButton", 18, true},  {"URLButton", 19, true},      {"EQButton", 20, true},
                        {"PlayButton", 10, false},     {"ProgressButton", 11, false}, {"TimeButton", 12, false},
                        {"WampVButton", 13, false},    {"QuilVButton", 14, false},   {"EmptyButton", 0, false}};
    constexpr int kRows = static_cast<int>(std::size(rows));
    for (int first = 0; first < kRows; ++first) {
        int32_t content[4], scroll[4];
        for (int column = 1; column <= 4; ++column) {
            const Row& row = rows[(first + 3 * column) % kRows];
            fvarlo.UserClick(fvarlo.Get<ui::RadioButton>(row.stem + std::to_string(column)));
            scroll[column - 1] = 0;
            if (row.scrolls) {
                // Alternate the direction between columns and rounds.
                const bool right = (first + column) % 2 == 0;
                fvarlo.UserClick(right ? fvarlo.RightRadio(column) : fvarlo.LeftRadio(column));
                scroll[column - 1] = right ? 2 : 1;
            }
            content[column - 1] = row.code;
        }
        platform.saves.clear();
        fvarlo.UserClick(fvarlo.Button1);
        ASSERT_EQ(platform.saves.size(), 1u) << rows[first].stem;
        const auto& s = platform.saves[0];
        EXPECT_EQ(s.pages[0], (layout::PageEntry{content[0], scroll[0], content[1], scroll[1], 10000}))
            << "round " << first;
        EXPECT_EQ(s.pages[1], (layout::PageEntry{content[2], scroll[2], content[3], scroll[3], 10000}))
            << "round " << first;
    }
    EXPECT_FALSE(host.terminated) << "Save Config leaves the window open";
    EXPECT_TRUE(platform.outstanding.empty());
    EXPECT_EQ(platform.frees, platform.allocations + platform.handedOver) << "every block, the library's too";
}

TEST_F(SaveWindow, NoContentChosenIsStoredAsAnEmptyLine) {
    fvarlo.PlayButton1.SetChecked(false);
    fvarlo.UserClick(fvarlo.Button1);
    ASSERT_EQ(platform.saves.size(), 1u);
    EXPECT_EQ(platform.saves[0].pages[0].topContent, 0);
    EXPECT_EQ(platform.saves[0].pages[0].topScroll, 0);
}

// The player is told after the block is back, and the box says whether it was: a player that
// answers, none, and one whose thread never takes the message (named on a line of its own).
struct ToldCase {
    const char* name;
    uint32_t playerWindow;  // 0: no player
    bool answers;
    bool andClose;  // Save Config && Close
    EventLog want;
};
void PrintTo(const ToldCase& c, std::ostream* os) { *os << c.name; }

class Told : public SaveWindow, public ::testing::WithParamInterface<ToldCase> {};

TEST_P(Told, AfterTheBlockIsBackAndTheBoxSaysSo) {
    const auto& c = GetParam();
    platform.playerWindow = c.playerWindow;
    platform.playerAnswers = c.answers;
    fvarlo.UserClick(c.andClose ? fvarlo.Button3 : fvarlo.Button1);
    EXPECT_EQ(log, c.want);
    ASSERT_EQ(platform.saves.size(), 1u);
    ASSERT_EQ(platform.sent.size(), c.playerWindow ? 1u : 0u);
    if (c.playerWindow) {
        EXPECT_EQ(platform.sent[0].window, c.playerWindow);
        EXPECT_EQ(platform.sent[0].message, platform.registeredMessage);
        EXPECT_EQ(platform.sent[0].wParam, 0u);
        EXPECT_EQ(platform.sent[0].lParam, 0);
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].style, ui::kMbOk);
    EXPECT_EQ(host.terminated, c.andClose) << "it was stored, so Save Config && Close closes";
}

constexpr const char* kStoredText = "Registry has been updated with new settings.";
const EventLog kSavedAndLoaded = {"SaveRegistry", "FreeBlock", "LoadRegistry", "FreeBlock", "FindWindow Winamp v1.x",
                                  "RegisterMessage QUIL_Config"};
EventLog Then(EventLog log, std::initializer_list<std::string> more) {
    log.insert(log.end(), more);
    return log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Told,
    ::testing::Values(
        ToldCase{"APlayer", 0x1234, true, false,
                 Then(kSavedAndLoaded, {"SendMessage", std::string("Box Update complete!: ") + kStoredText +
                                                           "\nThe QUil WinAMP Plugin has been notified."})},
        ToldCase{"NoPlayerTheMessageIsStillRegistered", 0, true, false,
                 Then(kSavedAndLoaded, {std::string("Box Update complete!: ") + kStoredText})},
        ToldCase{"APlayerThatDoesNotAnswer", 0x1234, false, true,
                 Then(kSavedAndLoaded,
                      {"SendMessage",
                       std::string("Box Update complete!: ") + kStoredText +
                           "\nWinAMP did not answer, so the plugin has not been told; it reads the new settings when "
                           "WinAMP is started again.",
                       "RegisterPath", "Terminate", "Hide fvarlo"})}),
    [](const auto& info) { return std::string(info.param.name); });

// What the library cannot give back was not stored, whatever it answered; and "Other" with
// no address is never sent as port 0. Either way the window keeps the edits and stays open.
struct UnstoredCase {
    const char* name;
    std::function<void(SaveWindow&)> setUp;
    bool refusedBeforeStoring;
};
void PrintTo(const UnstoredCase& c, std::ostream* os) { *os << c.name; }

// The store hands back its own layout instead of the one just saved.
void StoreGivesBack(SaveWindow& t, int32_t pageCount, layout::PageEntry page2, uint32_t port) {
    t.platform.keepsSaves = false;
    t.platform.load = [&t, pageCount, page2, port](layout::RecordHeader& h) {
        h.pageCount = pageCount;
        h.pages = t.platform.HandOver({{13, 0, 11, 0, 5000}, page2});
        return port;
    };
}

// The store gives back the saved page entries, but with another port.
void StoreGivesBackOther(SaveWindow& t, uint32_t port) {
    t.platform.keepsSaves = false;
    t.platform.load = [&t, port](layout::RecordHeader& h) {
        h.pageCount = 2;
        h.pages = t.platform.HandOver({{12, 0, 11, 0, 5000}, kDefaultPage2});
        return port;
    };
}

class Unstored : public SaveWindow, public ::testing::WithParamInterface<UnstoredCase> {};

TEST_P(Unstored, IsNeverConfirmedAndKeepsTheWindow) {
    constexpr const char* kNotStored =
        "The settings could not be stored: the plugin library does not give them back. The window keeps them; "
        "nothing has been changed.";
    constexpr const char* kNoAddress =
        "The Other parallel port has no address yet. Choose Other in the port list again and enter the port's "
        "I/O address in hexadecimal.";
    platform.playerWindow = 0x1234;
    fvarlo.UserClick(fvarlo.TimeButton1);
    fvarlo.Page1Delay.SetText("5");
    GetParam().setUp(*this);
    log.clear();
    fvarlo.UserClick(fvarlo.Button3);

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_EQ(host.boxes[0].style, ui::kMbIconError);
    EXPECT_EQ(host.boxes[0].text, GetParam().refusedBeforeStoring ? kNoAddress : kNotStored);
    EXPECT_EQ(platform.saves.size(), GetParam().refusedBeforeStoring ? 0u : 1u);
    EXPECT_TRUE(platform.sent.empty()) << "the player is not told";
    EXPECT_EQ(std::count(log.begin(), log.end(), "FindWindow Winamp v1.x"), 0);
    EXPECT_FALSE(host.terminated) << "Save Config && Close stays open";
    EXPECT_TRUE(fvarlo.TimeButton1.Checked());
    EXPECT_EQ(fvarlo.Page1Delay.Text(), "5  ");
    EXPECT_TRUE(platform.outstanding.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unstored,
    ::testing::Values(UnstoredCase{"StoreKeepsNothing", [](SaveWindow& t) { t.platform.keepsSaves = false; }, false},
                      UnstoredCase{"StoreGivesBackItsOwn",
                                   [](SaveWindow& t) { StoreGivesBack(t, 2, kDefaultPage2, 888); }, false},
                      UnstoredCase{"StoreGivesBackAnotherPort",
                                   [](SaveWindow& t) { StoreGivesBackOther(t, 632); }, false},
                      UnstoredCase{"StoreGivesBackOnePage",
                                   [](SaveWindow& t) { StoreGivesBack(t, 1, {}, 888); }, false},
                      UnstoredCase{"OtherWithoutAnAddress",
                                   [](SaveWindow& t) { t.fvarlo.ComboBox1.SetText("Other"); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The library failing must not keep the block.
TEST_F(SaveWindow, BlockGoesBackWhenTheLibraryThrows) {
    struct Throwing : FakePlatform {
        using FakePlatform::FakePlatform;
        void SaveRegistry(layout::RecordHeader&, uint32_t) override { throw std::runtime_error("library failed"); }
    };
    Throwing throwing;
    ScriptedHost otherHost;
    ui::Application otherApp{otherHost};
    forms::Tfvarlo window(otherApp, throwing, "www.vantrel.example");
    window.UserClick(window.Button3);
    EXPECT_EQ(throwing.allocations, 1);
    EXPECT_TRUE(throwing.outstanding.empty());
    EXPECT_EQ(otherHost.exceptions.size(), 1u);
    EXPECT_FALSE(otherHost.terminated);
}

}  // namespace
