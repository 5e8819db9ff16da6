// The hidden main dialog with its core: start-up in a working folder, the
// settings file, the language texts and their change, the tray tooltip, the
// close box, the About box, the coalesced list refresh and the end.
#include "pexton/core/tray_config.h"
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/tray_test_support.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/qt_translations.h"
#include "platform/win/window_timer.h"
#include "platform/win/clock.h"
#include "testing/support/screenshot.h"

#include "platform/win/user_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>

namespace pexton {
namespace {

using test::TrayFixture;

TEST(PextonDlg, FirstStartInAnEmptyFolderUsesPort9002AndEnglish) {
    TrayFixture f;
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    CTrayCore& core = dialog.GetCore();

    // The folder held no settings, so the start itself must have written the file with the
    // defaults.
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 0));
    EXPECT_EQ(core.GetLanguageIndex(), 0u);
    // The core joins its paths with a backslash, whereas the test names files with forward slashes
    // through f.Path.
    EXPECT_EQ(core.GetLanguagePath(), core.GetWorkingFolder() + u"\\english.ini");
    EXPECT_EQ(core.Text("MENU", "EXIT"), QStringLiteral("Exit"));
    EXPECT_TRUE(std::filesystem::exists(f.Path("Messages/box1.txt")));
    EXPECT_NE(core.GetPort(), 0u);
    // The tray icon shows the program's icon and the online tooltip.
    EXPECT_TRUE(f.tray->added);
    EXPECT_FALSE(f.tray->icon.isNull());
    EXPECT_EQ(f.tray->tip, core.Text("MESSAGE", "ONLINE"));
    // Needed beside the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(f.tray->tip.isEmpty());
    EXPECT_FALSE(dialog.IsWindowVisible());

    ASSERT_TRUE(TrayFixture::Exit(dialog));
    EXPECT_TRUE(f.tray->removed);
    // The exit stores the settings again; with nothing changed the bytes must come out the same.
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 0));
    EXPECT_TRUE(f.modal.boxes.empty());
}

TEST(PextonDlg, LanguageIndexOf15ReadsNoFileAndIsKept) {
    TrayFixture f;
    f.WriteConfig(9002, 15);
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    CTrayCore& core = dialog.GetCore();
    // No file belongs to index 15, so the path is empty and so are the looked-up texts.
    // ABOUT/PEXTON_VERSION is an exception, as it has a built-in English default.
    EXPECT_TRUE(core.GetLanguagePath().empty());
    EXPECT_EQ(core.Text("MENU", "EXIT"), QString());
    EXPECT_EQ(core.Text("ABOUT", "PEXTON_VERSION"), QStringLiteral("Pexton Version"));
    EXPECT_EQ(f.tray->tip, QString());
    ASSERT_TRUE(TrayFixture::Exit(dialog));
    // The unknown index is written back as it was, not replaced by 0.
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 15));
}

TEST(PextonDlg, MissingLanguageFileGivesEmptyTexts) {
    TrayFixture f(false);
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    // The result is the same as for an index without a file: an empty text, except for the entry
    // with a built-in default.
    EXPECT_EQ(dialog.GetCore().Text("MESSAGE", "ONLINE"), QString());
    EXPECT_EQ(dialog.GetCore().Text("ABOUT", "PEXTON_VERSION"), QStringLiteral("Pexton Version"));
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

TEST(PextonDlg, SettingsFileThatCannotBeMadeIsToldAndStartGoesOn) {
    TrayFixture f;
    // A file where the folder Env should be.
    testutil::WriteBytes(f.Path("Env"), "not a folder");
    // The folder Env cannot be made while a plain file has its name. Start must still succeed, so
    // this failure is told but does not stop the program.
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    ASSERT_EQ(f.modal.boxes.size(), 1u);
    // Named with the file and the cause.
    EXPECT_TRUE(f.modal.boxes[0].text.startsWith(QStringLiteral("File creation error\n\"Env")))
        << f.modal.boxes[0].text.toStdString();
    // A first start that can write its settings ends up with index 0; here the index stays at the
    // value for no language.
    EXPECT_EQ(dialog.GetCore().GetLanguageIndex(), kNoLanguageIndex);
    EXPECT_EQ(dialog.GetCore().Text("ABOUT", "PEXTON_VERSION"), QStringLiteral("Pexton Version"));
    EXPECT_TRUE(f.tray->added);
    // At the end the settings cannot be written either: told with MESSAGE/CREATION
    // (here, without language texts, its English).
    ASSERT_TRUE(TrayFixture::Exit(dialog));
    // The list of boxes was not cleared, so the second entry is the one from the exit.
    ASSERT_EQ(f.modal.boxes.size(), 2u);
    EXPECT_TRUE(f.modal.boxes[1].text.startsWith(QStringLiteral("File creation error\n")))
        << f.modal.boxes[1].text.toStdString();
    // Searched for anywhere in the text, since the path before Env differs from run to run;
    // indexOf gives -1 when it is absent.
    EXPECT_NE(f.modal.boxes[1].text.indexOf(QStringLiteral("Env\" could not be made")), -1)
        << f.modal.boxes[1].text.toStdString();
    // The messages have a folder of their own, so the trouble with Env does not keep them from
    // being stored.
    EXPECT_TRUE(std::filesystem::exists(f.Path("Messages/box1.txt")));
}

// The settings written at the end fail (an injected write fault): the
// user is told which file and why, and the file keeps its old bytes.
TEST(PextonDlg, AFailedSettingsWriteIsShownAndKeepsTheOldFile) {
    TrayFixture f;
    f.WriteConfig(9002, 0);
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    dialog.SendMessage(win::WM_COMMAND, 32852, 0);  // Dutch, stored at exit
    // Set only after the start, so that the first reading and writing go through. The hook returns
    // an errno value, 0 for no fault, so files other than config.txt are written as usual; ENOSPC
    // gives the words "No space left on device" looked for below.
    win::SetUserFileFault([](const std::string& path) { return path.ends_with("/config.txt") ? ENOSPC : 0; });
    ASSERT_TRUE(TrayFixture::Exit(dialog));
    // The hook belongs to no fixture and would otherwise go on failing the writes of later tests.
    win::SetUserFileFault({});
    ASSERT_EQ(f.modal.boxes.size(), 1u);
    const QString text = f.modal.boxes[0].text;
    // The message is already in Dutch: the change of language holds for this run even though
    // storing it failed.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Bestand kan niet worden aangemaakt\n"))) << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("config.txt\" could not be written: No space left on device")), -1)
        << text.toStdString();
    // Still language 0 and not 12, nor a cut or empty file, so a failed write must leave the
    // existing file untouched.
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 0));
}

