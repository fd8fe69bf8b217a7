#include "plugin/serial_port.h"

#include "win32/clock.h"

namespace quil_plugin {
namespace {

// The system's text for an error code, without its line end.
std::string Reason(DWORD error) {
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
    if (n == 0) return "error " + std::to_string(error);
    return std::string(text, n);
}

// Reads return at once with what has arrived; a write fails when it has not gone out in time.
bool SetWriteTimeout(HANDLE h, DWORD ms) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = ms;
    return SetCommTimeouts(h, &timeouts) != FALSE;
}

}  // namespace

bool SerialPort::Open(const std::string& port, int baudRate, std::string& reason) {
    Close();
    const std::string path = "\\\\.\\" + port;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = Reason(GetLastError());
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool ok = GetCommState(h, &dcb) != FALSE;
    if (ok) {
        dcb.BaudRate = static_cast<DWORD>(baudRate);
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;  // boards that take power or reset from DTR see the port open
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = dcb.fInX = FALSE;
        dcb.fErrorChar = dcb.fNull = dcb.fAbortOnError = FALSE;
        ok = SetCommState(h, &dcb) != FALSE && SetWriteTimeout(h, kSerialWriteTimeoutMs);
    }
    if (!ok) {
        reason = Reason(GetLastError());
        CloseHandle(h);
        return false;
    }
    handle_ = h;
    timeoutMs_ = kSerialWriteTimeoutMs;
    baudRate_ = baudRate;
    return true;
}

void SerialPort::Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool SerialPort::Write(const uint8_t* bytes, std::size_t count) {
    const PacedWriter paced{[this](const uint8_t* piece, std::size_t n) { return WritePiece(piece, n); },
                            [] { return win32::CounterMicroseconds(); },
                            [](int64_t untilUs) {
                                while (win32::CounterMicroseconds() < untilUs) Sleep(1);
                            }};
    return paced.Write(bytes, count, baudRate_);
}

bool SerialPort::WritePiece(const uint8_t* bytes, std::size_t count) {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    const DWORD timeoutMs = budget_.Next(win32::CounterMilliseconds(), stopping_ && stopping_());
    if (timeoutMs != timeoutMs_) {
        if (!SetWriteTimeout(handle_, timeoutMs)) return false;
        timeoutMs_ = timeoutMs;
    }
    DWORD written = 0;
    return WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
}

// Reads return at once with what has arrived; with nothing there, a read looks again every
// millisecond or so until waitMs has passed. The timeouts that would have the system wait for
// the first byte (ReadIntervalTimeout and ReadTotalTimeoutMultiplier at MAXDWORD) make Wine
// wait out the whole constant, so a module's answer would take as long as the wait.
std::size_t SerialPort::Read(uint8_t* into, std::size_t capacity, uint32_t waitMs) {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    const int64_t until = win32::CounterMicroseconds() + int64_t{waitMs} * 1000;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(handle_, into, static_cast<DWORD>(capacity), &read, nullptr)) return 0;
        if (read > 0 || win32::CounterMicroseconds() >= until) return read;
        Sleep(1);
    }
}

}  // namespace quil_plugin
