// One form's real window: its frame, its controls' parts (controls/), and what all kinds share
// (the window procedure of its surfaces, the menu, the dialog keys, the windowless graphics
// layer, fonts and bitmaps). It knows its host only as a WindowSite.
#pragma once

#include "ui/win32/win.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/model.h"
#include "ui/win32/boundary.h"
#include "ui/win32/controls/part.h"
#include "ui/win32/dialog_keys.h"
#include "ui/win32/gdi_cache.h"
#include "ui/win32/graphics.h"
#include "ui/win32/logic/faults.h"
#include "ui/win32/menu.h"
#include "win32/handle.h"

namespace ui::win32 {

class FormWindow;

// What a form window needs from its host, which keeps the list of form windows.
class WindowSite {
public:
    virtual HINSTANCE Instance() const = 0;
    // The real window of another form, or nullptr when it has none yet.
    virtual HWND WindowOf(const Form& form) const = 0;
    virtual void Gone(FormWindow& window) = 0;
    // Exceptions that escaped a window procedure, for the standard exception box.
    virtual EscapedFaults& Faults() = 0;

protected:
    ~WindowSite() = default;
};

class FormWindow : public FormView, public PartSite {
public:
    // A deferred window is built on Realize (or when first shown), from the model's state then.
    FormWindow(WindowSite& site, Form& form, bool deferred = false);
    ~FormWindow() override;

    void Realize();
    bool Realized() const { return hwnd_.get() != nullptr; }
    HWND Hwnd() const { return hwnd_.get(); }
    void ShowWindowNow();
    void HideWindowNow();
    // A key went to one of its windows: from now on the focus marks show.
    void KeyboardUsed();

    void ControlChanged(Control& control, Prop prop) override;
    void FormChanged(FormProp prop) override;

    // PartSite
    Form& Model() const override { return form_; }
    HINSTANCE Instance() const override { return site_.Instance(); }
    HWND FormHwnd() const override { return hwnd_.get(); }
    HWND ContainerHwnd(const Control* container) const override;
    void RegisterContainerClass(const char* className) override;
    void* SurfaceParam(const Control& container) override;
    int IdOf(const Control& c) const override;
    HFONT FontFor(const Control& c) override { return gdi_.FontFor(c.Desc()); }
    HFONT FormFont() const override { return gdi_.FormFont(); }
    HBRUSH Background() const override { return gdi_.Background(); }
    HBITMAP Bitmap(const std::string& resource) override { return gdi_.Bitmap(resource); }
    HDC MeasureDc() override { return measure_.get(); }
    bool Mirroring() const override { return mirroring_; }
    void SetTextQuietly(HWND hwnd, const std::string& text) override;
    void PostLater(const Control& c, int what) override;
    void Invalidate(const Control& c) override;
    void FocusArrived(const Control& c) override { keys_.FocusArrived(c); }
    bool FocusCuesShown() const override { return focusCues_; }
    void Fault(const std::string& message) override { Fault(hwnd_.get(), message); }

private:
    // The form's client area or a container: where windowless controls are painted.
    struct SurfaceOf : Surface {
        FormWindow* window = nullptr;
        const Control* container = nullptr;  // nullptr: the form itself
        LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
            return window->HandleSurface(container, hwnd, msg, wParam, lParam);
        }
        void Fault(HWND hwnd, const std::string& message) override { window->Fault(hwnd, message); }
    };

    // While a program-set change is copied into the windows; an exception cannot leave it set.
    class MirrorScope {
    public:
        explicit MirrorScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
        ~MirrorScope() { flag_ = was_; }
        MirrorScope(const MirrorScope&) = delete;
        MirrorScope& operator=(const MirrorScope&) = delete;

    private:
        bool& flag_;
        bool was_;
    };

    void DestroyWindows();
    void CreateFormWindow(HMENU menu);
    void CreateControls();
    ControlPart& PartOf(const Control& c) const { return *parts_[index_.at(&c)]; }
    ControlPart* PartById(WPARAM id) const;
    SIZE FrameSize(bool withMenu) const;  // of the window around the form's client size
    static POINT CenteredOrigin(SIZE frame);
    void Center();
    void PlaceBesideOwner();
    void PlaceForClientSize();
    void PlaceAnchored();
    DWORD FormStyle() const;
    DWORD FormExStyle() const;

    LRESULT HandleSurface(const Control* container, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Command(WPARAM wParam, LPARAM lParam);
    void Fault(HWND where, const std::string& message);
    void ShowFault();

    WindowSite& site_;
    Form& form_;
    GdiCache gdi_;
    std::unordered_map<const Control*, std::size_t> index_;  // the control's place in the form
    std::vector<std::unique_ptr<ControlPart>> parts_;        // in that order, while built
    std::map<const Control*, SurfaceOf> surfaces_;           // of the containers
    SurfaceOf formSurface_;
    MenuBar menu_;
    DialogKeys keys_;
    GraphicsLayer graphics_;
    ::win32::UniqueDc measure_;  // while the controls are created
    ::win32::UniqueHwnd hwnd_;
    bool mirroring_ = false;
    bool placed_ = false;
    bool focusCues_ = false;  // the focus marks show
};

}  // namespace ui::win32
