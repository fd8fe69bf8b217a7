// The module window: what it shows of the stored module values, what OK accepts and refuses,
// and how the configuration window stores the accepted values with the layout, notifies the
// player once, names the module on the preview's port line and notes the unused delays of a
// four-row module.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/CustomPortDlg.h"
#include "forms/DisplayPreview.h"
#include "forms/ModuleWindow.h"
#include "forms/Winampform.h"
#include "layout/settings.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::EventLog;
using testing_support::FakePlatform;
using testing_support::ScriptedHost;

using Value = std::pair<uint32_t, std::vector<uint8_t>>;
Value Dword(uint32_t v) { return {4, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}}; }
Value Text(const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return {1, bytes};
}

struct ModuleWindowTest : ::testing::Test {
    EventLog log;
    FakePlatform platform{&log};
    ScriptedHost host{&log};
    ui::Application app{host};
    std::optional<forms::Tfvarlo> fvarlo;
    forms::TCustomPortDialog dialog{app};

    // Builds the configuration window over what the registry holds by then.
    forms::Tfvarlo& Build() {
        fvarlo.emplace(app, platform, "www.vantrel.example");
        fvarlo->SetPortDialog(&dialog);
        log.clear();
        return *fvarlo;
    }
    // View > Display Module..., with the user's part in the window.
    void Open(std::function<void(forms::TModuleWindow&)> user) {
        host.modalScripts.push_back([user](ui::Form& f) { user(static_cast<forms::TModuleWindow&>(f)); });
        fvarlo->UserClick(fvarlo->ModuleMenuItem);
    }
    forms::ModuleValues Stored() { return forms::StoredModuleValues(platform); }
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& w : platform.valueWrites) names.push_back(w.name);
        return names;
    }
};

void ChooseSerial(forms::TModuleWindow& w, const char* port, const char* baud) {
    w.UserClick(w.SerialButton);
    w.UserEdit(w.SerialPortBox, port);
    w.UserEdit(w.BaudBox, baud);
}

// What the window shows for what is stored; a value out of range or of another type shows
// its default, as the plugin reads it.
TEST_F(ModuleWindowTest, ShowsTheStoredValuesAsThePluginReadsThem) {
    struct Case {
        const char* what;
        std::map<std::string, Value> stored;
        const char* size;  // the checked size radio's caption
        bool serial;
        const char* port;
        const char* baud;
        const char* wait;
        const char* multiplier;
    } cases[] = {
        {"nothing stored", {}, "16 x 2", false, "COM1", "19200", "2 ", "1 "},
        {"a 20 x 4 serial module on com12",
         {{"Columns", Dword(20)}, {"Rows", Dword(4)}, {"Module", Dword(1)}, {"SerialPort", Text("com12")},
          {"BaudRate", Dword(115200)}, {"StartupWaitMs", Dword(0)}, {"DelayMultiplier", Dword(8)}},
         "20 x 4", true, "COM12", "115200", "0 ", "8 "},
        {"16 x 4 parallel, slow", {{"Rows", Dword(4)}, {"DelayMultiplier", Dword(16)}, {"StartupWaitMs", Dword(10000)}},
         "16 x 4", false, "COM1", "19200", "10", "16"},
        {"out of range and of other types",
         {{"Rows", Dword(3)}, {"Module", Dword(2)}, {"SerialPort", Text("COM0")}, {"BaudRate", Dword(12345)},
          {"StartupWaitMs", Dword(10001)}, {"DelayMultiplier", Text("4")}, {"Columns", Dword(41)}},
         "16 x 2", false, "COM1", "19200", "2 ", "1 "},
        {"a width of its own", {{"Columns", Dword(24)}}, "24 x 2 (as stored)", false, "COM1", "19200", "2 ", "1 "},
    };
    platform.playerWindow = 0x77;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform.pluginValues = c.stored;
        platform.serialPorts = {"COM1", "COM3", "COM12"};
        Build();
        bool ran = false;
        Open([&](forms::TModuleWindow& w) {
            ran = true;
            std::vector<std::string> checked;
            for (ui::RadioButton* r : {&w.Size16x2, &w.Size20x2, &w.Size16x4, &w.Size20x4, &w.SizeStored})
                if (r->Checked()) checked.push_back(r->Caption());
            EXPECT_EQ(checked, std::vector<std::string>{c.size});
            EXPECT_EQ(w.SizeStored.Visible(), std::string(c.size).find("stored") != std::string::npos);
            EXPECT_EQ(w.SerialButton.Checked(), c.serial);
            EXPECT_EQ(w.ParallelButton.Checked(), !c.serial);
            EXPECT_EQ(w.SerialPortBox.Text(), c.port);
            EXPECT_EQ(w.SerialPortBox.Items(), platform.serialPorts) << "the system's ports to pick from";
            EXPECT_EQ(w.BaudBox.Text(), c.baud);
            EXPECT_EQ(w.BaudBox.Items(), (std::vector<std::string>{"9600", "19200", "38400", "57600", "115200"}));
            EXPECT_EQ(w.WaitEdit.Text(), c.wait);
            EXPECT_EQ(w.MultiplierEdit.Text(), c.multiplier);
            // What the chosen kind does not use is greyed.
            for (ui::Control* s : {static_cast<ui::Control*>(&w.SerialPortBox), static_cast<ui::Control*>(&w.BaudBox),
                                   static_cast<ui::Control*>(&w.WaitEdit)})
                EXPECT_EQ(s->Enabled(), c.serial) << s->Name();
            EXPECT_EQ(w.MultiplierEdit.Enabled(), !c.serial);
            // OK on what is shown changes nothing.
            w.UserClick(w.OkButton);
        });
        EXPECT_TRUE(ran);
        EXPECT_TRUE(host.boxes.empty());
        fvarlo->UserClick(fvarlo->Button1);
        EXPECT_TRUE(platform.valueWrites.empty()) << "nothing was changed, nothing is written";
        EXPECT_EQ(platform.sent.size(), 1u);
        host.boxes.clear();
        platform.sent.clear();
    }
}

