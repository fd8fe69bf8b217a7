// Test doubles: a platform that records every outside call, and a host that records
// message boxes and plays the user inside modal runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/model.h"

namespace testing_support {

// One ordered list of what happened, shared by the fakes, so tests can check sequence.
using EventLog = std::vector<std::string>;

class FakePlatform : public platform::Platform {
public:
    explicit FakePlatform(EventLog* log = nullptr) : log_(log) {}
    ~FakePlatform() override {
        workers.clear();  // their steps hold locks of ours
        for (void* p : outstanding) std::free(p);
        if (!strayFrees.empty()) ADD_FAILURE() << strayFrees.size() << " block(s) freed that were never allocated";
    }

    // Plugin library. `load` plays the library; by default nothing is stored.
    std::function<uint32_t(layout::RecordHeader&)> load;
    struct Saved {
        int32_t pageCount;
        layout::PageEntry pages[2];
        uint32_t port;
        bool blockWasNull;
    };
    std::vector<Saved> saves;
    int loadCalls = 0;

    // Like the real library, a load after a save gives back what was saved, unless the
    // store keeps nothing (a read-only key, say); before any save `load` answers.
    bool keepsSaves = true;
    int handedOver = 0;  // blocks handed over for loads after a save

    uint32_t LoadRegistry(layout::RecordHeader& header) override {
        ++loadCalls;
        Log("LoadRegistry");
        if (keepsSaves && !saves.empty()) {
            const Saved& s = saves.back();
            if (s.port == 0 || s.blockWasNull || (s.pageCount != 1 && s.pageCount != 2)) return 0;
            auto* block = static_cast<layout::PageEntry*>(std::calloc(1, layout::kPageBlockBytes));
            outstanding.push_back(block);
            ++handedOver;
            for (int p = 0; p < s.pageCount; ++p) block[p] = s.pages[p];
            header.pageCount = s.pageCount;
            header.pages = block;
            return s.port;
        }
        return load ? load(header) : 0;
    }
    void SaveRegistry(layout::RecordHeader& header, uint32_t port) override {
        Log("SaveRegistry");
        Saved s{header.pageCount, {}, port, header.pages == nullptr};
        if (header.pages) std::memcpy(s.pages, header.pages, sizeof s.pages);
        saves.push_back(s);
    }
    // A block the fake library hands over, from the same heap the panel frees into.
    layout::PageEntry* HandOver(std::initializer_list<layout::PageEntry> entries) {
        auto* block = static_cast<layout::PageEntry*>(AllocateBlock(layout::kPageBlockBytes));
        std::memset(block, 0, layout::kPageBlockBytes);
        int i = 0;
        for (const auto& e : entries) block[i++] = e;
        return block;
    }
    void* AllocateBlock(std::size_t bytes) override {
        void* p = std::malloc(bytes);
        outstanding.push_back(p);
        ++allocations;
        return p;
    }
    void FreeBlock(void* block) override {
        Log("FreeBlock");
        for (auto it = outstanding.begin(); it != outstanding.end(); ++it) {
            if (*it == block) {
                outstanding.erase(it);
                std::free(block);
                ++frees;
                return;
            }
        }
        // Called from the window's block owner, in a destructor: recorded, not thrown.
        strayFrees.push_back(block);
    }
    std::vector<void*> outstanding;
    std::vector<void*> strayFrees;  // blocks freed that were never allocated here
    int allocations = 0;
    int frees = 0;

    // Player.
    platform::Handle playerWindow = 0;
    unsigned registeredMessage = 0xC0DE;
    struct Sent {
        platform::Handle window;
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Sent> sent;
    platform::Handle FindWindowByClass(const char* className) override {
        Log(std::string("FindWindow ") + className);
        return playerWindow;
    }
    unsigned RegisterMessage(const char* name) override {
        Log(std::string("RegisterMessage ") + name);
        return registeredMessage;
    }
    bool playerAnswers = true;  // false: the send gave up (a hung or too slow player)
    bool SendMessageTo(platform::Handle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        Log("SendMessage");
        sent.push_back({window, message, wParam, lParam});
        return playerAnswers;
    }
    // The preview's queries: `queryPlayer` plays the player for one round, calling
    // `answered` after each query it answers and Meanwhile for the time a query takes; by
    // default no player runs. Rounds are asked only from a worker's step, with no lock held.
    using QueryScript = std::function<player::Round(player::Queries, const std::function<bool()>&)>;
    QueryScript queryPlayer;
    struct Round {
        uint64_t at;  // the clock when it began
        player::Queries which;
    };
    std::vector<Round> rounds;
    player::Round QueryPlayer(player::Queries which, const std::function<bool()>& answered) override {
        Log("QueryPlayer");
        if (stepping_ == 0) ADD_FAILURE() << "the player is asked outside a worker's step";
        for (const FakeLock* lock : locks_)
            if (lock->held) ADD_FAILURE() << "the player is asked with a lock held: the window would wait on it";
        rounds.push_back({nowMs, which});
        return queryPlayer ? queryPlayer(which, answered) : player::Round{};
    }

