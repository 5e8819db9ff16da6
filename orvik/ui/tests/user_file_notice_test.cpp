// The boxes that tell the user about damaged files and failed saves.
#include "orvik/panels/user_file_notice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "orvik/ui/tests/english_folder.h"
#include "platform/ui/modal_service.h"
#include "testing/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The normalized form matters because the tests look for this exact text inside the boxes.
std::string Full(const testutil::EnglishFolder& f, const char* name) {
    return (fs::path(f.dir.path()) / name).lexically_normal().string();
}

TEST(UserFileNotice, OneBoxListsEveryDamagedFileAndWhereItIsKeptOnce) {
    testutil::EnglishFolder f("notice");
    // Drains notices kept by earlier tests, as the list outlives a single test. Without this they
    // would appear in the box checked below.
    win::TakeDamagedFileNotices();
    testutil::WriteBytes(Full(f, "connect.ini"), "\x01\x02");
    ASSERT_TRUE(win::KeepDamagedFile(Full(f, "connect.ini"), "it holds none of the sections it must have"));
    // This file was never written, so there is nothing to copy, and the box must say so instead of
    // naming a ".damaged" file.
    win::KeepDamagedFile(Full(f, "missing.ini"), "it cannot be read");  // no copy can be made of it
    ui::CTestModalService modal;
    orvik::ShowDamagedFileNotices(nullptr, f.text);
    ASSERT_EQ(modal.boxes.size(), 1u);
    const QString text = modal.boxes[0].text;
    EXPECT_TRUE(text.contains("could not be read as they should")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(Full(f, "connect.ini") + "\nIts contents are kept as\n" +
                                                     Full(f, "connect.ini") + ".damaged")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(Full(f, "missing.ini") + "\nNo copy of it could be made")))
        << text.toStdString();
    // The first call used up the pending notices, so this one opens no box and the count stays at
    // 1.
    orvik::ShowDamagedFileNotices(nullptr, f.text);  // told once
    EXPECT_EQ(modal.boxes.size(), 1u);
}

TEST(UserFileNotice, AFailedSaveNamesTheFileAndWhy) {
    testutil::EnglishFolder f("notice");
    // The first two codes have wording of their own. EIO stands for the codes without one, where
    // the system's own error text is shown.
    const struct {
        int code;
        const char* reason;
    } cases[] = {{ENOSPC, "The disc is full."},
                 {EACCES, "The file or its folder cannot be written."},
                 {EIO, "Input/output error"}};
    for (const auto& c : cases) {
        // A new service for each case keeps the count of boxes at 1 and box 0 the one just shown.
        ui::CTestModalService modal;
        const std::string path = Full(f, "config.ini");
        // The path reaches the box only through the quoted part of this message. The rest, "could
        // not be written: whatever", must not show up, as the exact comparison below proves.
        orvik::ShowSaveFailure(nullptr, f.text, {c.code, "\"" + path + "\" could not be written: whatever"});
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].text.toStdString(), "The change could not be saved.\n\n" + path + "\n" + c.reason);
        EXPECT_TRUE(modal.boxes[0].type & ui::MB_ICONWARNING);
    }
}

// The boxes as the screen shows them; grabbed when ZR_SCREENSHOT_DIR is set.
TEST(UserFileNotice, TheBoxesOnTheScreen) {
    testutil::EnglishFolder f("notice");
    // No CTestModalService is made in this test, so real message boxes open and something has to
    // close them.
    win::TakeDamagedFileNotices();
    testutil::WriteBytes(Full(f, "connect.ini"), std::string(300, '\x7f'));
    win::KeepDamagedFile(Full(f, "connect.ini"), "it holds none of the sections it must have");
    const char* shots = std::getenv("ZR_SCREENSHOT_DIR");
    // Must be called before the box is opened, because the call that shows it blocks until it is
    // closed. The timer then fires inside the box's own event loop after 300 ms. If no message box
    // is active at that moment, *shown stays false and nothing is closed.
    const auto grabAndClose = [&](const char* name, bool* shown) {
        // Captures by value, since the timer fires after grabAndClose has returned and its
        // parameters are gone. The flag behind the copied pointer lives in the test body.
        QTimer::singleShot(300, [=] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *shown = true;
                if (shots) box->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(name));
                box->accept();
            }
        });
    };
    bool damagedShown = false, failedShown = false;
    grabAndClose("orvik-damaged-file-box.png", &damagedShown);
    orvik::ShowDamagedFileNotices(nullptr, f.text);
    EXPECT_TRUE(damagedShown);
    grabAndClose("orvik-save-failed-box.png", &failedShown);
    orvik::ShowSaveFailure(nullptr, f.text, {ENOSPC, "\"" + Full(f, "config.ini") + "\" could not be written: x"});
    EXPECT_TRUE(failedShown);

    // The same in a translated window: its own words only.
    fs::copy_file(fs::path(ZR_SOURCE_DIR) / "data/Language/German.ini", fs::path(f.dir.path()) / "Language/German.ini");
    orvik::CLanguageText german;
    german.Choose(5127);  // the German row of the language table
    // The first box used up the notice for connect.ini, so a new damaged file is needed for the
    // German box to have something to report.
    testutil::WriteBytes(Full(f, "grouplist.ini"), std::string(300, '\x7f'));
    win::KeepDamagedFile(Full(f, "grouplist.ini"), "it holds none of the sections it must have");
    // Both flags are still true from the English boxes, which would hide a German box that never
    // opened.
    damagedShown = failedShown = false;
    grabAndClose("orvik-damaged-file-box-german.png", &damagedShown);
    orvik::ShowDamagedFileNotices(nullptr, german);
    EXPECT_TRUE(damagedShown);
    grabAndClose("orvik-save-failed-box-german.png", &failedShown);
    orvik::ShowSaveFailure(nullptr, german, {ENOSPC, "\"" + Full(f, "config.ini") + "\" could not be written: x"});
    EXPECT_TRUE(failedShown);
}

}  // namespace
