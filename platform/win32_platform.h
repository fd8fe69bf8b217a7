// The Win32 side of the platform seam.
#pragma once

#include "platform/platform.h"

namespace platform {

// Forwards the platform interface to Win32 calls, so that callers work with plain handles, strings
// and integers. Most methods stand alone; the clock is the exception, since TickMs keeps state
// between calls under a lock that the constructor creates.
class Win32Platform : public Platform {
public:
    Win32Platform();
    uint32_t LoadRegistry(layout::RecordHeader& header) override;
    void SaveRegistry(layout::RecordHeader& header, uint32_t port) override;
    void* AllocateBlock(std::size_t bytes) override;
    void FreeBlock(void* block) override;
    Handle FindWindowByClass(const char* className) override;
    unsigned RegisterMessage(const char* name) override;
    bool SendMessageTo(Handle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    player::Round QueryPlayer(player::Queries which, const std::function<bool()>& answered) override;
    std::unique_ptr<Lock> CreateLock() override;
    // Null when the wake event or the thread cannot be created. Destroying the worker signals it
    // and waits a bounded time.
    std::unique_ptr<Worker> StartWorker(WorkerStep step) override;
    void SetDefaultValueOfExistingKey(const std::string& key, const std::string& value) override;
    std::string ExecutablePath() override;
    bool ReadPluginValue(const char* name, uint32_t& type, std::vector<uint8_t>& data) override;
    bool WritePluginValue(const char* name, uint32_t type, const std::vector<uint8_t>& data) override;
    std::vector<std::string> ListSerialPorts() override;
    bool PluginRunning() override;
    void OpenWebAddress(const std::string& address) override;
    MutexResult CreateNamedMutex(const char* name) override;
    void CloseHandle(Handle handle) override;
    uint64_t TickMs() override;
    ClockTime LocalTime() override;

private:
    std::unique_ptr<Lock> tickLock_;  // the window's thread and the worker both read the clock
    // Guarded by tickLock_ with tickWraps_. A reading of 0x10 after 0xFFFFFFF0 counts one wrap, so
    // TickMs returns 0x100000010.
    unsigned long lastTick_ = 0;
    unsigned tickWraps_ = 0;
};

}  // namespace platform
