// The viewer's languages and settings: the files of the res folders, the
// texts set into the window and its menu, Tavelo.ini and the About box.
#include "viewer_fixture.h"

#include "platform/ui/button.h"
#include "platform/ui/menu.h"
#include "platform/win/profile_ini.h"
#include "tavelo/ui/about_dlg.h"
#include "tavelo/ui/viewer_language.h"
#include "testing/support/scoped_env.h"
#include "testing/support/scoped_working_folder.h"

#include <gtest/gtest.h>

#include "platform/ui/qt_translations.h"

#include <filesystem>

namespace {

using namespace tavelo;
using viewertest::Pump;

// The controls of template 102 that take language texts, and a button.
class LabelledDlg : public ui::CDialog {
public:
    LabelledDlg() : ui::CDialog(IDD_VIEWER_DIALOG) { SetInitialSize(300, 200); }
    win::BOOL OnInitDialog() override {
        // The controls start without text, so whatever a test reads from them later was put there
        // by the language code.
        labels[0].Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{5, 5, 200, 20}, this, IDC_CONTROL_GROUP);
        labels[1].Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{5, 25, 200, 40}, this, IDC_SPEED_LABEL);
        labels[2].Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{5, 45, 200, 60}, this, IDC_FILE_NAME_LABEL);
        play.Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, win::RECT{5, 70, 37, 102}, this, IDC_PLAY);
        return TRUE;
    }
    ui::CStatic labels[3];
    ui::CButton play;
};

// A start folder with two language files, plus an unlabelled dialog and a menu for CViewerLanguage
// to fill. Tests pass start.path() as the program's folder.
struct LanguageFixture {
    testutil::TempFolder start{"viewer-language"};
    CViewerTexts texts;
    LabelledDlg dlg;
    ui::CMenu menu;
    LanguageFixture() {
        std::filesystem::create_directories(start / "res");
        // Thirteen of the fifteen languages are left out, so a test can switch to one whose file
        // is missing; index 14, czech.ini, serves for that.
        for (const char* name : {"english.ini", "german.ini"})
            std::filesystem::copy_file(std::string(ZR_SOURCE_DIR "/data/res/") + name,
                                       start / ("res/" + std::string(name)));
        BuildViewerMenu(menu);
        dlg.Create(IDD_VIEWER_DIALOG);
        Pump();
    }
    // The windows go while the label and button members that wrap them still exist.
    ~LanguageFixture() { dlg.DestroyWindow(); }
};

TEST(ViewerLanguage, FilesByIndexAndMenuItem) {
    ASSERT_EQ(ViewerLanguages().size(), 15u);
    struct Case {
        win::UINT item;
        uint32_t index;
        const char* file;
    };
    // An item's index is its distance from 32785: 32794 - 32785 = 9 gives german.ini. The last
    // entry is 32799, so 32800 is one past the end and 100 lies below the start; both fall back to
    // index 0.
    const Case cases[] = {{32785, 0, "english.ini"}, {32786, 1, "japanese.ini"}, {32794, 9, "german.ini"},
                          {32799, 14, "czech.ini"},  {32800, 0, "english.ini"},  {100, 0, "english.ini"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ViewerLanguageOfItem(c.item).index, c.index) << c.item;
        EXPECT_STREQ(ViewerLanguageOfItem(c.item).ownFile, c.file) << c.item;
    }
    // Every file the table names is in the program's data.
    for (const zr::LanguageRow& l : ViewerLanguages()) {
        EXPECT_TRUE(std::filesystem::exists(std::string(ZR_SOURCE_DIR "/data/res/") + l.ownFile)) << l.ownFile;
        // Goes from a table row to its menu item and back, so a row whose item leads to another
        // language shows up here.
        EXPECT_EQ(ViewerLanguageOfItem(ViewerMenuItem(l)).langId, l.langId) << l.ownFile;
    }
}

TEST(ViewerLanguage, FindsFilesInTheStartFolderOrBelowTavelo) {
    testutil::TempFolder cwd("viewer-language-cwd");
    std::filesystem::create_directories(cwd / "Tavelo/res");
    testutil::WriteBytes(cwd / "Tavelo/res/Korean.ini", "[MAIN]\nTITLE=k\n");
    testutil::WriteBytes(cwd / "Tavelo/res/english.ini", "[MAIN]\nTITLE=e\n");
    testutil::TempFolder start("viewer-language-start");
    std::filesystem::create_directories(start / "res");
    testutil::WriteBytes(start / "res/english.ini", "[MAIN]\nTITLE=s\n");
    // The second place searched is relative to the working folder, so that folder has to be
    // switched before the lookups.
    testutil::ScopedWorkingFolder here(cwd.path());
    EXPECT_EQ(FindViewerLanguageFile(start.path(), "english.ini"), start / "res/english.ini") << "start folder first";
    // Korean.ini exists only below the working folder. The path returned keeps the spelling found
    // on disk, not the one asked for, and stays relative.
    EXPECT_EQ(FindViewerLanguageFile(start.path(), "korean.ini"), "Tavelo/res/Korean.ini") << "any case";
    // A file found in neither place gives an empty path, not an error.
    EXPECT_EQ(FindViewerLanguageFile(start.path(), "czech.ini"), "");
}

