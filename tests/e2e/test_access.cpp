// What a screen reader hears: the accessible name of every window that takes the focus, read
// through the system's accessibility interface from this process as a reader reads it.
#include <oleacc.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_module.h"
#include "tests/e2e/driver/kit_preview.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;

namespace {

// Three tests gather the visible buttons, edits and combo boxes of a window with FocusTakers, ask
// AccName for each one's name, and fail on an empty name or on one of AccName's markers, which
// start with '<'. Chosen controls are then compared with their exact names. The configuration and
// preview tests work on a panel supplied by their macro, while the module window test prepares the
// stored values and starts and closes its own panel. Each test holds a ComApartment from before
// its first AccName call until its end, since the accessibility objects need COM initialised on
// the calling thread.
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

// The name of the window's client object; "<none>" when it gives none.
std::string AccName(HWND hwnd) {
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&acc))) ||
        !acc)
        return "<no object>";
    VARIANT self;
    VariantInit(&self);
    // A VT_I4 of CHILDID_SELF asks for the name of the object itself, not of one of its child
    // elements.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT hr = acc->get_accName(self, &name);
    // Released before the result is examined, so both returns below leave no reference behind; the
    // name is a separate string that the caller frees.
    acc->Release();
    if (FAILED(hr) || !name) return "<none>";
    const int n = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_ACP, 0, name, -1, out.data(), n, nullptr, nullptr);
    SysFreeString(name);
    return out;
}

BOOL CALLBACK AddFocusTaker(HWND h, LPARAM found) {
    const std::string c = ClassOf(h);
    // Visibility takes the ancestors into account, so a control in a hidden panel is left out; a
    // disabled one is still listed.
    if (IsWindowVisible(h) && (c == "Button" || c == "Edit" || c == "ComboBox"))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(h);
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

// Every visible window under top that can take the focus: buttons, edits, lists.
std::vector<HWND> FocusTakers(HWND top) {
    std::vector<HWND> found;
    // Descendants at every depth are visited, so controls nested in panels are found too. The call
    // returns only when finished, which keeps the pointer to the local vector valid.
    EnumChildWindows(top, &AddFocusTaker, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

E2E_PANEL_TEST(ScreenReaderNamesEveryControlOfTheConfigurationWindow) {
    ComApartment com;
    const auto takers = FocusTakers(main);
    // Without a lower bound, a list that came back empty would let the loop below pass with
    // nothing examined.
    CHECK(takers.size() >= 56 + 6);
    for (HWND h : takers) {
        const std::string name = AccName(h);
        if (name.empty() || name[0] == '<') Fail(__FILE__, __LINE__, ClassOf(h) + " '" + Text(h) + "' is named " + (name.empty() ? "''" : name));
    }
    for (int column = 1; column <= 4; ++column) {
        const std::string line = "Line " + std::to_string(column);
        for (int row = 0; row < kRowCount; ++row)
            CHECK_EQ(AccName(ContentRadio(main, column, row)), line + ": " + RowName(row));
        CHECK_EQ(AccName(ScrollRadio(main, column, kLeft)), line + ": Scroll Left");
        CHECK_EQ(AccName(ScrollRadio(main, column, kRight)), line + ": Scroll Right");
        CHECK_EQ(AccName(GetParent(ContentRadio(main, column, 0))), line);
        CHECK_EQ(AccName(GetParent(ScrollRadio(main, column, kLeft))), line);
        // The name is the reader's alone: the radio still draws no caption.
        CHECK_EQ(Text(ContentRadio(main, column, 0)), std::string());
    }
    CHECK_EQ(AccName(PortCombo(main)), std::string("Choose Parallel Port:"));
    CHECK_EQ(AccName(At(main, kPortEdit)), std::string("Choose Parallel Port:"));
    CHECK_EQ(AccName(At(main, kPage1Delay)), std::string("Page 1 Display:"));
    CHECK_EQ(AccName(At(main, kPage2Delay)), std::string("Page 2 Display:"));
    CHECK_EQ(AccName(At(main, kDisplayBoth)), std::string("Display Both Pages?"));
    CHECK_EQ(AccName(At(main, kSave)), std::string("Save Config"));
}

E2E_PANEL_TEST(ScreenReaderNamesThePreviewsDisplayAndReadsItsLines) {
    ComApartment com;
    preview::ChooseByKeys(panel.Pid(), main);
    HWND shown = preview::WaitOpen(panel.Pid());
    REQUIRE(shown != nullptr);
    HWND display = preview::Display(shown);
    REQUIRE(display != nullptr);
    CHECK_EQ(AccName(display), std::string("Display"));
    const std::string text = Text(display);
    CHECK(text.find("\r\n") != std::string::npos);
    // Equality pins the order of the two rows and allows no line break after the second.
    CHECK_EQ(text, preview::Row(shown, 0) + "\r\n" + preview::Row(shown, 1));
    for (HWND h : FocusTakers(shown)) {
        const std::string name = AccName(h);
        if (name.empty() || name[0] == '<') Fail(__FILE__, __LINE__, ClassOf(h) + " '" + Text(h) + "' is unnamed");
    }
}

E2E_TEST(ScreenReaderNamesEveryControlOfTheModuleWindow) {
    ClearStored();
    // Clearing has to come before SetDword, or it would wipe the value just set; both precede the
    // panel's start.
    module::ClearValues();
    module::SetDword("Module", 1);  // every field in use
    ComApartment com;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    HWND w = module::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    const auto takers = FocusTakers(w);
    CHECK(takers.size() >= 12);
    for (HWND h : takers) {
        const std::string name = AccName(h);
        if (name.empty() || name[0] == '<') Fail(__FILE__, __LINE__, ClassOf(h) + " '" + Text(h) + "' is named " + (name.empty() ? "''" : name));
    }
    CHECK_EQ(AccName(module::ComboAt(w, module::kSerialPort)), std::string("COM port:"));
    CHECK_EQ(AccName(At(w, module::kSerialPort)), std::string("COM port:"));
    CHECK_EQ(AccName(module::ComboAt(w, module::kBaud)), std::string("Baud rate:"));
    CHECK_EQ(AccName(At(w, module::kWait)), std::string("Start-up wait:"));
    CHECK_EQ(AccName(At(w, module::kMultiplier)), std::string("Delay multiplier:"));
    CHECK_EQ(AccName(At(w, module::kSize20x4)), std::string("20 x 4"));
    CHECK_EQ(AccName(At(w, module::kSerial)), std::string("A serial module (USB or COM port)"));
    CHECK_EQ(AccName(At(w, module::kOk)), std::string("OK"));
    Key(VK_ESCAPE);
    // The module window must be gone before the main window is asked to close.
    CHECK(module::WaitClosed(panel.Pid()));
    PostMessageA(main, WM_CLOSE, 0, 0);
    DWORD code = 0;
    // PostMessageA returns at once, so the wait for the process to end happens here, for at most
    // 10 seconds.
    CHECK(panel.WaitExit(10000, code));
    // Removes the "Module" value set above, so that it does not carry over into later tests.
    CHECK(module::ClearValues());
}
