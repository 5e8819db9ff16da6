// The exchange files of a setup run: setup.cfg in both byte orders and its
// damaged forms, ptz.protocol, extsetupinfo.dat and ipcamexsetup.dat, the
// block writes, and what reaches the disk at save, discard and failure.
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/setup_file_store.h"
#include "platform/win/byte_order.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/setup_session.h"
#include "testing/support/file_bytes.h"
#include "testing/support/file_size_limit.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace ulmen;
using setup_host::CEx2555SetupCfg;
using setup_host::DamagedSetupCfg;
using setup_host::IpCamFixtureRecord;
using Bytes = std::vector<uint8_t>;

// The names passed in carry no folder, so these helpers act on whatever directory is current; the
// fixture's working folder has to exist before one of them runs.
Bytes Read(const char* name) { return testutil::ReadBytes<Bytes>(name); }
void Write(const char* name, const Bytes& bytes) { testutil::WriteBytes(name, bytes); }
bool Exists(const char* name) { return std::filesystem::exists(name); }

// The names in the working folder other than the exchange files, e.g. a
// temporary file left behind.
std::vector<std::string> OtherFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename() != kSetupCfgName && e.path().filename() != kPtzProtocolName &&
            e.path().filename() != kIpCamExSetupName && e.path().filename() != kExtSetupInfoName)
            out.push_back(e.path().filename().string());
    return out;
}

// Each test writes its files first and then calls Load, which replaces the store with a fresh one,
// so no state of an earlier case carries over into the next. Tests of a single optional file skip
// Load and use a local CSetupFileStore instead. A test that loads several times has to release
// both setup.cfg and ptz.protocol between rounds, which is why the loops below end with a save or
// discard and a WritePtzProtocol.
class SetupFileStoreTest : public ::testing::Test {
protected:
    // Writes both files because Load needs both; a test that wants one of them damaged, missing or
    // locked changes it afterwards.
    void PutSetup(const Bytes& setup) {
        Write(kSetupCfgName, setup);
        Write(kPtzProtocolName, setup_host::MakePtzProtocol({"PELCO_D", "PELCO_P"}));
    }
    // Configure comes before the reads because the byte order decides whether the block chain can
    // be followed. The && stops at a refused setup.cfg, so ptz.protocol is then not tried at all.
    // The result is 1 only when both were taken.
    int Load(bool hostOrder = false, bool ipcamExt = true) {
        store = std::make_unique<CSetupFileStore>();
        store->Configure(hostOrder, ipcamExt);
        return store->LoadSetupCfg() && store->LoadPtzProtocol() ? 1 : 0;
    }

    // Declared before the store, so it is destroyed after it: the store still has its folder while
    // it shuts down.
    testutil::WorkingFolder work;
    std::unique_ptr<CSetupFileStore> store;
};

TEST_F(SetupFileStoreTest, ReadsTheChainInTheRecordersByteOrderOnly) {
    struct Case {
        bool fileHostOrder;
        bool contextHostOrder;
        int loads;
    } cases[] = {{false, false, 1}, {true, true, 1}, {false, true, 0}, {true, false, 0}};
    // The file loads only where its order and the configured order agree; the two mixed cases have
    // to be refused, not read with swapped sizes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file host order " << c.fileHostOrder << ", context " << c.contextHostOrder);
        CEx2555SetupCfg cfg(c.fileHostOrder);
        // Four different bytes, so a value read in the wrong order shows up as 0x04030201 and
        // cannot pass by chance.
        cfg.SetU32(SETUP_BLOCK_USERS, kBlock22AutoLogoutAt, 0x01020304);
        PutSetup(cfg.Bytes());
        ASSERT_EQ(Load(c.contextHostOrder), c.loads);
        if (!c.loads) continue;
        const std::span<const uint8_t> users = store->FindBlock(SETUP_BLOCK_USERS);
        ASSERT_EQ(users.size(), 1508u);
        // The block is held in the file's own order, so a reader has to pass each word through
        // Swap32. With host order off the bytes 01 02 03 04 load as 0x04030201 and Swap32 gives
        // 0x01020304; with it on the bytes are 04 03 02 01 and Swap32 leaves the loaded word as it
        // is.
        EXPECT_EQ(store->Swap32(win::LoadLE32(users.data() + kBlockIdAt)), SETUP_BLOCK_USERS);
        EXPECT_EQ(store->Swap32(win::LoadLE32(users.data() + kBlock22AutoLogoutAt)), 0x01020304u);
        EXPECT_TRUE(store->HasBlock(SETUP_BLOCK_SNMP));
        EXPECT_TRUE(store->HasBlock(SETUP_BLOCK_IPV6));
        // The two files are closed by separate calls: the discard releases setup.cfg and the write
        // releases ptz.protocol. Both must be done before the next case writes new files under the
        // same names.
        store->DiscardSetupFiles();
        store->WritePtzProtocol();
    }
}

