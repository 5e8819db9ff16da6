#pragma once
// What a windowed program says at start-up when it cannot work as it
// should: the text goes to standard error (for a start from a terminal or a
// desktop session's log) and into a message box (for a start from the menu).
#include "platform/win/suite_folders.h"
#include "platform/win/zr_export.h"

#include <functional>
#include <string>

namespace ui {

// "<program>: <text>" on standard error, then the text in a message box of
// `type` (MB_ICONERROR, MB_ICONWARNING ...).
ZR_EXPORT void SayAtStart(const std::string& program, const std::string& text, unsigned type);

// What a program checks of its working folder once it is in it: a warning
// for what it misses (its language files), empty when nothing is missing.
using WorkingFolderCheck = std::function<std::string(const std::string& folder)>;

// win::EnterWorkingFolder; when the program has no working folder, says
// why (SayAtStart, as an error) and returns false: the program then ends.
// Otherwise the check's warning, if any, is said (SayAtStart, as a
// warning) and the start goes on.
ZR_EXPORT bool EnterWorkingFolderOrSay(const std::string& program,
                                       const win::SuiteLayout& layout = win::CurrentSuiteLayout(),
                                       const WorkingFolderCheck& check = {});

}  // namespace ui
