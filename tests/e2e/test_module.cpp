// The module window as a user meets it: opened from the View menu with the keys, a serial
// module chosen with the keys and the mouse, stored by Save Config with the layout and one
// notification of the player; bad input refused in the window with nothing stored; the
// note beside the delays while a four-row module is chosen.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_module.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;
namespace mw = e2e::module;

namespace {

constexpr const char* kSavedNotified =
    "Registry has been updated with new settings.\nThe QUil WinAMP Plugin has been notified.";
constexpr const char* kSavedAlone = "Registry has been updated with new settings.";
constexpr const char* kNote = "Not used on a four-row module.";
constexpr const char* kTestPort5 = "\\Device\\QuilTestSerial5";
constexpr const char* kTestPort12 = "\\Device\\QuilTestSerial12";

HWND Note4(HWND main) { return FindWindowExA(main, nullptr, "Static", kNote); }

std::string Shown(const std::optional<DWORD>& v) { return v ? std::to_string(*v) : "(none)"; }
std::string Shown(const std::optional<std::string>& v) { return v ? *v : "(none)"; }

}  // namespace

E2E_TEST(ModuleWindowSerialModuleOnCom5IsStoredBySaveConfigAndThePlayerIsToldOnce) {
    ClearStored();
    REQUIRE(mw::ClearValues());
    mw::SetDword("BaudRate", 9600);  // so that picking 19200 is a change
    mw::ListPort(kTestPort12, "COM12");
    mw::ListPort(kTestPort5, "COM5");
    FakePlayer player;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    player.WatchPanel(panel.Pid());
    HWND note = Note4(main);
    REQUIRE(note != nullptr);
    CHECK(!IsWindowVisible(note));

    HWND w = mw::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    Pause(200);
    HWND portBox = mw::ComboAt(w, mw::kSerialPort);
    const auto entries = mw::Entries(portBox);
    std::string listed;
    for (const auto& e : entries) listed += "'" + e + "' ";
    Note("the port list: " + listed);
    const auto at5 = std::find(entries.begin(), entries.end(), "COM5");
    const auto at12 = std::find(entries.begin(), entries.end(), "COM12");
    CHECK(at5 != entries.end());
    CHECK(at12 != entries.end());
    CHECK(at5 < at12);  // by number, not by text
    CHECK(!IsWindowEnabled(portBox));  // parallel until serial is chosen
    CHECK_EQ(e2e::Text(mw::ComboAt(w, mw::kBaud)), std::string("9600"));

    ClickAt(w, mw::kSerial);
    REQUIRE(WaitFor([&] { return IsWindowEnabled(portBox) != 0; }, 2000));
    CHECK(!IsWindowEnabled(At(w, mw::kMultiplier)));
    REQUIRE(mw::PickWithKeys(w, mw::kSerialPort, "COM5"));
    REQUIRE(mw::PickWithKeys(w, mw::kBaud, "19200"));
    ClickAt(w, mw::kSize20x4);
    CHECK(WaitFor([&] { return Checked(At(w, mw::kSize20x4)); }, 2000));
    ClickAt(w, mw::kOk);
    CHECK(mw::WaitClosed(panel.Pid()));
    CHECK(WaitFor([&] { return IsWindowVisible(note) != 0; }, 2000));
    // OK alone stores nothing and tells nobody.
    CHECK_EQ(Shown(mw::Dword("BaudRate")), std::string("9600"));
    CHECK_EQ(Shown(mw::Dword("Module")), std::string("(none)"));
    CHECK(player.Messages().empty());

    const Box box = SaveWithMouse(main, panel.Pid());
    CHECK_EQ(box.caption, std::string("Update complete!"));
    CHECK_EQ(box.text, std::string(kSavedNotified));
    CHECK_EQ(Shown(mw::Dword("Module")), std::string("1"));
    CHECK_EQ(Shown(mw::Text("SerialPort")), std::string("COM5"));
    CHECK_EQ(Shown(mw::Dword("BaudRate")), std::string("19200"));
    CHECK_EQ(Shown(mw::Dword("Columns")), std::string("20"));
    CHECK_EQ(Shown(mw::Dword("Rows")), std::string("4"));
    CHECK_EQ(Shown(mw::Dword("StartupWaitMs")), std::string("2000"));
    const auto messages = player.Messages();
    CHECK_EQ(messages.size(), 1u);
    if (!messages.empty()) CHECK(!messages[0].boxWasUp);
    const Stored stored = LoadStored();
    CHECK_EQ(stored.pageCount, 2);
    CHECK_EQ(stored.port, layout::kPortLpt1);

    // It opens again on what is stored.
    w = mw::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    Pause(200);
    CHECK(Checked(At(w, mw::kSerial)));
    CHECK(Checked(At(w, mw::kSize20x4)));
    CHECK_EQ(e2e::Text(mw::ComboAt(w, mw::kSerialPort)), std::string("COM5"));
    Key(VK_ESCAPE);
    CHECK(mw::WaitClosed(panel.Pid()));
    panel.Kill();
    mw::ListPort(kTestPort5, nullptr);
    mw::ListPort(kTestPort12, nullptr);
    CHECK(mw::ClearValues());
}

