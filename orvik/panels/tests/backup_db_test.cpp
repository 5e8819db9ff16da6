// The backup opener: the model-type table and the model-name step, the
// channel count of a multi-part record, opening stores made by
// testing/store through the backup search worker's readers, and leaving
// backup playback.
#include <cstring>

#include "orvik/core/view_messages.h"
#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/backup_db.h"
#include "orvik/panels/bs_worker.h"
#include "orvik/panels/tests/backup_test_env.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

using namespace orvik;

namespace {

// Each case runs the two steps in the opener's order on one record: the type fills in the
// defaults, then the name and the override refine them. With type 2, "TK9881D" and override 12,
// the type gives 18 channels, the name makes that 16 with code 0xFF00, and the override lowers the
// count to 12.
TEST(BackupModel, TypeTableAndModelName) {
    struct Case {
        uint32_t type;
        const char* name;  // null: the reader gave none
        uint32_t channelOverride;
        uint32_t generation, channels, variant, family, code;
    };
    // An override of 0 means none. The last row shows that the code depends on the type too:
    // TPS4535 gets 0xFF00 under type 3 but 0 under type 5, although both are generation 3.
    const Case cases[] = {
        {0, nullptr, 0, 0, 16, 0, 1, 0},
        {1, nullptr, 0, 1, 4, 0, 0, 0},
        {2, nullptr, 0, 2, 18, 1, 1, 0},
        {4, nullptr, 0, 3, 16, 1, 1, 0},
        {6, "NOSUCH", 0, 3, 4, 0, 0, 0},    // an unknown name keeps the type's values
        {0, "TK9881D", 9, 0, 16, 0, 1, 0},  // no override in the first generation
        {2, "TK9881D", 0, 2, 16, 1, 1, 0xFF00},
        {2, "TK9881D", 12, 2, 12, 1, 1, 0xFF00},  // the code follows the name's count, not the override
        {2, "TK7553", 0, 2, 8, 1, 1, 0x30000},
        {3, "TPS4815", 0, 3, 24, 1, 1, 0xFF0000},
        {3, "TPS4535", 0, 3, 16, 1, 1, 0xFF00},
        {3, "TPM2535", 0, 3, 8, 1, 1, 0xFF000000},
        {5, "TPS4535", 16, 3, 16, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + (c.name ? c.name : "-"));
        tagBackupSiteInfo info;
        ASSERT_TRUE(CBackupDB::ApplyModelType(c.type, &info));
        // The names have seven characters at most, so copying seven into a zeroed buffer of eight
        // always leaves the terminator.
        char name[8] = {};
        if (c.name) std::strncpy(name, c.name, 7);
        // A missing name goes in as a null pointer, not as an empty string, and must leave the
        // type's values alone.
        CBackupDB::ApplyModelName(c.name ? name : nullptr, c.channelOverride, &info);
        EXPECT_EQ(info.dwGeneration, c.generation);
        EXPECT_EQ(info.dwChannelCount, c.channels);
        EXPECT_EQ(info.dwVariantIndex, c.variant);
        EXPECT_EQ(info.dwFamilyClass, c.family);
        EXPECT_EQ(info.dwModelCode, c.code);
        EXPECT_EQ(info.dwModelType, c.type);
    }
    tagBackupSiteInfo info;
    // The table covers types 0 to 6; 7 is the first value past them and must be refused.
    EXPECT_FALSE(CBackupDB::ApplyModelType(7, &info));
}

// Builds records with the tag at offset 4, a four-character part code at 24 and the 32-bit channel
// count at 52. The tag decides the byte order in which the count is read. A result of 0 means no
// override, which is how ApplyModelName takes it.
TEST(BackupModel, ChannelCountOfTheMultiPartRecord) {
    struct Case {
        const char* what;
        const char* tag;
        const char* code;
        uint32_t value;
        bool bigValue;
        uint32_t expected;
    };
    // In the last case 16 is stored as the bytes 10 00 00 00. Read big-endian as the tag says,
    // that is 268435456, far above the limit, so the mismatch ends as 0 and not as a wrong count.
    const Case cases[] = {
        {"big-endian", "BIG", "0016", 16, true, 16},
        {"little-endian", "LIT", "0016", 16, false, 16},
        {"part code not digits", "BIG", "00A6", 16, true, 0},
        {"zero channels", "LIT", "0001", 0, false, 0},
        {"more than the tree holds", "LIT", "0001", 25, false, 0},
        {"big tag over a little-endian value", "BIG", "0016", 16, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t record[64] = {};
        std::memcpy(record + 4, c.tag, 3);
        std::memcpy(record + 24, c.code, 4);
        c.bigValue ? win::StoreBE32(record + 52, c.value) : win::StoreLE32(record + 52, c.value);
        EXPECT_EQ(CBackupDB::ChannelOverride(record), c.expected);
    }
    const uint8_t zero[64] = {};
    // A record without tag or digits also counts as no override.
    EXPECT_EQ(CBackupDB::ChannelOverride(zero), 0u);
}

// Runs CBackupDB against a real worker thread and a host that records its calls. The member order
// matters: host is built from core and db from host, and the worker, declared last, is destroyed
// first while the host it points to still exists.
class BackupOpening : public testing::Test {
protected:
    BackupOpening() : host(*core.store, core.control), db(host) {}
    void SetUp() override {
        BswPorts ports;
        ports.host = &host;
        worker = std::make_unique<CBSWorker>(core.control.GetTkClient(), ports);
        // The stores are opened through the worker's readers, so its thread has to be up before a
        // test calls Open.
        ASSERT_TRUE(worker->CreateThread());
        host.backupWorker = worker.get();
        host.mainMode = MAIN_MODE_SEARCH;
        // The frame's mode change: the view mode follows; leaving backup
        // playback closes the store and takes the pseudo-site away.
        host.onSwitchMode = [this](int mode) {
            // The old mode is compared with the new one, so this relies on host.mainMode still
            // holding the old mode when the callback runs.
            if (host.mainMode == MAIN_MODE_BACKUP && mode != MAIN_MODE_BACKUP) {
                db.CloseDB();
                core.store->AttachBackupSite(1);
            }
            core.store->GetTileMap().SetViewMode(mode == MAIN_MODE_BACKUP ? 3 : 1, 0);
        };
    }
    void TearDown() override {
        // The host lets go of the worker first, so nothing can reach it through the host while it
        // shuts down.
        host.backupWorker = nullptr;
        worker->QuitAndJoin(10000);
    }
    // Writes a store below the test's working folder and returns its path. A failed write is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string Store(const std::string& name, const std::string& model, bool bigEndian = false, bool text = false) {
        const std::string root = work / name;
        EXPECT_TRUE(backuptest::WriteBackupStore(root, model, bigEndian, text));
        return root;
    }
    bool Open(const std::string& root, const QString& name = "Disc A") {
        return db.OpenSet(QString::fromStdString(root), name);
    }
    // Counts exact matches in the host's call log, arguments included, so "SwitchMode 3" does not
    // count a switch to another mode.
    int Count(const std::string& call) {
        const auto calls = host.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    std::vector<std::string> CameraNames(int site) {
        std::vector<std::string> out;
        const SITE_INFO* info = core.store->GetSiteInfo(site);
        // Testing info in the loop condition makes an unknown site give an empty list.
        for (int c = 0; info && c < info->Device.wChannelCount; ++c) out.push_back(info->Camera[c].szName);
        return out;
    }

    testutil::WorkingFolder work;
    ui::CTestModalService dialogs;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host;
    CBackupDB db;
    std::unique_ptr<CBSWorker> worker;
};

// Only the byte order differs from the next test's store, so generation and channel count must
// come out the same.
TEST_F(BackupOpening, BigEndianTkStoreOpensAsWell) {
    ASSERT_TRUE(Open(Store("tk-big", "TK9881D", true)));
    EXPECT_EQ(db.GetBackupSiteInfo().dwGeneration, 2u);
    EXPECT_EQ(db.GetBackupSiteInfo().dwChannelCount, 16u);
}

TEST_F(BackupOpening, TkStoreOpensWithTheSecondGeneration) {
    const std::string root = Store("tk", "TK9881D");
    ASSERT_TRUE(Open(root));
    EXPECT_TRUE(dialogs.boxes.empty());
    const tagBackupSiteInfo& info = db.GetBackupSiteInfo();
    EXPECT_EQ(info.dwModelType, 2u);
    EXPECT_EQ(info.dwGeneration, 2u);
    // The generation is kept by the worker as well as in the site info, and the two must agree.
    EXPECT_EQ(worker->GetStoreGeneration(), 2u);
    EXPECT_EQ(info.dwChannelCount, 16u);
    EXPECT_EQ(info.dwModelCode, 0xFF00u);
    EXPECT_EQ(db.GetState(), CBackupDB::STATE_OPEN);
    EXPECT_STREQ(db.GetPath(), root.c_str());
    EXPECT_EQ(db.GetName(), "Disc A");
    EXPECT_EQ(Count("SwitchMode 3"), 1);
    EXPECT_EQ(core.store->GetTileMap().IsDisplayEnabled(), 1);
    // The tiles are drawn anew after the change: the copy's cameras.
    EXPECT_EQ(host.Calls().back(), "RepaintDisplay");

    // The opened copy appears in the site store as a pseudo-site; its index must match the one
    // kept in the site info, and its name is the one given to Open.
    const int site = core.store->GetBackupSiteIndex();
    ASSERT_GE(site, 0);
    EXPECT_EQ(site, info.nBackupSite);
    EXPECT_EQ(QString::fromStdU16String(std::u16string(core.store->GetSiteInfo(site)->szName)), "Disc A");
    const std::vector<std::string> names = CameraNames(site);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.front(), "CH 01");
    EXPECT_EQ(names.back(), "CH 16");
    char model[8] = {};
    // The call returns 1 while a store is open and 0 once it is closed, which the leaving test
    // checks. Eight bytes just hold the seven characters and the terminator.
    EXPECT_EQ(worker->GetStoreModelName(model, sizeof model), 1);
    EXPECT_STREQ(model, "TK9881D");
}

TEST_F(BackupOpening, TpsStoreOpensWithTheThirdGenerationAndTheRecordsChannels) {
    const std::string root = Store("tps", "TPS4815");
    ASSERT_TRUE(Open(root));
    EXPECT_EQ(db.GetBackupSiteInfo().dwGeneration, 3u);
    EXPECT_EQ(worker->GetStoreGeneration(), 3u);
    // This store has no multi-part record yet, so 24 comes from the model name alone.
    EXPECT_EQ(db.GetBackupSiteInfo().dwChannelCount, 24u);
    EXPECT_EQ(db.GetBackupSiteInfo().dwModelCode, 0xFF0000u);

    // "BIG", four digits at 24 and 16 big-endian at 52.
    store_writer::MultiPart part;
    // The same folder is opened again with the record added. The count drops from 24 to 16, while
    // the model code stays 0xFF0000 because it follows the name.
    part.bigTag = true;
    part.channels = 16;
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(root, part));
    ASSERT_TRUE(Open(root, "Disc B"));
    EXPECT_EQ(db.GetBackupSiteInfo().dwChannelCount, 16u);
    EXPECT_EQ(db.GetBackupSiteInfo().dwModelCode, 0xFF0000u);
    // Opening again in backup playback replaced the pseudo-site.
    const int site = core.store->GetBackupSiteIndex();
    EXPECT_EQ(CameraNames(site).size(), 16u);
    EXPECT_EQ(QString::fromStdU16String(std::u16string(core.store->GetSiteInfo(site)->szName)), "Disc B");
    // The pseudo-site is the last site, so a copy left over from the first opening would make the
    // count larger than site + 1.
    EXPECT_EQ(core.store->GetSiteCount(), site + 1);
}

