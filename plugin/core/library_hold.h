// The library's reference on itself, and when it may let go of it. Between init and quit it
// holds one, so a player that unloads it without quit leaves the timer, the subclass and the
// output thread in code that stays loaded. Quit lets go only when nothing of ours can still
// run: an output thread left running (stuck in the port library) or our window procedure
// left in another plugin's subclass chain keep it for good; a call through our procedure
// still on the stack (the player's own messages while it closes, which may unload us before
// they return into that procedure) keeps it until a quit that finds none. Taking and letting
// go enter the system's loader, which a stuck thread may hold: a reference that was kept is
// used again by the next init, so neither init nor quit enters the loader then.
// Plain C++; the loader is two function pointers, so that the hold is constant-initialised
// and has nothing to destroy. Only the player's main thread calls it (init, quit and the
// window procedure all run there).
#pragma once

namespace quil_plugin {

class LibraryHold {
public:
    using TakeFn = bool (*)();    // one more reference on the library: true when taken
    using ReleaseFn = void (*)();  // one less
    constexpr LibraryHold(TakeFn take, ReleaseFn release) : take_(take), release_(release) {}
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;

    void Init();
    void Quit();
    // An output thread left running, or our procedure left in another's chain.
    void KeepForGood() { forGood_ = true; }
    // A call through our window procedure begins and ends.
    void Enter() { ++calls_; }
    void Leave() { --calls_; }

    bool Held() const { return held_; }

private:
    TakeFn take_;
    ReleaseFn release_;
    bool held_ = false;
    bool forGood_ = false;
    int calls_ = 0;
};

// For the length of a call through our window procedure.
class CallThrough {
public:
    explicit CallThrough(LibraryHold& hold) : hold_(hold) { hold_.Enter(); }
    ~CallThrough() { hold_.Leave(); }
    CallThrough(const CallThrough&) = delete;
    CallThrough& operator=(const CallThrough&) = delete;

private:
    LibraryHold& hold_;
};

}  // namespace quil_plugin
