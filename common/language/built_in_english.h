#pragma once
// The main program's English language file as built into the program, for
// texts that no language file on disk gives.
#include <string_view>

namespace zr {

// The bytes of data/Language/English.ini at build time.
std::string_view BuiltInEnglishText();

}  // namespace zr
