// The program's language as a user meets it: German chosen from View >
// Language shows at the next start in the start-up prompt, the site tree,
// the tiles' pictures and Qt's own file picker; and in every language of the
// list the prompt's labels and the pane's speed label fit their texts
// (photographed when ZR_SCREENSHOT_DIR is set).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTimer>
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "common/language/language_table.h"
#include "common/tile_draw/dib_file.h"
#include "common/tile_draw/placeholder_caption.h"
#include "libs/playback/control_pane_wnd.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/connect_gr_list.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/password_dlg.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dib.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/text_fit.h"
#include "platform/win/profile_ini.h"
#include "platform/win/pump_wait.h"
#include "testing/support/cut_texts.h"
#include "testing/support/translation_cuts.h"

namespace {

using namespace programtest;

constexpr unsigned kLogOnMs = 30000;

// The start-up prompt as it shows: its texts, its cut labels, photographed.
struct PromptSeen {
    bool shown = false;
    QString label, autoConnect;
    std::vector<std::string> cut;
};

// The session's own answer to the prompt, after a look at it.
void LookAtThePrompt(CProgramSession& session, PromptSeen& seen, const std::string& shot) {
    auto answer = session.Modal().onDialog;
    session.Modal().onDialog = [answer, &seen, shot](ui::CDialog& d) {
        if (d.GetTemplateId() == orvik::CPasswordDlg::IDD && !seen.shown) {
            d.ShowWindow(ui::SW_SHOW);
            win::PumpWaitFor([] { return false; }, 50);
            seen.shown = true;
            seen.label = d.GetDlgItemText(orvik::CPasswordDlg::IDC_LABEL);
            seen.autoConnect = d.GetDlgItemText(orvik::CPasswordDlg::IDC_AUTO_CONNECT);
            seen.cut = testutil::CutTexts(d.GetWidget());
            Shot(d.GetSafeHwnd(), shot);
        }
        return answer(d);
    };
}

// The texts of the site's three folders in the live tree.
std::vector<std::string> FolderTexts(orvik::CMainFrame& frame) {
    std::vector<std::string> texts;
    orvik::CDVRTree* tree = frame.GetLiveTree();
    if (!tree) return texts;
    const ui::HTREEITEM site = tree->FindSiteItem(0);
    for (ui::HTREEITEM f = site ? tree->GetChildItem(site) : nullptr; f; f = tree->GetNextSiblingItem(f))
        texts.push_back(tree->GetItemText(f).toStdString());
    return texts;
}

QImage WorkingFolderPicture(const char* file) {
    const std::vector<uint8_t> dib = tile_draw::LoadDibFile(file);
    QImage picture;
    if (dib.empty() || !ui::PackedDibToImage(dib.data(), dib.size(), &picture)) return {};
    return picture;
}

// Where the speed label of the pane leaves room: its text inside it, the
// slider to its right with air between.
std::string SpeedLabelFault(orvik::CMainFrame& frame) {
    win::PumpWaitFor([&] { return PaneOf(frame) != nullptr; }, 5000);
    ui::CWnd* pane = PaneOf(frame);
    ui::CWnd* label = pane ? pane->GetDlgItem(playback::CControlPaneWnd::IDC_SPEED_LABEL) : nullptr;
    ui::CWnd* slider = pane ? pane->GetDlgItem(playback::CControlPaneWnd::IDC_SPEED) : nullptr;
    if (!label || !slider) return "no speed label or slider";
    const QRect l = label->GetWidget()->geometry(), s = slider->GetWidget()->geometry();
    const int text = ui::TextWidthIn(*label, label->GetWindowText());
    // The label centres its text: the room on its right is half of what the text leaves.
    const int textRight = l.left() + (l.width() + text) / 2;
    if (text > l.width()) return "text " + std::to_string(text) + " wider than its label " + std::to_string(l.width());
    if (textRight + 2 > s.left())
        return "text ends at " + std::to_string(textRight) + ", the slider starts at " + std::to_string(s.left());
    return {};
}

// A program's end asks the application to quit, which ends every event loop
// started later in this process (a modal dialog's among them) until the
// application's own loop has run: run it once, as the next start of the
// program would.
void EndTheQuitOfTheLastSession() {
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

std::unique_ptr<CProgramSession> StartIn(int langId, bool autoConnect, PromptSeen& prompt, const std::string& shot) {
    SessionOptions options;
    options.autoConnect = autoConnect;
    options.beforeStart = [langId] {
        if (langId)
            win::WritePrivateProfileStringA("Language", "Language", std::to_string(langId).c_str(), "config.ini");
    };
    auto session = std::make_unique<CProgramSession>(options);
    LookAtThePrompt(*session, prompt, shot);
    std::string error;
    EXPECT_TRUE(session->Start(&error)) << error;
    return session;
}

TEST(Language, GermanChosenFromTheMenuShowsAtTheNextStart) {
    const zr::LanguageRow& german = zr::LanguageRowFor(5127);
    int stored = 0;
    {
        PromptSeen prompt;
        auto session = StartIn(0, true, prompt, "orvik-prompt-English");
        ASSERT_TRUE(prompt.shown);
        EXPECT_EQ(prompt.label.toStdString(), "Input Password");
        ASSERT_TRUE(session->WaitLoggedOn(0, kLogOnMs));
        orvik::CMainFrame& frame = session->Frame();
        EXPECT_EQ(FolderTexts(frame), (std::vector<std::string>{"Cameras", "Sensor In", "Relay Output"}));
        const size_t boxes = session->Modal().boxes.size();
        ASSERT_TRUE(ChooseMenuCommand(frame, static_cast<win::UINT>(german.command)));
        // The program says that the language changes at its next start.
        ASSERT_GT(session->Modal().boxes.size(), boxes);
        const std::string config = (std::filesystem::current_path() / "config.ini").string();
        ASSERT_TRUE(session->Close());
        stored = static_cast<int>(win::GetPrivateProfileIntA("Language", "Language", 0, config.c_str()));
    }
    ASSERT_EQ(stored, 5127);
    EndTheQuitOfTheLastSession();

    PromptSeen prompt;
    auto session = StartIn(stored, true, prompt, "orvik-prompt-German");
    ASSERT_TRUE(prompt.shown);
    EXPECT_EQ(prompt.label.toStdString(), "Kennwort eingeben");
    EXPECT_EQ(prompt.autoConnect.toStdString(), "Automatisch verbinden");
    EXPECT_EQ(prompt.cut, std::vector<std::string>{});
    ASSERT_TRUE(session->WaitLoggedOn(0, kLogOnMs));
    orvik::CMainFrame& frame = session->Frame();
    frame.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(FolderTexts(frame), (std::vector<std::string>{"Kameras", "Sensoreingang", "Relaisausgang"}));

    // The tiles' pictures carry German captions.
    orvik::CDisplayWnd* display = frame.GetDisplayWnd();
    ASSERT_NE(display, nullptr);
    using tile_draw::PlaceholderKind;
    EXPECT_EQ(display->GetWaitingPicture(),
              tile_draw::RelabelPlaceholder(WorkingFolderPicture("displayback.bmp"), "Video wird verbunden...",
                                            PlaceholderKind::Waiting));
    EXPECT_EQ(display->GetLossPicture(),
              tile_draw::RelabelPlaceholder(WorkingFolderPicture("loss.bmp"), "KEIN VIDEO", PlaceholderKind::Loss));
    EXPECT_NE(display->GetLossPicture(), WorkingFolderPicture("loss.bmp"));
    EXPECT_EQ(SpeedLabelFault(frame), "");
    orvik::CDVRTree* tree = frame.GetLiveTree();
    tree->Expand(tree->FindSiteItem(0), ui::TVE_EXPAND);
    win::PumpWaitFor([] { return false; }, 500);
    Shot(frame, "orvik-main-German");

    // Tools > Connection Info, Import: Qt's file picker speaks German.
    bool picked = false;
    session->AnswerOtherDialogs([&](ui::CDialog& d) {
        if (d.GetTemplateId() != orvik::CConnectGrList::IDD) return int(ui::IDCANCEL);
        d.ShowWindow(ui::SW_SHOW);
        win::PumpWaitFor([] { return false; }, 100);
        EXPECT_TRUE(ClickControl(d, orvik::CConnectGrList::IDC_IMPORT));
        return int(ui::IDCANCEL);
    });
    session->Modal().onCommonDialog = [&](ui::CCommonDialog& picker) {
        WhenModalShows<QFileDialog>([&](QFileDialog& files) {
            picked = true;
            const auto label = [&](const char* name) {
                const QLabel* l = files.findChild<QLabel*>(name);
                return l ? l->text().toStdString() : std::string("(none)");
            };
            EXPECT_EQ(label("lookInLabel"), "Suchen in:");
            EXPECT_EQ(label("fileNameLabel"), "Datei&name:");
            EXPECT_EQ(label("fileTypeLabel"), "Dateien des Typs:");
            const QDialogButtonBox* buttons = files.findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(buttons, nullptr);
            EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "Abbrechen");
            const QComboBox* types = files.findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->currentText().toStdString(), "Verbindungslistendatei (*.lst)");
            EXPECT_EQ(testutil::CutTexts(&files), std::vector<std::string>{});
            if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR"); dir && *dir)
                files.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("orvik-file-picker-German.png"));
        });
        return picker.ShowOnScreen(nullptr);
    };
    EXPECT_TRUE(ChooseMenuCommand(frame, orvik::ID_TOOLS_CONNECTION_INFO));
    EXPECT_TRUE(picked) << "no file picker showed";
    session->Modal().onCommonDialog = nullptr;
    EXPECT_TRUE(session->Close());
}

