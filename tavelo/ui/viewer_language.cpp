/*
 * Gives the viewer's window, menu and tooltips their texts in the chosen language, and reads and
 * writes the language and date format settings. A language travels as a menu command: the command
 * maps to a row of the language table, the row names a text file, and that file is searched for
 * and handed to the shared texts object. Applying a language then looks up each label by key in
 * that object and writes it to the controls and menu entries. Selection must therefore come before
 * applying, and the menu must be built first, since its popups are found by position.
 */
#include "tavelo/ui/viewer_language.h"

#include "platform/ui/menu.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/wnd.h"
#include "platform/win/profile_ini.h"
#include "platform/win/win_paths.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"

#include <array>
#include <filesystem>

namespace tavelo {

namespace {

constexpr char kSettingsFile[] = "Tavelo.ini";

// Labels of template 102 and their MAIN keys.
struct ControlText {
    int id;
    const char* key;
};
constexpr ControlText kControlTexts[] = {
    {IDC_CONTROL_GROUP, "CONTROL"},
    {IDC_OPTION_GROUP, "OPTION"},
    {IDC_WATERMARK_CHECK, "WATERMARK"},
    {IDC_VIDEO_INFO_GROUP, "VIDEOINFO"},
    {IDC_FILE_NAME_LABEL, "FILENAME"},
    {IDC_TIME_LABEL, "TIME"},
    {IDC_VIDEO_FORMAT_LABEL, "VIDEOFORMAT"},
    {IDC_CAMERA_NUMBER_LABEL, "CAMERANUMBER"},
    {IDC_RECORDING_MODE_LABEL, "RECODINGMODE"},
    {IDC_DVR_TIME_CHECK, "DVRNVRTIME"},
    {IDC_SPEED_LABEL, "PLAYBACK_SPEED"},
};

// Menu entries by command and their MENU keys.
struct MenuText {
    win::UINT id;
    const char* key;
};
// Only entries with a command id of their own can stand here; popups have none and are renamed by
// position in ApplyLanguage. The three date patterns are absent, so they keep the text they were
// built with.
constexpr MenuText kMenuTexts[] = {
    {ID_FILE_OPEN, "OPEN"},
    {ID_FILE_PRINT, "PRINT"},
    {ID_FILE_JPEG, "JPEG"},
    {ID_FILE_EXIT, "EXIT"},
    {ID_VIDEO_ORIGINAL, "RESOLUTION_ORIGINAL"},
    {ID_VIDEO_FULL, "RESOLUTION_FULL"},
    {ID_APP_ABOUT, "ABOUT"},
};

// The playback buttons' TOOLTIP keys.
constexpr ControlText kToolTips[] = {
    {IDC_PLAY, "PLAY"},     {IDC_PAUSE, "PAUSE"},    {IDC_STOP, "STOP"},
    {IDC_FIRST, "FIRST"},   {IDC_END, "END"},        {IDC_REVERSE_PLAY, "REVERSEPLAY"},
    {IDC_PREV, "PREIMAGE"}, {IDC_NEXT, "NEXTIMAGE"},
};

// A new text for an entry; its check and grey states stay.
void SetMenuText(ui::CMenu& menu, win::UINT item, win::UINT by, const QString& text) {
    const win::UINT state = menu.GetMenuState(item, by);
    if (state == ui::kMenuNotFound) return;
    // The new flags are passed along with the text, so the check, radio and grey bits read above
    // are carried over; without them a checked entry would be rewritten as a plain one.
    const win::UINT keep = state & (ui::MF_CHECKED | ui::MF_GRAYED | ui::MF_DISABLED | ui::MFT_RADIOCHECK);
    const win::UINT id = by == ui::MF_BYPOSITION ? 0 : item;
    menu.ModifyMenu(item, by | ui::MF_STRING | keep, id, text);
}

// The error_code overload keeps a file system error from throwing; such a path simply counts as no
// file.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The file as given, or found without regard to case.
std::string Existing(const std::string& path) {
    // The exact spelling wins, and the search without regard to case is only the fallback. An
    // empty string means nothing was found.
    if (IsFile(path)) return path;
    const auto found = win::FindPathNoCase(path);
    return found && IsFile(*found) ? *found : std::string();
}

}  // namespace

std::span<const zr::LanguageRow> ViewerLanguages() { return zr::kLanguageRowsByIndex; }

win::UINT ViewerMenuItem(const zr::LanguageRow& language) { return ID_LANGUAGE_FIRST + language.index; }

// Inverse of ViewerMenuItem: 32787 - 32785 gives index 2. The range check comes first because the
// subtraction is unsigned and would wrap for a smaller command; commands outside the range give
// the row of index 0.
const zr::LanguageRow& ViewerLanguageOfItem(win::UINT menuItem) {
    if (menuItem < ID_LANGUAGE_FIRST || menuItem > ID_LANGUAGE_LAST) return zr::LanguageRowOfIndex(0);
    return zr::LanguageRowOfIndex(menuItem - ID_LANGUAGE_FIRST);
}

// For each folder the start folder is tried before the current directory. With start folder "/a"
// and file "x" the order is /a/res/x, res/x, /a/Tavelo/res/x, Tavelo/res/x. Returns an empty
// string when none exists.
std::string FindViewerLanguageFile(const std::string& startFolder, const char* file) {
    for (const char* folder : {"res/", "Tavelo/res/"}) {
        const std::string relative = std::string(folder) + file;
        if (!startFolder.empty()) {
            if (std::string p = Existing(startFolder + "/" + relative); !p.empty()) return p;
        }
        if (std::string p = Existing(relative); !p.empty()) return p;
    }
    return std::string();
}

void CViewerSettings::LoadSettings(const std::string& startFolder) {
    const std::string file = startFolder + "/" + kSettingsFile;
    const int language = static_cast<int>(win::GetPrivateProfileIntA("Language", "Language", 0, file.c_str()));
    const int format = static_cast<int>(win::GetPrivateProfileIntA("Date", "Format", 0, file.c_str()));
    // A missing key yields 0 and an out-of-range number, negative ones included, falls back to 0,
    // so the stored index can be used on the language table directly.
    nLanguage = language >= 1 && language < static_cast<int>(zr::kLanguageCount) ? language : 0;
    nDateFormat = format >= 0 && format <= 2 ? format : 0;
}

win::BOOL CViewerSettings::SaveSettings(const std::string& startFolder) const {
    const std::string file = startFolder + "/" + kSettingsFile;
    const std::string language = std::to_string(nLanguage), format = std::to_string(nDateFormat);
    // Both writes are attempted even if the first fails; the result is true only when both
    // succeed.
    const win::BOOL a = win::WritePrivateProfileStringA("Language", "Language", language.c_str(), file.c_str());
    const win::BOOL b = win::WritePrivateProfileStringA("Date", "Format", format.c_str(), file.c_str());
    return a && b;
}

// Formats 0, 1 and 2 follow the order of the commands 32820 to 32822, which lets
// OnViewerDateFormat add the format to ID_DATE_MDY to find the entry to mark. Other commands give
// 0.
int DateFormatOfItem(win::UINT menuItem) {
    if (menuItem == ID_DATE_DMY) return 1;
    if (menuItem == ID_DATE_YMD) return 2;
    return 0;
}

bool OnViewerDateFormat(win::UINT menuItem, ui::CMenu& menu, CViewerDisplay& display, bool pausedWithFile) {
    const int format = DateFormatOfItem(menuItem);
    display.SetDateFormat(format);
    menu.CheckMenuRadioItem(ID_DATE_MDY, ID_DATE_YMD, ID_DATE_MDY + static_cast<win::UINT>(format), ui::MF_BYCOMMAND);
    const int kind = display.FileKind();
    if (!pausedWithFile || (kind != VIEWER_FILE_EXP && kind != VIEWER_FILE_AVI)) return false;
    display.ReformatShownTime(kind == VIEWER_FILE_EXP);
    return true;
}

// The order of the popups is a contract with ApplyLanguage, which renames File, View and Help as
// positions 0 to 2, and Language, Video Size and Date Format as positions 0 to 2 within View.
void BuildViewerMenu(ui::CMenu& menu) {
    menu.CreateMenu();
    ui::CMenu* file = menu.AppendPopup("&File");
    file->AppendMenu(ui::MF_STRING, ID_FILE_OPEN, "&Open...");
    file->AppendMenu(ui::MF_STRING, ID_FILE_PRINT, "&Print...");
    file->AppendMenu(ui::MF_STRING, ID_FILE_JPEG, "JPEG Saving");
    file->AppendMenu(ui::MF_SEPARATOR);
    file->AppendMenu(ui::MF_STRING, ID_FILE_EXIT, "E&xit");
    ui::CMenu* view = menu.AppendPopup("&View");
    ui::CMenu* language = view->AppendPopup("Language");
    for (const zr::LanguageRow& l : ViewerLanguages()) language->AppendMenu(ui::MF_STRING, ViewerMenuItem(l), l.name);
    language->CheckMenuRadioItem(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, ID_LANGUAGE_FIRST, ui::MF_BYCOMMAND);
    ui::CMenu* size = view->AppendPopup("Video Size");
    size->AppendMenu(ui::MF_STRING, ID_VIDEO_ORIGINAL, "Original");
    size->AppendMenu(ui::MF_STRING, ID_VIDEO_FULL, "Full");
    ui::CMenu* date = view->AppendPopup("Date Format");
    date->AppendMenu(ui::MF_STRING, ID_DATE_MDY, "mm/dd/yyyy");
    date->AppendMenu(ui::MF_STRING, ID_DATE_DMY, "dd/mm/yyyy");
    date->AppendMenu(ui::MF_STRING, ID_DATE_YMD, "yyyy/mm/dd");
    ui::CMenu* help = menu.AppendPopup("&Help");
    help->AppendMenu(ui::MF_STRING, ID_APP_ABOUT, "&About Tavelo...");
}

CViewerLanguage::CViewerLanguage(CViewerTexts& texts, std::string startFolder)
    : m_texts(texts), m_startFolder(std::move(startFolder)), m_nMenuItem(ID_LANGUAGE_FIRST) {}

namespace {

// Qt's own dialogs (the file picker) in the viewer's language.
void LoadQtLanguage(const zr::LanguageRow& language) {
    ui::LoadQtTranslations(QString::fromLatin1(language.qtLocale), QString::fromLatin1(language.font));
}

}  // namespace

void CViewerLanguage::SelectStartLanguage() {
    m_texts.SetLanguageFile(FindViewerLanguageFile(m_startFolder, ViewerLanguages()[0].ownFile));
    LoadQtLanguage(ViewerLanguages()[0]);
    m_nIndex = 0;
    m_nMenuItem = ID_LANGUAGE_FIRST;
}

// The index and menu item are recorded before the file is looked for, so they name the requested
// language even when FALSE is returned; the texts and Qt's translations change only once a file is
// found.
win::BOOL CViewerLanguage::SelectLanguage(win::UINT menuItem) {
    const zr::LanguageRow& language = ViewerLanguageOfItem(menuItem);
    m_nIndex = static_cast<int>(language.index);
    m_nMenuItem = ViewerMenuItem(language);
    const std::string path = FindViewerLanguageFile(m_startFolder, language.ownFile);
    if (path.empty()) return FALSE;
    m_texts.SetLanguageFile(path);
    LoadQtLanguage(language);
    return TRUE;
}

void CViewerLanguage::ApplyLanguage(ui::CWnd& window, ui::CMenu& menu, CViewerDisplay* display) {
    window.SetWindowText(m_texts.Text("MAIN", "TITLE"));
    static const char* const kTopKeys[] = {"FILE", "VIEW", "HELP"};
    for (win::UINT p = 0; p < 3; ++p) SetMenuText(menu, p, ui::MF_BYPOSITION, m_texts.Text("MENU", kTopKeys[p]));
    for (const MenuText& t : kMenuTexts) SetMenuText(menu, t.id, ui::MF_BYCOMMAND, m_texts.Text("MENU", t.key));
    if (ui::CMenu* view = menu.GetSubMenu(1)) {
        static const char* const kViewKeys[] = {"LANG", "VIDEOSIZE", "DATEFORMAT"};
        for (win::UINT p = 0; p < 3; ++p) SetMenuText(*view, p, ui::MF_BYPOSITION, m_texts.Text("MENU", kViewKeys[p]));
    }
    for (const zr::LanguageRow& l : ViewerLanguages())
        SetMenuText(menu, ViewerMenuItem(l), ui::MF_BYCOMMAND, m_texts.Text("MENU", l.ownKey));
    for (const ControlText& c : kControlTexts) window.SetDlgItemText(c.id, m_texts.Text("MAIN", c.key));
    // The recording mode is a value composed by the display, not a fixed label, so the display has
    // to write it again in the new language.
    if (display) display->ShowRecordingMode();
    for (ui::CWnd* child : window.GetChildren()) child->Invalidate();
}

void CViewerLanguage::ApplyToolTips(ui::CWnd& window) {
    for (const ControlText& t : kToolTips) {
        if (ui::CWnd* button = window.GetDlgItem(t.id)) button->SetToolTip(m_texts.Text("TOOLTIP", t.key));
    }
}

void CViewerLanguage::CheckLanguageItem(ui::CMenu& menu) const {
    menu.CheckMenuRadioItem(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, m_nMenuItem, ui::MF_BYCOMMAND);
}

// Selection runs first because the later steps read the texts and menu item it sets. Its result is
// not checked: without a language file the labels are written again from the texts already loaded.
void CViewerLanguage::OnLanguage(win::UINT menuItem, ui::CWnd& window, ui::CMenu& menu, CViewerDisplay* display) {
    SelectLanguage(menuItem);
    ApplyLanguage(window, menu, display);
    CheckLanguageItem(menu);
    ApplyToolTips(window);
}

}  // namespace tavelo
