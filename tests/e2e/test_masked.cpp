// Typing and pasting over a selection in the masked fields, with real keys and the real
// clipboard: no old character may stay in a place that the selection covered.
#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_settings.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// Every way that text reaches a masked field, or leaves it.
enum class Way {
    Typed, CtrlV, ShiftInsert, MenuPaste, SentPaste, SentChars, SentReplaceSel, SentSetText,
    ShiftDelete, CtrlX, MenuCut, SentCut, DeleteKey, MenuDelete, SentClear, Backspace,
    CtrlZ, MenuUndo, AltBackspace, SentUndo,
};

struct WayInfo {
    Way way;
    const char* name;
    bool bringsText;
};
constexpr WayInfo kWays[] = {
    {Way::Typed, "typed", true},
    {Way::CtrlV, "Ctrl+V", true},
    {Way::ShiftInsert, "Shift+Insert", true},
    {Way::MenuPaste, "menu Paste", true},
    {Way::SentPaste, "WM_PASTE sent", true},
    {Way::SentChars, "WM_CHAR sent", true},
    {Way::SentReplaceSel, "EM_REPLACESEL sent", true},
    {Way::SentSetText, "WM_SETTEXT sent", true},
    {Way::ShiftDelete, "Shift+Delete", false},
    {Way::CtrlX, "Ctrl+X", false},
    {Way::MenuCut, "menu Cut", false},
    {Way::SentCut, "WM_CUT sent", false},
    {Way::DeleteKey, "Delete", false},
    {Way::MenuDelete, "menu Delete", false},
    {Way::SentClear, "WM_CLEAR sent", false},
    {Way::Backspace, "Backspace", false},
    {Way::CtrlZ, "Ctrl+Z", false},
    {Way::MenuUndo, "menu Undo", false},
    {Way::AltBackspace, "Alt+Backspace", false},
    {Way::SentUndo, "WM_UNDO sent", false},
};

bool Send(HWND field, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(field, msg, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result) != 0;
}

// The field's context menu, one item by its mnemonic; a greyed item leaves the menu open,
// and Escape closes it.
void MenuCommand(HWND top, POINT field, DWORD pid, char mnemonic) {
    RightClick(top, field.x, field.y);
    if (!WaitTopWindow(pid, "#32768", 3000)) {
        Fail(__FILE__, __LINE__, "the field's context menu did not open");
        return;
    }
    Pause(100);
    Key(static_cast<WORD>(mnemonic));
    const auto closed = [&] { return TopWindows(pid, "#32768").empty(); };
    if (!WaitFor(closed, 700)) Key(VK_ESCAPE);
    CHECK(WaitFor(closed, 2000));
}

void Apply(Way way, HWND top, POINT p, DWORD pid, const std::string& text) {
    HWND field = At(top, p);
    switch (way) {
        case Way::Typed: TypeText(text); break;
        case Way::CtrlV: Chord('V', false, true); break;
        case Way::ShiftInsert: Chord(VK_INSERT, true); break;
        case Way::MenuPaste: MenuCommand(top, p, pid, 'P'); break;
        case Way::SentPaste: CHECK(Send(field, WM_PASTE, 0, 0)); break;
        case Way::SentChars:
            for (char c : text) CHECK(Send(field, WM_CHAR, static_cast<unsigned char>(c), 1));
            break;
        case Way::SentReplaceSel: CHECK(Send(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()))); break;
        case Way::SentSetText: CHECK(Send(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()))); break;
        case Way::ShiftDelete: Chord(VK_DELETE, true); break;
        case Way::CtrlX: Chord('X', false, true); break;
        case Way::MenuCut: MenuCommand(top, p, pid, 'T'); break;
        case Way::SentCut: CHECK(Send(field, WM_CUT, 0, 0)); break;
        case Way::DeleteKey: Chord(VK_DELETE); break;
        case Way::MenuDelete: MenuCommand(top, p, pid, 'D'); break;
        case Way::SentClear: CHECK(Send(field, WM_CLEAR, 0, 0)); break;
        case Way::Backspace: Key(VK_BACK); break;
        case Way::CtrlZ: Chord('Z', false, true); break;
        case Way::MenuUndo: MenuCommand(top, p, pid, 'U'); break;
        case Way::AltBackspace: Key(VK_BACK, true); break;
        case Way::SentUndo: CHECK(Send(field, WM_UNDO, 0, 0)); break;
    }
    Pause(100);
}

