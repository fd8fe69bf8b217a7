// Images: windowless; their container paints them over one another and routes the mouse to
// them (graphics layer). A picture set again unchanged repaints nothing.
#include "ui/win32/controls/part.h"

#include <algorithm>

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
        const auto& d = control_.Desc();
        int w = d.width, h = d.height;
        if ((d.flags & kAutoSize) && !shown_.Empty()) {
            BITMAP bm{};
            if (GetObjectA(site_.Bitmap(shown_.resource), sizeof bm, &bm)) {
                w = bm.bmWidth;
                h = bm.bmHeight;
            }
        }
        return RECT{d.left, d.top, d.left + w, d.top + h};
    }

    void Paint(HDC dc, HDC scratch) override {
        if (!control_.Visible() || shown_.Empty()) return;
        HBITMAP bmp = site_.Bitmap(shown_.resource);
        if (!bmp) return;
        BITMAP bm{};
        GetObjectA(bmp, sizeof bm, &bm);
        const RECT r = Place();
        Selected picture(scratch, bmp);
        BitBlt(dc, r.left, r.top, std::min<int>(bm.bmWidth, r.right - r.left), std::min<int>(bm.bmHeight, r.bottom - r.top),
               scratch, 0, 0, SRCCOPY);
    }

private:
    Picture shown_;  // what the window shows, which the model may set again unchanged
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::Image>(PartSite& s, Control& c) { return Made<ImagePart>(s, c); }

}  // namespace ui::win32
