// One round of the player's queries, the same for the panel's preview (across processes,
// every query bounded in time) and for the plugin (in the player's own process). Only the
// channel differs: how a query reaches the player and how a string is read. Win32 only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "player/answers.h"

namespace player {

// How a round reaches the player.
class Channel {
public:
    virtual ~Channel() = default;
    // The answer to one query; nullopt once a query of the round has failed (the channel then
    // sends no further query).
    virtual std::optional<int32_t> Ask(LPARAM query, WPARAM data) = 0;
    // The string at an address the player handed over, bounded; nullopt when unreadable.
    virtual std::optional<std::string> ReadString(uintptr_t address) = 0;
    virtual bool Failed() const = 0;
};

// Asks everything the display shows, or only what moves. Strings are read only when every
// query before them was answered.
Answers AskRound(Channel& channel, Queries which);

// The preview's round: finds the player's top-level window (kWindowClass) and asks it with
// SendMessageTimeout, reading its strings from its process. The round stops at the first
// query that times out or fails (NoAnswer), so a hung player holds the caller for one timeout
// at most, and when `answered`, called after each answered query, returns false.
constexpr unsigned kRemoteQueryTimeoutMs = 100;  // per query
Round QueryRemote(Queries which = Queries::All, const std::function<bool()>& answered = {});

// The plugin's round, on the player's main thread: plain SendMessage to its main window,
// strings read at their addresses in this process.
Answers QueryInProcess(HWND player);

}  // namespace player