// Damage that breaks the chain or a needed block refuses the whole file, while a repeated or
// unknown id is tolerated. For the tolerated kinds the test edits one byte and saves, then
// compares the whole file, so a block that was dropped, moved or tidied up on the way would be
// noticed.
TEST_F(SetupFileStoreTest, DamagedFilesAreRefusedOrCarriedAsTheyStand) {
    struct Case {
        DamagedSetupCfg kind;
        int loads;
    } cases[] = {
        {DamagedSetupCfg::MissingBlock, 0},  {DamagedSetupCfg::DuplicateId, 1}, {DamagedSetupCfg::SizeZero, 0},
        {DamagedSetupCfg::SizePastEnd, 0},   {DamagedSetupCfg::UnknownId, 1},   {DamagedSetupCfg::WrongSize, 0},
        {DamagedSetupCfg::TrailingBytes, 0},
    };
    for (bool hostOrder : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << setup_host::DamagedSetupCfgName(c.kind) << ", host order " << hostOrder);
            const Bytes damaged = setup_host::MakeDamagedSetupCfg(c.kind, hostOrder);
            PutSetup(damaged);
            ASSERT_EQ(Load(hostOrder), c.loads);
            if (!c.loads) {
                // Nothing is held: the file can be locked by its next holder.
                const int fd = ::open(kSetupCfgName, O_RDWR);
                // flock locks belong to the open file description, so this second open conflicts
                // with a lock the store still holds even within one process. LOCK_NB makes that a
                // failed call instead of a hang. The store object is still alive here, so the
                // failed load itself must have let go.
                EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
                ::close(fd);
                continue;
            }
            // Of two blocks of one id the first counts; the rest is carried.
            std::vector<uint8_t> users(store->FindBlock(SETUP_BLOCK_USERS).begin(),
                                       store->FindBlock(SETUP_BLOCK_USERS).end());
            ASSERT_EQ(users.size(), 1508u);
            // The byte has to be 0 beforehand, or setting it to 0x42 might change nothing and the
            // count of one differing byte below would mean nothing.
            EXPECT_EQ(users[100], 0);
            users[100] = 0x42;
            EXPECT_EQ(store->WriteBlock(SETUP_BLOCK_USERS, users.data(), users.size()), 1);
            ASSERT_EQ(store->SaveSetupFiles(), 1);
            store->WritePtzProtocol();
            const Bytes saved = Read(kSetupCfgName);
            ASSERT_EQ(saved.size(), damaged.size());
            // Exactly one difference in a file of equal length proves that the edit reached a
            // single copy of the block and that the rest, unknown blocks included, was written
            // back byte for byte.
            size_t differing = 0;
            for (size_t i = 0; i < saved.size(); ++i) differing += saved[i] != damaged[i];
            EXPECT_EQ(differing, 1u);
        }
    }
}

// SNMP is removed altogether and IPV6 is put back with a size the store does not accept. Both must
// read as absent while the load succeeds, unlike the missing block of the damaged files, which
// refuses the whole file.
TEST_F(SetupFileStoreTest, AMissingOrOddOptionalBlockTurnsOnlyItsFeatureOff) {
    CEx2555SetupCfg cfg;
    cfg.Remove(SETUP_BLOCK_SNMP);
    cfg.Remove(SETUP_BLOCK_IPV6);
    cfg.Append(SETUP_BLOCK_IPV6, 500);
    PutSetup(cfg.Bytes());
    ASSERT_EQ(Load(), 1);
    EXPECT_FALSE(store->HasBlock(SETUP_BLOCK_SNMP));
    EXPECT_FALSE(store->HasBlock(SETUP_BLOCK_IPV6));
    const Bytes ipv6(500, 0);
    // A block reported as absent cannot be written either, even with a buffer of the same 500
    // bytes that were given to Append.
    EXPECT_EQ(store->WriteBlock(SETUP_BLOCK_IPV6, ipv6.data(), ipv6.size()), 0);
    // A block that has nothing to do with the two features is still there, so the odd size did not
    // end the walk through the chain early.
    EXPECT_TRUE(store->HasBlock(20));
}

