#include "tests/e2e/driver/test_player.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace e2e {
namespace {

constexpr UINT kSleepFor = WM_APP + 1;     // wParam: ms the thread waits
constexpr UINT kRunOnThread = WM_APP + 2;  // wParam: the function, lParam: its argument
constexpr const char* kClass = player::kWindowClass;

}  // namespace

TestPlayer::TestPlayer() {
    std::strcpy(title_, kTitle);
    std::strcpy(file_, kFile);
    for (auto [to, from] : {std::pair{japaneseTitle_, kJapaneseTitle}, std::pair{russianTitle_, kRussianTitle},
                            std::pair{russianFile_, kRussianFile}})
        std::char_traits<char16_t>::copy(to, from, std::char_traits<char16_t>::length(from) + 1);
    scenario_.titleAddress = Address(title_);
    scenario_.fileAddress = Address(file_);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &TestPlayer::ThreadMain, this, 0, &threadId_);
    if (thread_) WaitForSingleObject(ready_, 5000);
}

TestPlayer::~TestPlayer() {
    if (thread_) {
        if (!Quit()) TerminateThread(thread_, 1);  // our own thread, stuck past every bound
        CloseHandle(thread_);
    }
    CloseHandle(ready_);
    CloseHandle(wake_);
}

void TestPlayer::Sleep(DWORD ms) {
    if (window_) PostMessageA(window_, kSleepFor, ms, 0);
}

void TestPlayer::Wake() { SetEvent(wake_); }

void TestPlayer::RunOnThread(void (*fn)(void*), void* arg) {
    if (runner_) SendMessageA(runner_, kRunOnThread, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(arg));
}

void TestPlayer::RunInWindow(void (*fn)(void*), void* arg) {
    if (window_) SendMessageA(window_, kRunOnThread, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(arg));
}

void TestPlayer::PostToThread(void (*fn)(void*), void* arg) {
    if (window_) PostMessageA(window_, kRunOnThread, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(arg));
}

bool TestPlayer::Quit(DWORD timeoutMs) {
    if (!thread_) return true;
    Wake();
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    const bool ended = WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
    if (ended) window_ = runner_ = nullptr;
    return ended;
}

LRESULT TestPlayer::Answer(WPARAM wParam, LPARAM query) {
    ++queries_;
    const DWORD now = GetTickCount();
    if (const DWORD last = lastQueryAt_.exchange(now); last != 0 && now - last > longestQuiet_) longestQuiet_ = now - last;
    const Scenario& s = scenario_;
    if (const DWORD delay = s.answerDelayMs) ::Sleep(delay);
    switch (query) {
        case 0: return s.version;
        case 104: return s.playState;
        case 105: return wParam == 0 ? s.positionMs.load() : s.lengthSeconds.load();
        case 124: return s.playlistLength;
        case 125: return s.playlistPosition;
        case 126: return wParam == 0 ? s.sampleRate.load() : wParam == 1 ? s.bitRate.load() : s.channels.load();
        case 127: return wParam < 10 ? 20 + static_cast<LRESULT>(wParam) : wParam == 10 ? 31 : 1;
        case 211: return static_cast<LRESULT>(wParam) == s.playlistPosition ? s.fileAddress.load() : 0;
        case 212: return static_cast<LRESULT>(wParam) == s.playlistPosition ? s.titleAddress.load() : 0;
        case 213: return static_cast<LRESULT>(wParam) == s.playlistPosition ? s.wideTitleAddress.load() : 0;
        case 214: return static_cast<LRESULT>(wParam) == s.playlistPosition ? s.wideFileAddress.load() : 0;
        default: return 0;
    }
}

// As the player's buttons act (its SDK's numbers, written here as the tests expect them).
void TestPlayer::Follow(WORD command) {
    Scenario& s = scenario_;
    switch (command) {
        case 40045: s.playState = 1; break;
        case 40046: s.playState = s.playState == 1 ? 3 : s.playState == 3 ? 1 : s.playState.load(); break;
        case 40047: s.playState = 0; break;
        case 40044: s.playlistPosition = s.playlistPosition > 0 ? s.playlistPosition - 1 : 0; break;
        case 40048: s.playlistPosition = s.playlistPosition + 1 < s.playlistLength ? s.playlistPosition + 1 : s.playlistPosition.load(); break;
        default: break;
    }
}

LRESULT CALLBACK TestPlayer::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestPlayer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == kSleepFor) {
        WaitForSingleObject(self->wake_, static_cast<DWORD>(wParam));
        return 0;
    }
    if (self && msg == WM_USER) {
        const LRESULT answer = self->Answer(wParam, lParam);
        if (self->onAnswer) self->onAnswer(lParam, self->answerContext);
        return answer;
    }
    if (self && msg == WM_COMMAND) {
        const bool sent = InSendMessage() != FALSE;
        self->Follow(LOWORD(wParam));
        ++self->commands_;
        if (self->onCommand) self->onCommand(LOWORD(wParam), sent, self->commandContext);
        return 0;
    }
    if (msg == kRunOnThread) {
        reinterpret_cast<void (*)(void*)>(wParam)(reinterpret_cast<void*>(lParam));
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

DWORD WINAPI TestPlayer::ThreadMain(void* p) {
    auto* self = static_cast<TestPlayer*>(p);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &TestPlayer::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, kClass, "Test player", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Calls on the thread go through a window of their own, not through whatever subclassed
    // the player's.
    self->runner_ = CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    self->window_ = hwnd;
    SetEvent(self->ready_);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (IsWindow(self->runner_)) DestroyWindow(self->runner_);
    UnregisterClassA(kClass, wc.hInstance);
    return 0;
}

}  // namespace e2e