    // Locks: one thread here, so a lock taken twice would be a deadlock on two.
    struct FakeLock : platform::Lock {
        explicit FakeLock(FakePlatform& owner) : owner(owner) { owner.locks_.push_back(this); }
        ~FakeLock() override { std::erase(owner.locks_, this); }
        void Acquire() override {
            if (held) ADD_FAILURE() << "a lock is taken while it is held";
            held = true;
        }
        void Release() override {
            if (!held) ADD_FAILURE() << "a lock is released that is not held";
            held = false;
        }
        FakePlatform& owner;
        bool held = false;
    };
    std::unique_ptr<platform::Lock> CreateLock() override { return std::make_unique<FakeLock>(*this); }

    // Workers run on the test's thread: a step runs when RunWorkers finds it due. While a
    // step waits on a slow player (Meanwhile), `meanwhile` plays the window's side, so the
    // window goes on as it does beside a real worker; by default the clock just moves on.
    struct WorkerState {
        platform::WorkerStep step;
        uint64_t dueAt = 0;
        std::atomic<bool> stopping{false};
        bool inStep = false;
        int steps = 0;
        uint64_t stoppedAt = 0;
        bool stoppedInStep = false;
        uint64_t stepEndedAfterStop = 0;  // ms from the stop to the end of the step it came in
    };
    std::vector<std::shared_ptr<WorkerState>> workers;  // every worker started, in order
    struct FakeWorker : platform::Worker {
        FakeWorker(FakePlatform& owner, std::shared_ptr<WorkerState> state) : owner(owner), state(std::move(state)) {}
        ~FakeWorker() override {
            owner.Log("StopWorker");
            state->stopping = true;
            state->stoppedAt = owner.nowMs;
            state->stoppedInStep = state->inStep;
        }
        FakePlatform& owner;
        std::shared_ptr<WorkerState> state;
    };
    bool workersStart = true;  // false: no thread can be started
    std::unique_ptr<platform::Worker> StartWorker(platform::WorkerStep step) override {
        Log("StartWorker");
        if (!workersStart) return nullptr;
        auto state = std::make_shared<WorkerState>();
        state->step = std::move(step);
        state->dueAt = nowMs;
        workers.push_back(state);
        return std::make_unique<FakeWorker>(*this, state);
    }
    int LiveWorkers() const {
        return static_cast<int>(std::count_if(workers.begin(), workers.end(), [](const auto& w) { return !w->stopping; }));
    }
    // Runs each worker's step that is due (a worker inside its step waits for it to end).
    void RunWorkers() {
        for (std::size_t i = 0; i < workers.size(); ++i) {
            const std::shared_ptr<WorkerState> w = workers[i];
            if (w->stopping || w->inStep || nowMs < w->dueAt) continue;
            w->inStep = true;
            ++stepping_;
            const unsigned wait = w->step(w->stopping);
            --stepping_;
            w->inStep = false;
            ++w->steps;
            if (w->stoppedInStep) w->stepEndedAfterStop = nowMs - w->stoppedAt;
            w->dueAt = nowMs + wait;
        }
    }
    std::function<void(uint64_t ms)> meanwhile;
    void Meanwhile(uint64_t ms) {
        if (meanwhile) {
            meanwhile(ms);
        } else {
            nowMs += ms;
        }
    }

