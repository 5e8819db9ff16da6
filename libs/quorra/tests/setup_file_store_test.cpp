// The exchange files of a first-design run: exact sizes, the lock held while
// open, extsetupinfo.dat read once, sections copied whole, writes in place.
#include "libs/quorra/setup_file_store.h"

#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/first_design_fixture.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace quorra;
using Bytes = std::vector<uint8_t>;

// Another process's attempt to lock a file: true when it gets the lock.
bool OthersCanLock(const char* name) {
    // A flock lock belongs to the opened file and not to the process. A second open in this same
    // process therefore competes with the store as another process would.
    const int fd = ::open(name, O_RDWR);
    // A missing file also gives false, so the answer means "locked" only for a file that exists.
    if (fd < 0) return false;
    // LOCK_NB makes the attempt fail at once; without it the test would wait for a lock its own
    // store holds.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

class QuorraStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        cfg.SetWeekdayMode(0, 0, 0, 2);
        // Puts a nonzero byte in a second section, so that the copies are compared on more than
        // the schedule.
        cfg.SetBytes(SECTION_SYSTEM, 1139, "\x7E");
        testutil::WriteBytes("setup.cfg", cfg.Bytes());
        testutil::WriteBytes("ptz.protocol", setup_host::MakePtzProtocol({"PELCO_D"}));
    }
    // Declared first and so destroyed last: the store is gone before the folder with its files.
    testutil::WorkingFolder work;
    setup_host::CFirstDesignSetupCfg cfg;
    CSetupFileStore store;
};

