// The serial module's COM port: opened as \\.\COMn (so COM10 and above work), 8 data bits, no
// parity, 1 stop bit, no flow control, at the chosen baud rate, with a write timeout so that
// a module that does not read, or a cable that is pulled, fails a write instead of holding
// the output thread. Win32 only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "plugin/core/pacing.h"
#include "plugin/core/serial_session.h"
#include "plugin/core/write_budget.h"

namespace quil_plugin {

constexpr DWORD kSerialWriteTimeoutMs = 400;  // a write under way and what is left at quit share 0.8 s

class SerialPort : public SerialLine {
public:
    // stopping: whether quit has asked the thread to end (the writes left then share one timeout).
    explicit SerialPort(std::function<bool()> stopping) : stopping_(std::move(stopping)) {}
    ~SerialPort() override { Close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool Open(const std::string& port, int baudRate, std::string& reason) override;
    void Close() override;
    // In pieces that a slow module keeps up with (core/pacing.h).
    bool Write(const uint8_t* bytes, std::size_t count) override;
    std::size_t Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) override;

private:
    bool WritePiece(const uint8_t* bytes, std::size_t count);

    std::function<bool()> stopping_;
    int baudRate_ = 0;
    WriteBudget budget_{kSerialWriteTimeoutMs};
    DWORD timeoutMs_ = kSerialWriteTimeoutMs;  // the open port's write timeout
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace quil_plugin