// The refused calls start from a valid copy of block 20 and spoil one thing at a time: the id
// asked for, the length, the id in the head, the pointer. The accepted write comes last and shows
// that the same copy was good all along.
TEST_F(SetupFileStoreTest, WriteBlockRefusesWhatWouldNotLandInPlace) {
    PutSetup(CEx2555SetupCfg().Bytes());
    const Bytes noImage(244, 0);
    CSetupFileStore empty;
    // A store that has loaded nothing has no block to write into, so the call returns 0.
    EXPECT_EQ(empty.WriteBlock(20, noImage.data(), noImage.size()), 0);
    ASSERT_EQ(Load(), 1);
    Bytes block(store->FindBlock(20).begin(), store->FindBlock(20).end());
    EXPECT_EQ(store->WriteBlock(77, block.data(), block.size()), 0);      // no such block
    EXPECT_EQ(store->WriteBlock(20, block.data(), block.size() - 4), 0);  // shorter than the file's
    Bytes otherId = block;
    // With host order off the id is stored high byte first, so its low byte is the last of the
    // four; changing it turns 20 into 21 and leaves the length right.
    otherId[kBlockIdAt + 3] = 21;
    EXPECT_EQ(store->WriteBlock(20, otherId.data(), otherId.size()), 0);  // head names another block
    EXPECT_EQ(store->WriteBlock(20, nullptr, block.size()), 0);
    block[200] = 7;
    EXPECT_EQ(store->WriteBlock(20, block.data(), block.size()), 1);
    // An accepted write is visible through FindBlock at once, before anything is saved.
    EXPECT_EQ(store->FindBlock(20)[200], 7);
}

TEST_F(SetupFileStoreTest, PtzProtocolOfAnotherSizeFailsAndClosesSetupCfgToo) {
    // One byte short of 2404, one byte over, and empty: the size must match exactly, and a longer
    // file is not cut down to fit.
    for (size_t size : {size_t{2403}, size_t{2405}, size_t{0}}) {
        SCOPED_TRACE(size);
        PutSetup(CEx2555SetupCfg().Bytes());
        Write(kPtzProtocolName, Bytes(size, 1));
        EXPECT_EQ(Load(), 0);
        // setup.cfg was good and had already been read, yet the store must not count as loaded
        // with only half of the pair.
        EXPECT_FALSE(store->IsLoaded());
        EXPECT_EQ(store->WritePtzProtocol(), 0);
        // The refused file keeps its content, so neither the failed load nor the refused write may
        // touch it.
        EXPECT_EQ(Read(kPtzProtocolName), Bytes(size, 1));
    }
    PutSetup(CEx2555SetupCfg().Bytes());
    std::filesystem::remove(kPtzProtocolName);
    EXPECT_EQ(Load(), 0);
}

TEST_F(SetupFileStoreTest, PtzProtocolIsCopiedAndWrittenBackAsRead) {
    PutSetup(CEx2555SetupCfg().Bytes());
    const Bytes ptz = Read(kPtzProtocolName);
    ASSERT_EQ(Load(), 1);
    // CopyPtzProtocol takes no length, so the caller has to provide the full 2404 bytes. The 0xAA
    // filling makes bytes that were not copied show up in the comparison.
    Bytes copy(2404, 0xAA);
    store->CopyPtzProtocol(copy.data());
    EXPECT_EQ(copy, ptz);
    // The write also closes the file, so it succeeds once per load; the second call returns 0 and
    // writes nothing.
    EXPECT_EQ(store->WritePtzProtocol(), 1);
    EXPECT_EQ(Read(kPtzProtocolName), ptz);
    EXPECT_EQ(store->WritePtzProtocol(), 0);  // closed now
}

