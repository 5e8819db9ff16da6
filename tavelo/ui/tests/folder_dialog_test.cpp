// The viewer's save-folder picker: the typed folder's check, the one
// question before missing folders are made, the built-in messages, and the
// browser's answer.
#include "tavelo/ui/folder_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace ui;
using tavelo::CFolderDialog;

// The tests here run the save-folder picker without a user: this fixture's service answers each
// message box from a callback and keeps the boxes shown, so a case can compare both the result and
// the texts. Paths lie in a temporary folder, and what was made or left out is then checked on
// disk. The browser tests answer the common dialog in the same way, and the last test opens a real
// one and closes it from a timer.
struct ViewerPicker {
    testutil::TempFolder dir{"viewer-folder"};
    CTestModalService service;
    int answer = IDYES;  // to the question whether to make the folder

    ViewerPicker() {
        // Reads the answer when a box is shown, so a test may change it between cases. The
        // callback holds the fixture's address, so the fixture must stay where it is.
        service.onMessageBox = [this](const CTestModalService::Box& box) {
            // The type is masked because other flags may be set with it. Only yes/no questions get
            // the chosen answer; plain notices get IDOK even in a case that answers IDNO.
            return (box.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
        };
    }
    // No separator is added: `rest` brings its own leading slash, and an empty one gives the
    // temporary folder itself.
    QString Path(const char* rest) const { return QString::fromStdString(dir.path()) + rest; }
    // Texts in the order shown, so a comparison also fails on a box too many or in the wrong
    // place.
    std::vector<QString> Boxes() const {
        std::vector<QString> texts;
        for (const auto& b : service.boxes) texts.push_back(b.text);
        return texts;
    }
};

QString Question(const QString& path) {
    return "The folder " + path + " does not exist. Do you want the folder to be created?";
}
QString Invalid(const QString& path) { return "The folder " + path + " is invalid. Please reenter."; }

TEST(ViewerFolderPicker, TypedFoldersAreCheckedAndMadeAfterOneQuestion) {
    ViewerPicker f;
    // A plain file where a folder is needed: "/file/sub" passes the check and gets its question,
    // but can not be made even after IDYES, which brings the second message.
    testutil::WriteBytes(std::filesystem::path(f.dir.path()) / "file", std::string_view("x"));
    const struct {
        QString path;
        int answer;
        int result;
        std::vector<QString> boxes;
    } cases[] = {
        // Two missing levels: one question, both made.
        {f.Path("/Stills/2026"), IDYES, 0, {Question(f.Path("/Stills/2026"))}},
        {f.Path("/Later/x"), IDNO, -1, {Question(f.Path("/Later/x"))}},
        {f.Path("/Stills/"), IDYES, -1, {Invalid(f.Path("/Stills/"))}},
        {f.Path("/ Stills"), IDYES, -1, {Invalid(f.Path("/ Stills"))}},
        {f.Path("/St?lls"), IDYES, -1, {Invalid(f.Path("/St?lls"))}},
        {"Stills", IDYES, -1, {Invalid("Stills")}},
        {"C:\\Stills", IDYES, -1, {Invalid("C:\\Stills")}},
        {f.Path("/file/sub"),
         IDYES,
         -1,
         {Question(f.Path("/file/sub")),
          "The folder " + f.Path("/file/sub") + " can not be created. Please double check."}},
        {"/", IDYES, 0, {}},  // the root, which exists
        {f.Path(""), IDYES, 0, {}},
    };
    for (const auto& c : cases) {
        // One fixture serves all cases, so the boxes of the case before must go first.
        f.service.boxes.clear();
        f.answer = c.answer;
        EXPECT_EQ(CFolderDialog::ValidateOrCreate(c.path), c.result) << c.path.toStdString();
        EXPECT_EQ(f.Boxes(), c.boxes) << c.path.toStdString();
    }
    // On disk, the yes made both levels, while the no left not even the upper one behind.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(f.dir.path()) / "Stills/2026"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(f.dir.path()) / "Later"));
}

TEST(ViewerFolderPicker, TheBrowserGivesTheConfirmedFolderOrMinusOne) {
    ViewerPicker f;
    // Read by the callback through a reference, so each case sets it before DoModal. A null string
    // stands for the cancelled browser.
    QString typed;
    f.service.onCommonDialog = [&](CCommonDialog& d) {
        // The namespace is needed: the plain name means tavelo's picker here, while the service is
        // handed the common dialog beneath it. A dialog of another kind would make the cast throw.
        auto& browser = dynamic_cast<ui::CFolderDialog&>(d);
        EXPECT_EQ(browser.m_strTitle, "JPEG Saving");
        EXPECT_EQ(browser.m_strFolder, f.Path(""));
        return typed.isNull() ? IDCANCEL : browser.Answer(typed);
    };
    const struct {
        QString typed;
        int result;
        QString path;
    } cases[] = {
        {f.Path("/New"), IDOK, f.Path("/New")},
        {f.Path("/New/"), -1, QString()},  // refused: the browser stays open
        {QString(), -1, QString()},        // cancelled
    };
    for (const auto& c : cases) {
        typed = c.typed;
        CFolderDialog picker("JPEG Saving", "Save Path", f.Path(""), nullptr);
        EXPECT_EQ(picker.DoModal(), c.result) << c.typed.toStdString();
        // Qt compares a null and an empty string as equal, so either passes for a refused or
        // cancelled browser.
        EXPECT_EQ(picker.GetFolderPath(), c.path) << c.typed.toStdString();
    }
    // Without a title the label names the browser.
    f.service.onCommonDialog = [&](CCommonDialog& d) {
        EXPECT_EQ(dynamic_cast<ui::CFolderDialog&>(d).m_strTitle, "Save Path");
        return IDCANCEL;
    };
    CFolderDialog untitled("", "Save Path", f.Path(""), nullptr);
    EXPECT_EQ(untitled.DoModal(), -1);
}

}  // namespace