// The user's path: a serial module on COM5 at 19200, OK, Save Config.
TEST_F(ModuleWindowTest, SerialModuleIsStoredWithTheLayoutThenThePlayerIsToldOnce) {
    platform.playerWindow = 0x77;
    platform.serialPorts = {"COM1", "COM5"};
    Build();
    Open([](forms::TModuleWindow& w) {
        ChooseSerial(w, " com5 ", "19200");
        EXPECT_TRUE(w.SerialPortBox.Enabled());
        EXPECT_FALSE(w.MultiplierEdit.Enabled());
        w.UserClick(w.Size20x4);
        w.UserClick(w.OkButton);
    });
    EXPECT_TRUE(platform.valueWrites.empty()) << "the window's OK stores nothing by itself";
    EXPECT_TRUE(fvarlo->FourRowNote.Visible());

    fvarlo->UserClick(fvarlo->Button1);

    forms::ModuleValues want;
    want.columns = 20;
    want.rows = 4;
    want.module = layout::kSerialModule;
    want.serialPort = "COM5";
    want.baudRate = 19200;
    want.startupWaitMs = 2000;
    want.delayMultiplier = 1;
    EXPECT_EQ(Stored(), want);
    EXPECT_EQ(Written(), (std::vector<std::string>{"Columns", "Rows", "Module", "SerialPort", "BaudRate",
                                                   "StartupWaitMs", "DelayMultiplier", "CommandSet", "Keys",
                                                   "MatrixOrbitalKeys", "PacketKeys", "BigClock"}));
    const auto port = std::find_if(platform.valueWrites.begin(), platform.valueWrites.end(),
                                   [](const auto& w) { return w.name == "SerialPort"; });
    ASSERT_NE(port, platform.valueWrites.end());
    EXPECT_EQ(port->type, layout::kTypeString);
    EXPECT_EQ(port->data, (std::vector<uint8_t>{'C', 'O', 'M', '5', 0}));
    // The layout first and its read-back, then the module's values, then one message.
    const auto at = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
    EXPECT_LT(at("SaveRegistry"), at("WritePluginValue Columns"));
    EXPECT_LT(at("WritePluginValue PacketKeys"), at("SendMessage"));
    ASSERT_EQ(platform.sent.size(), 1u);
    EXPECT_EQ(platform.sent[0].message, platform.registeredMessage);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Update complete!");

    // A second save with nothing new writes nothing more.
    platform.valueWrites.clear();
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_TRUE(platform.valueWrites.empty());
    EXPECT_EQ(platform.sent.size(), 2u);
}