TEST(ViewerLanguage, SwitchRelabelsMenuAndControls) {
    LanguageFixture f;
    CViewerLanguage language(f.texts, f.start.path());
    language.SelectStartLanguage();
    language.OnLanguage(ID_LANGUAGE_FIRST, f.dlg, f.menu, nullptr);
    EXPECT_EQ(f.dlg.GetWindowText(), "Tavelo - ZR Export Viewer");
    EXPECT_EQ(f.menu.GetMenuString(0, ui::MF_BYPOSITION), "&File");
    EXPECT_EQ(f.menu.GetMenuString(ID_FILE_OPEN, ui::MF_BYCOMMAND), "&Open...");
    EXPECT_EQ(f.dlg.GetDlgItemText(IDC_CONTROL_GROUP), "Control");
    EXPECT_EQ(f.dlg.play.GetWidget()->toolTip(), "Play");

    f.menu.CheckMenuItem(ID_VIDEO_FULL, ui::MF_CHECKED);
    language.OnLanguage(ID_LANGUAGE_FIRST + 9, f.dlg, f.menu, nullptr);
    EXPECT_EQ(language.Index(), 9);
    EXPECT_EQ(f.menu.GetMenuString(0, ui::MF_BYPOSITION), "&Datei");
    EXPECT_EQ(f.menu.GetMenuString(ID_FILE_OPEN, ui::MF_BYCOMMAND), "Ö&ffnen...");
    EXPECT_EQ(f.menu.GetMenuString(1, ui::MF_BYPOSITION), "&Ansicht");
    EXPECT_EQ(f.menu.GetSubMenu(1)->GetMenuString(1, ui::MF_BYPOSITION), "Videogröße");
    EXPECT_EQ(f.menu.GetMenuString(ID_LANGUAGE_FIRST + 1, ui::MF_BYCOMMAND), "日本語");
    EXPECT_EQ(f.dlg.GetDlgItemText(IDC_CONTROL_GROUP), "Steuerung");
    EXPECT_EQ(f.dlg.GetDlgItemText(IDC_SPEED_LABEL), "Wiedergabegeschwindigkeit");
    EXPECT_EQ(f.dlg.play.GetWidget()->toolTip(), "Wiedergabe");
    EXPECT_TRUE(f.menu.GetMenuState(ID_LANGUAGE_FIRST + 9, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    EXPECT_FALSE(f.menu.GetMenuState(ID_LANGUAGE_FIRST, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    EXPECT_TRUE(f.menu.GetMenuState(ID_VIDEO_FULL, ui::MF_BYCOMMAND) & ui::MF_CHECKED) << "a new text keeps the check";
    EXPECT_EQ(ui::LoadedQtTranslation(), "de") << "Qt's file picker in German too";

    // A language without its file keeps the texts of the previous one.
    language.OnLanguage(ID_LANGUAGE_FIRST + 14, f.dlg, f.menu, nullptr);
    // The index and the check mark still move to the new choice, while the labels and the Qt
    // translation stay German.
    EXPECT_EQ(language.Index(), 14);
    EXPECT_EQ(f.dlg.GetDlgItemText(IDC_CONTROL_GROUP), "Steuerung");
    EXPECT_TRUE(f.menu.GetMenuState(ID_LANGUAGE_FIRST + 14, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    EXPECT_EQ(ui::LoadedQtTranslation(), "de");
    // The loaded Qt translation is not part of the fixture, so this also leaves none behind for
    // the tests that run next in this process.
    language.SelectStartLanguage();
    EXPECT_EQ(ui::LoadedQtTranslation(), "");
}

TEST(ViewerLanguage, NoLanguageFileGivesEmptyTextsButTheAboutDefaults) {
    LanguageFixture f;
    testutil::TempFolder empty("viewer-language-none");
    // Both places searched are now empty: the start folder given to CViewerLanguage and the
    // working folder. The fixture's own folder has language files, but it is not passed here.
    testutil::ScopedWorkingFolder here(empty.path());
    CViewerLanguage language(f.texts, empty.path());
    language.SelectStartLanguage();
    EXPECT_EQ(f.texts.LanguageFile(), "");
    language.ApplyLanguage(f.dlg, f.menu, nullptr);
    EXPECT_EQ(f.menu.GetMenuString(0, ui::MF_BYPOSITION), "");
    EXPECT_EQ(f.dlg.GetDlgItemText(IDC_CONTROL_GROUP), "");

    CAboutDlg about(f.texts, &f.dlg);
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, &f.dlg));
    // The About box has built-in wording for a missing text, unlike the menu and the labels
    // checked above.
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_VERSION), "Tavelo Version : 3.0.9.0077 \n");
    EXPECT_TRUE(about.GetDlgItemText(IDC_ABOUT_LICENSE).contains("GNU Lesser General Public License version 2.1"));
    about.DestroyWindow();
}

TEST(ViewerLanguage, AboutBoxTakesItsTextsFromTheLanguage) {
    LanguageFixture f;
    // Sets the file straight into the texts, without a CViewerLanguage, as the About box is given
    // just the texts and its parent.
    f.texts.SetLanguageFile(f.start / "res/german.ini");
    CAboutDlg about(f.texts, &f.dlg);
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, &f.dlg));
    EXPECT_EQ(about.GetWindowText(), "Über Tavelo");
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_VERSION), "Tavelo-Version : 3.0.9.0077 \n");
    about.DestroyWindow();
}

