// What the plugin sees of a module, whichever family is connected: start it, bring it to a
// frame, stop it, and what its connection needs to know of it. Every family is one encoder
// on the shared changed-cells engine (module/cells.h): the parallel HD44780 (hd44780.h), the
// Matrix Orbital command set (serial.h) and the Crystalfontz packets (crystalfontz.h).
// Plain C++: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/render.h"

namespace module {

// A serial module's connection: bytes written in order, and what the module sends back.
class Link {
public:
    virtual ~Link() = default;
    // false when the bytes did not all go out (the port timed out or went away).
    virtual bool Write(const uint8_t* bytes, std::size_t count) = 0;
    // What has arrived, at most `capacity` bytes; when nothing has, waits at most waitMs for
    // the first byte. 0: nothing came.
    virtual std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) = 0;
};

// What a module sends by itself, its keys: a packet family's report (its type, 0x80 | n, and
// data), or the bytes a byte family read (type 0), as they came.
struct Input {
    uint8_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const Input&) const = default;
};
// The one hook for input from the module. It runs on the thread that drives the module, in
// the middle of Show or Poll (a report may come while the module's answer is awaited): it
// must not call the module back.
using InputHook = std::function<void(const Input&)>;

class Module {
public:
    virtual ~Module() = default;
    // Initialises the module from whatever state it is in and leaves it on and blank. The
    // connection gives the module its start-up time before this.
    virtual void Start() = 0;
    // Brings the module to the frame: what changed since the last frame, and the whole display
    // again every kFullRewriteMs so that a glitch heals (nowMs: any clock in milliseconds that
    // does not go back). Call it every second or so with the latest frame. Does nothing unless
    // Started().
    virtual void Show(const display::Frame& frame, uint64_t nowMs) = 0;
    // Clears the module and switches it off (its light too, where it has one).
    virtual void Stop() = 0;
    // Between Start and Stop, and for as long as the module takes what is sent: a module
    // whose connection failed, or that went silent, is no longer started and has to be
    // started again.
    virtual bool Started() const = 0;

    // For the connection. A module that answers what it is sent can tell that it went
    // silent (the connection is open, the bytes go out, no answer comes): the connection says
    // so and starts it again later. A module that never answers is never silent.
    virtual bool Silent() const { return false; }
    // Said after the connection's own status, in brackets ("Crystalfontz packet"); empty:
    // nothing.
    virtual std::string StatusNote() const { return {}; }
    // Reads what the module sent by itself, without waiting, and hands it to the input hook;
    // the connection calls it whenever it runs. Show and the waits for answers do the same.
    virtual void Poll() {}
    void SetInputHook(InputHook hook) { input_ = std::move(hook); }

protected:
    void Received(const Input& input) const {
        if (input_) input_(input);
    }

private:
    InputHook input_;
};

}  // namespace module
