#include "app/startup.h"

#include <memory>

#include "forms/CustomPortDlg.h"
#include "forms/Winampform.h"

namespace app {

int RunPanel(platform::Platform& platform, ui::Host& host, const std::string& webAddress, void (*ended)(int)) {
    // The mutex only has to exist while we run; nobody waits on it.
    platform::MutexResult guard = platform.CreateNamedMutex(kMutexName);
    if (guard.handle == 0) return 0;
    if (guard.alreadyExisted) {
        platform.CloseHandle(guard.handle);
        return 0;
    }

    // Windows outlive the guard: they go when the application does.
    ui::Application application(host);
    std::unique_ptr<forms::Tfvarlo> fvarlo;
    std::unique_ptr<forms::TCustomPortDialog> customPortDialog;
    try {
        application.SetTitle(forms::kApplicationTitle);
        fvarlo = std::make_unique<forms::Tfvarlo>(application, platform, webAddress);
        customPortDialog = std::make_unique<forms::TCustomPortDialog>(application);
        fvarlo->SetPortDialog(customPortDialog.get());
        host.Run(*fvarlo);
    } catch (const std::exception& e) {
        application.ShowException(e);
    }

    platform.CloseHandle(guard.handle);
    if (ended) ended(0);
    customPortDialog.reset();
    fvarlo.reset();
    return 0;
}

}  // namespace app
