// The binding of one control kind. A ControlPart creates its control's window (or none, for
// the windowless ones its container paints), mirrors a model property into it and turns the
// window's notifications into model operations. Each kind has one file in this folder that
// defines its part and MakePart<Kind::...>; PartFor picks it by the kind list of ui/desc.h,
// so adding a kind is that file, the kind in the list and its model class. A part reaches its
// form window only through PartSite, never the host or another kind's part.
#pragma once

#include "ui/win32/win.h"

#include <memory>
#include <string>

#include "ui/model.h"

namespace ui::win32 {

// What a part may ask of its form window.
class PartSite {
public:
    virtual Form& Model() const = 0;
    virtual HINSTANCE Instance() const = 0;
    virtual HWND FormHwnd() const = 0;
    // The window a child of the container goes into (nullptr: the form).
    virtual HWND ContainerHwnd(const Control* container) const = 0;
    // Registers, once, the window class of a container that paints windowless controls and
    // routes the mouse to them; create its window with SurfaceParam(container).
    virtual void RegisterContainerClass(const char* className) = 0;
    virtual void* SurfaceParam(const Control& container) = 0;
    virtual int IdOf(const Control& c) const = 0;
    virtual HFONT FontFor(const Control& c) = 0;
    virtual HFONT FormFont() const = 0;
    virtual HBRUSH Background() const = 0;
    virtual HBITMAP Bitmap(const std::string& resource) = 0;
    // A memory DC to measure with while the controls are created.
    virtual HDC MeasureDc() = 0;
    // True while a program-set change is copied into the windows: the notifications that this
    // causes are not the user's.
    virtual bool Mirroring() const = 0;
    virtual void SetTextQuietly(HWND hwnd, const std::string& text) = 0;
    // Calls the part's Later(what) once the current message is done.
    virtual void PostLater(const Control& c, int what) = 0;
    // Repaints the control's place in its container (windowless controls).
    virtual void Invalidate(const Control& c) = 0;
    // Keyboard focus came to the control's window (the dialog keys follow it).
    virtual void FocusArrived(const Control& c) = 0;
    // Whether focus marks show: once the keyboard has been used in the window.
    virtual bool FocusCuesShown() const = 0;
    // An exception escaped one of the form's window procedures.
    virtual void Fault(const std::string& message) = 0;

protected:
    ~PartSite() = default;
};

class ControlPart {
public:
    ControlPart(PartSite& site, Control& control) : site_(site), control_(control) {}
    virtual ~ControlPart() = default;
    ControlPart(const ControlPart&) = delete;
    ControlPart& operator=(const ControlPart&) = delete;

    PartSite& Site() const { return site_; }
    Control& Model() const { return control_; }
    HWND Hwnd() const { return hwnd_; }

    // Builds the window from the model's state now; windowless parts need not.
    virtual void Create() {}
    // Undoes what Create did beyond the window, which goes with its form window.
    virtual void Destroy() {}
    // Copies a property the program set into the window; this one does Enabled, Visible and
    // Caption.
    virtual void Mirror(Prop prop);
    // A WM_COMMAND notification from the part's window, or a command of its menu item.
    virtual void Notify(int /*code*/) {}
    // A WM_TIMER of the form window under the control's ID.
    virtual void Tick() {}
    // The work PostLater put off.
    virtual void Later(int /*what*/) {}
    // A message to the part's own window before its standard procedure sees it; true when it
    // is handled, with the result in `result`.
    virtual bool Message(UINT, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }
    // The colours of its text and background (WM_CTLCOLOR...); returns the brush.
    virtual HBRUSH Colors(HDC dc);
    // The place in its container's client area.
    virtual RECT Place() const;
    // Windowless parts paint themselves into their container's composed picture, which has
    // the container's client coordinates; `scratch` is a memory DC to select bitmaps into.
    virtual void Paint(HDC /*dc*/, HDC /*scratch*/) {}
    // Containers paint their own frame under the windowless controls.
    virtual void PaintFrame(HDC /*dc*/, const RECT& /*client*/) {}

    // Every message to the part's subclassed window comes here from the boundary.
    LRESULT Route(UINT msg, WPARAM wParam, LPARAM lParam);
    // Hands the window back to its standard procedure; the form window does this before its
    // windows go.
    void ReleaseWindow();

protected:
    // A standard child window with the control's place, caption, font, visibility and state;
    // it is subclassed, so Message sees its messages. The place is scaled to the screen's DPI
    // here; width and height are the window's own pixels.
    void CreateChild(const char* className, DWORD style, DWORD exStyle, const std::string& text, int width,
                     int height);
    // Passes a message on to the window's standard procedure.
    LRESULT CallStandard(UINT msg, WPARAM wParam, LPARAM lParam) const;

    PartSite& site_;
    Control& control_;
    HWND hwnd_ = nullptr;
    bool subclassed_ = false;
};

// A part whose control has the model class M.
template <class M>
class TypedPart : public ControlPart {
public:
    TypedPart(PartSite& site, Control& control) : ControlPart(site, control), model_(static_cast<M&>(control)) {}

protected:
    M& model_;
};

// Each kind's file defines this for its kind: template <> ... MakePart<Kind::X>(...).
template <Kind K>
std::unique_ptr<ControlPart> MakePart(PartSite& site, Control& control);

template <class P>
std::unique_ptr<ControlPart> Made(PartSite& site, Control& control) {
    return std::make_unique<P>(site, control);
}

// The part of the control's kind.
std::unique_ptr<ControlPart> PartFor(PartSite& site, Control& control);

}  // namespace ui::win32
