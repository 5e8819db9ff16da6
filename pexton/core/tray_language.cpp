#include "pexton/core/tray_language.h"

#include "common/language/lang_ini_reader.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <cstring>
#include <filesystem>

namespace pexton {

namespace {

constexpr TrayTextKey kFixedTextKeys[] = {
    {"NOTIFYDLG", "SUBJECT"},
    {"NOTIFYDLG", "EVENTREPORT"},
    {"NOTIFYDLG", "FROM"},
    {"NOTIFYDLG", "MESSAGE"},
    {"NOTIFYDLG", "EVENTTIME"},
    {"NOTIFYDLG", "EVENTTYPE"},
    {"NOTIFYDLG", "CAMERACHANNEL"},

    {"MESSAGE", "CREATION"},
    {"MESSAGE", "TEXT1"},
    {"MESSAGE", "DELETE"},
    {"MESSAGE", "ONLINE"},
    {"MESSAGE", "YES"},
    {"MESSAGE", "NO"},

    {"MESSAGEBOXDLG", "EVENTREPORT"},
    {"MESSAGEBOXDLG", "MOTION"},
    {"MESSAGEBOXDLG", "VIDEO"},
    {"MESSAGEBOXDLG", "TEXT"},
    {"MESSAGEBOXDLG", "ALARM"},
    {"MESSAGEBOXDLG", "SENSOR"},
    {"MESSAGEBOXDLG", kAdminPasswordKey},
    {"MESSAGEBOXDLG", "DISK"},
    {"MESSAGEBOXDLG", "POWERON"},
    {"MESSAGEBOXDLG", "POWEROFF"},
    {"MESSAGEBOXDLG", "BADHDD"},
    {"MESSAGEBOXDLG", "HDDNUM"},
    {"MESSAGEBOXDLG", "NONE"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD0"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD1"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD2"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD3"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD4"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD5"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD6"},
    {"MESSAGEBOXDLG", "INTERNAL_HDD7"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD0"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD1"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD2"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD3"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD4"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD5"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD6"},
    {"MESSAGEBOXDLG", "EXTERNAL_HDD7"},
    {"MESSAGEBOXDLG", "HDA"},
    {"MESSAGEBOXDLG", "HDB"},
    {"MESSAGEBOXDLG", "HDC"},
    {"MESSAGEBOXDLG", "HDD"},
    {"MESSAGEBOXDLG", "ALARMNUM"},
    {"MESSAGEBOXDLG", "SENSORNUM"},
    {"MESSAGEBOXDLG", "SUBJECT"},
    {"MESSAGEBOXDLG", "FROM"},
    {"MESSAGEBOXDLG", "RECEIVEDTIME"},
    {"MESSAGEBOXDLG", "TITLE"},

    {"SEARCHDLG", "TITLE"},
    {"SEARCHDLG", "MOTION"},
    {"SEARCHDLG", "TEXT"},
    {"SEARCHDLG", "ALARM"},
    {"SEARCHDLG", "SENSOR"},
    {"SEARCHDLG", "DISK"},
    {"SEARCHDLG", "VIDEO"},
    {"SEARCHDLG", kAdminPasswordKey},
    {"SEARCHDLG", "POWER"},
    {"SEARCHDLG", "BADHDD"},
    {"SEARCHDLG", "EVENTSEARCH"},
    {"SEARCHDLG", "DATESEARCH"},
    {"SEARCHDLG", "EVENT"},
    {"SEARCHDLG", "DATE"},
    {"SEARCHDLG", "SEARCH"},
    {"SEARCHDLG", "CLOSE"},

    {"SETDLG", "TITLE"},
    {"SETDLG", "PORTSET"},
    {"SETDLG", "PORTTEXT"},
    {"SETDLG", "OK"},
    {"SETDLG", "CANCEL"},

    {"ABOUT", "TITLE"},
    {"ABOUT", "PEXTON_VERSION"},

    {"MENU", "CHECK"},
    {"MENU", "ABOUT"},
    {"MENU", "EXIT"},
    {"MENU", "LANGUAGE"},
};
static_assert(std::size(kFixedTextKeys) == kTrayFixedTextCount);

constexpr std::array<TrayTextKey, kTrayTextCount> AllTextKeys() {
    std::array<TrayTextKey, kTrayTextCount> keys{};
    size_t n = 0;
    for (const TrayTextKey& k : kFixedTextKeys) keys[n++] = k;
    for (const zr::LanguageRow& row : kTrayLanguages) keys[n++] = {"MENU", row.ownKey};
    return keys;
}

}  // namespace

const std::array<TrayTextKey, kTrayTextCount> kTrayTextKeys = AllTextKeys();

int LanguageIndexOfCommand(uint32_t command) {
    const zr::LanguageRow* row = zr::LanguageRowOfTrayCommand(command);
    return row ? static_cast<int>(row->index) : -1;
}

std::u16string LanguageFilePath(const std::u16string& workingFolder, uint32_t languageIndex) {
    if (languageIndex >= kTrayLanguages.size()) return std::u16string();
    return workingFolder + u"\\" + win::Utf8ToUtf16(kTrayLanguages[languageIndex].ownFile);
}

namespace {

// The texts that are not empty without a language file.
struct TrayTextDefault {
    const char* section;
    const char* key;
    const char16_t* text;
};
constexpr TrayTextDefault kTrayTextDefaults[] = {
    {"ABOUT", "PEXTON_VERSION", kDefaultVersionLabel},
    // A notice without its labels cannot be read.
    {"NOTIFYDLG", "SUBJECT", u"Subject : "},
    {"NOTIFYDLG", "FROM", u"From : "},
    {"MESSAGE", "YES", u"Yes"},
    {"MESSAGE", "NO", u"No"},
};

std::u16string_view DefaultText(const TrayTextKey& k) {
    for (const TrayTextDefault& d : kTrayTextDefaults)
        if (std::strcmp(k.section, d.section) == 0 && std::strcmp(k.key, d.key) == 0) return d.text;
    return {};
}

}  // namespace

CTrayTexts LoadTrayTexts(zr::CLangIniReader& reader) {
    CTrayTexts texts;
    std::u16string text;
    for (const TrayTextKey& k : kTrayTextKeys) {
        reader.GetString(text, win::Utf8ToUtf16(k.section), win::Utf8ToUtf16(k.key), DefaultText(k));
        texts.Set(k.section, k.key, text);
    }
    return texts;
}

std::string MissingLanguageFileWarning(const std::string& workingFolder, uint32_t languageIndex) {
    const std::string file = win::Utf16ToUtf8(LanguageFilePath(win::Utf8ToUtf16(workingFolder), languageIndex));
    std::error_code ec;
    if (file.empty())
        return "The settings file names language " + std::to_string(languageIndex) +
               ", which the tray program does not have: its menu and notices show no texts of a language.";
    if (const auto found = win::FindPathNoCase(win::MapWindowsPath(file));
        found && std::filesystem::is_regular_file(*found, ec))
        return std::string();
    const size_t slash = file.find_last_of('\\');
    const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string what =
        languageIndex == 0 ? "language files (" + name + " and the others) are" : "language file " + name + " is";
    return "The tray program's " + what + " missing from \"" + workingFolder +
           "\": its menu and notices stay without their texts until they are put back.";
}

}  // namespace pexton
