// The fonts, bitmaps and background brush of one form, made on first use and kept while the
// form lives.
#pragma once

#include "ui/win32/win.h"

#include <map>
#include <string>

#include "ui/desc.h"
#include "win32/handle.h"

namespace ui::win32 {

COLORREF ToColorref(Color c);

class GdiCache {
public:
    GdiCache(HINSTANCE instance, const FormDesc& form);
    HFONT FormFont() const { return font_.get(); }
    HBRUSH Background() const { return brush_.get(); }
    COLORREF BackgroundColor() const { return ToColorref(form_.color); }
    // The form's font, or one of the control's own height or underline.
    HFONT FontFor(const ControlDesc& c);
    // nullptr when the resource does not exist.
    HBITMAP Bitmap(const std::string& resource);

private:
    HINSTANCE instance_;
    const FormDesc& form_;
    ::win32::UniqueFont font_;
    ::win32::UniqueBrush brush_;
    std::map<int, ::win32::UniqueFont> ownFonts_;  // by the control's font height and style
    std::map<std::string, ::win32::UniqueBitmap> bitmaps_;
};

}  // namespace ui::win32
