/*
 * Asks a player for its state and texts with one sequence of queries that works over two channels.
 * AskRound fixes the order and fills the answers; the channel decides how a message is sent and
 * which process the returned addresses belong to. QueryRemote uses a channel with timeouts that
 * goes silent after its first failure, and turns that state into the round's outcome.
 * QueryInProcess uses direct sends and returns the bare answers. Texts come last, since they need
 * the playlist position, and pass through AskText to become UTF-8.
 */
#include "player/round.h"

#include <algorithm>

#include "player/messages.h"
#include "player/text.h"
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
        // Marks the round as ended but still returns this answer, so a caller can hold a value
        // while Failed() is already true.
        if (answered_ && !answered_()) failed_ = true;
        return static_cast<int32_t>(result);
    }
    // Opened on first use, so a round that reads no text never opens the process. A failed open
    // leaves null, and the next call tries again.
    HANDLE Process() override {
        if (!process_) {
            DWORD pid = 0;
            GetWindowThreadProcessId(player_, &pid);
            process_.reset(pid ? OpenProcess(PROCESS_VM_READ, FALSE, pid) : nullptr);
        }
        return process_.get();
    }
    bool Failed() const override { return failed_; }

private:
    HWND player_;
    // Held by reference: the function must outlive the channel, as QueryRemote's parameter does.
    const std::function<bool()>& answered_;
    bool failed_ = false;
    win32::UniqueKernelHandle process_;
};

// The player gives its strings as addresses in this process.
class InProcessChannel : public Channel {
public:
    explicit InProcessChannel(HWND player) : player_(player) {}
    std::optional<int32_t> Ask(LPARAM query, WPARAM data) override {
        // Waits without a limit for the window procedure, and has no failure to report, which is
        // why Failed() is constant.
        return static_cast<int32_t>(SendMessageA(player_, WM_USER, data, query));
    }
    HANDLE Process() override { return GetCurrentProcess(); }
    bool Failed() const override { return false; }

private:
    HWND player_;
};

// 8-bit text in the system's ANSI code page, as UTF-8.
std::string Utf8FromAnsi(const std::string& bytes) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is settled here.
    if (bytes.empty()) return {};
    // The first call only measures; the second fills a buffer of that size. A failed measurement
    // gives 0 and so an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string units(static_cast<std::size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<wchar_t*>(units.data()), n);
    return Utf8FromUtf16(units);
}

// An answer that is no address: none, 0, or 1 from a player that does not know the query.
bool IsAddress(const std::optional<int32_t>& answer) { return answer && *answer != 0 && *answer != 1; }

// One of the player's texts for a playlist entry: the UTF-16 query first, the 8-bit one when
// that gives no readable, non-empty text.
std::optional<std::string> AskText(Channel& channel, LPARAM wide, LPARAM narrow, WPARAM entry) {
    if (const auto address = channel.Ask(wide, entry); IsAddress(address)) {
        // The cast through uint32_t keeps a high address intact in a 64-bit build: an answer of
        // -16 becomes 0xFFFFFFF0 instead of being sign-extended.
        if (const auto units = ReadPlayerText<char16_t>(channel.Process(), static_cast<uint32_t>(*address))) {
            std::string text = Utf8FromUtf16(*units);
            if (!text.empty()) return text;
        }
    }
    const auto address = channel.Ask(narrow, entry);
    // An address may arrive with the very answer that ended the round, so Failed() is checked too
    // before any memory is read.
    if (!address || channel.Failed()) return std::nullopt;
    const auto bytes = ReadPlayerText<char>(channel.Process(), static_cast<uint32_t>(*address));
    if (!bytes) return std::nullopt;
    return Utf8FromAnsi(*bytes);
}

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
    // The position is signed; -1 means there is no entry to ask about and would become a huge
    // WPARAM.
    if (!channel.Failed() && a.playlistPosition && *a.playlistPosition >= 0) {
        const WPARAM entry = static_cast<WPARAM>(*a.playlistPosition);
        a.fileName = AskText(channel, kGetListFileW, kGetListFile, entry);
        if (!channel.Failed()) a.title = AskText(channel, kGetListTitleW, kGetListTitle, entry);
    }
    return a;
}

Round QueryRemote(Queries which, const std::function<bool()>& answered) {
    Round round;
    HWND window = FindWindowA(kWindowClass, nullptr);
    if (!window) return round;
    RemoteChannel channel(window, answered);
    round.answers = AskRound(channel, which);
    // Answers gathered before a failure stay in the round even when the outcome is NoAnswer.
    round.outcome = channel.Failed() ? Round::Outcome::NoAnswer : Round::Outcome::Answered;
    return round;
}

Answers QueryInProcess(HWND window) {
    // A dead window gives answers that are all nullopt; sending to it would yield zeros that look
    // like real replies.
    if (!IsWindow(window)) return {};
    InProcessChannel channel(window);
    return AskRound(channel, Queries::All);
}

}  // namespace player
