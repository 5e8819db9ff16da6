#pragma once
// What a windowed program says at start-up when it cannot work as it
// should: the text goes to standard error (for a start from a terminal or a
// desktop session's log) and into a message box (for a start from the menu).
#include "platform/win/suite_folders.h"
#include "platform/win/zr_export.h"

#include <string>

namespace ui {

// "<program>: <text>" on standard error, then the text in a message box of
// `type` (MB_ICONERROR, MB_ICONWARNING ...).
ZR_EXPORT void SayAtStart(const std::string& program, const std::string& text, unsigned type);

// win::EnterWorkingFolder; when the program has no working folder, says
// why (SayAtStart, as an error) and returns false: the program then ends.
ZR_EXPORT bool EnterWorkingFolderOrSay(const std::string& program,
                                       const win::SuiteLayout& layout = win::CurrentSuiteLayout());

}  // namespace ui
