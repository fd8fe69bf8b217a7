#include "ui/win32/gdi_cache.h"

#include "ui/win32/dpi.h"

namespace ui::win32 {

namespace {

// Heights are designed in pixels at 96 DPI, that is in whole points (a negative height is the
// character height): the point size goes to the screen's DPI, as the system's own fonts do,
// so text keeps to the room a form designed at 96 gives it.
int FontHeightAt(int designed, int dpi) {
    if (dpi == 96 || designed >= 0) return designed == 0 || dpi == 96 ? designed : MulDiv(designed, dpi, 96);
    const int points = MulDiv(-designed, 72, 96);
    return -MulDiv(points, dpi, 72);
}

HFONT MakeFont(int height, bool underline, const char* face) {
    return CreateFontA(FontHeightAt(height, ScreenDpi()), 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

COLORREF ToColorref(Color c) {
    if (c == clBtnFace) return GetSysColor(COLOR_BTNFACE);
    if (c == kColorDefault) return GetSysColor(COLOR_WINDOWTEXT);
    return static_cast<COLORREF>(c);
}

GdiCache::GdiCache(HINSTANCE instance, const FormDesc& form)
    : instance_(instance),
      form_(form),
      font_(MakeFont(form.fontHeight, false, form.fontName)),
      brush_(CreateSolidBrush(ToColorref(form.color))) {}

HFONT GdiCache::FontFor(const ControlDesc& d) {
    const bool underline = (d.flags & kUnderline) != 0;
    if (d.fontHeight == 0 && !underline) return font_.get();
    const int height = d.fontHeight ? d.fontHeight : form_.fontHeight;
    auto& f = ownFonts_[height * 2 + (underline ? 1 : 0)];
    if (!f) f.reset(MakeFont(height, underline, form_.fontName));
    return f.get();
}

HBITMAP GdiCache::Bitmap(const std::string& resource) {
    auto& b = bitmaps_[resource];
    if (!b)
        b.reset(static_cast<HBITMAP>(LoadImageA(instance_, resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return b.get();
}

}  // namespace ui::win32