struct Refusal {
    const char* name;
    const char* port;
    const char* baud;
    const char* wait;  // nullptr: left as shown
    const char* box;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

constexpr const char* kBaudRefused = "The baud rate must be one of 9600, 19200, 38400, 57600 or 115200.";
constexpr const char* kWaitRefused = "The start-up wait must be a whole number of seconds from 0 to 10.";

class Refused : public ModuleWindowTest, public ::testing::WithParamInterface<Refusal> {};

// Bad input: the "Error" box, the window stays up with what the user typed, and nothing is
// stored, not even at the next Save Config.
TEST_P(Refused, BadInputIsRefusedInTheWindowAndNothingIsStored) {
    const auto& r = GetParam();
    Build();
    int resultAfterOk = -1;
    Open([&](forms::TModuleWindow& w) {
        ChooseSerial(w, r.port, r.baud);
        if (r.wait) w.WaitEdit.SetText(r.wait);
        w.UserClick(w.OkButton);
        resultAfterOk = w.ModalResult();
        EXPECT_EQ(w.SerialPortBox.Text(), r.port) << "the user's text stays";
        w.UserClick(w.CancelButton);
    });
    EXPECT_EQ(resultAfterOk, ui::mrNone) << "the window stays up";
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_EQ(host.boxes[0].style, ui::kMbIconError);
    EXPECT_EQ(host.boxes[0].text, r.box);
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_TRUE(platform.valueWrites.empty());
    EXPECT_EQ(fvarlo->ModuleShown(), Stored());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Refused,
    ::testing::Values(
        Refusal{"COM0", "COM0", "19200", nullptr, "\"COM0\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256."},
        Refusal{"COM257", "COM257", "19200", nullptr, "\"COM257\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256."},
        Refusal{"LeadingZero", "COM05", "19200", nullptr, "\"COM05\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256."},
        Refusal{"Parallel", "LPT1", "19200", nullptr, "\"LPT1\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256."},
        Refusal{"InnerBlank", "COM 5", "19200", nullptr, "\"COM 5\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256."},
        Refusal{"NoPort", "", "19200", nullptr, "\"\" is not a COM port. Choose a port from the list, or type one from COM1 to COM256."},
        Refusal{"BaudNotInList", "COM3", "12345", nullptr, kBaudRefused},
        Refusal{"BaudBlank", "COM3", "", nullptr, kBaudRefused},
        Refusal{"BaudWithText", "COM3", "9600 baud", nullptr, kBaudRefused},
        Refusal{"WaitAboveTen", "COM3", "9600", "11", kWaitRefused},
        Refusal{"WaitBlank", "COM3", "9600", "  ", kWaitRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleWindowTest, AcceptedInputIsNormalisedAndKeptUnlessChanged) {
    // A wait of 2.5 s set in the registry shows as 3 and stays 2500 while the field is not
    // touched; a typed 10 is the highest, a typed 0 the lowest.
    platform.pluginValues = {{"StartupWaitMs", Dword(2500)}, {"Module", Dword(1)}, {"Columns", Dword(24)}};
    Build();
    Open([](forms::TModuleWindow& w) {
        EXPECT_EQ(w.WaitEdit.Text(), "3 ");
        w.UserEdit(w.SerialPortBox, "com256");
        w.UserClick(w.OkButton);
    });
    EXPECT_EQ(fvarlo->ModuleShown().serialPort, "COM256");
    EXPECT_EQ(fvarlo->ModuleShown().startupWaitMs, 2500);
    EXPECT_EQ(fvarlo->ModuleShown().columns, 24) << "a width of its own stays unless a size is chosen";
    for (const auto& [typed, ms] : {std::pair{"10", 10000}, std::pair{"0 ", 0}}) {
        Open([typed = typed](forms::TModuleWindow& w) {
            w.WaitEdit.SetText(typed);
            w.UserClick(w.OkButton);
        });
        EXPECT_EQ(fvarlo->ModuleShown().startupWaitMs, ms);
    }
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ModuleWindowTest, ParallelModuleTakesAMultiplierFrom1To16AndIgnoresTheGreyedSerialFields) {
    Build();
    for (const char* bad : {"0 ", "17", "  "}) {
        Open([bad](forms::TModuleWindow& w) {
            w.MultiplierEdit.SetText(bad);
            w.UserClick(w.OkButton);
            EXPECT_EQ(w.ModalResult(), ui::mrNone);
            w.UserClick(w.CancelButton);
        });
        ASSERT_EQ(host.boxes.size(), 1u) << bad;
        EXPECT_EQ(host.boxes[0].text, "The delay multiplier must be a whole number from 1 to 16.");
        host.boxes.clear();
    }
    Open([](forms::TModuleWindow& w) {
        // Typed while serial, then back to parallel: the serial fields are not asked.
        ChooseSerial(w, "nonsense", "1");
        w.UserClick(w.ParallelButton);
        EXPECT_FALSE(w.SerialPortBox.Enabled());
        w.MultiplierEdit.SetText("4");
        w.UserClick(w.OkButton);
    });
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(fvarlo->ModuleShown().delayMultiplier, 4);
    EXPECT_EQ(fvarlo->ModuleShown().serialPort, "COM1") << "the stored port stays";
    EXPECT_FALSE(fvarlo->ModuleShown().Serial());
}

TEST_F(ModuleWindowTest, CancelAndTheCloseBoxKeepNothing) {
    Build();
    Open([](forms::TModuleWindow& w) {
        ChooseSerial(w, "COM7", "9600");
        w.UserClick(w.CancelButton);
    });
    Open([](forms::TModuleWindow& w) {
        EXPECT_FALSE(w.SerialButton.Checked()) << "opens on what is stored again";
        ChooseSerial(w, "COM7", "9600");
        w.UserClose();
    });
    EXPECT_FALSE(fvarlo->ModuleShown().Serial());
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_TRUE(platform.valueWrites.empty());
}

// "Show the time in big digits while the player is stopped": on when nothing is stored, as
// stored otherwise (a value out of range counts as on); unticked and OK it goes with Save
// Config, which tells the player once.
TEST_F(ModuleWindowTest, BigClockSwitchIsShownAndStoredWithTheLayout) {
    struct Case {
        const char* what;
        std::map<std::string, Value> stored;
        bool checked;
    } cases[] = {{"nothing stored", {}, true},
                 {"0", {{"BigClock", Dword(0)}}, false},
                 {"1", {{"BigClock", Dword(1)}}, true},
                 {"2", {{"BigClock", Dword(2)}}, true},
                 {"REG_SZ", {{"BigClock", Text("0")}}, true}};
    for (const auto& c : cases) {
        platform.pluginValues = c.stored;
        Build();
        Open([&](forms::TModuleWindow& w) {
            EXPECT_EQ(c.checked, w.BigClockCheckBox.Checked()) << c.what;
            EXPECT_EQ("Show the time in big digits while the player is stopped", w.BigClockCheckBox.Caption());
            w.UserClick(w.CancelButton);
        });
    }

    platform.pluginValues = {};
    platform.playerWindow = 0x77;
    Build();
    Open([](forms::TModuleWindow& w) {
        w.UserClick(w.BigClockCheckBox);
        w.UserClick(w.OkButton);
    });
    EXPECT_FALSE(fvarlo->ModuleShown().bigClock);
    EXPECT_TRUE(platform.valueWrites.empty()) << "OK stores nothing by itself";
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_FALSE(Stored().bigClock);
    const auto big = std::find_if(platform.valueWrites.begin(), platform.valueWrites.end(),
                                  [](const auto& w) { return w.name == "BigClock"; });
    ASSERT_NE(big, platform.valueWrites.end());
    EXPECT_EQ(big->type, layout::kTypeDword);
    EXPECT_EQ(big->data, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(platform.sent.size(), 1u) << "the player is told once";
}

// The accepted values reopen as they were left, before and after the save.
TEST_F(ModuleWindowTest, ReopensOnWhatWasAccepted) {
    Build();
    Open([](forms::TModuleWindow& w) {
        ChooseSerial(w, "COM9", "57600");
        w.UserClick(w.OkButton);
    });
    for (int round = 0; round < 2; ++round) {
        Open([](forms::TModuleWindow& w) {
            EXPECT_TRUE(w.SerialButton.Checked());
            EXPECT_EQ(w.SerialPortBox.Text(), "COM9");
            EXPECT_EQ(w.BaudBox.Text(), "57600");
            w.UserClick(w.CancelButton);
        });
        fvarlo->UserClick(fvarlo->Button1);
    }
    EXPECT_EQ(Stored().baudRate, 57600);
}

// A refused layout stores no module values either; a store that does not keep them says so
// and the player is not told.
TEST_F(ModuleWindowTest, ModuleValuesGoOnlyWithAStoredLayout) {
    platform.playerWindow = 0x77;
    Build();
    Open([](forms::TModuleWindow& w) {
        ChooseSerial(w, "COM4", "38400");
        w.UserClick(w.OkButton);
    });
    fvarlo->Page1Delay.SetText("0");
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_TRUE(platform.saves.empty());
    EXPECT_TRUE(platform.valueWrites.empty());
    fvarlo->Page1Delay.SetText("5");
    host.boxes.clear();

    platform.writesKept = false;
    fvarlo->UserClick(fvarlo->Button3);
    EXPECT_EQ(platform.saves.size(), 1u);
    EXPECT_FALSE(platform.valueWrites.empty());
    EXPECT_TRUE(platform.sent.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_NE(host.boxes[0].text.find("could not be stored"), std::string::npos);
    EXPECT_FALSE(host.terminated) << "Save Config && Close stays open";
    EXPECT_TRUE(fvarlo->ModuleShown().Serial()) << "the window keeps what the user chose";
}

// A user who never opens the window: the note stays hidden and nothing but the layout is
// written.
TEST_F(ModuleWindowTest, NeverOpenedWritesNothingOfItsOwn) {
    Build();
    EXPECT_FALSE(fvarlo->FourRowNote.Visible());
    fvarlo->UserClick(fvarlo->Button3);
    EXPECT_EQ(platform.saves.size(), 1u);
    EXPECT_TRUE(platform.valueWrites.empty());
    EXPECT_TRUE(host.modalRuns.empty());
}

TEST_F(ModuleWindowTest, FourRowNoteFollowsTheChosenSizeAndTheDelaysStay) {
    platform.pluginValues = {{"Rows", Dword(4)}, {"Columns", Dword(20)}};
    Build();
    EXPECT_TRUE(fvarlo->FourRowNote.Visible()) << "stored four rows";
    const std::string delay1 = fvarlo->Page1Delay.Text(), delay2 = fvarlo->Page2Delay.Text();
    const auto choose = [&](const char* size) {
        Open([size](forms::TModuleWindow& w) {
            w.UserClick(w.Get<ui::RadioButton>(size));
            w.UserClick(w.OkButton);
        });
    };
    choose("Size20x2");
    EXPECT_FALSE(fvarlo->FourRowNote.Visible());
    choose("Size16x4");
    EXPECT_TRUE(fvarlo->FourRowNote.Visible());
    EXPECT_EQ(fvarlo->Page1Delay.Text(), delay1);
    EXPECT_EQ(fvarlo->Page2Delay.Text(), delay2);
    EXPECT_TRUE(fvarlo->Page1Delay.Enabled());
}

// The preview's port line names a serial module; a parallel one keeps the port's text.
TEST_F(ModuleWindowTest, PreviewPortLineNamesTheModule) {
    platform.pluginValues = {{"DisplayStatus", Text("Stopped")}};
    Build();
    EXPECT_EQ(fvarlo->PortShown(), "Port: LPT1 (0x378); plugin: Stopped");
    Open([](forms::TModuleWindow& w) {
        ChooseSerial(w, "COM5", "19200");
        w.UserClick(w.Size20x4);
        w.UserClick(w.OkButton);
    });
    EXPECT_EQ(fvarlo->PortShown(), "Module: 20 x 4 serial on COM5 at 19200 baud; plugin: Stopped");
    fvarlo->UserClick(fvarlo->PreviewMenuItem);
    ASSERT_NE(fvarlo->Preview(), nullptr);
    EXPECT_EQ(fvarlo->Preview()->PortLabel.Caption(), "Module: 20 x 4 serial on COM5 at 19200 baud; plugin: Stopped");
    Open([](forms::TModuleWindow& w) {
        w.UserClick(w.ParallelButton);
        w.UserClick(w.OkButton);
    });
    EXPECT_EQ(fvarlo->PortShown(), "Port: LPT1 (0x378); plugin: Stopped");
}

// The command set of a serial module: greyed with the parallel port, shown as stored (a value
// out of range as the Matrix Orbital default), stored by Save Config, named on the port line.
TEST_F(ModuleWindowTest, TheCommandSetIsChosenShownAndStored) {
    platform.playerWindow = 0x77;
    platform.pluginValues = {{"CommandSet", Dword(7)}, {"DisplayStatus", Text("Stopped")}};
    Build();
    Open([](forms::TModuleWindow& w) {
        EXPECT_TRUE(w.MatrixOrbitalButton.Checked()) << "7 reads as the default";
        EXPECT_FALSE(w.PacketButton.Enabled()) << "greyed for the parallel port";
        ChooseSerial(w, "COM3", "115200");
        EXPECT_TRUE(w.PacketButton.Enabled());
        w.UserClick(w.PacketButton);
        w.UserClick(w.OkButton);
    });
    EXPECT_EQ(fvarlo->PortShown(), "Module: 16 x 2 serial on COM3 at 115200 baud (Crystalfontz packet); plugin: Stopped");
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_EQ(layout::kCrystalfontzPacket, Stored().commandSet);
    ASSERT_EQ(platform.sent.size(), 1u) << "the player told once";
    Build();
    Open([](forms::TModuleWindow& w) {
        EXPECT_TRUE(w.PacketButton.Checked());
        EXPECT_FALSE(w.MatrixOrbitalButton.Checked());
        w.UserClick(w.MatrixOrbitalButton);
        w.UserClick(w.OkButton);
    });
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_EQ(layout::kMatrixOrbital, Stored().commandSet);
}

TEST(SerialPortName, TakesCom1ToCom256InAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "COM1"}, {"com1", "COM1"}, {"Com10", "COM10"}, {"cOm256", "COM256"}, {"COM99", "COM99"},
        {"COM0", nullptr}, {"COM257", nullptr}, {"COM1000", nullptr}, {"COM", nullptr}, {"COM01", nullptr},
        {"COM1 ", nullptr}, {" COM1", nullptr}, {"COMA", nullptr}, {"LPT1", nullptr}, {"CON1", nullptr},
        {"", nullptr}, {"\\\\.\\COM3", nullptr}, {"COM-1", nullptr}, {"C0M1", nullptr},
    };
    for (const auto& [text, want] : cases) {
        const auto got = layout::SerialPortName(text);
        EXPECT_EQ(got.has_value(), want != nullptr) << text;
        if (got && want) {
            EXPECT_EQ(*got, want) << text;
        }
    }
    // The rates the README lists, and their neighbours.
    for (uint32_t rate : {9600u, 19200u, 38400u, 57600u, 115200u}) EXPECT_TRUE(layout::IsBaudRate(rate)) << rate;
    for (uint32_t rate : {0u, 300u, 4800u, 9599u, 14400u, 19201u, 28800u, 56000u, 76800u, 115201u, 230400u})
        EXPECT_FALSE(layout::IsBaudRate(rate)) << rate;
}

// The keys part: the six actions' keys (previous, next, volume up, volume down, play/pause,
// stop), a Matrix Orbital module's by letter, a packet module's by name; the defaults as the
// README gives them.
std::vector<std::string> KeysShown(forms::TModuleWindow& w) {
    std::vector<std::string> keys;
    for (ui::ComboBox* b : {&w.KeyPreviousBox, &w.KeyNextBox, &w.KeyVolumeUpBox, &w.KeyVolumeDownBox, &w.KeyPlayPauseBox,
                            &w.KeyStopBox})
        keys.push_back(b->Text());
    return keys;
}
using Keys = std::vector<std::string>;
const Keys kLetterDefaults{"A", "B", "C", "D", "E", "F"};
const Keys kNamedDefaults{"Left", "Right", "Up", "Down", "Enter", "Exit"};

void ChooseKeys(forms::TModuleWindow& w, const Keys& keys) {
    ui::ComboBox* boxes[] = {&w.KeyPreviousBox, &w.KeyNextBox, &w.KeyVolumeUpBox, &w.KeyVolumeDownBox, &w.KeyPlayPauseBox, &w.KeyStopBox};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& items = boxes[i]->Items();
        const auto at = std::find(items.begin(), items.end(), keys[i]);
        if (at != items.end())
            w.UserPick(*boxes[i], static_cast<int>(at - items.begin()));
        else
            w.UserEdit(*boxes[i], keys[i]);
    }
}

TEST_F(ModuleWindowTest, ShowsTheStoredKeysOfTheModulesCommandSet) {
    Keys letters{"None"};
    for (char c = 'A'; c <= 'Y'; ++c) letters.push_back(std::string(1, c));
    const Keys names{"None", "Up", "Down", "Left", "Right", "Enter", "Exit"};
    const struct Case {
        const char* what;
        std::map<std::string, Value> stored;
        Keys shown, items;
        bool on, enabled;
    } cases[] = {
        {"nothing stored but a serial module", {{"Module", Dword(1)}}, kLetterDefaults, letters, true, true},
        {"a packet module", {{"Module", Dword(1)}, {"CommandSet", Dword(1)}}, kNamedDefaults, names, true, true},
        {"a map of its own", {{"Module", Dword(1)}, {"MatrixOrbitalKeys", Text("Y-AK-B")}, {"PacketKeys", Text("EXLRUD")}},
         {"Y", "None", "A", "K", "None", "B"}, letters, true, true},
        {"the packet map of its own", {{"Module", Dword(1)}, {"CommandSet", Dword(1)}, {"PacketKeys", Text("EXLR-D")}},
         {"Enter", "Exit", "Left", "Right", "None", "Down"}, names, true, true},
        {"a key twice reads as the defaults", {{"Module", Dword(1)}, {"MatrixOrbitalKeys", Text("ABCDEA")}}, kLetterDefaults, letters, true, true},
        {"a letter past Y", {{"Module", Dword(1)}, {"MatrixOrbitalKeys", Text("ZBCDEF")}}, kLetterDefaults, letters, true, true},
        {"a map of another type", {{"Module", Dword(1)}, {"MatrixOrbitalKeys", Dword(7)}}, kLetterDefaults, letters, true, true},
        {"the keys off", {{"Module", Dword(1)}, {"Keys", Dword(0)}}, kLetterDefaults, letters, false, false},
        {"a parallel module has no keys", {}, kLetterDefaults, letters, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.pluginValues = c.stored;
        Build();
        Open([&](forms::TModuleWindow& w) {
            EXPECT_EQ(KeysShown(w), c.shown);
            EXPECT_EQ(w.KeyStopBox.Items(), c.items);
            EXPECT_EQ(w.KeysOnBox.Checked(), c.on);
            EXPECT_EQ(w.KeysOnBox.Enabled(), c.stored.count("Module") > 0);
            EXPECT_EQ(w.KeyPreviousBox.Enabled(), c.enabled);
            EXPECT_EQ(w.Get<ui::Control>("KeyStopLabel").Enabled(), c.enabled);
            EXPECT_EQ(w.RestoreKeysButton.Enabled(), c.enabled);
            w.UserClick(w.OkButton);
        });
        EXPECT_TRUE(host.boxes.empty());
        host.boxes.clear();
    }
}

// The user's path: new keys, OK, Save Config; stored as the plugin reads them, the player told
// once, the other family's map left as it was.
TEST_F(ModuleWindowTest, ChangedKeysAreStoredWithTheOtherModuleValues) {
    const struct Case {
        const char* what;
        std::map<std::string, Value> stored;
        Keys chosen;
        const char* name;         // the map written
        std::string stored_map;   // as the registry holds it
        const char* other;        // the other map
        std::string other_map;
    } cases[] = {
        {"Matrix Orbital letters", {{"Module", Dword(1)}}, {"K", "L", "None", "d", " Y ", "A"}, "MatrixOrbitalKeys", "KL-DYA",
         "PacketKeys", "LRUDEX"},
        {"packet keys by name, in any case", {{"Module", Dword(1)}, {"CommandSet", Dword(1)}},
         {"Exit", "enter", "Down", "Up", "None", "LEFT"}, "PacketKeys", "XEDU-L", "MatrixOrbitalKeys", "ABCDEF"},
    };
    platform.playerWindow = 0x77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.pluginValues = c.stored;
        platform.valueWrites.clear();
        platform.sent.clear();
        Build();
        Open([&](forms::TModuleWindow& w) {
            ChooseKeys(w, c.chosen);
            w.UserClick(w.OkButton);
        });
        EXPECT_TRUE(platform.valueWrites.empty()) << "the window's OK stores nothing by itself";
        fvarlo->UserClick(fvarlo->Button1);
        EXPECT_EQ(platform.pluginValues[c.name], Text(c.stored_map));
        EXPECT_EQ(platform.pluginValues[c.other], Text(c.other_map));
        EXPECT_EQ(platform.pluginValues["Keys"], Dword(1));
        EXPECT_EQ(platform.sent.size(), 1u);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].caption, "Update complete!");
        host.boxes.clear();
        Open([&](forms::TModuleWindow& w) {
            const Keys again = KeysShown(w);
            EXPECT_EQ(again[0], c.chosen[0]) << "reopens on what was stored";
            w.UserClick(w.CancelButton);
        });
    }
}

