// The user's time pattern from the system's locale, for the display's clock. <windows.h> only.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// "HH:mm:ss", "h:mm:ss tt" ...; where it cannot be read, the hours as the older two values
// of the locale give them (24 hours or 12, with a leading zero or without).
inline std::string LocaleTimePattern() {
    char text[80];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, text, sizeof text) > 0) return text;
    bool hours24 = true, leadingZero = true;
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, text, sizeof text) > 0) hours24 = text[0] == '1';
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITLZERO, text, sizeof text) > 0) leadingZero = text[0] == '1';
    return std::string(leadingZero ? 2 : 1, hours24 ? 'H' : 'h') + ":mm";
}

}  // namespace win32
