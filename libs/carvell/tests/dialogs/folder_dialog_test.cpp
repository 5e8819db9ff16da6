// The export folder picker's check of a typed path: folders made after one
// question, refused names, disc-writer drives, and the language of
// config.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libs/carvell/export_folder_dialog.h"
#include "libs/carvell/tests/dialogs/dialog_fixture.h"
#include "platform/ui/common_dialogs.h"

namespace carvell {
namespace {

using namespace ui;
namespace fs = std::filesystem;

struct Picker : test::DialogEnvironment {
    int answer = IDYES;
    Picker() {
        service.onMessageBox = [this](const CTestModalService::Box& box) {
            return (box.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
        };
    }
    QString Path(const std::string& rest) const { return QString::fromStdString(dir.path() + rest); }
    int Pick(const QString& typed, CExportFolderDialog& picker) {
        service.onCommonDialog = [typed](CCommonDialog& d) { return dynamic_cast<ui::CFolderDialog&>(d).Answer(typed); };
        return picker.DoModal();
    }
};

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
    std::ofstream(f.dir.path() + "/file") << "x";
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
         "Folder " + f.Path("/file/sub") + " cannot be created. Please check to make sure you are providing a valid name."},
    };
    CExportFolderDialog picker("Export", "Save path", f.Path(""), nullptr);
    for (const Case& c : cases) {
        f.service.boxes.clear();
        f.answer = c.answer;
        EXPECT_EQ(picker.CheckFolderPath(c.path), c.result) << c.path.toStdString();
        ASSERT_FALSE(f.service.boxes.empty()) << c.path.toStdString();
        EXPECT_EQ(f.service.boxes.back().text, c.message) << c.path.toStdString();
        EXPECT_EQ(f.Pick(c.path, picker), -1);  // the browser stays open: no folder is taken
    }
    EXPECT_FALSE(fs::exists(f.dir.path() + "/new"));
    EXPECT_FALSE(fs::exists(f.dir.path() + "/dot."));
}

TEST(ExportFolderDialog, AnAvailableDiscDriveIsTakenWithoutQuestion) {
    Picker f;
    CExportFolderDialog picker("Export", "Save path", QString(), nullptr);
    EXPECT_EQ(f.Pick(QString::fromStdString(f.DiscAddress()), picker), 1);
    EXPECT_EQ(picker.GetFolderPath().toStdString(), f.DiscAddress());
    EXPECT_TRUE(f.service.boxes.empty());
}

TEST(ExportFolderDialog, TextsComeFromTheConfiguredLanguage) {
    Picker f;
    fs::create_directories(f.dir.path() + "/Language");
    std::ofstream(f.dir.path() + "/Language/French.ini") << "[MESSAGE]\nID_MSG_INVALID_FOLDER_NAME=Nom invalide\n";
    std::ofstream(f.dir.path() + "/config.ini") << "[Language]\nLanguage=1036\n";
    EXPECT_EQ(CExportFolderDialog::ConfiguredLanguageFile(), u"Language\\French.ini");
    CExportFolderDialog picker("Export", "Save path", QString(), nullptr);
    EXPECT_EQ(f.Pick("bad", picker), -1);
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Nom invalide");
    std::ofstream(f.dir.path() + "/config.ini") << "[Language]\nLanguage=9999\n";
    EXPECT_EQ(CExportFolderDialog::ConfiguredLanguageFile(), u"Language\\English.ini");
}

}  // namespace
}  // namespace carvell
