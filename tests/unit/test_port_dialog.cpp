// The "Other" port: choosing it opens the port dialog, whose OK takes only a non-zero
// hexadecimal address; Cancel leaves a usable port in the list.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/CustomPortDlg.h"
#include "forms/Winampform.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// Drives the configuration window and its port dialog through a fake platform and a scripted host,
// with no real window. A test queues the user's part with Script, then sets the port box to
// "Other"; the modal run this starts takes place inside that call, so its results can be checked
// right after it. A script therefore has to be queued before the edit that opens the dialog. The
// address ends up in the window's CustomPortAddress, where 0 means none.
struct PortWindow : ::testing::Test {
    FakePlatform platform;
    ScriptedHost host;
    ui::Application app{host};
    // Optional, so that Build can set up the stored port before the window exists. Members are
    // destroyed in reverse order, so the dialog and the window go before the application, host and
    // platform they were built on.
    std::optional<forms::Tfvarlo> fvarlo;
    std::optional<forms::TCustomPortDialog> dialog;

    // Builds the window with this port stored (0: nothing stored), then the dialog.
    void Build(uint32_t storedPort = 0) {
        if (storedPort != 0) {
            // Has to be in place before the window is built below, because the stored port must
            // already show when Build returns.
            platform.load = [this, storedPort](layout::RecordHeader& h) {
                h.pageCount = 1;
                h.pages = platform.HandOver({{10, 0, 11, 0, 5000}});
                return storedPort;
            };
        }
        fvarlo.emplace(app, platform, "www.vantrel.example");
        dialog.emplace(app);
        fvarlo->SetPortDialog(&*dialog);
    }
    void SetUp() override { Build(); }

    // One modal run: what the dialog offered, then the user's part.
    std::string offered;
    // The callback runs after Script has returned, so it keeps its own copy of user. The offered
    // text is read before the user's part can change it. The cast is unchecked: a script fits only
    // a run of the port dialog.
    void Script(std::function<void(forms::TCustomPortDialog&)> user) {
        host.modalScripts.push_back([this, user](ui::Form& f) {
            auto& d = static_cast<forms::TCustomPortDialog&>(f);
            offered = d.ME_Port.Text();
            user(d);
        });
    }
    // Static, so that it can serve as a whole script or end a run from inside another one.
    static void Cancel(forms::TCustomPortDialog& d) { d.UserClick(d.Button2); }
};

