#pragma once
// The viewer program's start: its working folder (suite_folders.h), and a
// clear word when the language files that give the window its texts are not
// there.
#include "platform/win/suite_folders.h"

#include <string>

namespace tavelo {

// The warning for a start folder without the viewer's English language
// file (res/english.ini, or Tavelo/res/english.ini); empty when it is there.
std::string MissingViewerLanguageWarning(const std::string& startFolder);

// Enters the working folder; false (said on standard error and in a message
// box) when there is none, and the program ends. A folder without the
// language files is said as a warning, and the start goes on.
bool EnterViewerFolder(const win::SuiteLayout& layout = win::CurrentSuiteLayout());

}  // namespace tavelo
