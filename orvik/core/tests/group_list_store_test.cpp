// The group list: its file, its limits and its consistency with the site list.
#include "orvik/core/group_list_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

// The store keeps names in UTF-16, so the UTF-8 test text is converted here.
std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

// Members are built in the order declared, and that order matters: the folder must exist before it
// becomes the working folder, and the site list before the group store that is given it. The store
// is passed no path, so it reaches grouplist.ini through the working folder, the same file the
// tests open by its path under dir.
struct Fixture {
    testutil::TempFolder dir{"group-list"};
    testutil::ScopedWorkingFolder here{dir.path()};
    CSiteInfo sites;
    CGroupListStore groups{sites};
    std::vector<std::u16string> messages;

    Fixture() {
        storetest::UseTestSettings();
        groups.SetMessageSink([this](std::u16string_view key, std::u16string_view) { messages.emplace_back(key); });
    }
    void AddSite(const std::string& name, const char* address = "10.0.0.1", const char* port = "8016") {
        // The entry starts zeroed and the copies below leave the last byte alone, so address and
        // port stay terminated even when cut. It goes straight into the list that groups was built
        // over, without a file or a Load.
        CONNECT_ENTRY e{};
        CopyName(e.szName, U(name));
        std::strncpy(e.szAddress, address, sizeof(e.szAddress) - 1);
        std::strncpy(e.szPort, port, sizeof(e.szPort) - 1);
        sites.GetConnectList().push_back(e);
    }
    void WriteFile(const std::string& lines) {
        testutil::WriteBytes(dir.path() + "/grouplist.ini", storetest::Utf16File(U(lines)));
    }
    // Turns the groups into lines that compare in one step, such as Head office:Front,Lobby. A
    // group without sites ends at its colon, and nSiteNum bounds the names read.
    std::vector<std::string> Groups() const {
        std::vector<std::string> out;
        for (const auto& g : groups.GetGroups()) {
            std::string line = win::Utf16ToUtf8(NameOf(g->szGroupName)) + ":";
            for (int i = 0; i < g->nSiteNum; ++i) {
                if (i) line += ',';
                line += win::Utf16ToUtf8(NameOf(g->szSiteName[i]));
            }
            out.push_back(line);
        }
        return out;
    }
};

// Group sections count from 00 but site keys from 01. The lines end in a bare line feed here,
// while Save writes carriage return and line feed.
const char kTwoGroups[] =
    "[GROUP_LIST]\nnGroupNum=2\n[GROUP_00]\nszGroupName=Head "
    "office\nnSiteNum=2\nszSiteName01=Front\nszSiteName02=Lobby\n"
    "[GROUP_01]\nszGroupName=None\nnSiteNum=1\nszSiteName01=Yard\n";

TEST(GroupListStore, FileWrittenWholeInUtf16WithSectionsFrom00AndSitesFrom01) {
    Fixture f;
    f.AddSite("Front");
    f.AddSite("Lobby");
    f.AddSite("Yard");
    f.WriteFile(kTwoGroups);
    f.groups.Load(true);
    EXPECT_EQ(f.Groups(), (std::vector<std::string>{"Head office:Front,Lobby", "None:Yard"}));
    ASSERT_TRUE(f.groups.Save());
    const std::string bytes = testutil::ReadBytes(f.dir.path() + "/grouplist.ini");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::u16string text = win::LeBytesToUtf16(bytes.substr(2));
    EXPECT_EQ(
        win::Utf16ToUtf8(text),
        "[GROUP_LIST]\r\nnGroupNum=2\r\n[GROUP_00]\r\nszGroupName=Head office\r\nnSiteNum=2\r\nszSiteName01=Front\r\n"
        "szSiteName02=Lobby\r\n[GROUP_01]\r\nszGroupName=None\r\nnSiteNum=1\r\nszSiteName01=Yard\r\n");
}

