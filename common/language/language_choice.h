#pragma once
// Which language a program shows when its settings name none: the Windows
// language id of the user's locale, and the language file of an id.
#include <string>
#include <string_view>

namespace zr {

// The Windows language id of the user's locale (LC_ALL, LC_MESSAGES, LANG);
// 1033 for the C locale or an unknown language.
int GetUserDefaultLangID();
// The language id of a locale name such as "de_LI.UTF-8".
int LangIdFromLocaleName(std::string_view locale);
// The configured id, or the user's when it is 0.
int EffectiveLangId(int configuredLangId);
// The language file of an id (the table's, English for an unlisted id),
// relative to the working folder.
std::u16string LanguageFileFor(int langId);

}  // namespace zr
