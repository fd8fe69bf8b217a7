// A player of the tests' own: a window of the player's class on a thread of its own,
// answering the preview's queries (WM_USER, the query number in lParam) from a scenario,
// with its title and file name in this process's memory. Every wait is bounded.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace e2e {

class TestPlayer {
public:
    // What it answers; the tests change it between rounds.
    struct Scenario {
        std::atomic<LRESULT> version{0x2091};
        std::atomic<LRESULT> playState{1};
        std::atomic<LRESULT> positionMs{65'000};
        std::atomic<LRESULT> lengthSeconds{240};
        std::atomic<LRESULT> playlistLength{7};
        std::atomic<LRESULT> playlistPosition{2};  // 0-based
        std::atomic<LRESULT> sampleRate{44};
        std::atomic<LRESULT> bitRate{192};
        std::atomic<LRESULT> channels{2};
        // The addresses 211 and 212 answer for the current entry; those of the player's own
        // strings unless a test points them elsewhere.
        std::atomic<LRESULT> fileAddress{0};
        std::atomic<LRESULT> titleAddress{0};
        // The addresses 214 and 213 answer, of UTF-16 text: 0 as a player before version 5
        // answers (1 as one that does not know them), unless a test points them at the
        // player's own UTF-16 strings (JapaneseTitle(), RussianTitle(), RussianFile()) or
        // elsewhere.
        std::atomic<LRESULT> wideFileAddress{0};
        std::atomic<LRESULT> wideTitleAddress{0};
        // A slow player: the thread takes this long over every answer.
        std::atomic<DWORD> answerDelayMs{0};
    };

    static constexpr const char* kTitle = "Fenwick Lane - Copper Skies Over Alder Bay";
    static constexpr const char* kFile = "D:\\Tunes\\Copper Skies.mp3";
    // Its Unicode titles: hiragana and katakana, voiced and semi-voiced, a small kana, the
    // middle dot and the long-vowel mark; Cyrillic letters that become several.
    static constexpr const char16_t* kJapaneseTitle = u"ポップ・さくらガール";
    static constexpr const char16_t* kRussianTitle = u"Щит и Жук";
    static constexpr const char16_t* kRussianFile = u"D:\\Музыка\\Щит.mp3";

    // Starts the thread and waits for the window; Window() is null when it never came.
    TestPlayer();
    // Wakes a sleeping thread, ends it and waits for it (bounded).
    ~TestPlayer();
    TestPlayer(const TestPlayer&) = delete;
    TestPlayer& operator=(const TestPlayer&) = delete;

    HWND Window() const { return window_; }
    Scenario& Answers() { return scenario_; }
    LRESULT Address(const void* p) const { return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(p)); }
    const char* Title() const { return title_; }
    const char* File() const { return file_; }
    const char16_t* JapaneseTitle() const { return japaneseTitle_; }
    const char16_t* RussianTitle() const { return russianTitle_; }
    const char16_t* RussianFile() const { return russianFile_; }

    // Queries answered so far.
    long Queries() const { return queries_.load(); }
    // Called on the player's thread after each answer, with the query number; set before the
    // first query comes.
    void (*onAnswer)(LPARAM query, void* context) = nullptr;
    void* answerContext = nullptr;
    // Called on the player's thread for each WM_COMMAND that reaches its window (the button
    // in wParam's low word; sent: it came by a send from another thread, not posted), after
    // the player followed it: play 40045 plays, pause 40046 pauses or plays on, stop 40047
    // stops, previous 40044 and next 40048 move along the playlist; set before the first.
    void (*onCommand)(WORD command, bool sent, void* context) = nullptr;
    void* commandContext = nullptr;
    long Commands() const { return commands_.load(); }
    // The longest time between two queries since ResetQuiet: a second or more means a
    // round of the panel gave up on a query and waited to try again.
    DWORD LongestQuietMs() const { return longestQuiet_.load(); }
    void ResetQuiet() {
        longestQuiet_ = 0;
        lastQueryAt_ = 0;
    }
    // The thread stops serving messages for ms (it waits, as a hung player would), until
    // then or until Wake.
    void Sleep(DWORD ms);
    void Wake();
    // Runs fn(arg) on the player's thread, as the player calls its plugins there, and waits
    // until it returned.
    void RunOnThread(void (*fn)(void*), void* arg);
    // The same from inside the player's window procedure, through every subclass of it, as
    // the player's own messages (its close) run.
    void RunInWindow(void (*fn)(void*), void* arg);
    // The same without waiting, for a call that may run a modal loop.
    void PostToThread(void (*fn)(void*), void* arg);
    DWORD ThreadId() const { return threadId_; }
    // The window goes away and the thread ends, as when the player is closed. Returns
    // whether the thread ended in time.
    bool Quit(DWORD timeoutMs = 5000);

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Answer(WPARAM wParam, LPARAM query);
    void Follow(WORD command);

    Scenario scenario_;
    char title_[64];
    char file_[64];
    char16_t japaneseTitle_[32];
    char16_t russianTitle_[32];
    char16_t russianFile_[32];
    std::atomic<long> queries_{0};
    std::atomic<long> commands_{0};
    std::atomic<DWORD> lastQueryAt_{0};
    std::atomic<DWORD> longestQuiet_{0};
    HANDLE thread_ = nullptr;
    HANDLE ready_ = nullptr;
    HANDLE wake_ = nullptr;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;
    HWND runner_ = nullptr;
};

}  // namespace e2e
