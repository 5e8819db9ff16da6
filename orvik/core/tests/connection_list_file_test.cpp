// Connection-list files: the written layout, the round trip and the import
// rules for damaged or partial files.
#include "orvik/core/connection_list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/win/text_codec.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

// A folder of its own with a site list and a group store. Members are built in this order and
// destroyed in reverse, so the group store goes before the site list it was built on, and both go
// before the folder.
struct Fixture {
    testutil::TempFolder dir{"connection-list"};
    testutil::ScopedWorkingFolder here{dir.path()};
    CSiteInfo sites;
    CGroupListStore groups{sites};

    Fixture() { storetest::UseTestSettings(); }
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
    void AddSite(const std::string& name, const char* address, const char* port, const char* password = "",
                 uint32_t type = 0) {
        CONNECT_ENTRY e{};
        CopyName(e.szName, U(name));
        // The entry starts zeroed and the copies stop one short of the field size, so the last
        // byte stays a terminator even for a text that is too long.
        std::strncpy(e.szAddress, address, sizeof(e.szAddress) - 1);
        std::strncpy(e.szPort, port, sizeof(e.szPort) - 1);
        std::strncpy(e.szUserID, "admin", sizeof(e.szUserID) - 1);
        std::strncpy(e.szPassword, password, sizeof(e.szPassword) - 1);
        e.dwSystemType = type;
        sites.GetConnectList().push_back(e);
    }
    std::string WriteList(const std::string& name, const std::string& lines) {
        const std::string path = Path(name);
        testutil::WriteBytes(path, storetest::Utf16File(U(lines)));
        return path;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const CONNECT_ENTRY& e : sites.GetConnectList()) out.push_back(win::Utf16ToUtf8(NameOf(e.szName)));
        return out;
    }
    std::vector<std::string> GroupNames() {
        std::vector<std::string> out;
        for (const auto& g : groups.GetGroups()) out.push_back(win::Utf16ToUtf8(NameOf(g->szGroupName)));
        return out;
    }
};

TEST(ConnectionListFile, WritesTheLinesInOrderAndReadsThemBack) {
    Fixture f;
    // The password ends in two spaces. It is written with a length of 4, and the round trip has to
    // bring back all four characters.
    f.AddSite("Front", "10.0.0.1", "9001", "pw  ");
    f.AddSite("Back", "10.0.0.2", "9091", "", 1);
    f.groups.AddGroup(u"Yard");
    f.groups.AddSiteToGroup(u"Front", u"Yard");
    f.groups.AddGroup(u"None");
    f.groups.AddSiteToGroup(u"Back", u"None");
    const std::u16string text = ConnectionListText(f.sites.GetConnectList(), f.groups);
    // The expected text is 151 characters long and both sides are cut to 150, so the comparison
    // ends at "port2", just before its equals sign.
    EXPECT_EQ(win::Utf16ToUtf8(text).substr(0, 150),
              std::string("[single]\r\nnumber=2\r\nname1=Front\r\nip1=10.0.0.1\r\nport1=9001\r\nUserID1=admin\r\n"
                          "UserPass1=pw  \r\nUserPWLen1=4\r\nSystemType1=0\r\nname2=Back\r\nip2=10.0.0.2\r\nport2=")
                  .substr(0, 150));
    // Groups are numbered from 00 in their section names, while the sites within a group are
    // numbered from 01.
    EXPECT_NE(text.find(u"[GROUP_LIST]\r\nnGroupNum=2\r\n[GROUP_00]\r\nszGroupName=Yard\r\nnSiteNum=1\r\n"
                        u"szSiteName01=Front\r\n[GROUP_01]"),
              std::u16string::npos);

    const std::string path = f.Path("out.lst");
    ASSERT_EQ(WriteConnectionList(path, text), ListWriteResult::Written);
    const std::string bytes = testutil::ReadBytes(path);
    // The file is little-endian UTF-16: the byte order mark, then "[" followed by a zero byte. The
    // length of 4 is given because the literal contains that zero and would otherwise end there.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The list holds passwords as text, so only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An existing file is never replaced.
    EXPECT_EQ(WriteConnectionList(path, u"other"), ListWriteResult::Exists);
    EXPECT_EQ(testutil::ReadBytes(path), bytes);

    // A second, empty fixture does the import, so whatever it holds came from the file. The first
    // one stays in scope, which keeps its folder and the file there.
    Fixture g;
    ASSERT_EQ(ImportConnectionList(path, g.sites, g.groups), ListImportResult::Imported);
    ASSERT_EQ(g.Names(), (std::vector<std::string>{"Front", "Back"}));
    EXPECT_STREQ(g.sites.GetConnectList()[0].szPassword, "pw  ");
    EXPECT_STREQ(g.sites.GetConnectList()[1].szPort, "9091");
    EXPECT_EQ(g.sites.GetConnectList()[1].dwSystemType, 1u);
    EXPECT_EQ(g.GroupNames(), (std::vector<std::string>{"Yard", "None"}));
    // Writing the imported lists again has to give the same text, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(ConnectionListText(g.sites.GetConnectList(), g.groups), text);
}

