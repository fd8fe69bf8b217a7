#include "plugin/core/parallel_session.h"

#include <utility>

namespace quil_plugin {

ParallelSession::ParallelSession(PortAccess& access, std::unique_ptr<module::Module> module,
                                 const ModuleSettings& settings, StatusWriter status)
    : access_(access), module_(std::move(module)), settings_(settings), status_(std::move(status)) {}

void ParallelSession::Begin() {
    if (begun_) return;
    begun_ = true;
    PortState state = access_.Load();
    if (state == PortState::Driving && settings_.port == 0) state = PortState::NoAddress;
    status_(StatusText(state, settings_.port, settings_.ignored));
    if (state != PortState::Driving) return;
    module_->Start();
    access_.Written();
    driving_ = true;
}

uint32_t ParallelSession::Step(uint64_t nowMs, const display::Frame* latest) {
    Begin();
    if (!driving_) return kNoWake;
    if (latest) module_->Show(*latest, nowMs);
    access_.Written();
    return kRefreshMs;
}

void ParallelSession::Stop() {
    if (driving_) {
        module_->Stop();  // the module at this address goes blank
        access_.Written();
    }
    driving_ = false;
    if (begun_) access_.Unload();
    begun_ = false;
}

}  // namespace quil_plugin
