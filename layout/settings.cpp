#include "layout/settings.h"

#include <algorithm>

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

std::optional<std::string> SerialPortName(std::string_view text) {
    if (text.size() < 4 || text.size() > 6) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if ((text[i] & ~0x20) != "COM"[i]) return std::nullopt;
    const std::string_view digits = text.substr(3);
    if (digits[0] == '0') return std::nullopt;  // no COM0, no leading zeros
    unsigned number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > static_cast<unsigned>(kMaxComPort)) return std::nullopt;
    return "COM" + std::string(digits);
}

std::string BaudRatesText() {
    std::string out;
    for (std::size_t i = 0; i < std::size(kBaudRates); ++i) {
        if (i > 0) out += i + 1 == std::size(kBaudRates) ? " or " : ", ";
        out += std::to_string(kBaudRates[i]);
    }
    return out;
}

std::optional<std::string> SerialPortFrom(const StoredValue& value) {
    const std::optional<std::string> text = TextFrom(value);
    return text ? SerialPortName(*text) : std::nullopt;
}

bool IsBaudRate(uint32_t rate) { return std::find(std::begin(kBaudRates), std::end(kBaudRates), rate) != std::end(kBaudRates); }

std::optional<KeyMap> KeyMapFrom(const KeyMapSetting& setting, const StoredValue& value) {
    const std::optional<std::string> text = TextFrom(value);
    if (!text || text->size() != kKeyActions) return std::nullopt;
    const std::string_view known = setting.keys;
    KeyMap map{};
    for (std::size_t i = 0; i < kKeyActions; ++i) {
        const char key = (*text)[i];
        if (key != kNoKey && known.find(key) == std::string_view::npos) return std::nullopt;
        if (key != kNoKey && std::find(map.begin(), map.begin() + i, key) != map.begin() + i) return std::nullopt;
        map[i] = key;
    }
    return map;
}

std::string KeyMapText(const KeyMap& map) { return std::string(map.begin(), map.end()); }

}  // namespace layout
