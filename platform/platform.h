// Every call the panel makes outside itself: the plugin library, the player, the registry,
// the shell, the single-instance mutex and the one worker thread. The program uses the Win32
// implementation; the host tests use a recording fake. No Windows headers here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/answers.h"
#include "layout/record.h"

namespace platform {

using Handle = std::uintptr_t;  // a window or kernel handle, 0 for none

struct ClockTime {
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    bool hours24 = true;      // the user's format: 24 hours, else 1-12
    bool leadingZero = true;  // of the hours
};

// A lock around what the window's thread and a worker share. It is held only to read or
// write that, never across a wait, so the window never waits on the worker's work.
class Lock {
public:
    virtual ~Lock() = default;
    virtual void Acquire() = 0;
    virtual void Release() = 0;
};

class Locked {
public:
    explicit Locked(Lock& lock) : lock_(lock) { lock_.Acquire(); }
    ~Locked() { lock_.Release(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Lock& lock_;
};

// One step of a worker's work, on the worker's thread: it returns the ms to wait before the
// next step. `stopping` turns true when the worker is being ended; a long step then gives up
// early and touches nothing the window may have let go.
using WorkerStep = std::function<unsigned(const std::atomic<bool>& stopping)>;

// A thread of its own running a step over and over, the first at once. Destroying it ends
// it: `stopping` is set, a wait between steps is cut short, and the thread is waited for at
// most kWorkerStopMs. A thread still inside its step then ends by itself after it, so the
// step keeps alive whatever it uses.
class Worker {
public:
    static constexpr unsigned kWorkerStopMs = 1000;
    virtual ~Worker() = default;
};

struct MutexResult {
    Handle handle = 0;
    bool alreadyExisted = false;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The plugin library's two exports.
    virtual uint32_t LoadRegistry(layout::RecordHeader& header) = 0;
    virtual void SaveRegistry(layout::RecordHeader& header, uint32_t port) = 0;
    // The C runtime heap that the plugin library allocates from.
    virtual void* AllocateBlock(std::size_t bytes) = 0;
    virtual void FreeBlock(void* block) = 0;

    // The player's window and its notification.
    virtual Handle FindWindowByClass(const char* className) = 0;
    virtual unsigned RegisterMessage(const char* name) = 0;
    // Waits until the window has handled the message; false when its thread does not take
    // messages (the system's hung test) or kSendTimeoutMs passed first.
    static constexpr unsigned kSendTimeoutMs = 10000;
    virtual bool SendMessageTo(Handle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // One round of the preview's queries: every query bounded in time, so a hung player
    // holds the caller for one timeout at most. `answered` is called after each query the
    // player answered; when it returns false the round ends there (the caller is stopping).
    virtual player::Round QueryPlayer(player::Queries which, const std::function<bool()>& answered) = 0;

    virtual std::unique_ptr<Lock> CreateLock() = 0;
    // Nullptr when no thread could be started.
    virtual std::unique_ptr<Worker> StartWorker(WorkerStep step) = 0;

    // Opens HKEY_LOCAL_MACHINE\<key> for all access, never creating it; when that works,
    // writes its default value as REG_SZ. Failures are silent.
    virtual void SetDefaultValueOfExistingKey(const std::string& key, const std::string& value) = 0;
    virtual std::string ExecutablePath() = 0;
    // A value of the plugin's own beside the stored layout (HKEY_CURRENT_USER, the layout's
    // key): its type and at most 256 bytes; false when there is none.
    virtual bool ReadPluginValue(const char* name, uint32_t& type, std::vector<uint8_t>& data) = 0;
    // Writes one such value (REG_DWORD or REG_SZ, the bytes as stored), creating the key;
    // false when it could not be written. The library reads it with the same schema.
    virtual bool WritePluginValue(const char* name, uint32_t type, const std::vector<uint8_t>& data) = 0;
    // The serial ports the system lists (HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM), by
    // number: "COM1", "COM3", "COM10".
    virtual std::vector<std::string> ListSerialPorts() = 0;
    // Whether a plugin in a running player holds layout::kPluginRunningName now.
    virtual bool PluginRunning() = 0;

    // Opens a web address in the user's browser, with no window of its own; failures are silent.
    virtual void OpenWebAddress(const std::string& address) = 0;

    virtual MutexResult CreateNamedMutex(const char* name) = 0;
    virtual void CloseHandle(Handle handle) = 0;

    // Milliseconds from a fixed start, never going back; and the PC's local time of day.
    virtual uint64_t TickMs() = 0;
    virtual ClockTime LocalTime() = 0;
};

}  // namespace platform