// "Show the time in big digits while the player is stopped": ticked when nothing is stored;
// unticked with a click and OK, Save Config stores BigClock 0 and tells the player once, and
// the window opens on it unticked.
E2E_TEST(ModuleWindowBigClockSwitchIsStoredBySaveConfig) {
    ClearStored();
    REQUIRE(mw::ClearValues());
    FakePlayer player;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    player.WatchPanel(panel.Pid());
    HWND w = mw::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    Pause(200);
    HWND box = At(w, mw::kBigClock);
    REQUIRE(box != nullptr);
    CHECK_EQ(e2e::Text(box), std::string("Show the time in big digits while the player is stopped"));
    CHECK(Checked(box));
    ClickAt(w, mw::kBigClock);
    CHECK(WaitFor([&] { return !Checked(box); }, 2000));
    ClickAt(w, mw::kOk);
    CHECK(mw::WaitClosed(panel.Pid()));
    CHECK_EQ(Shown(mw::Dword("BigClock")), std::string("(none)"));  // OK alone stores nothing
    const Box saved = SaveWithMouse(main, panel.Pid());
    CHECK_EQ(saved.text, std::string(kSavedNotified));
    CHECK_EQ(Shown(mw::Dword("BigClock")), std::string("0"));
    CHECK_EQ(player.Messages().size(), 1u);
    w = mw::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    Pause(200);
    CHECK(!Checked(At(w, mw::kBigClock)));
    Key(VK_ESCAPE);
    CHECK(mw::WaitClosed(panel.Pid()));
    panel.Kill();
    CHECK(mw::ClearValues());
}

E2E_TEST(ModuleWindowRefusesBadInputWithItsMessageAndStoresNothing) {
    struct Bad {
        const char* what;
        POINT field;
        const char* typed;
        const char* box;
    };
    const char* notAPort = " is not a COM port. Choose a port from the list, or type one from COM1 to COM256.";
    const std::string com0 = std::string("\"COM0\"") + notAPort, lpt = std::string("\"lpt1\"") + notAPort,
                      com257 = std::string("\"COM257\"") + notAPort;
    const Bad cases[] = {
        {"COM0", mw::kSerialPort, "COM0", com0.c_str()},
        {"a parallel port's name", mw::kSerialPort, "lpt1", lpt.c_str()},
        {"COM257", mw::kSerialPort, "COM257", com257.c_str()},
        {"a baud rate not in the list", mw::kBaud, "12345", "The baud rate must be one of 9600, 19200, 38400, 57600 or 115200."},
        {"a start-up wait of 11 s", mw::kWait, "11", "The start-up wait must be a whole number of seconds from 0 to 10."},
    };
    ClearStored();
    REQUIRE(mw::ClearValues());
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    for (const auto& c : cases) {
        Note(c.what);
        HWND w = mw::OpenByKeys(panel.Pid(), main);
        REQUIRE(w != nullptr);
        ClickAt(w, mw::kSerial);
        CHECK(WaitFor([&] { return IsWindowEnabled(mw::ComboAt(w, mw::kSerialPort)) != 0; }, 2000));
        ReplaceField(w, c.field, c.typed);
        ClickAt(w, mw::kOk);
        const Box box = WaitBox(panel.Pid());
        CHECK(box.hwnd != nullptr);
        CHECK_EQ(box.caption, std::string("Error"));
        CHECK_EQ(box.text, std::string(c.box));
        CHECK(box.hasIcon);
        if (box.hwnd) DismissBox(box);
        CHECK(BoxGone(panel.Pid()));
        CHECK(!TopWindows(panel.Pid(), "TModuleWindow").empty());  // the window stays up
        CHECK(mw::NoValues());
        BringToFront(w);
        Key(VK_ESCAPE);
        CHECK(mw::WaitClosed(panel.Pid()));
    }
    const Box box = SaveWithMouse(main, panel.Pid());
    CHECK_EQ(box.text, std::string(kSavedAlone));
    CHECK(mw::NoValues());
    CHECK(!IsWindowVisible(Note4(main)));
    panel.Kill();
}

