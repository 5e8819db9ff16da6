// The backup sets: the layout check of a set's folder, backup.ini both ways
// and the list and set dialogs' rules.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/b_search_info_setup.h"
#include "orvik/panels/tests/backup_test_env.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"

using namespace orvik;
using backuptest::MakeEntries;

namespace {

// Decodes UTF-16LE with iconv; false when iconv refuses the bytes.
bool IconvFromUtf16Le(const std::string& bytes, std::string* out) {
    // iconv_open takes the target encoding first. With the byte order fixed as UTF-16LE, a leading
    // FF FE would come through as a character, so the caller passes the bytes after the mark.
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = bytes;
    // One UTF-16 unit (2 bytes) gives at most 3 bytes of UTF-8 and a surrogate pair (4 bytes)
    // gives 4, so this cannot run out: 10 bytes need at most 15 and get 36.
    std::string buffer(bytes.size() * 2 + 16, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Closed before the result is looked at, so the failing path releases the descriptor too.
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) return false;
    out->assign(buffer.data(), buffer.size() - dstLeft);
    return true;
}

std::string Utf16LeFile(const std::u16string& text) { return std::string("\xFF\xFE", 2) + win::Utf16ToLeBytes(text); }

// Sends the command a button press would send. The handler has run when SendMessage returns, a
// nested set dialog included, so a test can check the result on its next line.
void Click(ui::CWnd& dialog, ui::UINT id) { dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, ui::BN_CLICKED), 0); }

class BackupSets : public testing::Test {
protected:
    // host is built from parts of core, so core must stay declared above it: members are built in
    // declaration order.
    BackupSets() : host(*core.store, core.control) {}

    // A store folder under the working folder.
    std::string Store(const std::string& name) {
        const std::string root = work / name;
        EXPECT_TRUE(backuptest::WriteBackupStore(root));
        return root;
    }
    // The list dialog, made modeless for the test.
    CBSearchInfoList& OpenList() {
        // Creating the window reads backup.ini, so a test writes that file first. A second call
        // replaces the dialog and leaves earlier references dangling.
        list = std::make_unique<CBSearchInfoList>(host, nullptr);
        EXPECT_TRUE(list->Create(CBSearchInfoList::IDD, nullptr));
        return *list;
    }
    // The set dialog's answer: a name typed, a folder picked (when given), OK.
    void AnswerSetDialog(const QString& name, const QString& folder) {
        // Name and folder are copied into the handler because it runs after this function has
        // returned. It stays installed for later dialogs until onDialog is set again.
        dialogs.onDialog = [this, name, folder](ui::CDialog& d) {
            auto& setup = static_cast<CBSearchInfoSetup&>(d);
            if (setup.GetMode() == CBSearchInfoSetup::MODE_ADD) setup.GetNameEdit().SetWindowText(name);
            host.browseFolder = folder;
            Click(setup, CBSearchInfoSetup::IDC_BROWSE);
            Click(setup, ui::IDOK);
            // The Add test gets its set although this returns IDCANCEL: the OK click decides the
            // outcome, not this value.
            return int(ui::IDCANCEL);
        };
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : list->GetEntries()) out.push_back(e.name);
        return out;
    }
    // Boxes pile up through a test, so finding the same text after a second action does not prove
    // a new box.
    QString LastBox() const { return dialogs.boxes.empty() ? QString() : dialogs.boxes.back().text; }

    // Declared first, so it is set up before the other members and removed after them. The tests
    // open backup.ini by its bare name and expect messages to name it under this folder.
    testutil::WorkingFolder work;
    ui::CTestModalService dialogs;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host;
    std::unique_ptr<CBSearchInfoList> list;
};

