// The client's settings files at start when they are damaged or cannot be
// written: nothing of the user's is replaced by a default, a damaged file is
// kept aside and named, and a failed write leaves the old bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

namespace fs = std::filesystem;

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

const char kGroups[] =
    "[GROUP_LIST]\nnGroupNum=2\n[GROUP_00]\nszGroupName=Head office\nnSiteNum=1\nszSiteName01=Front\n"
    "[GROUP_01]\nszGroupName=None\nnSiteNum=1\nszSiteName01=Yard\n";
const char kSites[] =
    "[single]\nnumber=2\nname1=Front\nip1=10.0.0.1\nport1=8016\nname2=Yard\nip2=10.0.0.2\nport2=8016\n";

// The bytes include zeros, so a string must be built with sizeof minus 1; going by the terminator
// would stop after the third byte.
const char kRandom[] = "\x8b\x1f\xfe\x00\x13\x9c garbage \xff\xfe\xfd\n\x00\x00 \x01\x02";

// Clears the write fault however the test ends. A fault left in place would make the file writes
// of later tests fail too.
struct FaultGuard {
    ~FaultGuard() { win::SetUserFileFault({}); }
};

struct DamagedFiles : testing::Test {
    void SetUp() override {
        storetest::UseTestSettings();
        // Drops notices left by earlier tests, since the tests here count them.
        win::TakeDamagedFileNotices();
    }
    testutil::WorkingFolder folder;

    std::string Path(const char* name) const { return folder / name; }
    // The store and the groups loaded as the main frame loads them, then
    // shut down as it shuts down; the groups as loaded.
    std::vector<std::string> StartAndStop() {
        // One line per group, such as "Head office:Front". The lines are collected before the two
        // stores are destroyed, so they show what was loaded and not what the shutdown leaves
        // behind. The group store is declared second and therefore goes first.
        std::vector<std::string> out;
        CSiteInfo store;
        store.Load();
        CGroupListStore groups(store);
        groups.Load(true);
        for (const auto& g : groups.GetGroups()) {
            std::string line = win::Utf16ToUtf8(NameOf(g->szGroupName)) + ":";
            for (int i = 0; i < g->nSiteNum; ++i) line += (i ? "," : "") + win::Utf16ToUtf8(NameOf(g->szSiteName[i]));
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(DamagedFiles, ADamagedSiteListLeavesTheGroupsAndItsOwnBytesAndIsKeptAside) {
    struct Case {
        const char* what;
        std::string bytes;  // empty: a sparse file beyond any site list's size
    };
    const Case cases[] = {
        {"empty", std::string()},
        {"random bytes", std::string(kRandom, sizeof kRandom - 1)},
        {"far too large", "sparse"},
    };
    // An empty connect.ini counts as damaged here, beside a group list that names sites. In
    // ASoundFirstStart, where the group list is empty as well, the same empty file is an ordinary
    // first start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own: a file is kept aside once per path and start.
        testutil::WorkingFolder own;
        // Hides the fixture's Path, so the names below lead into this round's folder and not into
        // the one shared by the test.
        const auto Path = [&own](const char* name) { return own / name; };
        const std::string connect = Path("connect.ini");
        // The word "sparse" is a marker and not content: the file gets a readable beginning and is
        // then stretched to 70 MiB, 73,400,320 bytes, by setting its length.
        if (c.bytes == "sparse") {
            testutil::WriteBytes(connect, "[single]\r\nnumber=1\r\n");
            ASSERT_EQ(::truncate(connect.c_str(), 70LL << 20), 0);
        } else {
            testutil::WriteBytes(connect, c.bytes);
        }
        testutil::WriteBytes(Path("grouplist.ini"), storetest::Utf16File(U(kGroups)));
        const std::string groupsBefore = testutil::ReadBytes(Path("grouplist.ini"));
        const std::string sitesBefore = testutil::ReadBytes(connect);

        // The groups come back with their sites although the site list gave none. Matching them
        // against the empty list would have dropped Front and Yard.
        EXPECT_EQ(StartAndStop(), (std::vector<std::string>{"Head office:Front", "None:Yard"}));

        EXPECT_EQ(testutil::ReadBytes(Path("grouplist.ini")), groupsBefore);
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts on a failure, and
        // one of them is 70 MiB long.
        EXPECT_TRUE(testutil::ReadBytes(connect) == sitesBefore) << "connect.ini was rewritten";
        EXPECT_TRUE(testutil::ReadBytes(Path("connect.ini.damaged")) == sitesBefore) << "no whole copy kept";
        const auto notices = win::TakeDamagedFileNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].path, fs::path(connect).lexically_normal().string());
        EXPECT_EQ(notices[0].keptAs, notices[0].path + ".damaged");
        EXPECT_FALSE(notices[0].why.empty());
    }
}

TEST_F(DamagedFiles, TheUsersOwnChangeReplacesADamagedSiteListOnceItIsKept) {
    testutil::WriteBytes(Path("connect.ini"), "\x01\x02 not a site list \x03");
    CSiteInfo store;
    store.Load();
    EXPECT_TRUE(store.IsConnectDamaged());
    EXPECT_FALSE(store.WriteConnectIni());  // the automatic saves leave it
    EXPECT_EQ(testutil::ReadBytes(Path("connect.ini")), "\x01\x02 not a site list \x03");
    {
        // The table lock is held while the list is changed and released at the end of this block,
        // before the save.
        std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
        CONNECT_ENTRY e{};
        CopyName(e.szName, u"Gate");
        std::strcpy(e.szAddress, "10.0.0.3");
        std::strcpy(e.szPort, "8016");
        store.GetConnectList().push_back(e);
    }
    // Unlike WriteConnectIni above, this save stands for a change the user made. It writes the new
    // list and ends the damaged state, and the earlier bytes remain in the .damaged copy.
    ASSERT_TRUE(store.SaveSiteListChanges());
    EXPECT_FALSE(store.IsConnectDamaged());
    EXPECT_EQ(testutil::ReadBytes(Path("connect.ini.damaged")), "\x01\x02 not a site list \x03");
    CSiteInfo again;
    again.Load();
    EXPECT_EQ(again.GetConnectList().size(), 1u);
}