struct Entry {
    // Becomes part of the gtest test name, so it must be unique and made of letters and digits.
    const char* name;
    const char* typed;  // nullptr: OK on what is offered
    uint16_t address;   // 0: refused
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

class PortEntry : public PortWindow, public ::testing::WithParamInterface<Entry> {};

TEST_P(PortEntry, OkTakesOnlyANonZeroHexAddress) {
    const auto& e = GetParam();
    // Still -1 after the edit if the script did not run at all.
    int resultAfterOk = -1;
    std::string textAfterOk;
    // Capturing by reference works because the modal run ends before UserEdit returns.
    Script([&](forms::TCustomPortDialog& d) {
        if (e.typed) d.ME_Port.SetText(e.typed);
        const std::string before = d.ME_Port.Text();
        d.UserClick(d.Button1);
        resultAfterOk = d.ModalResult();
        EXPECT_EQ(d.ME_Port.Text(), before) << "the user's text stays";
        // A refused OK leaves the dialog up, so the script has to cancel it to end the run.
        if (resultAfterOk == ui::mrNone) Cancel(d);
    });

    fvarlo->UserEdit(fvarlo->ComboBox1, "Other");

    EXPECT_EQ(offered, "03BC") << "with no address yet the usual one is offered";
    EXPECT_EQ(host.modalRuns.size(), 1u);
    EXPECT_TRUE(host.exceptions.empty());
    if (e.address != 0) {
        EXPECT_EQ(resultAfterOk, ui::mrOk);
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(fvarlo->CustomPortAddress(), e.address);
        EXPECT_EQ(dialog->EnteredPortAddress(), e.address);
        EXPECT_EQ(fvarlo->ComboBox1.Text(), "Other");
        return;
    }
    EXPECT_EQ(resultAfterOk, ui::mrNone) << "the dialog stays up";
    // Fatal, because the lines below read the first box.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "You must enter a valid non-zero hexadecimal number");
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_EQ(host.boxes[0].style, ui::kMbIconError);
    EXPECT_EQ(fvarlo->CustomPortAddress(), 0);
}

// Blanks around the number are accepted, but one inside it is not: " 3BC" gives 0x3BC while "3 BC"
// is refused. FFFF is the highest address that fits 16 bits.
INSTANTIATE_TEST_SUITE_P(Entries, PortEntry,
                         ::testing::Values(Entry{"OfferedAddress", nullptr, 0x3BC}, Entry{"LowerCase", "2bc", 0x2BC},
                                           Entry{"Highest", "FFFF", 0xFFFF}, Entry{"OneDigit", "8", 0x8},
                                           Entry{"LeadingBlank", " 3BC", 0x3BC}, Entry{"TrailingBlank", "3BC ", 0x3BC},
                                           Entry{"InnerBlank", "3 BC", 0}, Entry{"NotHex", "3G8", 0},
                                           Entry{"Zero", "0000", 0}, Entry{"Empty", "    ", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both clicks on OK happen in one script. One box in total means that the second OK passed without
// complaint.
TEST_F(PortWindow, RefusedEntryCanBeCorrectedInTheSameRun) {
    Script([](forms::TCustomPortDialog& d) {
        d.ME_Port.SetText("3G8");
        d.UserClick(d.Button1);
        d.ME_Port.SetText("278");
        d.UserClick(d.Button1);
    });
    fvarlo->UserEdit(fvarlo->ComboBox1, "Other");
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(fvarlo->CustomPortAddress(), 0x278);
}

TEST_F(PortWindow, CancelWithNoAddressFallsBackToTheFirstPort) {
    Script(Cancel);
    // Index 2 is "Other"; picking it from the list opens the dialog just as typing it does.
    fvarlo->UserPick(fvarlo->ComboBox1, 2);
    EXPECT_EQ(host.modalRuns.size(), 1u) << "the fall-back opens nothing";
    EXPECT_EQ(fvarlo->ComboBox1.Text(), "LPT1");
    EXPECT_EQ(fvarlo->ComboBox1.ItemIndex(), 0);
    EXPECT_EQ(fvarlo->CustomPortAddress(), 0);
    EXPECT_TRUE(host.exceptions.empty());
}

// An address already known is offered again, and Cancel keeps it.
struct Known {
    // The stored port has 32 bits, the address its low 16: 0x10378 gives 0x378, offered with four
    // digits as "0378".
    uint32_t stored;
    uint16_t address;
    const char* offered;
};

void PrintTo(const Known& k, std::ostream* os) { *os << "stored 0x" << std::hex << std::uppercase << k.stored; }

class KnownAddress : public PortWindow, public ::testing::WithParamInterface<Known> {
protected:
    // Replaces the base SetUp, so the window is built once, with the port already stored.
    void SetUp() override { Build(GetParam().stored); }
};

TEST_P(KnownAddress, IsOfferedAndKeptOnCancel) {
    // Checked before the edit as the starting point. 0x10378 shows as "Other" although its low 16
    // bits are LPT1's address.
    ASSERT_EQ(fvarlo->ComboBox1.Text(), "Other");
    ASSERT_EQ(fvarlo->CustomPortAddress(), GetParam().address);
    Script(Cancel);
    fvarlo->UserEdit(fvarlo->ComboBox1, "Other");
    EXPECT_EQ(offered, GetParam().offered);
    EXPECT_EQ(fvarlo->ComboBox1.Text(), "Other");
    EXPECT_EQ(fvarlo->CustomPortAddress(), GetParam().address);
    EXPECT_EQ(host.modalRuns.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stored, KnownAddress,
                         ::testing::Values(Known{0x2BC, 0x2BC, "02BC"}, Known{0x10378, 0x378, "0378"},
                                           Known{0x1F, 0x1F, "001F"}, Known{0xABCD, 0xABCD, "ABCD"}));

TEST_F(PortWindow, AddressEnteredEarlierIsOfferedNextTime) {
    Script([](forms::TCustomPortDialog& d) {
        d.ME_Port.SetText("378");
        d.UserClick(d.Button1);
    });
    fvarlo->UserEdit(fvarlo->ComboBox1, "Other");
    // Choosing LPT2 opens no dialog and must not lose the address entered before.
    fvarlo->UserEdit(fvarlo->ComboBox1, "LPT2");
    Script(Cancel);
    fvarlo->UserEdit(fvarlo->ComboBox1, "Other");
    EXPECT_EQ(offered, "0378");
    EXPECT_EQ(fvarlo->CustomPortAddress(), 0x378);
    EXPECT_EQ(host.modalRuns.size(), 2u);
}

TEST_F(PortWindow, OnlyExactlyOtherOpensTheDialog) {
    // The match is exact in case and blanks. No script is queued during the loop, as none of these
    // texts may start a modal run.
    for (const char* text : {"other", "OTHER", "Other ", " Other", "LPT3", "LPT2", ""}) {
        fvarlo->UserEdit(fvarlo->ComboBox1, text);
        EXPECT_TRUE(host.modalRuns.empty()) << "'" << text << "'";
        EXPECT_EQ(fvarlo->ComboBox1.Text(), text) << "the text is left as typed";
    }
    EXPECT_TRUE(host.exceptions.empty());
    // The exact text still opens the dialog afterwards, so the empty list above is not due to a
    // dialog that cannot open.
    Script(Cancel);
    fvarlo->UserEdit(fvarlo->ComboBox1, "Other");
    EXPECT_EQ(host.modalRuns, std::vector<std::string>{"CustomPortDialog"});
}

}  // namespace