TEST_F(BackupSets, FolderLayout) {
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        bool passes;
    };
    const Case cases[] = {
        {"only saevtdb.fix", {"sacondb/", "saevtdb/", "timetable/", "saevtdb.fix"}, true},
        {"only sacondb.fix", {"sacondb/", "saevtdb/", "timetable/", "sacondb.fix"}, true},
        {"no timetable", {"sacondb/", "saevtdb/", "sacondb.fix", "saevtdb.fix"}, false},
        {"no fix file", {"sacondb/", "saevtdb/", "timetable/"}, false},
        {"no saevtdb", {"sacondb/", "timetable/", "sacondb.fix"}, false},
        // Copies on ISO 9660 media show capitals.
        {"capitals", {"SACONDB/", "SAEVTDB/", "TIMETABLE/", "SAEVTDB.FIX"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case (case0, case1 and so on), or entries of an earlier
        // case could complete a later layout.
        const std::string root = work / ("case" + std::to_string(n++));
        MakeEntries(root, c.entries);
        EXPECT_EQ(CBSearchInfoList::CheckBackupFolder(QString::fromStdString(root), nullptr) != 0, c.passes);
        EXPECT_EQ(CBSearchInfoList::CheckBackupFolder(QString::fromStdString(root + "/"), nullptr) != 0, c.passes);
    }
    EXPECT_TRUE(CBSearchInfoList::CheckBackupFolder(QString::fromStdString(Store("store")), nullptr));
    EXPECT_FALSE(CBSearchInfoList::CheckBackupFolder(QString::fromStdString(work / "missing"), nullptr));
    EXPECT_FALSE(CBSearchInfoList::CheckBackupFolder(QString(), nullptr));
}

TEST_F(BackupSets, MultiPartRecordIsHandedBackZeroPastAShortFile) {
    const std::string root = Store("store");
    uint8_t record[64];
    // 0xAA differs from the file's 0x11 and from the zero fill, so a byte tells whether it was
    // left, copied or cleared. The call gets no length and writes up to index 63, so the buffer
    // needs all 64 bytes.
    std::memset(record, 0xAA, sizeof record);
    ASSERT_TRUE(CBSearchInfoList::CheckBackupFolder(QString::fromStdString(root), record));
    EXPECT_EQ(record[0], 0xAA) << "no multiPartInfo.dat: the record stays";
    // 40 bytes for a 64-byte record: 0 to 39 come from the file and 40 to 63 are zeroed. The
    // capitals show that the name is matched without regard to case.
    backuptest::WriteBytes(root + "/MULTIPARTINFO.DAT", std::string(40, '\x11'));
    ASSERT_TRUE(CBSearchInfoList::CheckBackupFolder(QString::fromStdString(root), record));
    EXPECT_EQ(record[39], 0x11);
    EXPECT_EQ(record[40], 0);
    EXPECT_EQ(record[63], 0);
}

TEST_F(BackupSets, AtmPosData) {
    const std::string root = Store("store");
    EXPECT_FALSE(CBSearchInfoList::HasAtmPosData(QString::fromStdString(root)));
    // The entry holds a single byte, so the file's presence under saevtdb decides, not its
    // content.
    MakeEntries(root, {"saevtdb/00000001.POS"});
    EXPECT_TRUE(CBSearchInfoList::HasAtmPosData(QString::fromStdString(root)));
}

// The second set has an empty path and is dropped on loading. Saving then numbers the rest without
// a gap, so name3 becomes name2.
TEST_F(BackupSets, ListFileRoundTripsInUtf16) {
    backuptest::WriteBytes("backup.ini", Utf16LeFile(u"[backup]\r\nnumber=3\r\nname1=Disc A\r\npath1=/media/a\r\n"
                                                     u"name2=Disc B\r\npath2=\r\nname3=Ünter\r\npath3=/media/ü\r\n"));
    CBSearchInfoList dlg(host, nullptr);
    dlg.LoadList();
    ASSERT_EQ(dlg.GetEntries().size(), 2u);
    ASSERT_TRUE(dlg.SaveList());
    const std::string bytes = backuptest::ReadBytes("backup.ini");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::string text;
    // Decoded with iconv and not with the program's own codec, so a mistake made alike in both
    // directions of that codec would still show.
    ASSERT_TRUE(IconvFromUtf16Le(bytes.substr(2), &text));
    EXPECT_EQ(text, "[backup]\r\nnumber=2\r\nname1=Disc A\r\npath1=/media/a\r\nname2=Ünter\r\npath2=/media/ü\r\n");
    CBSearchInfoList again(host, nullptr);
    again.LoadList();
    ASSERT_EQ(again.GetEntries().size(), 2u);
    EXPECT_STREQ(again.GetEntries()[1].path, "/media/ü");
}

TEST_F(BackupSets, BadListFilesGiveWhatTheyHold) {
    struct Case {
        const char* what;
        std::string bytes;
        size_t sets;
    };
    // The stored count does not decide alone: 2000000000 with one set present gives 1, while -4
    // gives 0 though name1 is there. The torn file's length is given as 7 because its text holds
    // zero bytes; it ends on the low byte of 'a'.
    const Case cases[] = {
        {"count far beyond the sets", Utf16LeFile(u"[backup]\r\nnumber=2000000000\r\nname1=A\r\npath1=/a\r\n"), 1},
        {"negative count", Utf16LeFile(u"[backup]\r\nnumber=-4\r\nname1=A\r\npath1=/a\r\n"), 0},
        {"a plain file, not UTF-16", "[backup]\r\nnumber=1\r\nname1=A\r\npath1=/a\r\n", 1},
        {"no section", Utf16LeFile(u"number=1\r\nname1=A\r\npath1=/a\r\n"), 0},
        {"torn UTF-16", std::string("\xFF\xFE[\0b\0a", 7), 0},
        {"empty name", Utf16LeFile(u"[backup]\r\nnumber=1\r\nname1=\r\npath1=/a\r\n"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backuptest::WriteBytes("backup.ini", c.bytes);
        CBSearchInfoList dlg(host, nullptr);
        dlg.LoadList();
        EXPECT_EQ(dlg.GetEntries().size(), c.sets);
    }
    std::filesystem::remove("backup.ini");
    CBSearchInfoList none(host, nullptr);
    none.LoadList();
    EXPECT_TRUE(none.GetEntries().empty());
}

TEST_F(BackupSets, LongTextsAreCutOnCharacterBoundaries) {
    // 126 ASCII characters and one two-byte character: 128 bytes in UTF-8.
    const std::u16string path = u"/" + std::u16string(125, u'p') + u"é";
    backuptest::WriteBytes("backup.ini", Utf16LeFile(u"[backup]\r\nnumber=1\r\nname1=N\r\npath1=" + path + u"\r\n"));
    CBSearchInfoList dlg(host, nullptr);
    dlg.LoadList();
    ASSERT_EQ(dlg.GetEntries().size(), 1u);
    // The whole path has to come back: 127 UTF-16 units, 128 bytes in UTF-8. Room for only 127
    // bytes would end between the two bytes of é.
    EXPECT_EQ(win::Utf8ToUtf16(dlg.GetEntries()[0].path), path);
}

TEST_F(BackupSets, AddChecksTheFolderAndRefusesADuplicateName) {
    const std::string store = Store("store");
    MakeEntries(work / "plain", {"sacondb/", "saevtdb/", "sacondb.fix"});
    CBSearchInfoList& dlg = OpenList();
    AnswerSetDialog("Disc A", QString::fromStdString(store));
    Click(dlg, CBSearchInfoList::IDC_ADD);
    ASSERT_EQ(Names(), std::vector<std::string>{"Disc A"});
    EXPECT_EQ(dlg.GetGrid().GetCellText(1, 0), QString::fromStdString(store));
    EXPECT_EQ(dlg.GetRowCount(), 1);

    Click(dlg, CBSearchInfoList::IDC_ADD);
    EXPECT_EQ(LastBox(), "This Backup name already exists.");
    // A new name, so that the refusal can come from the folder alone, which lacks timetable.
    AnswerSetDialog("Disc B", QString::fromStdString(work / "plain"));
    Click(dlg, CBSearchInfoList::IDC_ADD);
    EXPECT_EQ(LastBox(), "No data exists !");
    EXPECT_EQ(Names(), std::vector<std::string>{"Disc A"});

    // Cancel in the set dialog: nothing.
    dialogs.onDialog = nullptr;
    Click(dlg, CBSearchInfoList::IDC_ADD);
    EXPECT_EQ(dlg.GetEntries().size(), 1u);
}

TEST_F(BackupSets, EditDeleteUpdateAndLeaving) {
    const std::string a = Store("a"), b = Store("b"), c = Store("c");
    backuptest::WriteBytes(
        "backup.ini",
        Utf16LeFile(u"[backup]\r\nnumber=3\r\nname1=A\r\npath1=" + win::Utf8ToUtf16(a) + u"\r\nname2=B\r\npath2=" +
                    win::Utf8ToUtf16(b) + u"\r\nname3=C\r\npath3=" + win::Utf8ToUtf16(c) + u"\r\n"));
    CBSearchInfoList& dlg = OpenList();
    ASSERT_EQ(dlg.GetRowCount(), 3);

    // Edit: the name stays read-only, an unchanged path changes nothing, a
    // folder without the layout is refused, another store is taken.
    dlg.GetGrid().SelectionSet(0);
    bool readOnly = false;
    dialogs.onDialog = [&](ui::CDialog& d) {
        auto& setup = static_cast<CBSearchInfoSetup&>(d);
        readOnly = (setup.GetNameEdit().GetStyle() & ui::ES_READONLY) != 0;
        Click(setup, ui::IDOK);
        return int(ui::IDCANCEL);
    };
    Click(dlg, CBSearchInfoList::IDC_EDIT);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(dialogs.boxes.empty());
    AnswerSetDialog({}, QString::fromStdString(work / "nowhere"));
    Click(dlg, CBSearchInfoList::IDC_EDIT);
    EXPECT_EQ(LastBox(), "No data exists !");
    EXPECT_EQ(dlg.GetEntries()[0].path, a);
    // Set C already has this folder: two sets may share a path, while their names must differ.
    AnswerSetDialog({}, QString::fromStdString(c));
    Click(dlg, CBSearchInfoList::IDC_EDIT);
    EXPECT_EQ(dlg.GetEntries()[0].path, c);
    EXPECT_EQ(dlg.GetGrid().GetCellText(1, 0), QString::fromStdString(c));

    // Delete the selected set; then Update drops the vanished folder.
    dlg.GetGrid().SelectionSet(2);
    Click(dlg, CBSearchInfoList::IDC_DELETE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    // A now points at c, so removing this folder leaves B alone without a store, and Update drops
    // just that one.
    std::filesystem::remove_all(b);
    Click(dlg, CBSearchInfoList::IDC_UPDATE);
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
    EXPECT_EQ(dlg.GetRowCount(), 1);

    // OK without a selection stays; with one it chooses the set; both save.
    dlg.GetGrid().SelectionSet(-1);
    Click(dlg, ui::IDOK);
    EXPECT_FALSE(dlg.HasEnded());
    dlg.GetGrid().SelectionSet(0);
    Click(dlg, ui::IDOK);
    EXPECT_TRUE(dlg.HasEnded());
    EXPECT_EQ(dlg.GetEndCode(), ui::IDOK);
    EXPECT_EQ(dlg.GetChosenName(), "A");
    EXPECT_EQ(dlg.GetChosenPath(), QString::fromStdString(c));
    // A fresh object reads the file, which shows that the edit and the removals were saved and not
    // just held in memory.
    CBSearchInfoList saved(host, nullptr);
    saved.LoadList();
    ASSERT_EQ(saved.GetEntries().size(), 1u);
    EXPECT_EQ(saved.GetEntries()[0].path, c);
}

// Leaving by the close box ends with IDCANCEL yet still writes the list; with no file and no sets
// before, that is a section with number=0.
TEST_F(BackupSets, CloseBoxSavesAndCancels) {
    CBSearchInfoList& dlg = OpenList();
    dlg.SendMessage(ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(dlg.HasEnded());
    EXPECT_EQ(dlg.GetEndCode(), ui::IDCANCEL);
    EXPECT_EQ(backuptest::ReadBytes("backup.ini"), Utf16LeFile(u"[backup]\r\nnumber=0\r\n"));
}

TEST_F(BackupSets, ADamagedListIsKeptAsideNamedAndLeftWhileUnchanged) {
    static const char kJunk[] = "\x01\x02\x03 not a list \xff\x00 at all";
    // The length is sizeof less the closing zero, as the text has a zero byte inside at which a
    // plain string conversion would stop.
    const std::string junk(kJunk, sizeof kJunk - 1);
    backuptest::WriteBytes("backup.ini", junk);
    win::TakeDamagedFileNotices();
    CBSearchInfoList& dlg = OpenList();
    EXPECT_EQ(dlg.GetRowCount(), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(work / "backup.ini.damaged")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(backuptest::ReadBytes("backup.ini.damaged"), junk);
    dlg.SendMessage(ui::WM_CLOSE, 0, 0);  // leaving saves, but nothing of the user's changed
    // An ordinary save of an empty list would have written number=0 here, as in
    // CloseBoxSavesAndCancels.
    EXPECT_EQ(backuptest::ReadBytes("backup.ini"), junk);
}

TEST_F(BackupSets, AListThatCannotBeSavedIsSaidToBeSoAndTheFileStays) {
    const std::string a = Store("a");
    const std::string before =
        Utf16LeFile(u"[backup]\r\nnumber=1\r\nname1=A\r\npath1=" + win::Utf8ToUtf16(a) + u"\r\n");
    backuptest::WriteBytes("backup.ini", before);
    CBSearchInfoList& dlg = OpenList();
    dlg.GetGrid().SelectionSet(0);
    Click(dlg, CBSearchInfoList::IDC_DELETE);
    // Set after the dialog has loaded the list and deleted the set, so that it strikes the save.
    // The disc-full text checked below answers to ENOSPC.
    win::SetUserFileFault([](const std::string&) { return ENOSPC; });
    dlg.SendMessage(ui::WM_CLOSE, 0, 0);
    // Cleared at once, as the hook is not part of the fixture and would outlast the test.
    win::SetUserFileFault({});
    EXPECT_TRUE(dlg.HasEnded());
    EXPECT_TRUE(LastBox().contains(QString::fromStdString(work / "backup.ini"))) << LastBox().toStdString();
    EXPECT_TRUE(LastBox().contains("The disc is full.")) << LastBox().toStdString();
    // The deletion is lost, but the old list survives whole and the dialog has still closed.
    EXPECT_EQ(backuptest::ReadBytes("backup.ini"), before);
}

// OK is enabled only while both a name and a folder are given. It is judged again when the name
// changes: the last step clears the name and OK goes off although the folder is still set.
TEST_F(BackupSets, SetDialogRules) {
    CBSearchInfoSetup dlg(host, nullptr);
    ASSERT_TRUE(dlg.Create(CBSearchInfoSetup::IDD, nullptr));
    EXPECT_EQ(dlg.GetWindowText(), "Add");
    EXPECT_FALSE(dlg.GetOkButton().IsWindowEnabled());
    EXPECT_EQ(dlg.GetNameEdit().GetLimitText(), 15u);
    dlg.GetNameEdit().SetWindowText("Disc");
    EXPECT_FALSE(dlg.GetOkButton().IsWindowEnabled()) << "no folder yet";
    Click(dlg, CBSearchInfoSetup::IDC_BROWSE);  // the picker is cancelled
    EXPECT_FALSE(dlg.GetOkButton().IsWindowEnabled());
    host.browseFolder = "/media/disc";
    Click(dlg, CBSearchInfoSetup::IDC_BROWSE);
    EXPECT_TRUE(dlg.GetOkButton().IsWindowEnabled());
    EXPECT_EQ(dlg.GetPathEdit().GetWindowText(), "/media/disc");
    dlg.GetNameEdit().SetWindowText("");
    EXPECT_FALSE(dlg.GetOkButton().IsWindowEnabled());
}

}  // namespace