// The ATM/POS page serves a copy with text files only.
TEST_F(BackupOpening, TheCopysTextFilesAreKnownWhileItIsOpen) {
    ASSERT_TRUE(Open(Store("tk", "TK9881D")));
    EXPECT_FALSE(db.HasTextData());
    ASSERT_TRUE(Open(Store("tk-text", "TK9881D", false, true), "Disc B"));
    EXPECT_TRUE(db.HasTextData());
    // Leaving goes through the host's mode switch, whose callback closes the store.
    LeaveBackupMode(host);
    EXPECT_FALSE(db.HasTextData()) << "no store is open";
}

TEST_F(BackupOpening, RefusedFoldersChangeNothing) {
    backuptest::MakeEntries(work / "layout-only", {"sacondb/", "saevtdb/", "timetable/", "sacondb.fix"});
    backuptest::MakeEntries(work / "no-layout", {"sacondb/"});
    for (const std::string& folder : {work / "no-layout", work / "layout-only"}) {
        SCOPED_TRACE(folder);
        // Clearing the boxes for each folder lets the size check below prove exactly one message
        // per refusal.
        dialogs.boxes.clear();
        EXPECT_FALSE(Open(folder));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, "No data exists !");
        EXPECT_EQ(db.GetState(), CBackupDB::STATE_CLOSED);
        EXPECT_EQ(Count("SwitchMode 3"), 0);
    }

    // While a backup plays, a refused folder leaves it open and playing.
    const std::string root = Store("tk", "TK9881D");
    ASSERT_TRUE(Open(root));
    const int site = core.store->GetBackupSiteIndex();
    // The refusal comes after another store was tried, so the checks below cover each place that
    // could have changed: state, mode, pseudo-site, name and the worker's reader. The switch count
    // stays at the 1 from the first opening.
    EXPECT_FALSE(Open(work / "layout-only", "Disc B"));
    EXPECT_EQ(db.GetState(), CBackupDB::STATE_OPEN);
    EXPECT_EQ(Count("SwitchMode 3"), 1);
    EXPECT_EQ(host.mainMode, MAIN_MODE_BACKUP);
    EXPECT_EQ(core.store->GetBackupSiteIndex(), site);
    EXPECT_EQ(db.GetName(), "Disc A");
    EXPECT_EQ(worker->GetStoreModelType(), 2) << "the previous store answers again";
    EXPECT_EQ(worker->GetStoreGeneration(), 2u);
}

