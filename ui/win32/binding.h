// One form's real windows: created from its description, kept in step with the model, and
// turning the user's input into model operations. Labels are static controls; images are
// windowless and painted by their container, as they lie over one another.
#pragma once

#include "ui/win32/win.h"

#include <map>
#include <string>
#include <unordered_map>

#include "ui/model.h"
#include "ui/win32/handle.h"

namespace ui::win32 {

class Win32Host;

class FormWindow : public FormView {
public:
    // A deferred window is built on Realize (or when first shown), from the model's state then.
    FormWindow(Win32Host& host, Form& form, bool deferred = false);
    ~FormWindow() override;

    void Realize();
    bool Realized() const { return hwnd_.get() != nullptr; }

    void ControlChanged(Control& control, Prop prop) override;
    void FormChanged(FormProp prop) override;

    HWND Hwnd() const { return hwnd_.get(); }
    Form& Model() const { return form_; }
    void ShowWindowNow();
    void HideWindowNow();

    static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

private:
    struct Slot {
        FormWindow* owner;
        Control* control;
        WNDPROC oldProc;
    };
    // Every subclassed control window of the process, to its slot.
    static std::unordered_map<HWND, Slot*>& SlotOf() {
        static std::unordered_map<HWND, Slot*> slots;
        return slots;
    }
    static Slot* FindSlot(HWND hwnd) {
        auto it = SlotOf().find(hwnd);
        return it == SlotOf().end() ? nullptr : it->second;
    }

    void DestroyWindows();
    void CreateFormWindow(HMENU menu);
    void CreateControls();
    HMENU CreateMenu();
    HWND ContainerHwnd(const Control* container) const;
    HFONT FontFor(const Control& c);
    HBITMAP Bitmap(const std::string& resource);
    SIZE MeasureLabel(HDC dc, const Control& c);
    void UpdateTabStop(Control& c);
    SIZE FrameSize(bool withMenu) const;  // of the window around the form's client size
    static POINT CenteredOrigin(SIZE frame);
    void Center();
    void PlaceForClientSize();
    DWORD FormStyle() const;
    DWORD FormExStyle() const;

    LRESULT HandleContainer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT HandleControl(Slot& slot, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool HandleCommand(WPARAM wParam, LPARAM lParam);
    void Paint(HWND hwnd, const Control* container);
    Control* GraphicAt(const Control* container, POINT p) const;
    RECT RectOf(const Control& c) const;
    void MaskKey(Slot& slot, HWND hwnd, UINT msg, WPARAM wParam);
    void SetWindowTextQuietly(HWND hwnd, const std::string& text);
    Control* ControlById(int id) const;

    Win32Host& host_;
    Form& form_;
    UniqueHwnd hwnd_;
    UniqueFont font_;
    std::map<int, UniqueFont> ownFonts_;  // by the control's font height and style
    std::unordered_map<const Control*, HWND> hwnds_;
    std::unordered_map<const Control*, int> ids_;
    std::map<std::string, UniqueBitmap> bitmaps_;
    std::unordered_map<const Control*, Slot> slots_;
    UniqueMenu menu_;
    UniqueBrush brush_;
    Control* captured_ = nullptr;  // the image holding the mouse while a button is down
    MouseButton capturedButton_ = MouseButton::Left;
    HWND focusWhenInactive_ = nullptr;
    int defaultId_ = 0;
    bool quiet_ = false;  // set while the model's state is copied into the windows
    bool placed_ = false;
    int pendingPick_ = -1;  // combo box id whose list pick waits for the list to close
};

}  // namespace ui::win32
