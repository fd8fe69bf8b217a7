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

std::optional<int> ComPortNumber(const std::string& name) {
    if (name.size() < 4 || name.size() > 6 || name[3] == '0') return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if ((name[i] & ~0x20) != "COM"[i]) return std::nullopt;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    if (n > kMaxComPort) return std::nullopt;
    return n;
}

}  // namespace layout