TEST_F(ModuleWindowTest, KeysOffRestoreDefaultsAndTheGreyedMap) {
    platform.pluginValues = {{"Module", Dword(1)}, {"MatrixOrbitalKeys", Text("KLMNOP")}};
    Build();
    // Off: the map greys and stays as stored, whatever its boxes hold.
    Open([](forms::TModuleWindow& w) {
        w.UserClick(w.KeysOnBox);
        EXPECT_FALSE(w.KeyNextBox.Enabled());
        EXPECT_FALSE(w.RestoreKeysButton.Enabled());
        w.KeyNextBox.SetText("nonsense");
        w.UserClick(w.OkButton);
    });
    EXPECT_TRUE(host.boxes.empty());
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_EQ(platform.pluginValues["Keys"], Dword(0));
    EXPECT_EQ(platform.pluginValues["MatrixOrbitalKeys"], Text("KLMNOP"));
    host.boxes.clear();
    // On again, and the defaults restored.
    Open([](forms::TModuleWindow& w) {
        EXPECT_FALSE(w.KeysOnBox.Checked());
        w.UserClick(w.KeysOnBox);
        EXPECT_TRUE(w.KeyNextBox.Enabled());
        EXPECT_EQ(KeysShown(w), (Keys{"K", "L", "M", "N", "O", "P"}));
        w.UserClick(w.RestoreKeysButton);
        EXPECT_EQ(KeysShown(w), kLetterDefaults);
        w.UserClick(w.OkButton);
    });
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_EQ(platform.pluginValues["Keys"], Dword(1));
    EXPECT_EQ(platform.pluginValues["MatrixOrbitalKeys"], Text("ABCDEF"));
    // A parallel module has no keys: its part is greyed and what is stored stays.
    platform.valueWrites.clear();
    Open([](forms::TModuleWindow& w) {
        w.UserClick(w.ParallelButton);
        EXPECT_FALSE(w.KeysOnBox.Enabled());
        EXPECT_FALSE(w.KeyStopBox.Enabled());
        w.KeyStopBox.SetText("A");
        w.UserClick(w.OkButton);
    });
    fvarlo->UserClick(fvarlo->Button1);
    EXPECT_EQ(platform.pluginValues["MatrixOrbitalKeys"], Text("ABCDEF"));
}

