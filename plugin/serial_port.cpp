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

// Reads return at once (nothing is read); a write fails when it has not gone out in time.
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
    return true;
}

void SerialPort::Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool SerialPort::Write(const uint8_t* bytes, std::size_t count) {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    const DWORD timeoutMs = budget_.Next(win32::CounterMilliseconds(), stopping_ && stopping_());
    if (timeoutMs != timeoutMs_) {
        if (!SetWriteTimeout(handle_, timeoutMs)) return false;
        timeoutMs_ = timeoutMs;
    }
    DWORD written = 0;
    return WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
}

}  // namespace quil_plugin