TEST(PextonDlg, LanguageChangeKeepsTheListOpenReadsTheTextsAndIsStoredAtExit) {
    TrayFixture f;
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    CTrayCore& core = dialog.GetCore();
    dialog.SendMessage(win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0);
    // Later lines call into the list, so the test stops here if none was made.
    ASSERT_EQ(f.list->created, 1);
    // A second "Check Message Box" only gives the open window the focus.
    dialog.SendMessage(win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0);
    EXPECT_EQ(f.list->created, 1);
    EXPECT_EQ(f.list->activations, 1);

    dialog.SendMessage(win::WM_COMMAND, 32852, 0);  // Dutch
    EXPECT_EQ(f.list->closes, 0);
    // The open list is told of the new language once; it is not closed and made again.
    EXPECT_EQ(f.list->languages, 1);
    EXPECT_NE(core.GetMessageList(), nullptr);
    EXPECT_EQ(core.GetLanguageIndex(), 12u);
    EXPECT_EQ(core.GetLanguagePath(), core.GetWorkingFolder() + u"\\dutch.ini");
    EXPECT_EQ(core.Text("MENU", "EXIT"), QStringLiteral("Afsluiten"));
    EXPECT_EQ(ui::LoadedQtTranslation(), "nl") << "Qt's own texts in Dutch too";
    EXPECT_EQ(f.tray->tip, core.Text("MESSAGE", "ONLINE"));
    // Right after the change the file still holds index 0. Only the exit writes the 12, as the
    // last line of this test checks.
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 0));
    // Runs what is still queued, so that an end set off by the language change would show in the
    // next check.
    test::Drain();
    EXPECT_FALSE(dialog.HasEnded());

    ASSERT_TRUE(TrayFixture::Exit(dialog));
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 12));
}

