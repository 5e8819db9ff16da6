/*
 * Checks the disc writer end to end against stdio: pseudo drives, image files in a temporary
 * folder, so no optical drive is needed. Each fixture first writes an install settings file that
 * lists its drives and hands it to the settings module; the order in that file gives the drive
 * indexes the tests use. Test folders are then written through CIMControl, and the outcome is
 * judged by result codes, by the image file itself and, where installed, by xorriso reading the
 * image back. The full-disc tests repeat this on a tiny tmpfs, where writes really run out of
 * room.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <sys/mount.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "libs/sorrel/im_control.h"
#include "platform/win/install_settings.h"
#include "platform/win/text_codec.h"
#include "testing/support/temp_folder.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

// Output of a command, with its exit status.
std::string RunCommand(const std::string& command, int* status) {
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    // The status is left untouched when the command cannot be started, so callers preset it to -1
    // to tell this from success.
    if (!pipe) return text;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    *status = pclose(pipe);
    return text;
}

bool HaveXorriso() { return std::system("xorriso -version >/dev/null 2>&1") == 0; }

// Two pseudo drives in a fresh folder; the second stands for a small disc
// when the test sets a size.
class DiscWriterTest : public ::testing::Test {
protected:
    void SetUp() override { UseSettings(0); }
    void TearDown() override { win::SetInstallSettingsFile(""); }

    void UseSettings(uint64_t pseudoSize) {
        // The folder "missing" is never created, so drive 1 is listed but cannot be opened; drive
        // 0 can, even before its image exists. A size of 0 leaves the size setting out of the
        // file.
        const std::string ini = dir / "install.ini";
        std::ofstream out(ini);
        out << "[Disc]\nDrives=stdio:" << Image() << ";stdio:" << (dir / "missing/x.iso") << "\n";
        if (pseudoSize) out << "PseudoDiscSize=" << pseudoSize << "\n";
        // Closing flushes the text to disk before the settings module is given the path.
        out.close();
        win::SetInstallSettingsFile(ini);
    }
    std::string Image() const { return dir / "disc.iso"; }
    std::u16string Folder(const std::string& name, const std::vector<std::pair<std::string, size_t>>& files) {
        const std::string root = dir / name;
        for (const auto& [file, size] : files) {
            fs::create_directories(fs::path(root / fs::path(file)).parent_path());
            // The fill letter follows from the size, so files of different lengths mostly differ
            // in content too: 3000 % 26 is 10, which gives 'k'.
            std::ofstream(root + "/" + file, std::ios::binary) << std::string(size, char('a' + size % 26));
        }
        return win::Utf8ToUtf16(root);
    }
    std::string Listing() {
        int status = -1;
        std::string text = RunCommand("xorriso -indev '" + Image() + "' -find / -type f", &status);
        EXPECT_EQ(status, 0);
        return text;
    }

    testutil::TempFolder dir{"sorrel"};
};

TEST(DiscWriterProgress, PerCentOfTheWrittenSectorsBelowTheEnd) {
    struct Case {
        int32_t start, sectors, last;
        bool reported;
        int32_t percent;
    };
    // 50 of 200 gives 25, and 199 of 200 gives 99 because the division truncates 99.5. The last
    // three report nothing: the end is reached, the position lies before the start (50 - 100), and
    // a count of zero is turned away before it could be a divisor.
    for (const Case& c : {Case{0, 200, 50, true, 25}, Case{0, 200, 0, true, 0}, Case{0, 200, 199, true, 99},
                          Case{0, 200, 200, false, 0}, Case{100, 200, 50, false, 0}, Case{0, 0, 0, false, 0}}) {
        int32_t percent = -7;
        EXPECT_EQ(WriteProgressPercent(c.start, c.sectors, c.last, &percent), c.reported) << c.last;
        if (c.reported) {
            EXPECT_EQ(percent, c.percent);
        }
    }
}

TEST_F(DiscWriterTest, DrivesAreFoundByTheirAddress) {
    CIMControl disc;
    // 7 is neither the index expected below nor -1, so a stored index and an untouched one can be
    // told apart.
    int index = 7;
    EXPECT_EQ(disc.GetWriterIndex(win::Utf8ToUtf16("stdio:" + Image()).c_str(), &index), IMC_OK);
    EXPECT_EQ(index, 0);
    index = 7;
    EXPECT_EQ(disc.GetWriterIndex(u"stdio:/no/such/drive.iso", &index), IMC_OK);  // no drive: index unchanged
    EXPECT_EQ(index, 7);
    int available = 5;
    EXPECT_EQ(disc.IsAvaiableWriterIndex(0, &available), IMC_OK);
    EXPECT_EQ(available, 1);
    EXPECT_EQ(disc.IsAvaiableWriterIndex(1, &available), IMC_OPEN_RECORDER);  // its folder is gone
    // The answer is zeroed before the drive is opened, so the 1 from the call above does not
    // survive a failure.
    EXPECT_EQ(available, 0);
    int type = 0;
    EXPECT_EQ(disc.GetMediaType(0, &type), IMC_OK);
    EXPECT_EQ(type, 0xFFFF);
    type = 3;
    // Index 1 is in the list but fails to open; 99 is meant to lie past the end of the list and is
    // turned away before any open.
    for (int missing : {1, 99}) {  // a drive that does not open: no failure, the type left as it was
        EXPECT_EQ(disc.GetMediaType(missing, &type), IMC_OK) << missing;
        EXPECT_EQ(type, 3) << missing;
    }
    unsigned long room = 12;
    EXPECT_EQ(disc.GetMediaFreeSpace(1, &room), IMC_OK);  // not measured: left as it was
    EXPECT_EQ(room, 12u);
    EXPECT_EQ(disc.WriteDirToMedia(1, Folder("a", {{"x.exp", 10}}).c_str()), IMC_OPEN_RECORDER);
}

TEST_F(DiscWriterTest, FreeSpaceIsFreeSectorsTimesTwo) {
    // A disc of 1000 sectors with no image yet: 1000 x 2 gives the 2000 expected below.
    UseSettings(2048 * 1000);
    CIMControl disc;
    unsigned long room = 0;
    ASSERT_EQ(disc.GetMediaFreeSpace(0, &room), IMC_OK);
    EXPECT_EQ(room, 2000u);
    ASSERT_EQ(disc.WriteDirToMedia(0, Folder("a", {{"x.exp", 100000}}).c_str()), IMC_OK);
    ASSERT_EQ(disc.GetMediaFreeSpace(0, &room), IMC_OK);
    // The image's length counts as used space. Dividing before doubling matters, since a partly
    // used sector must be dropped whole, as GetMediaFreeSpace does.
    EXPECT_EQ(room, (2048 * 1000 - fs::file_size(Image())) / 2048 * 2);
}

TEST_F(DiscWriterTest, SecondWriteAddsASessionBesideTheFirst) {
    if (!HaveXorriso()) GTEST_SKIP() << "xorriso is not installed";
    CIMControl disc;
    std::vector<int32_t> seen;
    // The callback is a plain function pointer, so its lambda can capture nothing and reaches the
    // local vector through this static.
    static std::vector<int32_t>* sink;
    sink = &seen;
    disc.SetUpdateStatus([](int32_t, int32_t percent) { sink->push_back(percent); });
    ASSERT_EQ(disc.WriteDirToMedia(0, Folder("first", {{"20240131/a.exp", 6 << 20}, {"b.exp", 3000}}).c_str()), IMC_OK);
    std::string list = Listing();
    EXPECT_NE(list.find("'/20240131/a.exp'"), std::string::npos) << list;
    EXPECT_NE(list.find("'/b.exp'"), std::string::npos) << list;
    // At least one report must arrive during the write; 100 is not among them, as
    // WriteProgressPercent holds back the end.
    ASSERT_FALSE(seen.empty());
    for (int32_t p : seen) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 99);
    }
    // This call returns 0 whatever happens to the write, so only the listing below shows that
    // c.exp reached the image.
    ASSERT_EQ(disc.WriteFileToMedia(0, (Folder("second", {{"c.exp", 5000}}) + u"/c.exp").c_str()), IMC_OK);
    ASSERT_EQ(disc.WriteDirToMedia(0, Folder("third", {{"20240201/d.exp", 7000}}).c_str()), IMC_OK);
    list = Listing();
    for (const char* name : {"'/20240131/a.exp'", "'/b.exp'", "'/c.exp'", "'/20240201/d.exp'"})
        EXPECT_NE(list.find(name), std::string::npos) << name << " in " << list;
    int status = -1;
    const std::string toc = RunCommand("xorriso -indev '" + Image() + "' -toc", &status);
    EXPECT_NE(toc.find("session"), std::string::npos);
}

TEST_F(DiscWriterTest, CancelFromAnotherThreadEndsTheWriteWith25AndClearsTheFlag) {
    static std::mutex lock;
    static std::condition_variable progressed;
    static bool writing;
    // Statics outlive the test body, so a repeated run in the same process would otherwise start
    // with the flag already set.
    writing = false;
    CIMControl disc;
    disc.SetUpdateStatus([](int32_t, int32_t) {
        std::lock_guard<std::mutex> g(lock);
        writing = true;
        progressed.notify_all();
    });
    const std::u16string folder = Folder("big", {{"a.exp", 64 << 20}, {"b.exp", 64 << 20}});
    std::thread canceller([&] {
        std::unique_lock<std::mutex> g(lock);
        // The predicate covers a report that came before the wait began. After 60 seconds without
        // one the cancel is sent anyway, so the thread can be joined.
        progressed.wait_for(g, std::chrono::seconds(60), [] { return writing; });
        disc.CancelWrite();
    });
    const unsigned long r = disc.WriteDirToMedia(0, folder.c_str());
    canceller.join();
    EXPECT_EQ(r, IMC_CANCELLED);
    // No object is registered as writing once the call returns, which alone gives 0 here; the next
    // write shows that the object's own flag was cleared.
    EXPECT_EQ(CIMControl::GetCancelStatus(), 0);
    EXPECT_FALSE(fs::exists(Image())) << "the cancelled write leaves no part of an image";
    // The flag is clear: the next write runs to its end, and its file is on
    // the disc.
    EXPECT_EQ(disc.WriteDirToMedia(0, Folder("small", {{"c.exp", 100}}).c_str()), IMC_OK);
    if (HaveXorriso()) {
        EXPECT_NE(Listing().find("'/c.exp'"), std::string::npos);
    }
}

// A disc image on a real full disc: a small tmpfs, where the machine lets
// the test mount one, with two image drives on it.
class FullDiscTest : public DiscWriterTest {
protected:
    void SetUp() override {
        fs::create_directories(mount);
        // The leading :: is needed because the member named mount hides the system call. A skip
        // here leaves out the test body but TearDown still runs, hence the flag set below.
        if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=2m") != 0)
            GTEST_SKIP() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
        mounted = true;
        std::ofstream out(dir / "small.ini");
        out << "[Disc]\nDrives=stdio:" << NewImage() << ";stdio:" << KeptImage() << "\n";
        out.close();
        win::SetInstallSettingsFile(dir / "small.ini");
    }
    void TearDown() override {
        // A lazy unmount detaches the tmpfs even if a file on it is still open, and it comes
        // before the temporary folder is destroyed.
        if (mounted) ::umount2(mount.c_str(), MNT_DETACH);
        DiscWriterTest::TearDown();
    }
    std::string NewImage() const { return (mount / "new.iso").string(); }
    std::string KeptImage() const { return (mount / "kept.iso").string(); }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const fs::path mount = dir / "small";
    bool mounted = false;
};

// A first write that runs out of room fails and leaves no image.
TEST_F(FullDiscTest, AFirstWriteThatRunsOutOfRoomFailsAndLeavesNoImage) {
    CIMControl disc;
    // 3 MiB of data cannot fit on the 2 MiB tmpfs.
    EXPECT_EQ(disc.WriteDirToMedia(0, Folder("too-big", {{"20240131/a.exp", 3 << 20}}).c_str()), IMC_WRITE_FAILED);
    EXPECT_FALSE(fs::exists(NewImage())) << (fs::exists(NewImage()) ? fs::file_size(NewImage()) : 0);
}

// A later session that runs out of room fails and leaves the image with
// its earlier session, byte for byte.
TEST_F(FullDiscTest, ASessionThatRunsOutOfRoomFailsAndKeepsTheEarlierOne) {
    CIMControl disc;
    ASSERT_EQ(disc.WriteDirToMedia(1, Folder("first", {{"b.exp", 100000}}).c_str()), IMC_OK);
    // Taken between the two writes, since the failed second one must cut the image back to exactly
    // this state.
    const std::string before = Bytes(KeptImage());
    EXPECT_EQ(disc.WriteDirToMedia(1, Folder("second", {{"c.exp", 3 << 20}}).c_str()), IMC_WRITE_FAILED);
    const std::string after = Bytes(KeptImage());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both images; the message gives
    // their sizes instead.
    EXPECT_TRUE(after == before) << "image of " << before.size() << " bytes became " << after.size();
}

}  // namespace
}  // namespace sorrel