TEST_F(QuorraStoreTest, OpensOnlyFilesOfTheirExactSize) {
    struct Case {
        const char* name;
        long setupSize;  // -1: no file
        long ptzSize;
        int setupResult, ptzResult;
    } cases[] = {
        {"both exact", 12124, 2404, 1, 1},         {"setup.cfg one short", 12123, 2404, 0, 0},
        {"setup.cfg one long", 12125, 2404, 0, 0}, {"setup.cfg empty", 0, 2404, 0, 0},
        {"setup.cfg missing", -1, 2404, 0, 0},     {"ptz.protocol short", 12124, 2403, 1, 0},
        {"ptz.protocol long", 12124, 2405, 1, 0},  {"ptz.protocol missing", 12124, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first, so a size of -1 really means no file and nothing is left
        // from the case before.
        std::filesystem::remove("setup.cfg");
        std::filesystem::remove("ptz.protocol");
        if (c.setupSize >= 0) {
            Bytes bytes = cfg.Bytes();
            // Cuts the file or pads it with 0x11, so the sizes differ by as little as one byte
            // from the accepted 12124.
            bytes.resize(static_cast<size_t>(c.setupSize), 0x11);
            testutil::WriteBytes("setup.cfg", bytes);
        }
        if (c.ptzSize >= 0) testutil::WriteBytes("ptz.protocol", Bytes(static_cast<size_t>(c.ptzSize), 0x22));
        EXPECT_EQ(store.OpenSetupFile(), c.setupResult);
        // ptz.protocol is tried only once setup.cfg is open; a refused setup.cfg counts as 0 for
        // both.
        EXPECT_EQ(c.setupResult ? store.OpenPtzProtocol() : 0, c.ptzResult);
        EXPECT_EQ(store.IsLoaded(), c.setupResult && c.ptzResult);
        // A refused run holds nothing: another process can take both files.
        if (!(c.setupResult && c.ptzResult)) {
            EXPECT_FALSE(store.SetupFileOpen());
            if (c.setupSize >= 0) {
                // This matters most when only ptz.protocol is refused: setup.cfg was already open
                // and locked, and the failed second step has to let it go.
                EXPECT_TRUE(OthersCanLock("setup.cfg"));
            }
        }
        // The same store serves all cases, so it must hold no file when the next one starts.
        store.ReleaseAll();
    }
}

TEST_F(QuorraStoreTest, HoldsBothFilesLockedWhileOpen) {
    ASSERT_EQ(store.OpenSetupFile(), 1);
    ASSERT_EQ(store.OpenPtzProtocol(), 1);
    EXPECT_FALSE(OthersCanLock("setup.cfg"));
    EXPECT_FALSE(OthersCanLock("ptz.protocol"));
    store.CloseSetupFile();
    EXPECT_TRUE(OthersCanLock("setup.cfg"));
    // Writing ptz.protocol works after setup.cfg is closed, and it also gives up that file's lock.
    EXPECT_EQ(store.WritePtzProtocol(), 1);
    EXPECT_TRUE(OthersCanLock("ptz.protocol"));
}

TEST_F(QuorraStoreTest, ALockedSetupFileIsRefused) {
    const int fd = ::open("setup.cfg", O_RDWR);
    ASSERT_GE(fd, 0);
    // This descriptor plays the other holder; the store must return 0 while it keeps the lock.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(store.OpenSetupFile(), 0);
    ::close(fd);
    // Closing the descriptor drops its lock, and the same store can then open the file despite the
    // earlier refusal.
    EXPECT_EQ(store.OpenSetupFile(), 1);
}

TEST_F(QuorraStoreTest, ReadsTheFirstWordOfExtSetupInfoOnceAndDeletesTheFile) {
    struct Case {
        const char* name;
        long size;  // -1: no file
        int result;
        uint32_t word;  // as stored, read little-endian here
    } cases[] = {
        {"whole file", 64, 1, 0x04030201}, {"four bytes", 4, 0, 0x04030201},
        {"two bytes", 2, 0, 0x00000201},   {"empty", 0, 0, 0},
        {"too long", 65, 0, 0x04030201},   {"missing", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size >= 0) {
            Bytes bytes(static_cast<size_t>(c.size), 0x55);
            // The bytes 1, 2, 3, 4 read as 0x04030201, so the word shows both the byte order and
            // how many bytes arrived.
            for (size_t i = 0; i < bytes.size() && i < 4; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
            testutil::WriteBytes("extsetupinfo.dat", bytes);
        }
        // Only the full 64 bytes give 1, yet the word is taken from whatever is there: two bytes
        // give 0x0201 with the rest zero. An empty or missing file must give 0 and not the word of
        // the case before.
        EXPECT_EQ(store.ReadExtSetupInfo(), c.result);
        EXPECT_EQ(store.ExtSetupWord(), c.word);
        EXPECT_FALSE(std::filesystem::exists("extsetupinfo.dat"));
    }
}

TEST_F(QuorraStoreTest, CopiesSectionsWholeAndWritesTheImageBackInPlace) {
    ASSERT_EQ(store.OpenSetupFile(), 1);
    ASSERT_EQ(store.OpenPtzProtocol(), 1);
    for (int s = 0; s < SECTION_COUNT; ++s) {
        const auto section = static_cast<SetupSection>(s);
        // The filler 0xCC would show up in any byte that GetSection left unwritten.
        Bytes out(kSetupSections[s].size, 0xCC);
        store.GetSection(section, out.data());
        EXPECT_EQ(out, cfg.Section(section)) << s;
    }
    // A changed schedule section reaches only its own bytes; the head stays.
    Bytes schedule = cfg.Section(SECTION_SCHEDULE);
    schedule[60] = 0x42;
    // The last byte, at 6123 of the section, checks that the copy runs to the very end.
    schedule.back() = 0x99;
    // No length is passed, so the buffer has to hold the whole section.
    store.SetScheduleSection(schedule.data());
    Bytes ptz(2404);
    store.GetPtzProtocol(ptz.data());
    EXPECT_EQ(ptz, testutil::ReadBytes<Bytes>("ptz.protocol"));
    EXPECT_EQ(store.WritePtzProtocol(), 1);
    EXPECT_EQ(store.WriteSetupFile(), 1);
    // Once both files are written back, the run no longer counts as loaded.
    EXPECT_FALSE(store.IsLoaded());

    // The expected file is the original with just the two edited bytes, so a write at a wrong
    // offset or a changed size would fail.
    Bytes expected = cfg.Bytes();
    expected[1848 + 60] = 0x42;
    expected[1848 + 6123] = 0x99;
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), expected);
    EXPECT_EQ(testutil::ReadBytes<Bytes>("ptz.protocol"), setup_host::MakePtzProtocol({"PELCO_D"}));
}

TEST_F(QuorraStoreTest, WritesNothingWithoutAnOpenRun) {
    EXPECT_EQ(store.WriteSetupFile(), 0);
    EXPECT_EQ(store.WritePtzProtocol(), 0);
    // Without an open run the caller's buffer is filled with zeros and not left at 0xCC, so a
    // reader gets an empty section.
    Bytes out(1828, 0xCC);
    store.GetCameraSection(out.data());
    EXPECT_EQ(out, Bytes(1828, 0));
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), cfg.Bytes());
}

}  // namespace
