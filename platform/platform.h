// Every call the program makes outside itself: the plugin library, the player, the registry,
// the shell and the single-instance mutex. The program uses the Win32 implementation; the
// host tests use a recording fake. No Windows headers here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/player.h"
#include "layout/record.h"

namespace platform {

using Handle = std::uintptr_t;  // a window or kernel handle, 0 for none

struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};

// What a round of the preview's queries asks: everything it shows, or only what moves while
// a track plays (version, play state, position, playlist entry).
enum class PlayerQueries { All, Moving };

// The outcome of one round of the preview's queries to a running player.
struct PlayerRound {
    enum class Outcome { Answered, NoPlayer, NoAnswer } outcome = Outcome::NoPlayer;
    display::PlayerAnswers answers;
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
    // holds the caller for one timeout at most.
    virtual PlayerRound QueryPlayer(PlayerQueries which) = 0;

    // Opens HKEY_LOCAL_MACHINE\<key> for all access, never creating it; when that works,
    // writes its default value as REG_SZ. Failures are silent.
    virtual void SetDefaultValueOfExistingKey(const std::string& key, const std::string& value) = 0;
    virtual std::string ExecutablePath() = 0;
    // A value of the plugin's own beside the stored layout (HKEY_CURRENT_USER, the layout's
    // key): its type and at most 256 bytes; false when there is none.
    virtual bool ReadPluginValue(const char* name, uint32_t& type, std::vector<uint8_t>& data) = 0;

    // Opens a web address in the user's browser, with no window of its own; failures are silent.
    virtual void OpenWebAddress(const std::string& address) = 0;

    virtual MutexResult CreateNamedMutex(const char* name) = 0;
    virtual void CloseHandle(Handle handle) = 0;

    // Milliseconds from a fixed start, never going back; and the PC's local time of day.
    virtual uint64_t TickMs() = 0;
    virtual ClockTime LocalTime() = 0;
};

}  // namespace platform
