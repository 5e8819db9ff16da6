#pragma once
// The viewer's languages and settings: the suite's languages by index (their
// files in the res folder), the texts set into the main window (caption, menu
// 129 by command and position, the labels of template 102, the buttons' tool
// tips), the settings file Tavelo.ini and the language and date-format
// commands.
#include "common/language/language_table.h"
#include "platform/win/win_types.h"

#include <span>
#include <string>

namespace ui {
class CMenu;
class CWnd;
}  // namespace ui

namespace tavelo {

class CViewerDisplay;
class CViewerTexts;

// The languages by index, English (0) first.
std::span<const zr::LanguageRow> ViewerLanguages();
// The View > Language entry of a language.
win::UINT ViewerMenuItem(const zr::LanguageRow& language);
// The row of a View > Language entry; English for any other identifier.
const zr::LanguageRow& ViewerLanguageOfItem(win::UINT menuItem);

// Where a language file of the res folder is: the start folder's res folder,
// or res below the current folder; else the same below a Tavelo folder.
// Empty when none of them holds it.
std::string FindViewerLanguageFile(const std::string& startFolder, const char* file);

// Tavelo.ini in the start folder.
struct CViewerSettings {
    int nLanguage = 0;    // a language index
    int nDateFormat = 0;  // 0 mm/dd/yyyy, 1 dd/mm/yyyy, 2 yyyy/mm/dd

    // Values out of range (or missing) become the defaults.
    void LoadSettings(const std::string& startFolder);
    // Both values as decimal text. FALSE when the file cannot be written.
    win::BOOL SaveSettings(const std::string& startFolder) const;
};

// The date format of a View > Date Format entry (0 for any other).
int DateFormatOfItem(win::UINT menuItem);

// View > Date Format: the display's date format, the radio check of the
// three entries, and, with a picture paused on the screen (.exp or AVI),
// its time texts built again. True when the picture should be drawn again.
bool OnViewerDateFormat(win::UINT menuItem, ui::CMenu& menu, CViewerDisplay& display, bool pausedWithFile);

// Menu 129: File (Open, Print, JPEG Saving, Exit), View (Language with the
// languages by index, English checked; Video Size; Date Format), Help (About).
// Texts are filled in by the language.
void BuildViewerMenu(ui::CMenu& menu);

// The main window's language: the file in use and the texts it sets.
class CViewerLanguage {
public:
    CViewerLanguage(CViewerTexts& texts, std::string startFolder);

    // English from the res folders, or no file at all.
    void SelectStartLanguage();
    // View > Language: the index and entry follow the identifier; the file
    // changes only when it is found (TRUE), else the previous one stays.
    win::BOOL SelectLanguage(win::UINT menuItem);
    int Index() const { return m_nIndex; }
    win::UINT MenuItem() const { return m_nMenuItem; }

    // Every text of the window, its menu and the controls of template 102;
    // the display's recording-mode field is shown again.
    void ApplyLanguage(ui::CWnd& window, ui::CMenu& menu, CViewerDisplay* display);
    // The eight playback buttons' tool tips.
    void ApplyToolTips(ui::CWnd& window);
    // The radio check of the language entries on the current one.
    void CheckLanguageItem(ui::CMenu& menu) const;
    // SelectLanguage, ApplyLanguage, CheckLanguageItem and ApplyToolTips.
    void OnLanguage(win::UINT menuItem, ui::CWnd& window, ui::CMenu& menu, CViewerDisplay* display);

private:
    CViewerTexts& m_texts;
    std::string m_startFolder;
    int m_nIndex = 0;
    win::UINT m_nMenuItem;
};

}  // namespace tavelo
