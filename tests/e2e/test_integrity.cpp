// Saves that must not report success when nothing usable was stored, and a player that
// never answers, which must not stop the panel.
#include <windows.h>

#include <string>

#include "tests/e2e/driver/e2e.h"
#include "tests/e2e/driver/kit_settings.h"

using namespace e2e;
using namespace e2e::settings;

namespace {

constexpr const char* kStored = "Registry has been updated with new settings.";
constexpr const char* kNotified =
    "Registry has been updated with new settings.\nThe QUil WinAMP Plugin has been notified.";
constexpr const char* kNoAnswer =
    "Registry has been updated with new settings.\nWinAMP did not answer, so the plugin has not been told; it reads "
    "the new settings when WinAMP is started again.";
constexpr const char* kNotStored =
    "The settings could not be stored: the plugin library does not give them back. The window keeps them; nothing "
    "has been changed.";
constexpr const char* kNoAddress =
    "The Other parallel port has no address yet. Choose Other in the port list again and enter the port's I/O "
    "address in hexadecimal.";
constexpr const char* kStoreKey = "Software\\Vantrel\\QUIL\\QUIL_MP3";

// Gives everyone the access `mask` to the store's key, and nothing else.
bool SetStoreAccess(REGSAM mask) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kStoreKey, 0, nullptr, 0, WRITE_DAC, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    bool ok = false;
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        alignas(DWORD) unsigned char aclBytes[256];
        auto* acl = reinterpret_cast<PACL>(aclBytes);
        SECURITY_DESCRIPTOR sd;
        ok = InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, mask, everyone) &&
             InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) &&
             RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
        FreeSid(everyone);
    }
    RegCloseKey(key);
    return ok;
}

// The store's key readable only while it lives; full access again afterwards, whatever happened.
struct ReadOnlyStore {
    bool set = SetStoreAccess(KEY_READ);
    ~ReadOnlyStore() { SetStoreAccess(KEY_ALL_ACCESS); }
};

// A window of the player's class whose thread handles "QUIL_Config" slowly, or, hung, sleeps
// without taking any message until the test wakes it.
class ScriptedPlayer {
public:
    enum Mode { kSlow, kHung };
    ScriptedPlayer(Mode mode, DWORD handleMs) : mode_(mode), handleMs_(handleMs) {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        wake_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &ScriptedPlayer::Main, this, 0, &threadId_);
        WaitForSingleObject(ready_, 5000);
    }
    ~ScriptedPlayer() {
        SetEvent(wake_);
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        if (WaitForSingleObject(thread_, 10000) != WAIT_OBJECT_0) TerminateThread(thread_, 1);
        CloseHandle(thread_);
        CloseHandle(wake_);
        CloseHandle(ready_);
    }
    bool Handled() const { return handled_ != 0; }
    bool BoxWasUpWhenHandled() const { return boxUp_ != 0; }
    void WatchPanel(DWORD pid) { panelPid_ = pid; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ScriptedPlayer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && msg == self->message_) {
            Sleep(self->handleMs_);
            self->boxUp_ = self->panelPid_ && !TopWindows(self->panelPid_, "#32770", false).empty();
            self->handled_ = 1;
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    static DWORD WINAPI Main(void* p) {
        auto* self = static_cast<ScriptedPlayer*>(p);
        self->message_ = RegisterWindowMessageA("QUIL_Config");
        HWND hwnd = CreatePlayerWindow(&ScriptedPlayer::Proc, self);
        SetEvent(self->ready_);
        if (self->mode_ == kHung) {
            // No message is taken: a sleeping thread, woken by the test at its end (bounded).
            WaitForSingleObject(self->wake_, 120000);
        } else {
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        }
        DestroyPlayerWindow(hwnd);
        return 0;
    }

    Mode mode_;
    DWORD handleMs_;
    HANDLE ready_ = nullptr, wake_ = nullptr, thread_ = nullptr;
    DWORD threadId_ = 0;
    UINT message_ = 0;
    volatile LONG handled_ = 0, boxUp_ = 0;
    volatile DWORD panelPid_ = 0;
};

// Clicks a content radio and waits until the window shows it checked.
bool Choose(HWND main, int column, int row) {
    BringToFront(main);
    ClickAt(main, ContentPoint(column, row));
    return WaitFor([&] { return CheckedRow(main, column) == row; }, 2000);
}

// Clicks a button, waits for the box, checks and dismisses it.
void ExpectBoxAfter(DWORD pid, HWND main, POINT button, const char* caption, const char* text, bool icon,
                    DWORD timeoutMs = 5000) {
    BringToFront(main);
    ClickAt(main, button);
    const Box box = WaitBox(pid, timeoutMs);
    CHECK(box.hwnd != nullptr);
    CHECK_EQ(box.caption, std::string(caption));
    CHECK_EQ(box.text, std::string(text));
    CHECK_EQ(box.hasIcon, icon);
    DismissBox(box);
    CHECK(BoxGone(pid));
}

}  // namespace

