// Images: windowless; their container paints them over one another and routes the mouse to
// them (graphics layer). A picture set again unchanged repaints nothing.
#include "ui/win32/controls/part.h"

#include <algorithm>

#include "ui/win32/dpi.h"
#include "ui/win32/gdi.h"

namespace ui::win32 {

namespace {

class ImagePart : public TypedPart<Image> {
public:
    ImagePart(PartSite& site, Control& control) : TypedPart(site, control), shown_(model_.Picture()) {}

    void Mirror(Prop prop) override {
        if (prop == Prop::Picture) {
            if (model_.Picture() == shown_) return;
            // The old picture's place and the new one's, when they differ in size.
            site_.Invalidate(control_);
            shown_ = model_.Picture();
            site_.Invalidate(control_);
            return;
        }
        ControlPart::Mirror(prop);
    }

    RECT Place() const override {
        const SIZE designed = DesignedSize();
        return ScaledRect(control_.Desc().left, control_.Desc().top, designed.cx, designed.cy);
    }

    // The picture fills its place as designed at 96 DPI, stretched with the window: whole
    // factors repeat each pixel, others are smoothed.
    void Paint(HDC dc, HDC scratch) override {
        if (!control_.Visible() || shown_.Empty()) return;
        HBITMAP bmp = site_.Bitmap(shown_.resource);
        if (!bmp) return;
        BITMAP bm{};
        GetObjectA(bmp, sizeof bm, &bm);
        const SIZE designed = DesignedSize();
        const int w = std::min<int>(bm.bmWidth, designed.cx), h = std::min<int>(bm.bmHeight, designed.cy);
        const RECT r = Place();
        Selected picture(scratch, bmp);
        const int dpi = ScreenDpi();
        if (dpi == 96) {
            BitBlt(dc, r.left, r.top, w, h, scratch, 0, 0, SRCCOPY);
            return;
        }
        const int oldMode = SetStretchBltMode(dc, dpi % 96 == 0 ? COLORONCOLOR : HALFTONE);
        POINT oldOrigin;
        SetBrushOrgEx(dc, 0, 0, &oldOrigin);  // as HALFTONE asks
        StretchBlt(dc, r.left, r.top, Scaled(w), Scaled(h), scratch, 0, 0, w, h, SRCCOPY);
        SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
        SetStretchBltMode(dc, oldMode);
    }

private:
    // At 96 DPI: the described size, or the picture's own when the image sizes itself.
    SIZE DesignedSize() const {
        const auto& d = control_.Desc();
        SIZE size{d.width, d.height};
        if ((d.flags & kAutoSize) && !shown_.Empty()) {
            BITMAP bm{};
            if (GetObjectA(site_.Bitmap(shown_.resource), sizeof bm, &bm)) size = SIZE{bm.bmWidth, bm.bmHeight};
        }
        return size;
    }

    Picture shown_;  // what the window shows, which the model may set again unchanged
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::Image>(PartSite& s, Control& c) { return Made<ImagePart>(s, c); }

}  // namespace ui::win32