TEST(GroupListStore, NoFileGivesNoneWithEverySite) {
    Fixture f;
    f.AddSite("Front");
    f.AddSite("Yard");
    f.groups.Load(true);
    EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:Front,Yard"});
    // A site list over 300 sites is emptied and no group made.
    Fixture big;
    for (int i = 0; i < 301; ++i) big.AddSite(std::string("s").append(std::to_string(i)));
    big.groups.Load(true);
    EXPECT_TRUE(big.groups.GetGroups().empty());
    EXPECT_TRUE(big.sites.GetConnectList().empty());
}

TEST(GroupListStore, AListThatDoesNotMatchTheSiteListIsRebuiltAsNone) {
    // Each file names the sites Front, Yard and Gate of the site list wrongly.
    const struct {
        const char* why;
        // The second and fourth files list three names for three sites, so a count would let them
        // through; only a comparison by exact name shows that Lobby is unknown and that front is
        // not Front. The third file has all three sites and fails on the repeat alone.
        const char* file;
    } cases[] = {
        {"a site missing",
         "[GROUP_LIST]\nnGroupNum=2\n[GROUP_00]\nszGroupName=Head office\nnSiteNum=1\nszSiteName01=Front\n"
         "[GROUP_01]\nszGroupName=None\nnSiteNum=1\nszSiteName01=Yard\n"},
        {"an unknown site",
         "[GROUP_LIST]\nnGroupNum=1\n[GROUP_00]\nszGroupName=Head office\nnSiteNum=3\nszSiteName01=Front\n"
         "szSiteName02=Yard\nszSiteName03=Lobby\n"},
        {"a site twice",
         "[GROUP_LIST]\nnGroupNum=2\n[GROUP_00]\nszGroupName=Head office\nnSiteNum=3\nszSiteName01=Front\n"
         "szSiteName02=Yard\nszSiteName03=Gate\n[GROUP_01]\nszGroupName=Twice\nnSiteNum=1\nszSiteName01=Front\n"},
        {"names differing in case",
         "[GROUP_LIST]\nnGroupNum=1\n[GROUP_00]\nszGroupName=Head office\nnSiteNum=3\nszSiteName01=front\n"
         "szSiteName02=Yard\nszSiteName03=Gate\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        f.AddSite("Front");
        f.AddSite("Yard");
        f.AddSite("Gate");
        f.WriteFile(c.file);
        const std::string before = testutil::ReadBytes(f.dir.path() + "/grouplist.ini");
        f.groups.Load(true);
        EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:Front,Yard,Gate"});
        // The default stands in memory; the user's file stays until the user saves.
        EXPECT_EQ(testutil::ReadBytes(f.dir.path() + "/grouplist.ini"), before);
        ASSERT_TRUE(f.groups.Save());
        // Read without the check, so these groups are what Save put in the file and not another
        // rebuild after a mismatch with the site list.
        f.groups.Load(false);
        EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:Front,Yard,Gate"});
    }
    // A list that names each site once keeps its groups, and without the
    // check the file is taken as it is.
    Fixture f;
    f.AddSite("Front");
    f.AddSite("Yard");
    f.WriteFile(
        "[GROUP_LIST]\nnGroupNum=2\n[GROUP_00]\nszGroupName=Gate house\nnSiteNum=1\nszSiteName01=Yard\n"
        "[GROUP_01]\nszGroupName=None\nnSiteNum=1\nszSiteName01=Front\n");
    f.groups.Load(true);
    EXPECT_EQ(f.Groups(), (std::vector<std::string>{"Gate house:Yard", "None:Front"}));
    f.WriteFile("[GROUP_LIST]\nnGroupNum=1\n[GROUP_00]\nszGroupName=None\nnSiteNum=1\nszSiteName01=Ghost\n");
    f.groups.Load(false);
    EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:Ghost"});
}

// The counts in the file are not believed: it announces 99999999 groups and 70000 sites but holds
// three sections and two site names. One section has an empty name, and two groups come out. The
// first name, 44 characters long, is cut to 31, and the gap at szSiteName02 does not hide the site
// after it.
TEST(GroupListStore, DamagedFilesLoadWhatIsWhole) {
    Fixture f;
    f.WriteFile(
        "[GROUP_LIST]\nnGroupNum=99999999\n[GROUP_00]\nszGroupName=A name far longer than thirty-one characters\n"
        "nSiteNum=70000\nszSiteName01=Site\nszSiteName03=Other\n[GROUP_01]\nszGroupName=\n[GROUP_02]\nszGroupName=B\n");
    f.groups.Load(false);
    ASSERT_EQ(f.groups.GetGroups().size(), 2u);
    EXPECT_EQ(NameOf(f.groups.GetGroups()[0]->szGroupName).size(), 31u);
    EXPECT_EQ(f.groups.GetGroups()[0]->nSiteNum, 2);
    // The length is given because the text has zero bytes. The seven bytes are the mark, two whole
    // characters and the first half of R. The site list is empty here, so the default group has no
    // sites.
    testutil::WriteBytes(f.dir.path() + "/grouplist.ini", std::string("\xFF\xFE[\0G\0R", 7));  // torn UTF-16
    f.groups.Load(false);
    EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:"});
}

// Files that are no group list: kept aside, never rebuilt from, replaced
// only by the user's save.
TEST(GroupListStore, ADamagedFileIsKeptAsideAndTheDefaultIsNotWritten) {
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"random bytes", std::string("\x13\x9c\xfe\x00\x01\x7f garbage \xff\xfe\xfd\n\x00\x00 more", 26)},
        {"text without the list's section", "nGroupNum=3\r\nszGroupName=Head office\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        f.AddSite("Front");
        const std::string path = f.dir.path() + "/grouplist.ini";
        testutil::WriteBytes(path, c.bytes);
        // Taking the notices also empties them; otherwise those of an earlier load could count in
        // the check for exactly one.
        win::TakeDamagedFileNotices();
        f.groups.Load(true);
        EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:Front"});
        EXPECT_EQ(testutil::ReadBytes(path), c.bytes);
        EXPECT_EQ(testutil::ReadBytes(path + ".damaged"), c.bytes);
        const auto notices = win::TakeDamagedFileNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].path.find("grouplist.ini"), std::string::npos);
        ASSERT_TRUE(f.groups.Save());  // the user's own save replaces it
        f.groups.Load(false);
        EXPECT_EQ(f.Groups(), std::vector<std::string>{"None:Front"});
    }
}