TEST(ViewerSettings, OutOfRangeValuesStartAsDefaultsAndAreWrittenSo) {
    struct Case {
        const char* file;  // Tavelo.ini as found; null: none
        int language, format;
    };
    // Languages run from 0 to 14 and date formats from 0 to 2, so 17 and 5 are too high, -1 and -3
    // too low, and abc is no number. The last two cases also lack the date entry, or the whole
    // file.
    const Case cases[] = {
        {"[Language]\nLanguage=17\n[Date]\nFormat=5\n", 0, 0},
        {"[Language]\nLanguage=9\n[Date]\nFormat=2\n", 9, 2},
        {"[Language]\nLanguage=-1\n[Date]\nFormat=-3\n", 0, 0},
        {"[Language]\nLanguage=abc\n", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        testutil::TempFolder start("viewer-settings");
        if (c.file) testutil::WriteBytes(start / "Tavelo.ini", c.file);
        CViewerSettings settings;
        settings.LoadSettings(start.path());
        EXPECT_EQ(settings.nLanguage, c.language) << (c.file ? c.file : "no file");
        EXPECT_EQ(settings.nDateFormat, c.format);
        // Without a file at the start, saving has to create one in the folder.
        ASSERT_TRUE(settings.SaveSettings(start.path()));
        const std::string ini = start / "Tavelo.ini";
        // 99 is returned when the key is missing and is no valid setting, so a match proves that
        // SaveSettings wrote the corrected value.
        EXPECT_EQ(static_cast<int>(win::GetPrivateProfileIntA("Language", "Language", 99, ini.c_str())), c.language);
        EXPECT_EQ(static_cast<int>(win::GetPrivateProfileIntA("Date", "Format", 99, ini.c_str())), c.format);
    }
}

TEST(ViewerSettings, DateFormatCommandRewritesThePausedTime) {
    // The display uses the computer's zone once recorder time is off, so TZ decides the expected
    // hour and offset.
    testutil::ScopedTz tz("UTC");
    CViewerTexts texts;
    CViewerDisplay display(texts);
    ui::CMenu menu;
    BuildViewerMenu(menu);
    display.SetRecorderTime(false);
    // 1388534400 seconds are 1 January 2014, 00:00:00 UTC.
    display.ShowExpInfo(1388534400, 0, 0, 1);
    ASSERT_EQ(display.ShownTime().withZone, " 01/01/2014 00:00:00 (GMT 0:00)");

    // While playing, the format and the check mark change at once but the stored text stays as it
    // was.
    EXPECT_FALSE(OnViewerDateFormat(ID_DATE_YMD, menu, display, false)) << "playing: the next picture shows it";
    EXPECT_EQ(display.DateFormat(), 2);
    EXPECT_EQ(display.ShownTime().withZone, " 01/01/2014 00:00:00 (GMT 0:00)");
    EXPECT_TRUE(menu.GetMenuState(ID_DATE_YMD, ui::MF_BYCOMMAND) & ui::MF_CHECKED);

    // Day and month are both 01, so this text looks the same in format 1; the year-first format
    // below shows that the text is rewritten.
    EXPECT_TRUE(OnViewerDateFormat(ID_DATE_DMY, menu, display, true));
    EXPECT_EQ(display.ShownTime().withZone, " 01/01/2014 00:00:00 (GMT 0:00)");
    EXPECT_TRUE(OnViewerDateFormat(ID_DATE_YMD, menu, display, true));
    EXPECT_EQ(display.ShownTime().withZone, " 2014/01/01 00:00:00 (GMT 0:00)");
    EXPECT_FALSE(menu.GetMenuState(ID_DATE_DMY, ui::MF_BYCOMMAND) & ui::MF_CHECKED);

    display.SetFileKind(VIEWER_FILE_AVI);
    EXPECT_TRUE(OnViewerDateFormat(32823, menu, display, true)) << "another identifier: format 0";
    EXPECT_EQ(display.ShownTime().withZone, " 01/01/2014 00:00:00") << "AVI times have no zone";
    // A still picture gives false even when paused.
    display.SetFileKind(VIEWER_FILE_STILL);
    EXPECT_FALSE(OnViewerDateFormat(ID_DATE_YMD, menu, display, true));
}

TEST(ViewerSettings, DateFormatOfTheMenuEntries) {
    EXPECT_EQ(DateFormatOfItem(ID_DATE_MDY), 0);
    EXPECT_EQ(DateFormatOfItem(ID_DATE_DMY), 1);
    EXPECT_EQ(DateFormatOfItem(ID_DATE_YMD), 2);
    EXPECT_EQ(DateFormatOfItem(32823), 0);
}

}  // namespace
