// What the output thread sees of a module, whichever kind is connected: start it, bring it to
// a frame, stop it. The parallel HD44780 and the serial module are two drivers of it.
// Plain C++: no Windows header.
#pragma once

#include <cstdint>

#include "display/render.h"

namespace module {

class Module {
public:
    virtual ~Module() = default;
    // Initialises the module from whatever state it is in and leaves it on and blank.
    virtual void Start() = 0;
    // Brings the module to the frame: what changed since the last frame, and the whole display
    // again now and then so that a glitch heals (nowMs: any clock in milliseconds that does
    // not go back). Call it every second or so with the latest frame. Does nothing unless
    // Started().
    virtual void Show(const display::Frame& frame, uint64_t nowMs) = 0;
    // Clears the module and switches it off (its light too, where it has one).
    virtual void Stop() = 0;
    // Between Start and Stop, and for as long as the module takes what is sent: a module
    // whose connection failed is no longer started, and has to be started again.
    virtual bool Started() const = 0;
};

}  // namespace module