TEST(GroupListStore, AFailedSaveNamesTheFileAndLeavesItsBytes) {
    Fixture f;
    f.AddSite("Front");
    f.AddSite("Lobby");
    f.AddSite("Yard");
    f.WriteFile(kTwoGroups);
    const std::string path = f.dir.path() + "/grouplist.ini";
    const std::string before = testutil::ReadBytes(path);
    f.groups.Load(true);
    // Memory now differs from the file, so a save that wrote its groups in spite of the fault
    // would show in the bytes.
    f.groups.MoveSiteToGroup(u"Yard", u"Head office");
    win::SetUserFileFault([](const std::string&) { return ENOSPC; });
    win::UserFileError error;
    const bool saved = f.groups.Save(&error);
    // The fault is set outside the fixture and would outlive it, so it is taken off before the
    // first check.
    win::SetUserFileFault({});
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_NE(error.text.find(path), std::string::npos) << error.text;
    EXPECT_EQ(testutil::ReadBytes(path), before);
}

// Adding, renaming and most lookups answer 1 for done or found and 0 for refused or not found; a
// refused add also sends a message key to the sink. The steps build on each other: Load makes
// None, 31 additions fill the list, and the later indexes rest on that order.
TEST(GroupListStore, AddRenameDeleteAndMove) {
    Fixture f;
    f.AddSite("Front", "10.0.0.1", "8016");
    f.AddSite("Lobby", "10.0.0.2", "8016");
    f.AddSite("Yard", "10.0.0.2", "9000");
    f.groups.Load(true);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(f.groups.AddGroup(U(std::string("G").append(std::to_string(i)))), 1) << i;
    EXPECT_EQ(f.groups.AddGroup(u"Extra"), 0);  // 31 named groups plus "None" are full
    EXPECT_EQ(f.messages.back(), u"ID_MSG_GROUP_SITE_FULL");
    // The list is full here, yet the message is the one for a taken name, so that test comes
    // before the limit.
    EXPECT_EQ(f.groups.AddGroup(u"G3"), 0);
    EXPECT_EQ(f.messages.back(), u"ID_MSG_GROUP_EXIST_SITENAME");
    EXPECT_EQ(f.groups.RenameGroup(u"G1", u"G1"), 0);  // its own name is taken too
    EXPECT_EQ(f.groups.RenameGroup(u"Outer", u"G1"), 1);
    EXPECT_NE(f.groups.FindGroup(u"Outer"), nullptr);
    EXPECT_EQ(f.groups.FindGroup(u"G1"), nullptr);

    f.groups.MoveSiteToGroup(u"Lobby", u"Outer");
    f.groups.MoveSiteToGroup(u"Nobody", u"Outer");
    char16_t group[32];
    ASSERT_EQ(f.groups.FindGroupOfSite(u"Lobby", group), 1);
    EXPECT_EQ(std::u16string(group), u"Outer");
    // With true the name is a group's, with false a site's, answered with the index of its group.
    // Zero is no proof of a hit: Yard gets it for being in None, and Missing gets it for not being
    // there at all.
    EXPECT_EQ(f.groups.FindGroupIndex(u"Outer", true), 2);
    EXPECT_EQ(f.groups.FindGroupIndex(u"Lobby", false), 2);
    EXPECT_EQ(f.groups.FindGroupIndex(u"Yard", false), 0);
    EXPECT_EQ(f.groups.FindGroupIndex(u"Missing", true), 0);

    char16_t found[32];
    ASSERT_EQ(f.groups.FindSiteByAddress(found, "10.0.0.2", "9000"), 1);
    EXPECT_EQ(std::u16string(found), u"Yard");
    EXPECT_EQ(f.groups.FindSiteByAddress(found, "10.0.0.3", "9000"), 0);
    char address[64], port[6];
    ASSERT_EQ(f.groups.GetSiteAddress(u"Lobby", address), 1);
    EXPECT_STREQ(address, "10.0.0.2");
    ASSERT_EQ(f.groups.GetSitePort(u"Lobby", port), 1);
    EXPECT_STREQ(port, "8016");
    EXPECT_EQ(f.groups.GetSitePort(u"Nobody", port), 0);

    // Deleting a group deletes its sites from the site list.
    f.groups.DeleteGroup(u"Outer");
    EXPECT_EQ(f.groups.FindConnectEntry(u"Lobby"), nullptr);
    EXPECT_EQ(f.sites.GetConnectList().size(), 2u);
    // The site leaves both the site list and its group, so the two stay in step.
    f.groups.RemoveSite(u"Yard");
    EXPECT_EQ(f.sites.GetConnectList().size(), 1u);
    EXPECT_EQ(f.groups.FindGroupOfSite(u"Yard", group), 0);
    // This begins with the name of a listed site, Front, which must not be taken for a match.
    f.groups.RemoveSite(u"Front-not-listed");
    EXPECT_EQ(f.sites.GetConnectList().size(), 1u);
}

// The name ends at the first bracket, except that a bracket in front is skipped and the text
// inside it kept: [x]Yard gives x.
TEST(GroupListStore, CutAtBracket) {
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {{u"Front[10.0.0.1]", u"Front"}, {u"[x]Yard", u"x"}, {u"Plain", u"Plain"}, {u"[]", u""}, {u"", u""}};
    for (const auto& c : cases) {
        char16_t name[32] = {};
        // copy adds no terminator; the zeroed array and the limit of 31 leave one in the last
        // element.
        std::u16string(c.in).copy(name, 31);
        CutAtBracket(name);
        EXPECT_EQ(std::u16string(name), c.out);
    }
}

}  // namespace
