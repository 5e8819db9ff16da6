// The folder picker's check of a typed path, with the modal service
// answering the browser and the question.
#include "orvik/ui/folder_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/modal_service.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace ui;

// `here` is built from `dir.path()`, so `dir` must stay declared before it. The message box
// handler captures `this`, so a copied fixture would still read the first one's `answer`.
struct PickerFixture {
    testutil::TempFolder dir{"folder-dialog"};
    testutil::ScopedWorkingFolder here{dir.path()};
    CTestModalService service;
    int answer = IDYES;  // to the question whether to make the folder

    PickerFixture() {
        // `answer` is read when a box opens, not when the handler is set, so a test may change it
        // between calls.
        service.onMessageBox = [this](const CTestModalService::Box& box) {
            return (box.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
        };
    }
    // `rest` is appended as it stands and brings its own leading slash; an empty `rest` gives the
    // temporary folder itself.
    QString Path(const char* rest) const { return QString::fromStdString(dir.path()) + rest; }
    // The browser answers with `typed`; the picker's result.
    int Pick(const QString& typed, orvik::CFolderDialog& picker) {
        // `typed` is captured by value because the handler stays in the service after this call
        // returns.
        service.onCommonDialog = [typed](CCommonDialog& d) {
            // The cast to a reference throws if some other common dialog opens, so a wrong dialog
            // cannot pass unnoticed.
            return dynamic_cast<ui::CFolderDialog&>(d).Answer(typed);
        };
        return picker.DoModal();
    }
};

TEST(FolderDialog, MakesAMissingFolderAfterOneQuestion) {
    PickerFixture f;
    orvik::CFolderDialog picker("Connection List Export", "Save Path", f.Path(""), nullptr);
    // None of the three levels exists yet, and a single yes has to create them all.
    EXPECT_EQ(f.Pick(f.Path("/a/b/c"), picker), 1);
    EXPECT_EQ(picker.GetFolderPath(), f.Path("/a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(f.dir.path()) / "a/b/c"));
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Folder " + f.Path("/a/b/c") + " does not exist. Do you wish to create it?");
}

TEST(FolderDialog, RefusalsAndTheirMessages) {
    PickerFixture f;
    // A plain file where a parent folder is needed makes `/file/sub` impossible to create, even
    // after a yes.
    testutil::WriteBytes(std::filesystem::path(f.dir.path()) / "file", std::string_view("x"));
    struct Case {
        QString path;
        int answer;
        int result;
        QString message;  // the last box shown
    };
    const QString invalid = "Invalid folder name. Please enter a valid name.";
    // The results are 0 for an existing folder, with no box shown, 1 for an invalid name, -1 for a
    // declined question and 2 for a failed creation. The picker's own 1 means an accepted path
    // instead.
    const Case cases[] = {
        {f.Path("/Export/"), IDYES, 1, invalid},
        {f.Path("/Exp*rt"), IDYES, 1, invalid},
        {"Export", IDYES, 1, invalid},
        {"D:\\Export", IDYES, 1, invalid},
        {f.Path("/Export"), IDNO, -1, "Folder " + f.Path("/Export") + " does not exist. Do you wish to create it?"},
        {f.Path("/file/sub"), IDYES, 2,
         "Folder " + f.Path("/file/sub") +
             " cannot be created. Please check to make sure you are providing a valid name."},
        {"/", IDYES, 0, ""},
        {f.Path(""), IDYES, 0, ""},
    };
    for (const Case& c : cases) {
        // Without this, a case that shows no box would be compared with the message of the case
        // before it.
        f.service.boxes.clear();
        f.answer = c.answer;
        EXPECT_EQ(orvik::CheckOrCreateFolder(c.path), c.result) << c.path.toStdString();
        EXPECT_EQ(f.service.boxes.empty() ? QString() : f.service.boxes.back().text, c.message) << c.path.toStdString();
    }
    // The working folder is the temporary one, so this also catches a folder made from the
    // relative "Export".
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(f.dir.path()) / "Export"));
    // A refused path keeps the browser open: the picker gives -1.
    orvik::CFolderDialog picker("", "Save Path", "", nullptr);
    EXPECT_EQ(f.Pick(f.Path("/Exp*rt"), picker), -1);
}

}  // namespace

// The browser on a real screen (xvfb-run with QT_QPA_PLATFORM=xcb and
// ZR_SCREENSHOT_DIR set): a picture of it, then it is closed.
TEST(FolderDialog, ScreenshotOfTheBrowser) {
    const char* shots = std::getenv("ZR_SCREENSHOT_DIR");
    if (!shots || !*shots) GTEST_SKIP() << "no screenshot folder";
    testutil::TempFolder dir{"folder-browser"};
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "Exports/2026");
    bool shown = false;
    // The timer is set before `DoModal` blocks and fires from the dialog's own event loop.
    QTimer::singleShot(1500, [&] {
        if (QWidget* browser = QApplication::activeModalWidget()) {
            // `save` returns false when the picture cannot be written, so `shown` stands for a
            // written file, not merely an open browser.
            shown = browser->grab().save(QDir(shots).filePath("folder_picker.png"));
            browser->close();
        }
    });
    orvik::CFolderDialog picker("Connection List Export", "Save Path", QString::fromStdString(dir.path()), nullptr);
    EXPECT_EQ(picker.DoModal(), -1);
    EXPECT_TRUE(shown);
}