// Versions 1 and 9 give flags, 0 and 10 give none. A and B need the value 1, as the case with a =
// 2 shows, while C is also set by 5. The short files show where the fields end: 12 bytes hold the
// version, a and b, and the thirteenth byte is c.
TEST_F(SetupFileStoreTest, ExtSetupInfoGivesFlagsFromWhatItHoldsAndIsAlwaysConsumed) {
    struct Case {
        uint32_t version, a, b;
        uint8_t c;
        size_t size;
        bool flagA, flagB, flagC;
    } cases[] = {
        {1, 1, 1, 1, 64, true, true, true},
        {9, 1, 1, 5, 64, true, true, true},
        {1, 2, 1, 0, 64, false, true, false},
        {1, 1, 0, 1, 64, true, false, false},
        {0, 1, 1, 1, 64, false, false, false},
        {10, 1, 1, 1, 64, false, false, false},
        // Short and long files: the flags their first 64 bytes hold.
        {1, 1, 1, 1, 4, false, false, false},
        {1, 1, 1, 1, 12, true, true, false},
        {1, 1, 1, 1, 13, true, true, true},
        {1, 1, 1, 1, 65, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " size " << c.size);
        Write(kExtSetupInfoName, setup_host::MakeExtSetupInfo(c.version, c.a, c.b, c.c, c.size));
        CSetupFileStore s;
        // The result only tells whether the file had exactly 64 bytes. A file of 13 bytes returns
        // 0 and still sets all three flags, so callers must not take 0 to mean that the flags are
        // off.
        EXPECT_EQ(s.LoadExtSetupInfo(), c.size == 64 ? 1 : 0);
        EXPECT_EQ(s.ExtFlagA(), c.flagA);
        EXPECT_EQ(s.ExtFlagB(), c.flagB);
        EXPECT_EQ(s.ExtFlagC(), c.flagC);
        // The file is gone after each load, whether its content was accepted or not, so a second
        // load would find nothing.
        EXPECT_FALSE(Exists(kExtSetupInfoName));
    }
    CSetupFileStore none;
    EXPECT_EQ(none.LoadExtSetupInfo(), 0);
}

// Only the second camera has a url, so a test can see that one url is enough to count for the
// whole table.
const std::vector<IpCamFixtureRecord> kCameras = {
    {"IPC-2100", "00:1A:07:00:00:09", "", {"MAIN", "SUB"}, 1},
    {"IPC-3300", "00:1A:07:00:00:0A", "rtsp://10.0.0.9/main", {"MAIN"}, 0},
};