    // Registry and module path.
    struct Written {
        std::string key, value;
    };
    std::vector<Written> registryWrites;
    std::string exePath = "C:\\Program Files\\Winamp\\Plugins\\QuilConfig.exe";
    void SetDefaultValueOfExistingKey(const std::string& key, const std::string& value) override {
        Log("RegisterPath");
        registryWrites.push_back({key, value});
    }
    std::string ExecutablePath() override { return exePath; }
    // The plugin's own values by name: type and bytes.
    std::map<std::string, std::pair<uint32_t, std::vector<uint8_t>>> pluginValues;
    std::map<std::string, int> pluginValueReads;
    bool pluginRunning = true;
    bool PluginRunning() override { return pluginRunning; }
    bool ReadPluginValue(const char* name, uint32_t& type, std::vector<uint8_t>& data) override {
        ++pluginValueReads[name];
        const auto it = pluginValues.find(name);
        if (it == pluginValues.end()) return false;
        type = it->second.first;
        data = it->second.second;
        return true;
    }
    // Writes go into the same map, so a read after them sees them; `writesKept` false plays a
    // key that cannot be written.
    struct ValueWrite {
        std::string name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    std::vector<ValueWrite> valueWrites;
    bool writesKept = true;
    bool WritePluginValue(const char* name, uint32_t type, const std::vector<uint8_t>& data) override {
        Log(std::string("WritePluginValue ") + name);
        valueWrites.push_back({name, type, data});
        if (writesKept) pluginValues[name] = {type, data};
        return writesKept;
    }
    std::vector<std::string> serialPorts;
    std::vector<std::string> ListSerialPorts() override { return serialPorts; }

    // Shell.
    std::vector<std::string> opened;
    void OpenWebAddress(const std::string& address) override {
        Log("Open " + address);
        opened.push_back(address);
    }

    // Mutex.
    platform::MutexResult mutex{0x44, false};
    std::vector<std::string> mutexNames;
    std::vector<platform::Handle> closedHandles;
    platform::MutexResult CreateNamedMutex(const char* name) override {
        mutexNames.emplace_back(name);
        Log("CreateMutex");
        return mutex;
    }
    void CloseHandle(platform::Handle handle) override {
        Log("CloseHandle");
        closedHandles.push_back(handle);
    }

    // Clock: tests move it by hand.
    uint64_t nowMs = 1000;
    platform::ClockTime localTime{12, 34, 56};
    uint64_t TickMs() override { return nowMs; }
    platform::ClockTime LocalTime() override { return localTime; }

private:
    void Log(std::string s) {
        if (log_) log_->push_back(std::move(s));
    }
    EventLog* log_;
    std::vector<FakeLock*> locks_;
    int stepping_ = 0;
};

class ScriptedHost : public ui::Host {
public:
    explicit ScriptedHost(EventLog* log = nullptr) : log_(log) {}

    struct Box {
        std::string text, caption;
        unsigned style;
    };
    std::vector<Box> boxes;
    std::vector<Box> exceptions;  // the standard exception box: text and title
    std::vector<std::string> modalRuns;
    std::vector<std::string> shown;
    bool terminated = false;

    // Each entry plays the user during one modal run; it must end the run.
    using Script = std::function<void(ui::Form&)>;
    std::deque<Script> modalScripts;
    // Plays the user while the main loop runs.
    Script onRun;
    // Plays the user when a message box is up (it cannot change the answer: boxes have OK only).
    std::function<void(const Box&)> onBox;

    std::vector<std::string> views;  // every form built, by name
    std::unique_ptr<ui::FormView> CreateView(ui::Form& form) override {
        views.push_back(form.Name());
        return nullptr;
    }
    void Show(ui::Form& form) override {
        shown.push_back(form.Name());
        form.Shown();
    }
    void Hide(ui::Form& form) override { Log("Hide " + form.Name()); }
    void RunModal(ui::Form& form) override {
        Log("Modal " + form.Name());
        modalRuns.push_back(form.Name());
        if (modalScripts.empty()) throw std::logic_error("unexpected modal run of " + form.Name());
        Script script = std::move(modalScripts.front());
        modalScripts.pop_front();
        form.Shown();
        script(form);
        if (form.ModalResult() == ui::mrNone) throw std::logic_error("modal run of " + form.Name() + " never ended");
    }
    int MessageBox(ui::Form*, const std::string& text, const std::string& caption, unsigned style) override {
        Log("Box " + caption + ": " + text);
        boxes.push_back({text, caption, style});
        if (onBox) onBox(boxes.back());
        return 1;
    }
    void ShowException(const std::string& message, const std::string& title) override {
        Log("Exception " + message);
        exceptions.push_back({message, title, ui::kMbIconError});
    }
    void Terminate() override {
        Log("Terminate");
        terminated = true;
    }
    void Run(ui::Form& mainForm) override {
        mainForm.Show();
        if (onRun) onRun(mainForm);
    }

private:
    void Log(std::string s) {
        if (log_) log_->push_back(std::move(s));
    }
    EventLog* log_;
};

}  // namespace testing_support