// Every language: the prompt's labels and the pane's speed label fit their
// texts, the tree's folders and the tiles' captions have the language's own
// words, and Qt's own texts come in the language where Qt has a translation
// of it.
TEST(Language, EveryLanguageFitsThePromptAndThePane) {
    const std::string english[] = {"Cameras", "Sensor In", "Relay Output"};
    for (const zr::LanguageRow& row : zr::LanguageTable()) {
        const std::string name = testutil::LanguageName(row);
        SCOPED_TRACE(name);
        PromptSeen prompt;
        auto session = StartIn(row.langId, false, prompt, "orvik-prompt-" + name);
        ASSERT_TRUE(prompt.shown);
        EXPECT_EQ(prompt.cut, std::vector<std::string>{});
        orvik::CMainFrame& frame = session->Frame();
        EXPECT_EQ(SpeedLabelFault(frame), "");
        const std::vector<std::string> folders = FolderTexts(frame);
        ASSERT_EQ(folders.size(), 3u);
        for (size_t f = 0; f < 3; ++f) {
            EXPECT_FALSE(folders[f].empty());
            if (row.langId != 1033) {
                EXPECT_NE(folders[f], english[f]);
            }
        }
        // The tiles' pictures carry the language's captions.
        if (orvik::CDisplayWnd* display = frame.GetDisplayWnd(); display && row.langId != 1033) {
            EXPECT_NE(display->GetLossPicture(), WorkingFolderPicture("loss.bmp"));
            EXPECT_NE(display->GetWaitingPicture(), WorkingFolderPicture("displayback.bmp"));
        }
        const QString qtLocale = QString::fromLatin1(row.qtLocale);
        const bool qtHasIt =
            QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + qtLocale + ".qm");
        EXPECT_EQ(ui::LoadedQtTranslation(), qtHasIt && row.langId != 1033 ? qtLocale : QString());
        if (testutil::IsPhotographedLanguage(row) || row.langId == 2052) {
            orvik::CDVRTree* tree = frame.GetLiveTree();
            tree->Expand(tree->FindSiteItem(0), ui::TVE_EXPAND);
            frame.ShowWindow(ui::SW_SHOW);
            win::PumpWaitFor([] { return false; }, 300);
            Shot(frame, "orvik-start-" + name);
        }
        EXPECT_TRUE(session->Close());
    }
}

}  // namespace