// A stored port whose low 16 bits are 0 shows "Other" with no address: saving it would store
// port 0 and lose the layout, so the save is refused until an address is given.
E2E_TEST(OtherWithoutAnAddressIsRefusedUntilOneIsGiven) {
    SaveStored(1, layout::PageEntry{12, 0, 17, 2, 7000}, layout::PageEntry{}, 0x10000);
    const auto before = RawStored();
    REQUIRE(before.has_value());
    FakePlayer player;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    player.WatchPanel(panel.Pid());
    CHECK_EQ(Text(PortCombo(main)), std::string("Other"));
    REQUIRE(Choose(main, 1, kEqInfo));
    for (POINT button : {kSave, kSaveAndClose}) {
        ExpectBoxAfter(panel.Pid(), main, button, "Error", kNoAddress, true);
        Pause(300);
        CHECK(panel.Running());
        CHECK(IsWindowVisible(main));
        CHECK(RawStored() == before);
        CHECK(player.Messages().empty());
        CHECK_EQ(std::string(RowName(CheckedRow(main, 1))), std::string(RowName(kEqInfo)));
    }
    // As the box says: Other again, and the address.
    REQUIRE(PickPortWithMouse(main, 2));
    HWND dlg = WaitPortDialog(panel.Pid());
    REQUIRE(dlg != nullptr);
    CHECK_EQ(Text(At(dlg, kDialogField)), std::string("03BC"));
    ReplaceField(dlg, kDialogField, "378");
    ClickAt(dlg, kDialogOk);
    CHECK(PortDialogGone(panel.Pid()));
    CHECK(WaitFor([&] { return IsWindowEnabled(main) != 0; }, 2000));
    ExpectBoxAfter(panel.Pid(), main, kSave, "Update complete!", kNotified, false);
    const Stored s = LoadStored();
    CHECK_EQ(s.port, 0x378u);
    CHECK_EQ(s.pages[0].topContent, 20);
    CHECK_EQ(player.Messages().size(), 1u);
    panel.Kill();
}

// The store's key may be read but not written: the library stores nothing, and the panel
// must say so instead of confirming.
E2E_TEST(AStoreThatCannotBeWrittenIsNotReportedAsStored) {
    SaveStored(2, layout::PageEntry{10, 0, 11, 0, 4000}, layout::PageEntry{16, 1, 17, 2, 6000}, layout::kPortLpt2);
    const auto before = RawStored();
    REQUIRE(before.has_value());
    ReadOnlyStore readOnly;
    REQUIRE(readOnly.set);
    FakePlayer player;
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    player.WatchPanel(panel.Pid());
    CHECK_EQ(Text(PortCombo(main)), std::string("LPT2"));  // it loads: reading is allowed
    REQUIRE(Choose(main, 2, kSystemTime));
    for (POINT button : {kSave, kSaveAndClose}) {
        ExpectBoxAfter(panel.Pid(), main, button, "Error", kNotStored, true);
        Pause(300);
        CHECK(panel.Running());
        CHECK(IsWindowVisible(main));
        CHECK(RawStored() == before);
        CHECK(player.Messages().empty());
        CHECK_EQ(std::string(RowName(CheckedRow(main, 2))), std::string(RowName(kSystemTime)));
    }
    panel.Kill();
}

// A player that takes two seconds still gets the usual confirmation, after it has handled
// the message; one whose thread sleeps gets the box within the bound, saying it did not answer.
E2E_TEST(APlayerThatHangsDoesNotHangThePanel) {
    struct Case {
        const char* name;
        ScriptedPlayer::Mode mode;
        DWORD handleMs;
        const char* text;
        bool handled;
    };
    const Case cases[] = {
        {"slow player, 2 s", ScriptedPlayer::kSlow, 2000, kNotified, true},
        {"hung player", ScriptedPlayer::kHung, 0, kNoAnswer, false},
    };
    for (const auto& c : cases) {
        Note(c.name);
        ClearStored();
        ScriptedPlayer player(c.mode, c.handleMs);
        Panel panel;
        HWND main = panel.Open();
        REQUIRE(main != nullptr);
        player.WatchPanel(panel.Pid());
        BringToFront(main);
        const DWORD start = GetTickCount();
        ClickAt(main, kSave);
        const Box box = WaitBox(panel.Pid(), 20000);
        const DWORD took = GetTickCount() - start;
        Note("box after " + std::to_string(took) + " ms");
        CHECK(box.hwnd != nullptr);
        CHECK_EQ(box.caption, std::string("Update complete!"));
        CHECK_EQ(box.text, std::string(c.text));
        CHECK(!box.hasIcon);
        CHECK(took < 13000);
        if (c.handled) {
            CHECK(took >= 1900);
            CHECK(player.Handled());
            CHECK(!player.BoxWasUpWhenHandled());
        }
        DismissBox(box);
        CHECK(BoxGone(panel.Pid()));
        // The panel takes input again.
        CHECK(Choose(main, 1, kEqInfo));
        CHECK_EQ(LoadStored().port, layout::kPortLpt1);
        panel.Kill();
    }
}