// Each refused head breaks one rule and keeps the others. For the count of 65 the total is 65 * 16
// = 1040, which agrees with the head, so only the count can be the reason. Two records of 512 need
// a total of 1024, hence the tries with 1023 and 1025. A record size of 2048 is still taken, 2049
// is not.
TEST_F(SetupFileStoreTest, IpCamExSetupIsTakenOnlyWhenWellFormedAndEnabled) {
    struct Case {
        const char* name;
        Bytes file;
        bool enabled;
        int loads;
    } cases[] = {
        {"good", setup_host::MakeIpCamExSetup(kCameras, 512), true, 1},
        {"not enabled", setup_host::MakeIpCamExSetup(kCameras, 512), false, 0},
        {"count 65", setup_host::MakeIpCamExHead(1, 65, 16, 65 * 16), true, 0},
        {"size 2049", setup_host::MakeIpCamExHead(1, 1, 2049, 2049), true, 0},
        {"size 2048", setup_host::MakeIpCamExHead(1, 1, 2048, 2048), true, 1},
        {"version 2", setup_host::MakeIpCamExSetup(kCameras, 512, 2), true, 0},
        {"total short", setup_host::MakeIpCamExHead(1, 2, 512, 1023), true, 0},
        {"total long", setup_host::MakeIpCamExHead(1, 2, 512, 1025), true, 0},
        {"no head", Bytes(8, 0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(kIpCamExSetupName, c.file);
        CSetupFileStore s;
        s.Configure(false, c.enabled);
        EXPECT_EQ(s.LoadIpCamExSetup(), c.loads);
        // A refused file is deleted, also when it is well formed and the feature is merely not
        // enabled; only an accepted file stays on the disk.
        EXPECT_EQ(Exists(kIpCamExSetupName), c.loads == 1);
        EXPECT_EQ(s.IpCamExData().dwLoaded, static_cast<uint32_t>(c.loads));
        EXPECT_EQ(s.IpCamExOpen(), c.loads == 1);
        s.DiscardSetupFiles();
        if (c.loads) {
            // After a discard an accepted file must have the content it had before the load.
            EXPECT_EQ(Read(kIpCamExSetupName), c.file);
        }
    }
}

TEST_F(SetupFileStoreTest, IpCamRecordsAreParsedWithinTheirFields) {
    // The second record packs the awkward input together: a value of 300 characters, lines ended
    // by \n alone and \r alone, an empty number, an unknown key, a key without a colon, and 25
    // profiles. It comes to 676 bytes, so all of it fits into the 1024 of its record and nothing
    // is lost to the copy below.
    std::string crowded = "model:";
    crowded.append(300, 'x').append("\r\nmac:a:b:c\nprofilecnt:\r\nselectprofile:7\rbogus:1\r\nurl\r\n");
    for (int i = 0; i < 25; ++i) crowded.append("profile:P").append(std::to_string(i)).append("\r\n");
    Bytes file = setup_host::MakeIpCamExHead(1, 2, 1024, 2048);
    const std::string first = setup_host::IpCamRecordText(kCameras[0]);
    // The records follow the 12 bytes of the head without a gap, so record i starts at 12 + i *
    // 1024.
    std::memcpy(file.data() + 12, first.data(), first.size());
    std::memcpy(file.data() + 12 + 1024, crowded.data(), std::min<size_t>(crowded.size(), 1024));
    Write(kIpCamExSetupName, file);
    CSetupFileStore s;
    s.Configure(false, true);
    ASSERT_EQ(s.LoadIpCamExSetup(), 1);
    const IPCAM_EX_DATA& d = s.IpCamExData();
    EXPECT_EQ(d.dwVersion, 1u);
    EXPECT_EQ(d.dwCount, 2u);
    EXPECT_EQ(d.dwRecordSize, 1024u);
    EXPECT_STREQ(d.records[0].szModel, "IPC-2100");
    EXPECT_STREQ(d.records[0].szMac, "00:1A:07:00:00:09");
    EXPECT_EQ(d.records[0].dwProfileCount, 2u);
    EXPECT_STREQ(d.records[0].szProfile[1], "SUB");
    EXPECT_EQ(d.records[0].dwSelectProfile, 1u);
    EXPECT_FALSE(s.IpCamUrlPresent());  // "url" without a value stores nothing
    // A value longer than its field is cut with a NUL; values keep their colons.
    EXPECT_EQ(std::string(d.records[1].szModel), std::string(kIpCamModelSize - 1, 'x'));
    EXPECT_STREQ(d.records[1].szMac, "a:b:c");
    // The count is what the file says, and an empty value reads as 0; it is not raised to the
    // twenty profiles that were stored, so the two can disagree.
    EXPECT_EQ(d.records[1].dwProfileCount, 0u);
    EXPECT_EQ(d.records[1].dwSelectProfile, 7u);
    // Profiles beyond the twentieth are ignored.
    EXPECT_STREQ(d.records[1].szProfile[19], "P19");
}

// "model:EVIL" follows 255 filler characters on the same line, where a reader that takes lines in
// pieces could meet it as the start of a new one. It has to be dropped with the rest of the mac
// value, while the real next line, selectprofile, is still read.
TEST_F(SetupFileStoreTest, TheRestOfALongLineIsNotReadAsALine) {
    std::string line = "mac:";
    line.append(255, 'x').append("model:EVIL\r\nselectprofile:4\r\n");
    Bytes file = setup_host::MakeIpCamExHead(1, 1, 512, 512);
    std::memcpy(file.data() + 12, line.data(), line.size());
    Write(kIpCamExSetupName, file);
    CSetupFileStore s;
    s.Configure(false, true);
    ASSERT_EQ(s.LoadIpCamExSetup(), 1);
    EXPECT_STREQ(s.IpCamExData().records[0].szModel, "");
    EXPECT_EQ(std::string(s.IpCamExData().records[0].szMac), std::string(kIpCamMacSize - 1, 'x'));
    EXPECT_EQ(s.IpCamExData().records[0].dwSelectProfile, 4u);
}

// The record area of camera i in the file.
std::string RecordText(const Bytes& file, uint32_t i, uint32_t size) {
    const char* at = reinterpret_cast<const char*>(file.data() + 12 + i * size);
    // strnlen stops at the record size because a text that fills its record to the last byte has
    // no NUL behind it.
    return std::string(at, strnlen(at, size));
}

TEST_F(SetupFileStoreTest, ChangedCamerasAreRewrittenWithTheUrlLineWhenAnyRecordHadOne) {
    struct Case {
        std::vector<IpCamFixtureRecord> cameras;
        bool urlLine;
    } cases[] = {{kCameras, true}, {{kCameras[0], kCameras[0]}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urlLine);
        PutSetup(CEx2555SetupCfg().Bytes());
        const Bytes original = setup_host::MakeIpCamExSetup(c.cameras, 512);
        Write(kIpCamExSetupName, original);
        ASSERT_EQ(Load(), 1);
        ASSERT_EQ(store->LoadIpCamExSetup(), 1);
        EXPECT_EQ(store->IpCamUrlPresent(), c.urlLine);
        // IpCamExData hands out a const reference, so a change is made in a copy and given back as
        // a whole through StoreIpCamExData.
        auto table = std::make_unique<IPCAM_EX_DATA>(store->IpCamExData());
        store->StoreIpCamExData(*table);
        EXPECT_FALSE(store->IpCamExtChanged());  // equal tables change nothing
        table->records[0].dwSelectProfile = 0;
        std::strcpy(table->records[0].szProfile[1], "SUB 640x360");
        store->StoreIpCamExData(*table);
        EXPECT_TRUE(store->IpCamExtChanged());
        EXPECT_EQ(store->IpCamExData().records[0].dwSelectProfile, 0u);
        ASSERT_EQ(store->SaveSetupFiles(), 1);
        store->WritePtzProtocol();
        const Bytes saved = Read(kIpCamExSetupName);
        ASSERT_EQ(saved.size(), original.size());
        // When any record had a url, a rewritten record gets the line too, with an empty value if
        // it has none itself, as record 0 does here.
        const std::string url = c.urlLine ? "url:\r\n" : "";
        EXPECT_EQ(RecordText(saved, 0, 512), "model:IPC-2100\r\nmac:00:1A:07:00:00:09\r\nprofilecnt:2\r\n" + url +
                                                 "profile:MAIN\r\nprofile:SUB 640x360\r\nselectprofile:0\r\n");
        // Only record 0 was changed, so the text of record 1 must be exactly the original one.
        EXPECT_EQ(RecordText(saved, 1, 512), RecordText(original, 1, 512));
        EXPECT_EQ(std::memcmp(saved.data(), original.data(), 12), 0);
    }
}

TEST_F(SetupFileStoreTest, ARecordTooLongForItsSizeKeepsItsOldText) {
    PutSetup(CEx2555SetupCfg().Bytes());
    const std::vector<IpCamFixtureRecord> one = {{"M", "A", "", {}, 0}};
    const std::string text = setup_host::IpCamRecordText(one[0]);
    // The record has two bytes more than the text for model "M", so the model can grow to "MXX"
    // but not to the long name.
    const Bytes original = setup_host::MakeIpCamExSetup(one, static_cast<uint32_t>(text.size() + 2));
    Write(kIpCamExSetupName, original);
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(store->LoadIpCamExSetup(), 1);
    auto table = std::make_unique<IPCAM_EX_DATA>(store->IpCamExData());
    std::strcpy(table->records[0].szModel, "MODEL-WITH-A-LONG-NAME");
    store->StoreIpCamExData(*table);
    // A record that no longer fits is refused as a whole: no change is flagged and the table in
    // memory keeps the old model, so it stays in step with the file.
    EXPECT_FALSE(store->IpCamExtChanged());
    EXPECT_STREQ(store->IpCamExData().records[0].szModel, "M");
    // Three more bytes fit exactly.
    std::strcpy(table->records[0].szModel, "MXX");
    store->StoreIpCamExData(*table);
    EXPECT_TRUE(store->IpCamExtChanged());
    ASSERT_EQ(store->SaveSetupFiles(), 1);
    EXPECT_EQ(RecordText(Read(kIpCamExSetupName), 0, static_cast<uint32_t>(text.size() + 2)),
              "model:MXX\r\nmac:A\r\nprofilecnt:0\r\nselectprofile:0\r\n");
}

TEST_F(SetupFileStoreTest, DiscardLeavesEveryFileAsItWas) {
    PutSetup(CEx2555SetupCfg().Bytes());
    Write(kIpCamExSetupName, setup_host::MakeIpCamExSetup(kCameras, 512));
    // Taken before the load, so anything the load itself did to the folder would count as a change
    // too.
    const setup_host::FolderSnapshot before = setup_host::SnapshotFolder(".");
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(store->LoadIpCamExSetup(), 1);
    Bytes block(store->FindBlock(20).begin(), store->FindBlock(20).end());
    // The XOR changes the byte whatever the fixture put there, so there is a real edit to throw
    // away.
    block[100] ^= 1;
    ASSERT_EQ(store->WriteBlock(20, block.data(), block.size()), 1);
    auto table = std::make_unique<IPCAM_EX_DATA>(store->IpCamExData());
    table->records[1].dwSelectProfile = 3;
    store->StoreIpCamExData(*table);
    EXPECT_EQ(store->WritePtzProtocol(), 1);
    EXPECT_EQ(store->DiscardSetupFiles(), 1);
    EXPECT_TRUE(setup_host::ChangedFiles(before, setup_host::SnapshotFolder(".")).empty());
    EXPECT_FALSE(store->IsLoaded());
}

TEST_F(SetupFileStoreTest, AFileLockedByAnotherHolderIsNotTaken) {
    for (const char* name : {kSetupCfgName, kPtzProtocolName}) {
        SCOPED_TRACE(name);
        PutSetup(CEx2555SetupCfg().Bytes());
        // The lock is held through a separate open of the same file, which is enough to conflict
        // with the store inside one process. Closing this descriptor releases it before the next
        // round.
        const int fd = ::open(name, O_RDWR);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_EQ(Load(), 0);
        // LockRefused tells a file in use from a damaged one; the return value is 0 for both.
        EXPECT_TRUE(store->LockRefused());
        ::close(fd);
    }
    Write(kIpCamExSetupName, setup_host::MakeIpCamExSetup(kCameras, 512));
    const int fd = ::open(kIpCamExSetupName, O_RDWR);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The camera file is not part of Load, so its lock does not keep the two main files from being
    // taken.
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(store->LoadIpCamExSetup(), 0);
    EXPECT_TRUE(store->LockRefused());
    EXPECT_TRUE(Exists(kIpCamExSetupName));  // another's file is left alone
    ::close(fd);
}

TEST_F(SetupFileStoreTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    PutSetup(CEx2555SetupCfg().Bytes());
    const Bytes before = Read(kSetupCfgName);
    ASSERT_EQ(Load(), 1);
    Bytes block(store->FindBlock(5).begin(), store->FindBlock(5).end());
    // Block 5 alone is longer than 5000 bytes, so setup.cfg is sure to exceed the limit of 4096
    // set below, while the 2404 bytes of ptz.protocol stay under it.
    block[5000] = 1;
    ASSERT_EQ(store->WriteBlock(5, block.data(), block.size()), 1);
    {
        testutil::FileSizeLimit limit(4096);  // ptz.protocol fits, setup.cfg does not
        EXPECT_EQ(store->WritePtzProtocol(), 1);
        EXPECT_EQ(store->SaveSetupFiles(), 0);
    }
    EXPECT_EQ(Read(kSetupCfgName), before);
    EXPECT_TRUE(OtherFiles().empty());
    // A failed save closes the store as well, so a second try has to start with a new load.
    EXPECT_FALSE(store->IsLoaded());
}

TEST_F(SetupFileStoreTest, SavedFilesKeepTheirNameAndMode) {
    PutSetup(CEx2555SetupCfg().Bytes());
    // The load must find the file under a name in other letter case, and the save must go back to
    // that very name instead of creating a second file beside it.
    std::filesystem::rename(kSetupCfgName, "SETUP.CFG");
    std::filesystem::permissions("SETUP.CFG", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(store->SaveSetupFiles(), 1);
    EXPECT_TRUE(Exists("SETUP.CFG"));
    EXPECT_FALSE(Exists(kSetupCfgName));
    // Owner read and write was set before the load, so a save that puts a new file in place of the
    // old one has to carry the mode over.
    EXPECT_EQ(std::filesystem::status("SETUP.CFG").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