// Whole seconds from 1 to 999 with no blank inside: what the save takes.
std::optional<unsigned> DelaySeconds(const std::string& shown) {
    const std::string t = Trimmed(shown);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const unsigned v = static_cast<unsigned>(std::stoul(t));
    if (v == 0) return std::nullopt;
    return v;
}

// A non-zero hexadecimal number of up to four digits, blanks around it: what OK takes.
std::optional<uint32_t> PortAddress(const std::string& shown) {
    const std::string t = Trimmed(shown);
    if (t.empty() || t.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return std::nullopt;
    const auto v = static_cast<uint32_t>(std::stoul(t, nullptr, 16));
    if (v == 0) return std::nullopt;
    return v;
}

}  // namespace

// Each way into or out of the page 1 delay, over the whole field and at a caret after its
// first place, starting from "10": the field shows the filtered text that typing the same
// characters would leave, and Save then stores exactly what it shows, or its message says
// why nothing was stored.
E2E_TEST(EveryWayIntoADelayStoresWhatTheFieldShows) {
    SaveStored(1, layout::PageEntry{10, 0, 11, 0, 10000}, layout::PageEntry{}, layout::kPortLpt1);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    // What typing the characters leaves, over all of "10 " and at the caret after the 1.
    struct Entry {
        const char* text;
        const char* overAll;
        const char* atCaret;  // nullptr: over the selection only
    };
    const Entry entries[] = {
        {"-5", "5  ", "15 "}, {"1e3", "13 ", nullptr}, {"7 5", "7 5", "17 "}, {"\t9", "9  ", nullptr},
        {"4x2", "42 ", nullptr},
    };
    uint32_t stored = 10000;
    int rows = 0;
    for (bool overAll : {true, false}) {
        for (const auto& w : kWays) {
            std::vector<std::pair<std::string, std::string>> inputs;  // text, what the field shows
            if (w.bringsText) {
                for (const auto& e : entries) {
                    if (!overAll && !e.atCaret) continue;
                    if (w.way == Way::Typed && e.text[0] == '\t') continue;  // Tab is a focus key
                    // Text set from outside replaces the field whatever is selected.
                    const bool whole = overAll || w.way == Way::SentSetText;
                    inputs.push_back({e.text, whole ? e.overAll : e.atCaret});
                }
            } else {
                const bool removes = w.way != Way::CtrlZ && w.way != Way::MenuUndo && w.way != Way::AltBackspace &&
                                     w.way != Way::SentUndo;
                std::string shows = "10 ";
                if (overAll && removes) shows = "   ";
                else if (!overAll && w.way == Way::DeleteKey) shows = "1  ";
                else if (!overAll && w.way == Way::Backspace) shows = " 0 ";
                inputs.push_back({"", shows});
            }
            for (const auto& [text, shows] : inputs) {
                ++rows;
                std::string shown_text;
                for (char c : text) shown_text += c == '\t' ? std::string("\\t") : std::string(1, c);
                Note(std::string(w.name) + (overAll ? " over the field" : " at the caret") +
                     (text.empty() ? "" : " '" + shown_text + "'"));
                ReplaceField(main, kPage1Delay, "10");
                REQUIRE(Text(At(main, kPage1Delay)) == "10 ");
                if (overAll) {
                    SelectField(main, kPage1Delay);
                } else {
                    Chord(VK_HOME);
                    Chord(VK_RIGHT);
                }
                const std::string marker = "clip";
                CHECK(PutOnClipboard(w.bringsText ? text : marker));
                Apply(w.way, main, kPage1Delay, panel.Pid(), text);
                const std::string shown = Text(At(main, kPage1Delay));
                CHECK_EQ(shown, shows);
                const bool cuts = w.way == Way::ShiftDelete || w.way == Way::CtrlX || w.way == Way::MenuCut ||
                                  w.way == Way::SentCut;
                if (cuts) CHECK_EQ(ClipboardText(), overAll ? std::string("10 ") : marker);

                const Box box = SaveWithMouse(main, panel.Pid());
                REQUIRE(box.hwnd != nullptr);
                const auto seconds = DelaySeconds(shown);
                if (seconds) {
                    CHECK_EQ(box.caption, std::string("Update complete!"));
                    stored = *seconds * 1000;
                } else {
                    CHECK(box.caption != "Update complete!");
                    CHECK(!box.text.empty());
                }
                CHECK_EQ(LoadStored().pages[0].delayMs, stored);
            }
        }
    }
    CHECK(rows > 60);
    panel.Kill();
}