// The store itself is valid, so the missing worker is the only reason for the refusal, and the
// user still gets one message.
TEST_F(BackupOpening, WithoutAWorkerNothingOpens) {
    const std::string root = Store("tk", "TK9881D");
    host.backupWorker = nullptr;
    EXPECT_FALSE(Open(root));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(db.GetState(), CBackupDB::STATE_CLOSED);
}

TEST_F(BackupOpening, LeavingBackupPlaybackClosesTheReader) {
    ASSERT_TRUE(Open(Store("tk", "TK9881D")));
    LeaveBackupMode(host);
    const auto calls = host.Calls();
    ASSERT_GE(calls.size(), 3u);
    // The order is part of the check: the engine stops before the mode switch, because that switch
    // closes the store, and the repaint comes last so that it draws the new mode.
    EXPECT_EQ(calls[calls.size() - 3], "StopEngine 0");
    EXPECT_EQ(calls[calls.size() - 2], "SwitchMode 1");
    EXPECT_EQ(calls.back(), "RepaintDisplay") << "the tiles show the search mode's cameras";
    EXPECT_EQ(db.GetState(), CBackupDB::STATE_CLOSED);
    char model[8] = {};
    EXPECT_EQ(worker->GetStoreModelName(model, sizeof model), 0) << "no store is open";
    EXPECT_EQ(core.store->GetBackupSiteIndex(), -1);
    EXPECT_EQ(core.store->GetTileMap().IsDisplayEnabled(), 1);
    db.CloseDB();  // closed already: nothing
    EXPECT_EQ(db.GetState(), CBackupDB::STATE_CLOSED);
}

