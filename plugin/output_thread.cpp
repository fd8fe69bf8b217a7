#include "plugin/output_thread.h"

#include <memory>
#include <utility>

#include "layout/settings.h"
#include "plugin/connections.h"
#include "plugin/core/module_table.h"
#include "plugin/core/output_mail.h"
#include "plugin/core/player_keys.h"
#include "plugin/core/status.h"
#include "plugin/lifetime.h"
#include "plugin/player_buttons.h"
#include "plugin/status_line.h"
#include "win32/clock.h"

namespace quil_plugin {

// Everything the thread and the main thread share; the last of the two to let go frees it.
struct OutputThread::Shared {
    Shared(std::string folder, HWND player) : folder(std::move(folder)), player(player) {
        InitializeCriticalSection(&lock);
        wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        running = CreateEventA(nullptr, TRUE, FALSE, layout::kPluginRunningName);
    }
    ~Shared() {
        if (running) CloseHandle(running);
        if (wake) CloseHandle(wake);
        DeleteCriticalSection(&lock);
    }
    void Release() {
        if (InterlockedDecrement(&owners) == 0) delete this;
    }
    void Stop() {
        EnterCriticalSection(&lock);
        stop = true;
        LeaveCriticalSection(&lock);
        SetEvent(wake);
    }
    bool Stopping() {
        EnterCriticalSection(&lock);
        const bool stopping = stop;
        LeaveCriticalSection(&lock);
        return stopping;
    }

    LONG owners = 1;
    const std::string folder;
    const HWND player;  // where the module's keys press the buttons
    CRITICAL_SECTION lock;
    HANDLE wake = nullptr;
    HANDLE running = nullptr;  // the panel's sign that the status is the plugin's own, now
    // Under lock:
    OutputMail mail;
    KeyState keys;
    bool stop = false;
};

OutputThread::OutputThread(std::string pluginFolder, HWND player)
    : shared_(new Shared(std::move(pluginFolder), player)) {}

OutputThread::~OutputThread() {
    if (thread_) {
        shared_->Stop();
        CloseHandle(thread_);
    }
    shared_->Release();
}

bool OutputThread::Begin() {
    if (thread_ || !shared_->wake) return thread_ != nullptr;
    shared_->stop = false;
    InterlockedIncrement(&shared_->owners);  // the thread's share
    thread_ = CreateThread(nullptr, 0, &OutputThread::Main, shared_, 0, nullptr);
    if (!thread_) shared_->Release();
    return thread_ != nullptr;
}

void OutputThread::Restart(const ModuleSettings& module) {
    EnterCriticalSection(&shared_->lock);
    shared_->mail.Restart(module);
    LeaveCriticalSection(&shared_->lock);
    SetEvent(shared_->wake);
}

void OutputThread::Show(const display::Frame& frame) {
    EnterCriticalSection(&shared_->lock);
    shared_->mail.Show(frame);
    LeaveCriticalSection(&shared_->lock);
    SetEvent(shared_->wake);
}

void OutputThread::Keys(const KeySettings& keys) {
    EnterCriticalSection(&shared_->lock);
    shared_->keys.keys = keys;
    LeaveCriticalSection(&shared_->lock);
    SetEvent(shared_->wake);  // the line is read more often, or no longer
}

void OutputThread::PlayState(std::optional<int32_t> playState) {
    EnterCriticalSection(&shared_->lock);
    shared_->keys.playState = playState;
    LeaveCriticalSection(&shared_->lock);
}

bool OutputThread::End(DWORD timeoutMs) {
    if (!thread_) return true;
    shared_->Stop();
    // A thread that does not end in time is stuck in the port library (its driver installs
    // itself on first use, inside the loader): killing it could leave the loader's or the
    // heap's lock held. It goes on with the shared state and ends by itself.
    const bool ended = WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(thread_);
    thread_ = nullptr;
    return ended;
}

DWORD WINAPI OutputThread::Main(void* shared) {
    Shared& s = *static_cast<Shared*>(shared);
    // A thread that an earlier quit left running may still come out of the port library and
    // drive the module: this one starts only once that one has ended.
    if (TakeTheModule(s.wake, [&s] { return s.Stopping(); })) {
        SetEvent(s.wake);  // the notes that came while it waited
        Run(s);
        LeaveTheModule();
    }
    s.Release();
    return 0;
}

void OutputThread::Run(Shared& s) {
    ThreadConnections connections(s.folder, [&s] { return s.Stopping(); });
    // Posted, never sent: the player's thread may be waiting for this one (at quit).
    const PlayerKeys keys(
        [&s] {
            EnterCriticalSection(&s.lock);
            const KeyState now = s.keys;
            LeaveCriticalSection(&s.lock);
            return now;
        },
        [&s](int command) { PostPlayerButton(s.player, command); });
    std::unique_ptr<Session> session;  // the one module, whichever family the settings chose
    bool hasKeys = false;
    DWORD waitMs = INFINITE;
    for (;;) {
        WaitForSingleObject(s.wake, waitMs);
        EnterCriticalSection(&s.lock);
        const bool stop = s.stop;
        const bool keysOn = s.keys.keys.on;
        std::optional<ModuleSettings> restart = s.mail.Take();
        LeaveCriticalSection(&s.lock);

        // A restart still pending at the stop is made first: quit leaves the module cleared
        // and off even when it comes before the module was first driven.
        if (restart) {
            if (session) session->Stop();  // the module of the old settings goes blank
            session = SessionFor(*restart, connections, &WriteStatus, keys.Hook());
            hasKeys = HasKeys(*restart);
            session->Begin();
        }
        if (stop) break;
        if (session) {
            const uint32_t next = session->Step(static_cast<uint64_t>(win32::CounterMicroseconds() / 1000),
                                                s.mail.Latest());
            // A key is read only when the line is: while the keys are on, often enough.
            const uint32_t wait = KeyReadWait(next, hasKeys, keysOn);
            waitMs = wait == kNoWake ? INFINITE : wait;
        }
    }
    if (session) session->Stop();
    session.reset();
    WriteStatus(StatusText(PortState::Stopped, 0));
}

}  // namespace quil_plugin
