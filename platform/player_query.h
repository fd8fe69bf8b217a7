// One round of the preview's queries to a running player, over the player's documented
// window messages: every query bounded in time, strings read from the player's memory
// bounded in size. The answers go to display::TrackFromAnswers; display::PlayerSource
// decides when to ask. Win32 only.
#pragma once

#include "platform/platform.h"

namespace platform {

constexpr unsigned kPlayerQueryTimeoutMs = 100;  // per query

// Finds the player's top-level window (kPlayerWindowClass) and asks it everything the preview
// shows, or only what moves. The round stops at the first query that times out or fails
// (NoAnswer), so a hung player holds the caller for one timeout at most, and when
// `answered`, called after each answered query, returns false.
PlayerRound QueryPlayer(PlayerQueries which = PlayerQueries::All, const std::function<bool()>& answered = {});

}  // namespace platform
