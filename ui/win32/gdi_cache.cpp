#include "ui/win32/gdi_cache.h"

#include <cstring>

#include "ui/unpack.h"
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

// A picture stored packed (ui/unpack.h) as RCDATA: an 8-bit BITMAPINFOHEADER and its colour
// table, then the rows. Unpacked straight into the bits of a DIB section, which is what
// LoadImage with LR_CREATEDIBSECTION makes of a bitmap file.
HBITMAP LoadPicture(HINSTANCE instance, const char* name) {
    HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return nullptr;
    const DWORD size = SizeofResource(instance, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
    BITMAPINFOHEADER head;
    if (!data || size < sizeof head) return nullptr;
    std::memcpy(&head, data, sizeof head);
    if (head.biSize != sizeof head || head.biBitCount != 8 || head.biCompression != BI_RGB || head.biClrUsed > 256 ||
        head.biWidth <= 0 || head.biWidth > 4096 || head.biHeight <= 0 || head.biHeight > 4096)
        return nullptr;
    const size_t table = sizeof head + head.biClrUsed * sizeof(RGBQUAD);
    const size_t bytes = static_cast<size_t>((head.biWidth + 3) & ~3) * static_cast<size_t>(head.biHeight);
    if (size < table) return nullptr;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(data), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && !ui::Unpack(data + table, size - table, static_cast<uint8_t*>(bits), bytes)) {
        DeleteObject(bmp);
        return nullptr;
    }
    return bmp;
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
        b.reset(LoadPicture(instance_, resource.c_str()));
    return b.get();
}

}  // namespace ui::win32
