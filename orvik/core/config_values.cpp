#include "orvik/core/config_values.h"

#include <limits>

namespace orvik {

std::optional<int64_t> ParseDecimal(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const size_t digits = text.size() - i;
    if (digits == 0 || digits > 18) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
        value = value * 10 + (text[i] - u'0');
    }
    return negative ? -value : value;
}

int ProfileInt(const win::ProfileSnapshot& snap, std::u16string_view section, std::u16string_view key,
               int defaultValue) {
    const auto text = snap.Get(section, key);
    if (!text) return defaultValue;
    const auto value = ParseDecimal(*text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int>(*value);
}

}  // namespace orvik
