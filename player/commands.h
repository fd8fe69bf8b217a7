// The player's own buttons, as the WM_COMMAND numbers its main window takes (posted, so that
// the poster never waits on the player's thread). Plain C++: the plugin's key logic and the
// host tests use them too.
#pragma once

namespace player {

enum : int {
    kCommandPrevious = 40044,
    kCommandPlay = 40045,
    kCommandPause = 40046,  // pauses a playing track, plays a paused one on again
    kCommandStop = 40047,
    kCommandNext = 40048,
    kCommandVolumeUp = 40058,
    kCommandVolumeDown = 40059,
};

}  // namespace player
