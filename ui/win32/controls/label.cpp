// Labels: static controls, measured and created at their size when they size themselves.
// The mouse passes through them to their container, which routes it (graphics layer).
#include "ui/win32/controls/part.h"

#include <algorithm>

#include "ui/win32/dpi.h"
#include "ui/win32/gdi.h"

namespace ui::win32 {

namespace {

class LabelPart : public ControlPart {
public:
    using ControlPart::ControlPart;

    void Create() override {
        const auto& d = control_.Desc();
        int width = Scaled(d.width), height = Scaled(d.height);
        if (d.flags & kAutoSize) {
            // Measured on one memory DC: a window DC and a resize per label are round trips
            // to the window system.
            const SIZE size = Measure(site_.MeasureDc());
            width = size.cx;
            height = size.cy;
        } else if ((d.flags & kWordWrap) && !control_.Caption().empty()) {
            // Text that wraps into more lines at this DPI than its place was designed for
            // takes the room below it.
            height = std::max(height, WrappedHeight(site_.MeasureDc(), width));
        }
        CreateChild("STATIC", (d.flags & kWordWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP, 0, control_.Caption(), width, height);
    }

private:
    int WrappedHeight(HDC dc, int width) const {
        Selected font(dc, site_.FontFor(control_));
        const std::string& text = control_.Caption();
        RECT r{0, 0, width, 0};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
        return r.bottom - r.top;
    }

    SIZE Measure(HDC dc) const {
        Selected font(dc, site_.FontFor(control_));
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        int w = 0, h = tm.tmHeight;
        const std::string& text = control_.Caption();
        if (!text.empty()) {
            RECT r{0, 0, 0, 0};
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
            w = r.right - r.left;
            h = r.bottom - r.top;
        }
        return SIZE{std::max(w, 1), h};
    }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::Label>(PartSite& s, Control& c) { return Made<LabelPart>(s, c); }

}  // namespace ui::win32