TEST_F(DamagedFiles, ASoundFirstStartIsNoDamage) {
    // No files, empty files, a BOM alone: defaults, no notices, nothing kept.
    for (const char* bytes : {"<none>", "", "\xFF\xFE"}) {
        SCOPED_TRACE(bytes);
        for (const char* name : {"connect.ini", "config.ini", "grouplist.ini"}) {
            fs::remove(Path(name));
            if (std::string(bytes) != "<none>") testutil::WriteBytes(Path(name), bytes);
        }
        EXPECT_EQ(StartAndStop(), std::vector<std::string>{"None:"});
        EXPECT_TRUE(win::TakeDamagedFileNotices().empty());
        for (const char* name : {"connect.ini.damaged", "config.ini.damaged", "grouplist.ini.damaged"})
            EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
    // A sound site list beside groups that do not match: the default in memory, the file as it was.
    testutil::WriteBytes(Path("connect.ini"), storetest::Utf16File(U(kSites)));
    // The only group lists "Gone", which is not in the site list. The load then puts both known
    // sites into "None", but the shutdown must not write that default over the file.
    testutil::WriteBytes(Path("grouplist.ini"),
                         storetest::Utf16File(U("[GROUP_LIST]\nnGroupNum=1\n[GROUP_00]\n"
                                                "szGroupName=Old\nnSiteNum=1\nszSiteName01=Gone\n")));
    const std::string groupsBefore = testutil::ReadBytes(Path("grouplist.ini"));
    EXPECT_EQ(StartAndStop(), std::vector<std::string>{"None:Front,Yard"});
    EXPECT_EQ(testutil::ReadBytes(Path("grouplist.ini")), groupsBefore);
    EXPECT_TRUE(win::TakeDamagedFileNotices().empty());
}

TEST_F(DamagedFiles, ADamagedConfigIsKeptAndWrittenOnlyWhenASettingChanges) {
    static const char kJunk[] = "\x7f\x45\x4c\x46\x02\x01 = ] [ \x00\x00\x00 binary";
    // Built with its length, because the junk contains zero bytes.
    const std::string junk(kJunk, sizeof kJunk - 1);
    testutil::WriteBytes(Path("config.ini"), junk);
    {
        // The end of this block is the shutdown. No setting was changed, so the defaults in memory
        // must not replace the damaged file.
        CSiteInfo store;
        store.Load();
        EXPECT_EQ(store.GetAutoSwitchTime(), 5);  // the defaults
    }
    EXPECT_EQ(testutil::ReadBytes(Path("config.ini")), junk);
    EXPECT_EQ(testutil::ReadBytes(Path("config.ini.damaged")), junk);
    ASSERT_EQ(win::TakeDamagedFileNotices().size(), 1u);
    {
        CSiteInfo store;
        store.Load();
        // This is the change that allows the file to be written. The store below reads 10 back, so
        // the value had reached the file by the end of this block.
        store.SetAutoSwitchTime(10);
    }
    CSiteInfo store;
    store.Load();
    EXPECT_EQ(store.GetAutoSwitchTime(), 10);
}

TEST_F(DamagedFiles, AClientPasswordThatCannotBeWrittenLeavesTheOldOneInForce) {
    FaultGuard guard;
    testutil::WriteBytes(Path("config.ini"), "[display]\r\nsplit=4\r\n");
    CSiteInfo store;
    store.Load();
    ASSERT_TRUE(store.ChangeClientPassword(u"first1"));
    const std::string before = testutil::ReadBytes(Path("config.ini"));

    // The hook receives the path of a write and returns an error code, or 0 to let it through.
    // Matching part of the path fails config.ini and leaves other files alone.
    win::SetUserFileFault(
        [](const std::string& path) { return path.find("config.ini") != std::string::npos ? ENOSPC : 0; });
    win::UserFileError error;
    EXPECT_FALSE(store.ChangeClientPassword(u"second2", &error));
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_NE(error.text.find(Path("config.ini")), std::string::npos) << error.text;
    // The result is 1 for the right password and 0 for a wrong one. The old one has to hold in
    // memory as well as in the file.
    EXPECT_EQ(store.CheckClientPassword(u"first1"), 1);
    EXPECT_EQ(store.CheckClientPassword(u"second2"), 0);
    EXPECT_EQ(testutil::ReadBytes(Path("config.ini")), before);
    // Nor does the shutdown write bring the refused one in.
    win::SetUserFileFault({});
    // With the fault gone, this writes the settings held in memory. Had the refused password
    // stayed there, it would reach the file now, so the file itself is asked below.
    ASSERT_TRUE(store.WriteConfigIni());
    EXPECT_EQ(CheckClientPasswordInConfig(Path("config.ini"), u"first1"), 1);
    EXPECT_EQ(CheckClientPasswordInConfig(Path("config.ini"), u"second2"), 0);
}

}  // namespace
