#include "plugin/status_line.h"

#include <windows.h>

#include "layout/settings.h"
#include "layout/store_format.h"
#include "win32/registry.h"

namespace quil_plugin {

bool WriteStatusValue(const std::string& text) {
    return win32::WriteRegistryValue(HKEY_CURRENT_USER, quil_store::kKeyPath, layout::kStatusValue, REG_SZ, text.c_str(),
                                     text.size() + 1);
}

void WriteStatus(const std::string& text) {
    static std::string last;  // only the output thread writes
    if (text != last && WriteStatusValue(text)) last = text;
}

}  // namespace quil_plugin
