#include "libs/sallow/block_text.h"

#include <algorithm>

namespace sallow {

std::u16string ReadBlockText(const char16_t* field, size_t capacity) {
    const char16_t* end = std::find(field, field + capacity, u'\0');
    return std::u16string(field, end);
}

bool WriteBlockText(char16_t* field, size_t capacity, std::u16string_view text) {
    if (capacity == 0) return false;
    // The field's own text (a field that fills itself without a terminator
    // included) is never rewritten.
    if (ReadBlockText(field, capacity) == text) return false;
    const std::u16string_view kept = text.substr(0, std::min(text.size(), capacity - 1));
    std::fill(std::copy(kept.begin(), kept.end(), field), field + capacity, u'\0');
    return true;
}

}  // namespace sallow
