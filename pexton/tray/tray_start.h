#pragma once
// The tray program's start: its working folder (suite_folders.h), and a
// clear word when the language files that give its menu and notices their
// texts are not there.
#include "platform/win/suite_folders.h"

#include <string>

namespace pexton {

// The warning for a working folder without the English language file
// (english.ini); empty when it is there.
std::string MissingTrayLanguageWarning(const std::string& workingFolder);

// Enters the working folder; false (said on standard error and in a message
// box) when there is none, and the program ends. A folder without the
// language files is said as a warning, and the start goes on.
bool EnterTrayFolder(const win::SuiteLayout& layout = win::CurrentSuiteLayout());

}  // namespace pexton