TEST(PextonDlg, CloseBoxOnlyHidesTheWindow) {
    TrayFixture f;
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    // The main window is normally hidden, so it is shown first; otherwise the wait below would
    // succeed at once and prove nothing.
    dialog.ShowWindow(ui::SW_SHOW);
    dialog.SendMessage(win::WM_CLOSE);
    ASSERT_TRUE(ui::GuiWaitFor([&] { return !dialog.IsWindowVisible(); }, 5000));
    test::Drain();
    EXPECT_FALSE(dialog.HasEnded());
    // Escape, Return and F1 do not end it either.
    for (win::WPARAM key : {ui::VK_ESCAPE, ui::VK_RETURN, ui::VK_F1}) {
        // Built by hand because PreTranslateMessage is called directly, ahead of the normal
        // dispatch. True means the key was used up there; passed on, Escape and Return would
        // become Cancel and OK in a dialog.
        win::MSG msg{dialog.m_hWnd, win::WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(dialog.PreTranslateMessage(&msg));
    }
    EXPECT_FALSE(dialog.HasEnded());
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

TEST(PextonDlg, NoticesStopOnceExiting) {
    TrayFixture f;
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    ASSERT_TRUE(TrayFixture::Exit(dialog));
    // The dialog object outlives its exit, as the server thread may still have a notice to show; 0
    // says it was refused, where a running dialog answers 1.
    EXPECT_EQ(dialog.ShowNotice(u"late"), 0);
    // A notice queued in spite of the 0 would make its window here, before the check that there is
    // none.
    test::Drain();
    EXPECT_EQ(dialog.GetNotifyDlg(), nullptr);
}

TEST(PextonDlg, AboutBoxShowsTheVersion) {
    TrayFixture f;
    QString caption, label;
    // Runs in place of the dialog's modal loop. The texts are copied out because the About box is
    // open only during this call.
    f.modal.onDialog = [&](ui::CDialog& about) {
        caption = about.GetWindowText();
        label = about.GetDlgItemText(IDC_ABOUT_VERSION);
        testutil::SaveScreenshot(about.m_hWnd, QStringLiteral("pexton_about"));
        return ui::IDOK;
    };
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    dialog.SendMessage(win::WM_COMMAND, IDM_ABOUTBOX, 0);
    ASSERT_TRUE(ui::GuiWaitFor([&] { return !f.modal.dialogs.empty(); }, 5000));
    EXPECT_EQ(f.modal.dialogs, std::vector<win::UINT>{IDD_ABOUTBOX});
    EXPECT_EQ(caption, dialog.GetCore().Text("ABOUT", "TITLE"));
    // The blank and the line break at the end belong to the label and are compared too.
    EXPECT_EQ(label, dialog.GetCore().Text("ABOUT", "PEXTON_VERSION") + QStringLiteral(" : 3.0.9.0077 \n"));
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

TEST(PextonDlg, ListRefreshesAreCoalescedByTimer1) {
    TrayFixture f;
    // The manual clock stands at 50000 ms until the test moves it. It is declared before the
    // object that installs it, so it is also destroyed after it, and it is installed before Start
    // so that the program never reads the real time.
    win::CManualClock clock(50000);
    win::CScopedClock installed(&clock);
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    dialog.SendMessage(win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0);
    ASSERT_EQ(f.list->created, 1);

    // The caller keeps this time and passes it by reference; each request compares it with the
    // clock and may change it.
    win::DWORD tick = 0;
    dialog.RequestListRefresh(tick);  // arms timer 1
    EXPECT_EQ(tick, 50000u);
    EXPECT_TRUE(dialog.IsRefreshPending());
    // Now 59000, which is 9000 ms after the arming: the request is dropped, and the tick must not
    // move, or steady reports could put the limit off for ever.
    clock.Advance(9000);
    dialog.RequestListRefresh(tick);  // within 10 s: already armed
    EXPECT_EQ(tick, 50000u);
    EXPECT_TRUE(dialog.IsRefreshPending());
    // Now 60001, which is 10001 ms after the arming and just over the limit. This request only
    // clears the pending state; the one after it arms the timer and stores 60001.
    clock.Advance(1001);
    dialog.RequestListRefresh(tick);  // over 10 s: let go, the next arms it
    EXPECT_FALSE(dialog.IsRefreshPending());
    dialog.RequestListRefresh(tick);
    EXPECT_EQ(tick, 60001u);
    EXPECT_TRUE(dialog.IsRefreshPending());

    test::Drain();  // the timer is set on the GUI thread
    dialog.SendMessage(win::WM_TIMER, kRefreshTimer, 0);
    EXPECT_FALSE(dialog.IsRefreshPending());
    // False means that no such timer exists any more: the handler stopped it, so one arming gives
    // one refresh.
    EXPECT_FALSE(win::KillTimer(dialog.m_hWnd, kRefreshTimer));
    // Four requests were made above, and they end in a single refresh of the list.
    ASSERT_TRUE(ui::GuiWaitFor([&] { return f.list->refreshes == 1; }, 5000));
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

TEST(PextonDlg, WithoutTrayTheListIsTheWindowAndClosingItEnds) {
    TrayFixture f;
    // A factory that returns null stands for a desktop without a tray. It has to be in place
    // before Start, which makes the icon.
    f.options.trayIcon = [] { return std::unique_ptr<ui::ITrayIcon>(); };
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    EXPECT_FALSE(dialog.GetCore().GetTrayIcon().IsCreated());
    // Opened by the start itself, with no command sent: without an icon the user would have no
    // other way in.
    ASSERT_EQ(f.list->created, 1);
    // The server runs all the same.
    EXPECT_NE(dialog.GetCore().GetPort(), 0u);
    dialog.GetCore().GetMessageList()->Close();
    // Ends without TrayFixture::Exit, as closing the list must be enough here.
    ASSERT_TRUE(ui::GuiWaitFor([&] { return dialog.HasEnded(); }, 10000));
    EXPECT_EQ(f.ConfigBytes(), test::ConfigFileBytes(9002, 0));
}

}  // namespace
}  // namespace pexton
