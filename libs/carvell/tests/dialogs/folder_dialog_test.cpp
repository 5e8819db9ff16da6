// The export folder picker's check of a typed path: folders made after one
// question, refused names, disc-writer drives listed, picked and typed, and
// the language of config.ini.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "libs/carvell/export_folder_dialog.h"
#include "libs/carvell/tests/dialogs/dialog_fixture.h"
#include "platform/ui/common_dialogs.h"

namespace carvell {
namespace {

using namespace ui;
namespace fs = std::filesystem;

// Checks the export folder picker in two ways: Pick answers the browser with a typed path without
// showing it, and ScreenPicker, further down, operates the real Qt file dialog. Either way the
// test looks at the result of DoModal, the folder kept by the picker and the boxes recorded by the
// service. Yes/no boxes get the reply held in `answer`, which a test may change between calls, and
// other boxes get OK. The environment supplies two disc drives, one whose folder exists and one
// whose folder does not.
struct Picker : test::DialogEnvironment {
    int answer = IDYES;
    Picker() {
        service.onMessageBox = [this](const CTestModalService::Box& box) {
            return (box.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
        };
    }
    // The rest is appended as it stands, so it needs its own leading slash; an empty rest gives
    // the temporary folder itself.
    QString Path(const std::string& rest) const { return QString::fromStdString(dir.path() + rest); }
    // Replaces the service's handler and runs the picker. The typed path is captured by value
    // because the handler stays installed after this returns. The result is 1 when a folder is
    // taken and -1 when none is.
    int Pick(const QString& typed, CExportFolderDialog& picker) {
        service.onCommonDialog = [typed](CCommonDialog& d) {
            return dynamic_cast<ui::CFolderDialog&>(d).Answer(typed);
        };
        return picker.DoModal();
    }
};

// Two levels are missing below "one", yet a single question naming the full path covers both, and
// both are made.
TEST(ExportFolderDialog, ThreeLevelsWithTheFirstPresentAskOnce) {
    Picker f;
    fs::create_directories(f.dir.path() + "/one");
    CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
    EXPECT_EQ(f.Pick(f.Path("/one/two/three"), picker), 1);
    EXPECT_EQ(picker.GetFolderPath(), f.Path("/one/two/three"));
    EXPECT_TRUE(fs::is_directory(f.dir.path() + "/one/two/three"));
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text,
              "Folder " + f.Path("/one/two/three") + " does not exist. Do you wish to create it?");
}

TEST(ExportFolderDialog, RefusalsKeepThePickerOpen) {
    Picker f;
    const QString invalid = "Invalid folder name. Please enter a valid name.";
    // A plain file where a folder is wanted: "/file/sub" has a valid name, but nothing can be
    // created below a file.
    std::ofstream(f.dir.path() + "/file") << "x";
    // The result tells the refusals apart: 1 for an invalid name or drive, -1 when the user
    // answers No, and 2 when creating the folder fails. In "/dot./sub" the fault is in a middle
    // level, so the last name alone does not decide.
    struct Case {
        QString path;
        int answer;
        int result;
        QString message;
    } cases[] = {
        {f.Path("/dot./sub"), IDYES, 1, invalid},
        {f.Path("/ lead"), IDYES, 1, invalid},
        {f.Path("/a|b"), IDYES, 1, invalid},
        {"relative/path", IDYES, 1, invalid},
        {QString::fromStdString(f.GoneDiscAddress()), IDYES, 1, invalid},
        {f.Path("/new"), IDNO, -1, "Folder " + f.Path("/new") + " does not exist. Do you wish to create it?"},
        {f.Path("/file/sub"), IDYES, 2,
         "Folder " + f.Path("/file/sub") +
             " cannot be created. Please check to make sure you are providing a valid name."},
    };
    CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
    for (const Case& c : cases) {
        f.service.boxes.clear();
        f.answer = c.answer;
        EXPECT_EQ(picker.CheckFolderPath(c.path), c.result) << c.path.toStdString();
        ASSERT_FALSE(f.service.boxes.empty()) << c.path.toStdString();
        // The last box is compared because a refusal can follow the question whether to create the
        // folder.
        EXPECT_EQ(f.service.boxes.back().text, c.message) << c.path.toStdString();
        // The same path now goes through the whole picker, where all of these results lead to the
        // same outcome.
        EXPECT_EQ(f.Pick(c.path, picker), -1);  // the browser stays open: no folder is taken
    }
    EXPECT_FALSE(fs::exists(f.dir.path() + "/new"));
    EXPECT_FALSE(fs::exists(f.dir.path() + "/dot."));
}

// The address is kept exactly as typed, with its "stdio:" prefix, and is not treated as a folder
// to be created.
TEST(ExportFolderDialog, AnAvailableDiscDriveIsTakenWithoutQuestion) {
    Picker f;
    CExportFolderDialog picker("Export", "Save path", QString(), nullptr);
    EXPECT_EQ(f.Pick(QString::fromStdString(f.DiscAddress()), picker), 1);
    EXPECT_EQ(picker.GetFolderPath().toStdString(), f.DiscAddress());
    EXPECT_TRUE(f.service.boxes.empty());
}

// The picker on the screen, as the user meets it: the disc drives of the
// installation are listed; a click on one and Choose, or its address typed
// and Return, take the address as it stands; a drive whose writer is gone
// is refused and the picker stays open.
struct ScreenPicker : Picker {
    // `steps` run in the shown browser; it is cancelled if they leave it open.
    int Run(CExportFolderDialog& picker, std::function<void(QFileDialog&)> steps) {
        service.onCommonDialog = [steps](CCommonDialog& d) {
            // ShowOnScreen blocks until the browser closes, so the steps are queued beforehand.
            // The zero timer fires once the browser's own event loop is running.
            QTimer::singleShot(0, [steps] {
                auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!browser) return;
                steps(*browser);
                // Closes a browser that the steps left open. Otherwise ShowOnScreen would not
                // return; a picker that refused its input therefore ends with -1.
                if (browser->isVisible()) browser->reject();
            });
            return d.ShowOnScreen(nullptr);
        };
        return picker.DoModal();
    }
    static QListWidget* Drives(QFileDialog& b) { return b.findChild<QListWidget*>("places"); }
    static QLineEdit* NameEdit(QFileDialog& b) { return b.findChild<QLineEdit*>("fileNameEdit"); }
    static void ClickDrive(QFileDialog& b, int row) {
        QListWidget* list = Drives(b);
        // The items are drawn on the list's viewport and visualItemRect uses its coordinates, so
        // the click goes there and not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static void ClickChoose(QFileDialog& b) {
        auto* box = b.findChild<QDialogButtonBox*>("buttonBox");
        QTest::mouseClick(box->button(QDialogButtonBox::Open), Qt::LeftButton);
    }
};

TEST(ExportFolderDialog, TheDiscDrivesAreListedAndTakenAsTheyStand) {
    ScreenPicker f;
    struct Case {
        const char* how;
        std::function<void(QFileDialog&)> steps;
    };
    const QString disc = QString::fromStdString(f.DiscAddress());
    const Case cases[] = {
        {"clicked", [](QFileDialog& b) { ScreenPicker::ClickDrive(b, 0), ScreenPicker::ClickChoose(b); }},
        {"typed",
         [disc](QFileDialog& b) {
             QTest::keyClicks(ScreenPicker::NameEdit(b), disc);
             // Return has to accept the typed address just as the Choose button accepts a clicked
             // one.
             QTest::keyClick(ScreenPicker::NameEdit(b), Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QStringList listed;
        CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
        EXPECT_EQ(f.Run(picker,
                        [&](QFileDialog& b) {
                            // A failed assertion leaves only this lambda; Run then rejects the
                            // browser, and the expected result of 1 fails as well.
                            ASSERT_NE(ScreenPicker::Drives(b), nullptr);
                            for (int i = 0; i < ScreenPicker::Drives(b)->count(); ++i)
                                listed << ScreenPicker::Drives(b)->item(i)->text();
                            c.steps(b);
                        }),
                  1);
        // The drives appear in the order of the settings, the missing one included, so row 0 is
        // the usable drive and row 1 the one that is gone.
        EXPECT_EQ(listed, QStringList({disc, QString::fromStdString(f.GoneDiscAddress())}));
        EXPECT_EQ(picker.GetFolderPath(), disc);
        EXPECT_TRUE(f.service.boxes.empty());
    }

    // Choose at once takes the folder the picker opened on.
    {
        CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
        EXPECT_EQ(f.Run(picker, [](QFileDialog& b) { ScreenPicker::ClickChoose(b); }), 1);
        EXPECT_EQ(picker.GetFolderPath(), f.Path(""));
    }

    // A folder still to be made, its name typed in the shown folder: Choose
    // takes it, after one question.
    {
        CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
        bool chooseEnabled = false;
        EXPECT_EQ(f.Run(picker,
                        [&](QFileDialog& b) {
                            QTest::keyClicks(ScreenPicker::NameEdit(b), "day");
                            auto* box = b.findChild<QDialogButtonBox*>("buttonBox");
                            // Read before the click, since a button disabled for a name not yet on
                            // disk would swallow the click without a word.
                            chooseEnabled = box->button(QDialogButtonBox::Open)->isEnabled();
                            ScreenPicker::ClickChoose(b);
                        }),
                  1);
        EXPECT_TRUE(chooseEnabled);
        EXPECT_EQ(picker.GetFolderPath(), f.Path("/day"));
        EXPECT_TRUE(fs::is_directory(f.dir.path() + "/day"));
        ASSERT_EQ(f.service.boxes.size(), 1u);
        // Emptied so that the count of one in the last part covers that part alone.
        f.service.boxes.clear();
    }

    // The drive whose folder is gone: refused, and the picker stays open.
    CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
    bool stayedOpen = false;
    EXPECT_EQ(f.Run(picker,
                    [&](QFileDialog& b) {
                        ScreenPicker::ClickDrive(b, 1);
                        ScreenPicker::ClickChoose(b);
                        // Must be read inside the steps, because Run closes the browser as soon as
                        // they return.
                        stayedOpen = b.isVisible();
                    }),
              -1);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Invalid folder name. Please enter a valid name.");
}

TEST(ExportFolderDialog, TextsComeFromTheConfiguredLanguage) {
    Picker f;
    fs::create_directories(f.dir.path() + "/Language");
    std::ofstream(f.dir.path() + "/Language/French.ini") << "[MESSAGE]\nID_MSG_INVALID_FOLDER_NAME=Nom invalide\n";
    // 1036 is the Windows language id for French, which leads to the French.ini written above.
    std::ofstream(f.dir.path() + "/config.ini") << "[Language]\nLanguage=1036\n";
    EXPECT_EQ(CExportFolderDialog::ConfiguredLanguageFile(), u"Language\\French.ini");
    CExportFolderDialog picker("Export", "Save path", QString(), nullptr);
    // "bad" is not a full path, so it is refused as an invalid name, and the French wording of the
    // box shows which language file was used.
    EXPECT_EQ(f.Pick("bad", picker), -1);
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Nom invalide");
    // Opening the stream empties the file, so 9999 replaces 1036. No language has that id, and the
    // changed answer shows both the fallback to English and that the setting is read afresh.
    std::ofstream(f.dir.path() + "/config.ini") << "[Language]\nLanguage=9999\n";
    EXPECT_EQ(CExportFolderDialog::ConfiguredLanguageFile(), u"Language\\English.ini");
}

}  // namespace
}  // namespace carvell