TEST(ConnectionListFile, ImportRules) {
    // Three entries are counted but two survive: A has no port line and gets 9001, B has an empty
    // one and is skipped, and C keeps its 8000.
    const std::string twoSites =
        "[single]\nnumber=3\nname1=A\nip1=1.1.1.1\nname2=B\nip2=2.2.2.2\nport2=\nname3=C\nip3=3.3.3.3\nport3=8000\n";
    struct Case {
        const char* what;
        std::string file;
        bool imported;
        // The site names after the import. "Old" is in the list beforehand, so finding it still
        // there shows that a refused file changed nothing, while an accepted file replaces the
        // list, even with an empty one.
        std::vector<std::string> names;
        // The group names after an accepted import. Group G lists A and the absent Z, so the
        // file's groups give way to "None"; a G without sites is kept as it is.
        std::vector<std::string> groups;
    } cases[] = {
        {"both counts 0", "[single]\nnumber=0\n[GROUP_LIST]\nnGroupNum=0\n", false, {"Old"}, {}},
        {"no counts at all", "[other]\nx=1\n", false, {"Old"}, {}},
        {"missing port gives 9001, empty one skips", twoSites, true, {"A", "C"}, {"None"}},
        {"groups naming an absent site",
         twoSites + "[GROUP_LIST]\nnGroupNum=1\n[GROUP_00]\nszGroupName=G\n"
                    "nSiteNum=2\nszSiteName01=A\nszSiteName02=Z\n",
         true,
         {"A", "C"},
         {"None"}},
        {"groups without sites", "[GROUP_LIST]\nnGroupNum=1\n[GROUP_00]\nszGroupName=G\nnSiteNum=0\n", true, {}, {"G"}},
        {"bad numbers", "[single]\nnumber=abc\n[GROUP_LIST]\nnGroupNum=-1\n", false, {"Old"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.AddSite("Old", "9.9.9.9", "9001");
        const auto result = ImportConnectionList(f.WriteList("in.lst", c.file), f.sites, f.groups);
        EXPECT_EQ(result == ListImportResult::Imported, c.imported);
        EXPECT_EQ(f.Names(), c.names);
        if (c.imported) {
            EXPECT_EQ(f.GroupNames(), c.groups);
        }
        // The accepted files that carry sites begin with A, which has no port line. A list without
        // sites has no first entry to look at.
        if (c.imported && !c.names.empty()) {
            EXPECT_STREQ(f.sites.GetConnectList()[0].szPort, "9001");
        }
    }
}

TEST(ConnectionListFile, CutsLongListsAndValues) {
    std::string lines = "[single]\nnumber=301\n";
    // Each name is 39 characters or more, "S1_" and 36 others, and each password is one character
    // with a stated length of 99. The import has to cut the list to 300 sites and both values to
    // 31 characters.
    for (int k = 1; k <= 301; ++k)
        lines += "name" + std::to_string(k) + "=S" + std::to_string(k) + "_abcdefghijklmnopqrstuvwxyz0123456789\nip" +
                 std::to_string(k) + "=h\nUserPass" + std::to_string(k) + "=x\nUserPWLen" + std::to_string(k) + "=99\n";
    Fixture f;
    ASSERT_EQ(ImportConnectionList(f.WriteList("big.lst", lines), f.sites, f.groups), ListImportResult::Imported);
    ASSERT_EQ(f.sites.GetConnectList().size(), 300u);
    const CONNECT_ENTRY& e = f.sites.GetConnectList()[0];
    EXPECT_EQ(NameOf(e.szName).size(), 31u);
    EXPECT_EQ(std::strlen(e.szPassword), 31u);  // padded, within the field
    // The file has no groups, so a single group takes in the 300 sites that were kept.
    EXPECT_EQ(f.groups.GetGroups().size(), 1u);
    EXPECT_EQ(f.groups.GetGroups()[0]->nSiteNum, 300);
}

TEST(ConnectionListFile, FileNames) {
    // Month and day are padded to two digits, so 3 March gives 0303.
    EXPECT_EQ(DefaultConnectionListName(2026, 3, 3), u"Connection_List_20260303.lst");
    EXPECT_EQ(SanitizeConnectionListName(u"site:list"), u"site_list.lst");
    // Each forbidden character becomes one underscore, so the five after "c" give five. The
    // extension is added where the name has none; "backup.txt" below keeps its own.
    EXPECT_EQ(SanitizeConnectionListName(u"a/b\\c*?\"<>"), u"a_b_c_____.lst");
    EXPECT_EQ(SanitizeConnectionListName(u"backup.txt"), u"backup.txt");
}

}  // namespace
