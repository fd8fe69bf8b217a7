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
    // The process whose memory the addresses the player hands over point into; null when it
    // cannot be read.
    virtual HANDLE Process() = 0;
    virtual bool Failed() const = 0;
};

// Asks everything the display shows, or only what moves. Strings are read only when every
// query before them was answered: each in UTF-16 first, then in the system's 8-bit code page
// when the player gives no address (0, or 1 from a player that lacks the query) or no
// readable, non-empty text there; both are kept in UTF-8.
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
