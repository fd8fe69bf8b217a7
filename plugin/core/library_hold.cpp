#include "plugin/core/library_hold.h"

namespace quil_plugin {

void LibraryHold::Init() {
    if (!held_) held_ = take_();
}

void LibraryHold::Quit() {
    if (!held_ || forGood_ || calls_ > 0) return;
    held_ = false;
    release_();
}

}  // namespace quil_plugin