// The keys part as a user meets it: a serial module's keys chosen from their lists with the
// keys, stored by Save Config with the player told once; then the defaults restored and the
// keys switched off with the mouse.
E2E_TEST(ModuleWindowKeysAreChosenFromTheirListsAndStoredBySaveConfig) {
    ClearStored();
    REQUIRE(mw::ClearValues());
    mw::SetDword("Module", 1);
    FakePlayer player;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    player.WatchPanel(panel.Pid());

    HWND w = mw::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    Pause(200);
    CHECK_EQ(e2e::Text(mw::ComboAt(w, mw::kKeyPlayPause)), std::string("E"));
    CHECK_EQ(mw::Entries(mw::ComboAt(w, mw::kKeyStop)).size(), 26u);  // None and A-Y
    REQUIRE(mw::PickWithKeys(w, mw::kKeyPlayPause, "K"));
    REQUIRE(mw::PickWithKeys(w, mw::kKeyStop, "None"));
    ClickAt(w, mw::kOk);
    CHECK(mw::WaitClosed(panel.Pid()));
    CHECK(!mw::Text("MatrixOrbitalKeys"));
    const Box box = SaveWithMouse(main, panel.Pid());
    CHECK_EQ(box.caption, std::string("Update complete!"));
    CHECK_EQ(Shown(mw::Text("MatrixOrbitalKeys")), std::string("ABCDK-"));
    CHECK_EQ(Shown(mw::Text("PacketKeys")), std::string("LRUDEX"));
    CHECK_EQ(Shown(mw::Dword("Keys")), std::string("1"));
    CHECK_EQ(player.Messages().size(), 1u);

    w = mw::OpenByKeys(panel.Pid(), main);
    REQUIRE(w != nullptr);
    Pause(200);
    CHECK_EQ(e2e::Text(mw::ComboAt(w, mw::kKeyPlayPause)), std::string("K"));
    ClickAt(w, mw::kRestoreKeys);
    CHECK(WaitFor([&] { return e2e::Text(mw::ComboAt(w, mw::kKeyPlayPause)) == "E"; }, 2000));
    ClickAt(w, mw::kKeysOn);
    CHECK(WaitFor([&] { return !IsWindowEnabled(mw::ComboAt(w, mw::kKeyNext)); }, 2000));
    ClickAt(w, mw::kOk);
    CHECK(mw::WaitClosed(panel.Pid()));
    SaveWithMouse(main, panel.Pid());
    CHECK_EQ(Shown(mw::Dword("Keys")), std::string("0"));
    CHECK_EQ(Shown(mw::Text("MatrixOrbitalKeys")), std::string("ABCDK-"));  // the greyed map stays as stored
    CHECK_EQ(player.Messages().size(), 2u);
    panel.Kill();
    CHECK(mw::ClearValues());
}