TEST_F(BackupOpening, TheBackupCommandOpensTheChosenSet) {
    const std::string root = Store("tk", "TK9881D");
    // The list file is UTF-16 little-endian, so it starts with the byte order mark FF FE. It names
    // one set whose path is the store written above.
    backuptest::WriteBytes("backup.ini", std::string("\xFF\xFE", 2) +
                                             win::Utf16ToLeBytes(u"[backup]\r\nnumber=1\r\nname1=Disc A\r\npath1=" +
                                                                 win::Utf8ToUtf16(root) + u"\r\n"));
    // The hook plays the user: it picks the first row and presses OK. The set must open although
    // the hook returns IDCANCEL, so the OK command is what makes the choice.
    dialogs.onDialog = [](ui::CDialog& d) {
        auto& list = static_cast<CBSearchInfoList&>(d);
        list.GetGrid().SelectionSet(0);
        list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        return int(ui::IDCANCEL);
    };
    db.OpenBackupSet();
    EXPECT_EQ(db.GetTitle(), "Backup");
    EXPECT_EQ(dialogs.dialogs, std::vector<ui::UINT>{CBSearchInfoList::IDD});
    EXPECT_EQ(db.GetState(), CBackupDB::STATE_OPEN);
    EXPECT_EQ(db.GetName(), "Disc A");
    // The status message may arrive after OpenBackupSet has returned, so the test waits for it
    // before reading its wParam.
    ASSERT_TRUE(host.statusPage.WaitFor(WM_STATUS_CLEAR_TIME_CHECK));
    EXPECT_EQ(host.statusPage.Of(WM_STATUS_CLEAR_TIME_CHECK)[0].wParam, 0u);

    // Cancelled: nothing changes, not even the status page.
    dialogs.onDialog = nullptr;
    db.OpenBackupSet();
    // Both counts are still those of the first call, so the cancelled dialog added neither a mode
    // switch nor a status message.
    EXPECT_EQ(Count("SwitchMode 3"), 1);
    EXPECT_EQ(host.statusPage.Of(WM_STATUS_CLEAR_TIME_CHECK).size(), 1u);
}

}  // namespace