// The port dialog's field the same way: OK takes what the field shows, or says why not.
E2E_TEST(EveryWayIntoThePortAddressStoresWhatTheFieldShows) {
    SaveStored(1, layout::PageEntry{10, 0, 11, 0, 10000}, layout::PageEntry{}, 0x2BC);
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    struct Case {
        Way way;
        const char* text;
        const char* shows;
    };
    const Case cases[] = {
        {Way::ShiftInsert, "-5", "5   "},  {Way::ShiftInsert, "3 C", "3 C "}, {Way::ShiftInsert, "0x3B", "0x3B"},
        {Way::MenuPaste, "-5", "5   "},    {Way::MenuPaste, "0x3B", "0x3B"},   {Way::CtrlV, "3 C", "3 C "},
        {Way::SentSetText, "-3bc", "3bc "}, {Way::SentReplaceSel, "0x3B", "0x3B"}, {Way::Typed, "-378", "378 "},
    };
    uint32_t stored = 0x2BC;
    for (const auto& c : cases) {
        Note(std::string(kWays[static_cast<int>(c.way)].name) + " '" + c.text + "'");
        BringToFront(main);
        REQUIRE(PickPortWithMouse(main, 2));
        HWND dlg = WaitPortDialog(panel.Pid());
        REQUIRE(dlg != nullptr);
        SelectField(dlg, kDialogField);
        CHECK(PutOnClipboard(c.text));
        Apply(c.way, dlg, kDialogField, panel.Pid(), c.text);
        const std::string shown = Text(At(dlg, kDialogField));
        CHECK_EQ(shown, std::string(c.shows));
        ClickAt(dlg, kDialogOk);
        const auto address = PortAddress(shown);
        if (address) {
            CHECK(PortDialogGone(panel.Pid()));
            stored = *address;
        } else {
            const Box box = WaitBox(panel.Pid());
            REQUIRE(box.hwnd != nullptr);
            CHECK_EQ(box.text, std::string("You must enter a valid non-zero hexadecimal number"));
            DismissBox(box);
            CHECK(BoxGone(panel.Pid()));
            ClickAt(dlg, kDialogCancel);
            CHECK(PortDialogGone(panel.Pid()));
        }
        CHECK(WaitFor([&] { return IsWindowEnabled(main) != 0; }, 2000));
        const Box box = SaveWithMouse(main, panel.Pid());
        REQUIRE(box.hwnd != nullptr);
        CHECK_EQ(box.caption, std::string("Update complete!"));
        CHECK_EQ(LoadStored().port, stored);
    }
    panel.Kill();
}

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

    CHECK(SaveWithMouse(main, panel.Pid()).hwnd != nullptr);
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
        CHECK(SaveWithMouse(main, panel.Pid()).hwnd != nullptr);
        CHECK_EQ(LoadStored().port, c.stored);
        panel.Kill();
    }
}
