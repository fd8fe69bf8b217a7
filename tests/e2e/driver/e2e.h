// A small end-to-end test kit for the panel under Wine: it starts the real program, finds
// its windows, clicks and types with real input, reads what the standard controls show,
// and plays the player's window. Every wait is bounded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "layout/record.h"

namespace e2e {

// ---- Test registration and checks

struct TestCase {
    const char* name;
    void (*fn)();
};
std::vector<TestCase>& Registry();
struct Registrar {
    Registrar(const char* name, void (*fn)()) { Registry().push_back({name, fn}); }
};

#define E2E_TEST(name)                                     \
    static void e2e_test_##name();                         \
    static ::e2e::Registrar e2e_reg_##name(#name, &e2e_test_##name); \
    static void e2e_test_##name()

// A test at the panel as a user finds it with nothing stored: the panel is open and in front
// when the body runs, and must close with its window's close box once the body is done.
#define E2E_PANEL_TEST(name)                                                          \
    static void e2e_body_##name(::e2e::Panel& panel, HWND main);                      \
    E2E_TEST(name) { ::e2e::RunAtFreshPanel(&e2e_body_##name); }                      \
    static void e2e_body_##name([[maybe_unused]] ::e2e::Panel& panel, [[maybe_unused]] HWND main)

struct Failure {
    std::string what;
};
void Fail(const char* file, int line, const std::string& what);
void Note(const std::string& text);

#define CHECK(cond)                                                            \
    do {                                                                       \
        if (!(cond)) ::e2e::Fail(__FILE__, __LINE__, "CHECK(" #cond ")");      \
    } while (0)
// Stops the test when the condition fails: what follows would only fail too.
#define REQUIRE(cond)                                                          \
    do {                                                                       \
        if (!(cond)) {                                                         \
            ::e2e::Fail(__FILE__, __LINE__, "REQUIRE(" #cond ")");             \
            return;                                                            \
        }                                                                      \
    } while (0)
#define CHECK_EQ(a, b)                                                         \
    do {                                                                       \
        auto&& e2e_a = (a);                                                    \
        auto&& e2e_b = (b);                                                    \
        if (!(e2e_a == e2e_b)) {                                               \
            std::ostringstream e2e_os;                                         \
            e2e_os << #a " == " #b ": '" << e2e_a << "' vs '" << e2e_b << "'"; \
            ::e2e::Fail(__FILE__, __LINE__, e2e_os.str());                     \
        }                                                                      \
    } while (0)

// ---- Waiting

// Polls until pred() holds or the time is up; returns whether it held.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs, DWORD stepMs = 20);
// Serves this thread's messages for a while (the kit's own windows live on other threads).
void Pause(DWORD ms);

// ---- Paths and registry

std::string BinDir();            // folder of the test program, where the panel is built too
std::string PanelPath();         // QuilConfig.exe beside it
constexpr const char* kPathKey = "SOFTWARE\\Vantrel\\QUIL\\QUIL_MP3\\WinAMP";
bool CreatePathKey(const char* otherValueName = nullptr);  // creates the key, with one extra value if asked
void DeletePathKey();
bool PathKeyExists();
bool ReadPathKeyDefault(std::string& value, DWORD& type);
bool ReadPathKeyValue(const char* name, std::string& value);

// ---- The stored layout, through the plugin library itself

struct Stored {
    uint32_t port = 0;
    int32_t pageCount = 0;
    layout::PageEntry pages[2]{};
};
Stored LoadStored();
void SaveStored(int32_t pageCount, const layout::PageEntry& p1, const layout::PageEntry& p2, uint32_t port);
void ClearStored();
// One of the plugin's REG_DWORD values beside the layout ("Columns", "Rows", ...); null deletes it.
void SetPluginDword(const char* name, const DWORD* value);

// ---- The panel process

class Panel {
public:
    Panel() = default;
    ~Panel();  // ends the process it started if it still runs
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    bool Start(const std::string& exe = PanelPath());
    DWORD Pid() const { return pi_.dwProcessId; }
    bool Running() const;
    // Waits until the configuration window is shown and the splash is gone.
    HWND WaitReady(DWORD timeoutMs = 15000);
    // Start, WaitReady and the window brought to the front; null when it never came.
    HWND Open();
    HWND Main() const { return main_; }
    bool WaitExit(DWORD timeoutMs, DWORD& exitCode);
    // Closes the window as its close box does and waits for the process to end.
    bool CloseAndWait(DWORD timeoutMs = 10000);
    void Kill();

private:
    PROCESS_INFORMATION pi_{};
    HWND main_ = nullptr;
};

// Clears the store, opens the panel, runs the body and closes the panel again (the body of
// an E2E_PANEL_TEST).
void RunAtFreshPanel(void (*body)(Panel& panel, HWND main));

// Top-level windows of a process, optionally only those of one class and visible ones.
std::vector<HWND> TopWindows(DWORD pid, const char* className = nullptr, bool visibleOnly = true);
HWND WaitTopWindow(DWORD pid, const char* className, DWORD timeoutMs, const char* caption = nullptr);
std::string Text(HWND hwnd);
std::string ClassOf(HWND hwnd);

// The deepest visible child under a client point of a top-level window.
HWND ChildAt(HWND top, int x, int y);
bool Checked(HWND button);

// ---- Real input

void BringToFront(HWND hwnd);
bool MoveTo(HWND top, int clientX, int clientY);
void Click(HWND top, int clientX, int clientY);
void RightClick(HWND top, int clientX, int clientY);
void MouseDown(HWND top, int clientX, int clientY);
void MouseUpAt(HWND top, int clientX, int clientY);
void Key(WORD vk, bool alt = false);
void TypeText(const std::string& text);

// ---- Message boxes

struct Box {
    HWND hwnd = nullptr;
    std::string caption, text;
    bool hasIcon = false;
};
// Waits for a message box of the process; empty when none came.
Box WaitBox(DWORD pid, DWORD timeoutMs = 5000);
bool BoxGone(DWORD pid, DWORD timeoutMs = 5000);
void DismissBox(const Box& box);  // presses its OK button with the mouse

// ---- Pixels

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data;
    bool operator==(const Pixels& o) const { return width == o.width && height == o.height && data == o.data; }
};
// A 32-bit top-down copy of part of what a device context shows.
Pixels BlitToPixels(HDC source, int x, int y, int width, int height);
Pixels Grab(HWND top, const RECT& clientRect);
bool SaveScreenBmp(const std::string& path);
bool SaveWindowBmp(HWND top, const std::string& path);
// Photographs every picture the panel shows (see --screenshot-art in e2e.cpp).
bool SaveArtwork(const std::string& dir);
bool SaveScreenRectBmp(const RECT& screen, const std::string& path);

// ---- The player's window

// A top-level window of the player's class "Winamp v1.x" on the calling thread, with `self`
// in its user data for `proc`; the class goes away with the window.
HWND CreatePlayerWindow(WNDPROC proc, void* self, const char* caption = "Player", int size = 10);
void DestroyPlayerWindow(HWND hwnd);

// A window of class "Winamp v1.x" on a thread of its own, counting "QUIL_Config". The kit
// spells the class and the message itself, as the player does: an independent check of the
// program's own names.
class FakePlayer {
public:
    FakePlayer();
    ~FakePlayer();
    struct Received {
        WPARAM wParam;
        LPARAM lParam;
        bool boxWasUp;  // a message box of the panel already existed when it came
    };
    std::vector<Received> Messages() const;
    void WatchPanel(DWORD pid) { panelPid_ = pid; }

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HANDLE thread_ = nullptr;
    HANDLE ready_ = nullptr;
    DWORD threadId_ = 0;
    UINT message_ = 0;
    volatile DWORD panelPid_ = 0;
    mutable CRITICAL_SECTION lock_;
    std::vector<Received> received_;
};

}  // namespace e2e
