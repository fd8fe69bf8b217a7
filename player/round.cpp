#include "player/round.h"

#include "player/messages.h"
#include "win32/handle.h"

namespace player {
namespace {

class RemoteChannel : public Channel {
public:
    RemoteChannel(HWND player, const std::function<bool()>& answered) : player_(player), answered_(answered) {}

    std::optional<int32_t> Ask(LPARAM query, WPARAM data) override {
        if (failed_) return std::nullopt;
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(player_, WM_USER, data, query, SMTO_ABORTIFHUNG | SMTO_BLOCK, kRemoteQueryTimeoutMs,
                                 &result)) {
            failed_ = true;
            return std::nullopt;
        }
        if (answered_ && !answered_()) failed_ = true;
        return static_cast<int32_t>(result);
    }
    std::optional<std::string> ReadString(uintptr_t address) override {
        if (!process_) {
            DWORD pid = 0;
            GetWindowThreadProcessId(player_, &pid);
            process_.reset(pid ? OpenProcess(PROCESS_VM_READ, FALSE, pid) : nullptr);
        }
        return ReadPlayerString(process_.get(), address);
    }
    bool Failed() const override { return failed_; }

private:
    HWND player_;
    const std::function<bool()>& answered_;
    bool failed_ = false;
    win32::UniqueKernelHandle process_;
};

// The player gives its strings as addresses in this process.
class InProcessChannel : public Channel {
public:
    explicit InProcessChannel(HWND player) : player_(player) {}
    std::optional<int32_t> Ask(LPARAM query, WPARAM data) override {
        return static_cast<int32_t>(SendMessageA(player_, WM_USER, data, query));
    }
    std::optional<std::string> ReadString(uintptr_t address) override {
        return ReadPlayerString(GetCurrentProcess(), address);
    }
    bool Failed() const override { return false; }

private:
    HWND player_;
};

}  // namespace

Answers AskRound(Channel& channel, Queries which) {
    Answers a;
    auto ask = [&channel](LPARAM query, WPARAM data = 0) { return channel.Ask(query, data); };
    a.version = ask(kGetVersion);
    a.playState = ask(kGetPlayState);
    a.positionMs = ask(kGetPosition, 0);
    if (which == Queries::Moving) {
        a.playlistPosition = ask(kGetListPosition);
        return a;
    }
    a.lengthSeconds = ask(kGetPosition, 1);
    a.playlistLength = ask(kGetListLength);
    a.playlistPosition = ask(kGetListPosition);
    a.sampleRate = ask(kGetInfo, 0);
    a.bitRate = ask(kGetInfo, 1);
    a.channels = ask(kGetInfo, 2);
    for (WPARAM band = 0; band < a.eqBands.size(); ++band) a.eqBands[band] = ask(kGetEqData, band);
    a.eqPreamp = ask(kGetEqData, 10);
    a.eqOn = ask(kGetEqData, 11);
    if (!channel.Failed() && a.playlistPosition && *a.playlistPosition >= 0) {
        const WPARAM entry = static_cast<WPARAM>(*a.playlistPosition);
        const auto fileAddress = ask(kGetListFile, entry);
        const auto titleAddress = ask(kGetListTitle, entry);
        if (fileAddress) a.fileName = channel.ReadString(static_cast<uint32_t>(*fileAddress));
        if (titleAddress) a.title = channel.ReadString(static_cast<uint32_t>(*titleAddress));
    }
    return a;
}

Round QueryRemote(Queries which, const std::function<bool()>& answered) {
    Round round;
    HWND window = FindWindowA(kWindowClass, nullptr);
    if (!window) return round;
    RemoteChannel channel(window, answered);
    round.answers = AskRound(channel, which);
    round.outcome = channel.Failed() ? Round::Outcome::NoAnswer : Round::Outcome::Answered;
    return round;
}

Answers QueryInProcess(HWND window) {
    if (!IsWindow(window)) return {};
    InProcessChannel channel(window);
    return AskRound(channel, Queries::All);
}

}  // namespace player
