// The connection-list export dialog, answered through the modal service,
// with the installation's export folder in a scratch folder.
#include "orvik/ui/connection_info_export.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cstring>
#include <filesystem>

#include "orvik/core/connection_list_file.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"
#include "platform/win/install_settings.h"
#include "testing/support/language_folder.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace ui;
using orvik::CConnectionInfoExport;
namespace fs = std::filesystem;

// Gives each test its own export folder by pointing the installation settings at a changed copy.
// That setting outlives the fixture, so the destructor has to put it back.
struct ExportFixture {
    testutil::TempFolder dir{"list-export"};
    testutil::ScopedWorkingFolder here{dir.path()};
    std::string settings;
    orvik::CSiteInfo sites;
    orvik::CGroupListStore groups{sites};
    orvik::CLanguageText text;
    CTestModalService service;

    ExportFixture() {
        storetest::UseTestSettings();
        // The test settings with the export folder below the scratch folder.
        settings = dir.path() + "/install.ini";
        // The shared settings are read and extended in a copy, so the original file stays as it
        // was for other tests.
        const auto base = testutil::ReadBytes(std::getenv("ZR_SETTINGS_FILE"));
        std::string content(base.begin(), base.end());
        content += "\n[Folders]\nExportRoot=" + ExportRoot() + "\n";
        testutil::WriteBytes(settings, content);
        win::SetInstallSettingsFile(settings);
        testutil::InstallEnglishLanguage(dir.path());
        text.Choose(1033);
        groups.Load(false);
        orvik::CONNECT_ENTRY e{};
        // The size of the literal includes its terminator, so five UTF-16 units are copied.
        std::memcpy(e.szName, u"Gate", sizeof u"Gate");
        std::strcpy(e.szAddress, "10.0.0.1");
        std::strcpy(e.szPort, "9001");
        // The two trailing blanks are deliberate test data: the round trip below must not trim
        // them.
        std::strcpy(e.szPassword, "pw  ");
        sites.GetConnectList().push_back(e);
    }
    // The body of a destructor runs before the members are destroyed, so the settings point away
    // from the scratch folder before dir goes.
    ~ExportFixture() { win::SetInstallSettingsFile(std::getenv("ZR_SETTINGS_FILE")); }
    std::string ExportRoot() const { return dir.path() + "/exports"; }
    // Runs the dialog with `drive` as the user; its end code.
    int Run(std::function<void(CConnectionInfoExport&)> drive, CConnectionInfoExport& dlg) {
        service.onDialog = [&](CDialog&) {
            drive(dlg);
            return dlg.HasEnded() ? dlg.GetEndCode() : IDCANCEL;
        };
        return dlg.DoModal();
    }
};

void Click(CDialog& d, UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), 0); }

TEST(ConnectionInfoExport, WritesTheDefaultFileInTheExportFolder) {
    ExportFixture f;
    CConnectionInfoExport dlg(f.text);
    dlg.SetSource(f.sites, f.groups);
    const QDate today = QDate::currentDate();
    // Month and day are padded to two digits: month 3, day 5 ends the name in 0305.
    const QString name = QString::asprintf("Connection_List_%4d%02d%02d.lst", today.year(), today.month(), today.day());
    EXPECT_EQ(f.Run(
                  [&](CConnectionInfoExport& d) {
                      // The test never creates this folder, so a successful save also shows that a
                      // missing export folder is no obstacle.
                      EXPECT_EQ(d.GetDlgItemText(CConnectionInfoExport::IDC_SAVE_PATH),
                                QString::fromStdString(f.ExportRoot()));
                      EXPECT_EQ(d.GetDlgItemText(CConnectionInfoExport::IDC_FILE_NAME), name);
                      EXPECT_EQ(d.GetWindowText(), "Connection List Export");
                      testutil::SaveScreenshot(d.m_hWnd, "connection_list_export");
                      Click(d, CConnectionInfoExport::IDC_SAVE);
                  },
                  dlg),
              IDOK);
    EXPECT_TRUE(f.service.boxes.empty());
    const std::string path = f.ExportRoot() + "/" + name.toStdString();
    EXPECT_EQ(dlg.GetWrittenPath().toStdString(), path);
    // Only the owner may read or write the file, which carries the sites' passwords. The mask
    // leaves just the ordinary permission bits to compare.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // It reads back as the same list.
    f.sites.GetConnectList().clear();
    ASSERT_EQ(orvik::ImportConnectionList(path, f.sites, f.groups), orvik::ListImportResult::Imported);
    ASSERT_EQ(f.sites.GetConnectList().size(), 1u);
    EXPECT_STREQ(f.sites.GetConnectList()[0].szPassword, "pw  ");
}

