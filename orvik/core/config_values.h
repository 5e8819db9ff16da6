#pragma once
// Strict reading of numbers from the settings files: a value that is not a
// plain decimal number counts as missing, so that its default applies.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/win/profile_ini.h"

namespace orvik {

// An optional sign and 1 to 18 decimal digits, nothing else.
std::optional<int64_t> ParseDecimal(std::u16string_view text);

// The decimal value of a key, or the default when the key is missing or is
// not a number; values beyond the 32-bit range become the default too.
int ProfileInt(const win::ProfileSnapshot& snap, std::u16string_view section, std::u16string_view key,
               int defaultValue);

}  // namespace orvik
