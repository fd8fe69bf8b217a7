#include "layout/settings.h"

namespace layout {

int DwordFrom(const DwordSetting& setting, const StoredValue& value) {
    if (!value.found || value.type != kTypeDword || value.data.size() != 4) return setting.fallback;
    const uint32_t v = static_cast<uint32_t>(value.data[0]) | static_cast<uint32_t>(value.data[1]) << 8 |
                       static_cast<uint32_t>(value.data[2]) << 16 | static_cast<uint32_t>(value.data[3]) << 24;
    if (v < static_cast<uint32_t>(setting.min) || v > static_cast<uint32_t>(setting.max)) return setting.fallback;
    return static_cast<int>(v);
}

std::optional<std::string> TextFrom(const StoredValue& value) {
    if (!value.found || (value.type != kTypeString && value.type != kTypeExpandString)) return std::nullopt;
    std::string text(value.data.begin(), value.data.end());
    return text.substr(0, text.find('\0'));
}

}  // namespace layout
