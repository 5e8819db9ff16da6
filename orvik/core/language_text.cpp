/*
 * Turns a language id or menu command into the language file that texts are read from. Choose sets
 * the reader's file, the effective id and the matching command together, and Text then looks up
 * strings in that file, so Choose comes first. A command chosen later is stored in the site store
 * and does not switch the reader.
 */
#include "orvik/core/language_text.h"

#include "common/language/language_table.h"
#include "imports/brindor/ini_file_read.h"
#include "orvik/core/config_values.h"
#include "orvik/core/site_info.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <filesystem>

namespace orvik {

int ReadConfiguredLangId(const std::string& configFile) {
    const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(configFile);
    return ProfileInt(snap, u"Language", u"Language", 0);
}

int LangIdForCommand(int command) {
    const zr::LanguageRow* row = zr::LanguageRowOfCommand(command);
    return row ? row->langId : 0;
}

// Returns the id in effect, which EffectiveLangId derives from the configured one, so the caller
// knows which file was set.
int PrepareStartupReader(CIniFileRead& reader, const std::string& configFile) {
    const int effective = EffectiveLangId(ReadConfiguredLangId(configFile));
    reader.m_strFileName = LanguageFileFor(effective);
    return effective;
}

std::u16string MissingLanguageFolderWarning(const std::string& workingFolder) {
    const auto folder = win::FindPathNoCase(workingFolder + "/Language");
    std::error_code ec;
    // An empty text means the folder is there. A plain file of that name counts as missing, and
    // the error code keeps a failed check from throwing.
    if (folder && std::filesystem::is_directory(*folder, ec)) return {};
    return u"The folder \"Language\" with the language files is missing from " + win::Utf8ToUtf16(workingFolder) +
           u".\nThe program shows its texts in English until the folder is put back.";
}

void CLanguageText::Choose(int configuredLangId) {
    m_effective = EffectiveLangId(configuredLangId);
    m_reader.m_strFileName = LanguageFileFor(m_effective);
    m_command = zr::LanguageRowFor(m_effective).command;
}

std::u16string CLanguageText::Text(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultText) {
    return m_reader.IniFileReadStringEx(section, key, defaultText);
}

std::u16string CLanguageText::OnLanguageCommand(int command, CSiteInfo& store) {
    const int langId = LangIdForCommand(command);
    // 0 marks a command outside the language table; nothing is stored then.
    if (langId == 0) return {};
    store.SetLanguage(langId);
    m_command = command;
    // The reader still has its previous file, so this message appears in the language shown until
    // now.
    return Text(u"MESSAGE", u"ID_MSG_CHANGE_LANGUAGE", u"");
}

}  // namespace orvik