// The browser on a real screen (xvfb-run with QT_QPA_PLATFORM=xcb and
// ZR_SCREENSHOT_DIR set): a picture of it, then it is closed.
TEST(ViewerFolderPicker, ScreenshotOfTheBrowser) {
    const char* shots = std::getenv("ZR_SCREENSHOT_DIR");
    if (!shots || !*shots) GTEST_SKIP() << "no screenshot folder";
    testutil::TempFolder dir{"viewer-browser"};
    // Gives the listing at least one row; in an empty folder the row check below could not
    // succeed.
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "ZR Exported Files");
    bool shown = false;
    // Once the browser shows the folder's contents: grabbed and closed.
    const auto listed = [](QWidget* browser) {
        // The sidebar has rows of its own, which say nothing about whether the folder's contents
        // have arrived.
        for (QAbstractItemView* view : browser->findChildren<QAbstractItemView*>())
            if (view->objectName() != QStringLiteral("sidebar") && view->isVisible() && view->model() &&
                view->model()->rowCount(view->rootIndex()) > 0)
                return true;
        return false;
    };
    // Looks again on each turn of the event loop until the listing is there. When the turns run
    // out, a visible browser is grabbed as it is. A std::function is used because the lambda calls
    // itself by name.
    std::function<void(int)> grabWhenShown = [&](int turnsLeft) {
        QWidget* browser = QApplication::activeModalWidget();
        if (browser && browser->isVisible() && (listed(browser) || turnsLeft == 0)) {
            // Lets waiting paint events run, so that the picture shows the listed rows.
            QApplication::processEvents();
            shown = browser->grab().save(QDir(shots).filePath("tavelo-folder-picker.png"));
            browser->close();
        } else if (turnsLeft > 0) {
            // The count is captured by value, since this call has returned by the time the timer
            // fires. The rest lives in the test body, which is still inside DoModal.
            QTimer::singleShot(0, [&, turnsLeft] { grabWhenShown(turnsLeft - 1); });
        }
    };
    // Queued before DoModal, which blocks until the browser closes, so the first look happens
    // inside its event loop.
    QTimer::singleShot(0, [&] { grabWhenShown(1000000); });
    tavelo::CFolderDialog picker("JPEG Saving", "Save Path", QString::fromStdString(dir.path()), nullptr);
    EXPECT_EQ(picker.DoModal(), -1);
    EXPECT_TRUE(shown);
}
