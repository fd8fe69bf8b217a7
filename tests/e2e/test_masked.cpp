// Typing and pasting over a selection in the masked fields, with real keys and the real
// clipboard: no old character may stay in a place that the selection covered.
#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_settings.h"

#include <cstring>

using namespace e2e;
using namespace e2e::settings;

namespace {

bool PutOnClipboard(const std::string& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    bool ok = false;
    if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        if (char* p = static_cast<char*>(GlobalLock(h))) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(h);
            ok = SetClipboardData(CF_TEXT, h) != nullptr;
        }
        if (!ok) GlobalFree(h);
    }
    CloseClipboard();
    return ok;
}

// Selects the whole field, then pastes text over it with Ctrl+V.
void PasteOver(HWND top, POINT field, const std::string& text) {
    SelectField(top, field);
    CHECK(PutOnClipboard(text));
    Chord('V', false, true);
}

}  // namespace

E2E_TEST(TypingAndPastingOverASelectedDelayLeavesNoOldDigit) {
    SaveStored(2, layout::PageEntry{10, 0, 11, 0, 10000}, layout::PageEntry{16, 1, 17, 2, 789000}, layout::kPortLpt1);
    FakePlayer player;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    CHECK_EQ(Text(At(main, kPage1Delay)), std::string("10 "));
    CHECK_EQ(Text(At(main, kPage2Delay)), std::string("789"));

    ReplaceField(main, kPage1Delay, "-5");
    CHECK_EQ(Text(At(main, kPage1Delay)), std::string("5  "));
    ReplaceField(main, kPage1Delay, "x7");
    CHECK_EQ(Text(At(main, kPage1Delay)), std::string("7  "));
    PasteOver(main, kPage2Delay, "\xE9" "5");
    CHECK_EQ(Text(At(main, kPage2Delay)), std::string("5  "));
    // A paste of refused characters only keeps the selection: the next key replaces it all.
    ReplaceField(main, kPage2Delay, "123");
    PasteOver(main, kPage2Delay, "-x");
    CHECK_EQ(Text(At(main, kPage2Delay)), std::string("123"));
    TypeText("4");
    CHECK_EQ(Text(At(main, kPage2Delay)), std::string("4  "));
    // Refused keys in the middle do not break up what is typed.
    ReplaceField(main, kPage1Delay, "6-0");
    CHECK_EQ(Text(At(main, kPage1Delay)), std::string("60 "));

    BringToFront(main);
    ClickAt(main, kSave);
    const Box box = WaitBox(panel.Pid());
    CHECK(box.hwnd != nullptr);
    DismissBox(box);
    CHECK(BoxGone(panel.Pid()));
    const Stored s = LoadStored();
    CHECK_EQ(s.pages[0].delayMs, 60000u);
    CHECK_EQ(s.pages[1].delayMs, 4000u);
    panel.Kill();
}

E2E_TEST(TypingAndPastingOverTheOfferedPortAddressLeavesNoOldDigit) {
    struct Case {
        const char* name;
        bool paste;
        const char* entry;
        const char* shows;
        uint32_t stored;
    };
    const Case cases[] = {
        {"typed -378", false, "-378", "378 ", 0x378},
        {"pasted -3.B-C", true, "-3.B-C", "3BC ", 0x3BC},
    };
    for (const auto& c : cases) {
        Note(c.name);
        SaveStored(1, layout::PageEntry{10, 0, 11, 0, 10000}, layout::PageEntry{}, 0x2BC);
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        CHECK_EQ(Text(PortCombo(main)), std::string("Other"));
        REQUIRE(PickPortWithMouse(main, 2));
        HWND dlg = WaitPortDialog(panel.Pid());
        REQUIRE(dlg != nullptr);
        CHECK_EQ(Text(At(dlg, kDialogField)), std::string("02BC"));
        if (c.paste)
            PasteOver(dlg, kDialogField, c.entry);
        else
            ReplaceField(dlg, kDialogField, c.entry);
        CHECK_EQ(Text(At(dlg, kDialogField)), std::string(c.shows));
        ClickAt(dlg, kDialogOk);
        CHECK(PortDialogGone(panel.Pid()));
        CHECK(WaitFor([&] { return IsWindowEnabled(main) != 0; }, 2000));
        BringToFront(main);
        ClickAt(main, kSave);
        const Box box = WaitBox(panel.Pid());
        CHECK(box.hwnd != nullptr);
        DismissBox(box);
        CHECK(BoxGone(panel.Pid()));
        CHECK_EQ(LoadStored().port, c.stored);
        panel.Kill();
    }
}