TEST(ConnectionInfoExport, SanitisesTheNameAndNeverOverwrites) {
    ExportFixture f;
    // The folder is made here because old.lst must be in it before the dialog opens.
    fs::create_directories(f.ExportRoot());
    testutil::WriteBytes(f.ExportRoot() + "/old.lst", std::string_view("keep"));
    CConnectionInfoExport dlg(f.text);
    dlg.SetSource(f.sites, f.groups);
    EXPECT_EQ(f.Run(
                  [&](CConnectionInfoExport& d) {
                      d.SetDlgItemText(CConnectionInfoExport::IDC_FILE_NAME, "old.lst");
                      Click(d, CConnectionInfoExport::IDC_SAVE);
                      // A name already in use must leave the dialog open, so the user can type
                      // another one.
                      EXPECT_FALSE(d.HasEnded());
                      // The slash and the colon each become an underscore, giving ".._a_b".
                      // Without a slash the leading dots no longer lead to the parent, and the
                      // file stays in the export folder.
                      d.SetDlgItemText(CConnectionInfoExport::IDC_FILE_NAME, "../a:b");
                      Click(d, CConnectionInfoExport::IDC_SAVE);
                  },
                  dlg),
              IDOK);
    // The only box belongs to the name clash; replacing characters in the second name gives no
    // message.
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Same file name already exist.");
    const auto kept = testutil::ReadBytes(f.ExportRoot() + "/old.lst");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
    EXPECT_EQ(dlg.GetWrittenPath().toStdString(), f.ExportRoot() + "/.._a_b");  // has a dot: no extension added
    EXPECT_TRUE(fs::exists(f.ExportRoot() + "/.._a_b"));
}

TEST(ConnectionInfoExport, BrowseChoosesTheFolderAndATypedFolderIsChecked) {
    ExportFixture f;
    const std::string chosen = f.dir.path() + "/chosen";
    fs::create_directories(chosen);
    // The folder picker is a common dialog and arrives through its own hook. The cast is to a
    // reference, so a different common dialog would throw std::bad_cast instead of being answered.
    f.service.onCommonDialog = [&](CCommonDialog& d) {
        return dynamic_cast<ui::CFolderDialog&>(d).Answer(QString::fromStdString(chosen));
    };
    CConnectionInfoExport dlg(f.text);
    dlg.SetSource(f.sites, f.groups);
    f.Run(
        [&](CConnectionInfoExport& d) {
            Click(d, CConnectionInfoExport::IDC_BROWSE);
            EXPECT_EQ(d.GetDlgItemText(CConnectionInfoExport::IDC_SAVE_PATH), QString::fromStdString(chosen));
            // A relative path is refused on saving, not while typing: one box appears and the
            // dialog stays open for the correction.
            d.SetDlgItemText(CConnectionInfoExport::IDC_SAVE_PATH, "relative/folder");
            Click(d, CConnectionInfoExport::IDC_SAVE);
            EXPECT_FALSE(d.HasEnded());
            d.SetDlgItemText(CConnectionInfoExport::IDC_SAVE_PATH, QString::fromStdString(chosen));
            Click(d, CConnectionInfoExport::IDC_SAVE);
        },
        dlg);
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Invalid folder name. Please enter a valid name.");
    // Only the start of the path is compared, as the rest of the default name depends on the day.
    EXPECT_TRUE(dlg.GetWrittenPath().startsWith(QString::fromStdString(chosen + "/Connection_List_")));
}

}  // namespace
