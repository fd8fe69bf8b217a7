#include "ui/win32/gdi_cache.h"

namespace ui::win32 {

namespace {

HFONT MakeFont(int height, bool underline, const char* face) {
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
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
