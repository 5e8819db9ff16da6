#pragma once
// Names of named objects made safe for file and shared-memory names.
#include "platform/win/zr_export.h"

#include <string>
#include <string_view>

namespace win::naming {

// Letters, digits, '-' and '_' stay; every other byte becomes %XX, so
// distinct names stay distinct and none can reach another folder. False for
// an empty name or one whose safe form exceeds 200 bytes.
ZR_EXPORT bool SafeObjectName(std::string_view name, std::string& out);

}  // namespace win::naming
