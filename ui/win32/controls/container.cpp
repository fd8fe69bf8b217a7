// Panels and the group box: windows of our own classes that hold child controls and paint
// the windowless ones (graphics layer); the group box draws its etched frame and caption.
#include "ui/win32/controls/part.h"

#include <stdexcept>

#include "ui/win32/dpi.h"
#include "ui/win32/gdi.h"

namespace ui::win32 {

namespace {

class ContainerPart : public ControlPart {
public:
    ContainerPart(PartSite& site, Control& control, const char* className)
        : ControlPart(site, control), className_(className) {}

    void Create() override {
        const auto& d = control_.Desc();
        // CreateWindowEx fails for an unknown class name, so the class is registered first; this
        // runs for each container.
        site_.RegisterContainerClass(className_);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        if (control_.Visible()) style |= WS_VISIBLE;
        if (!control_.Enabled()) style |= WS_DISABLED;
        const RECT r = ScaledRect(d.left, control_.Top(), d.width, d.height);
        // The parent's window must exist by now, so outer containers are created before inner
        // ones. The last argument is what SurfaceProc stores at WM_NCCREATE to find the Surface.
        hwnd_ = CreateWindowExA(WS_EX_CONTROLPARENT, className_, control_.Caption().c_str(), style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, site_.ContainerHwnd(control_.Parent()),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(site_.IdOf(control_))), site_.Instance(),
                                site_.SurfaceParam(control_));
        if (!hwnd_) throw std::runtime_error("cannot create the control " + control_.Name());
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(site_.FontFor(control_)), FALSE);
    }

private:
    // Only the pointer is kept, so the name must outlive the part; string literals do.
    const char* className_;
};

class GroupBoxPart : public ContainerPart {
public:
    GroupBoxPart(PartSite& site, Control& control) : ContainerPart(site, control, "TGroupBox") {}

    void PaintFrame(HDC dc, const RECT& client) override {
        // The font must be selected before the metrics and the caption's width are measured, or
        // they would describe another font.
        Selected font(dc, site_.FormFont());
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        // The top edge runs through the middle of the caption line: with a text height of 13 it
        // starts at y = 6.
        RECT frame{0, tm.tmHeight / 2, client.right, client.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        const std::string& caption = control_.Caption();
        SIZE size;
        GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        // Clears a gap in the etched line for the caption. At 96 DPI a caption 50 pixels wide
        // clears x from 8 up to 60 and is drawn from 9 to 59, one pixel free on either side.
        RECT text{Scaled(8), 0, Scaled(8) + size.cx + Scaled(2), tm.tmHeight};
        FillRect(dc, &text, site_.Background());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        TextOutA(dc, Scaled(9), 0, caption.c_str(), static_cast<int>(caption.size()));
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::Panel>(PartSite& site, Control& control) {
    return std::make_unique<ContainerPart>(site, control, "TPanel");
}

template <>
std::unique_ptr<ControlPart> MakePart<Kind::GroupBox>(PartSite& s, Control& c) { return Made<GroupBoxPart>(s, c); }

}  // namespace ui::win32