// A map that makes no sense is refused in the window, which stays up; nothing is stored.
TEST_F(ModuleWindowTest, AKeyTwiceOrANameOfNoKeyIsRefused) {
    const struct Case {
        const char* what;
        std::map<std::string, Value> stored;
        Keys chosen;
        const char* box;
    } cases[] = {
        {"a letter twice", {{"Module", Dword(1)}}, {"A", "B", "C", "D", "A", "F"},
         "A is the key of both Previous track and Play/pause. Choose another key for one of them."},
        {"a letter past Y", {{"Module", Dword(1)}}, {"A", "B", "C", "Z"},
         "\"Z\" is not a key of the module. Choose the key for Volume down from the list."},
        {"a packet key twice", {{"Module", Dword(1)}, {"CommandSet", Dword(1)}}, {"Left", "Right", "Up", "Down", "Enter", "left"},
         "Left is the key of both Previous track and Stop. Choose another key for one of them."},
        {"a letter for a packet module", {{"Module", Dword(1)}, {"CommandSet", Dword(1)}}, {"A"},
         "\"A\" is not a key of the module. Choose the key for Previous track from the list."},
        {"nothing", {{"Module", Dword(1)}}, {"A", ""},
         "\"\" is not a key of the module. Choose the key for Next track from the list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.pluginValues = c.stored;
        Build();
        int result = -1;
        Open([&](forms::TModuleWindow& w) {
            ChooseKeys(w, c.chosen);
            w.UserClick(w.OkButton);
            result = w.ModalResult();
            w.UserClick(w.CancelButton);
        });
        EXPECT_EQ(result, ui::mrNone) << "the window stays up";
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].caption, "Error");
        EXPECT_EQ(host.boxes[0].text, c.box);
        host.boxes.clear();
        fvarlo->UserClick(fvarlo->Button1);
        EXPECT_TRUE(platform.valueWrites.empty());
        host.boxes.clear();
    }
}

}  // namespace
