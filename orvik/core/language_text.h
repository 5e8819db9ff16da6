#pragma once
// The language of the client's texts: which language file follows from the
// configured language id (config.ini, section Language) or, when none was
// chosen, from the user's language; lookups by section, key and default
// through the main window's reader; the fifteen language commands.
#include <string>
#include <string_view>

#include "common/language/language_choice.h"
#include "common/language/language_table.h"
#include "imports/yarrik/config_file_io.h"

class CIniFileRead;

namespace orvik {

class CSiteInfo;

using zr::EffectiveLangId;
using zr::GetUserDefaultLangID;
using zr::LangIdFromLocaleName;
using zr::LanguageFileFor;

// Key Language of section Language, 0 when missing, not a number or the
// file is missing.
int ReadConfiguredLangId(const std::string& configFile = "config.ini");
// The language id of a language command (the English row's gives 1033); 0
// for any other command.
int LangIdForCommand(int command);

// The start-up prompt's and the folder picker's choice, made each time they
// are shown: config.ini read directly, the user's language as fallback.
// Returns the effective id.
int PrepareStartupReader(CIniFileRead& reader, const std::string& configFile = "config.ini");

// The warning shown at start when the working folder has no Language folder
// (the texts then come from the built-in English ones); empty when it has.
std::u16string MissingLanguageFolderWarning(const std::string& workingFolder);

// The main window's language, fixed when its menu is built.
class CLanguageText {
public:
    static constexpr int kFirstCommand = zr::FirstLanguageCommand();
    static constexpr int kLastCommand = zr::LastLanguageCommand();

    // Steps of the menu building: the configured id, else the user's; the
    // reader takes the table's file and the row's command becomes current.
    void Choose(int configuredLangId);

    int GetEffectiveLangId() const { return m_effective; }
    int GetCurrentCommand() const { return m_command; }
    std::u16string GetFileName() const { return m_reader.m_strFileName; }
    // The reader itself, for windows that look texts up through it.
    CConfigFileIO& GetReader() { return m_reader; }

    // The text under (section, key), the default when the file, the section
    // or the key is missing.
    std::u16string Text(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText = {});

    // A language command: the store keeps the new id (written at shutdown),
    // the command becomes current, and the text of the change message comes
    // back for the caller to show. Texts stay as they are until the next
    // start. Empty and nothing changed for any other command.
    std::u16string OnLanguageCommand(int command, CSiteInfo& store);
    // The radio mark of a language entry.
    bool IsCurrentCommand(int command) const { return command == m_command; }

private:
    CConfigFileIO m_reader;
    int m_effective = 1033;
    int m_command = zr::kLanguageRows[0].command;
};

}  // namespace orvik
