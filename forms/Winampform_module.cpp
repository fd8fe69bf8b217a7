// The configuration window's side of the module window: the View menu's item, and the note
// beside the page delays while a four-row module is chosen.
#include "forms/ModuleWindow.h"
#include "forms/Winampform.h"

namespace forms {

void Tfvarlo::ModuleMenuItemClick(ui::Control*) {
    if (!moduleWindow_) moduleWindow_ = std::make_unique<TModuleWindow>(App(), this);
    // The system's ports are asked again each time: a USB module comes and goes.
    if (auto chosen = moduleWindow_->Edit(ModuleShown(), platform_.ListSerialPorts())) {
        moduleChosen_ = *chosen;
        FollowModule();
    }
}

// A four-row module shows both pages at once: the delays stay as they are, unused.
void Tfvarlo::FollowModule() { FourRowNote.SetVisible(ModuleShown().FourRows()); }

}  // namespace forms
