/*
 * Checks the site store from its files to memory and back. Load reads connect.ini and config.ini,
 * MergeSiteList turns the connect list into the table of site records, and the tile map, layouts,
 * backup site and viewing rules work on that table by site index. Settings and the client password
 * go back to config.ini when a store is destroyed, so the tests often close one store in a block
 * before they open the next. A record keeps its runtime state through a merge only while its site
 * stays the same.
 */
#include "orvik/core/site_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/blowfish/blowfish_cipher.h"
#include "orvik/core/string_array_set.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/win/profile_ini.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"

using namespace orvik;

namespace {

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

std::string Name(const SITE_INFO& s) {
    // The search ends at 32, so a name that fills the field without a terminator is not read past
    // its end.
    return win::Utf16ToUtf8(std::u16string(s.szName, std::find(s.szName, s.szName + 32, u'\0')));
}

// A hand-made site of the site list file.
struct FixtureSite {
    std::string name, ip, port, user, pass;
    // The number of characters in the clear password, written as UserPWLen. It may be larger than
    // the text: ab with 4 is read as ab and two blanks.
    int passLength;
    int type;
};

// The number is passed as text and apart from the sites, so a test can write a count that is wrong
// or no number at all. Keys count from 1, and an empty port leaves its line out.
std::u16string SiteLines(const std::vector<FixtureSite>& sites, const std::string& number) {
    std::string t = "[single]\nnumber=" + number + "\n";
    for (size_t i = 0; i < sites.size(); ++i) {
        const std::string k = std::to_string(i + 1);
        const FixtureSite& s = sites[i];
        t += "name" + k + "=" + s.name + "\nip" + k + "=" + s.ip + "\n";
        if (!s.port.empty()) t += "port" + k + "=" + s.port + "\n";
        t += "UserID" + k + "=" + s.user + "\nUserPass" + k + "=" + s.pass + "\nUserPWLen" + k + "=" +
             std::to_string(s.passLength) + "\nSystemType" + k + "=" + std::to_string(s.type) + "\n";
    }
    return U(t);
}

// The slots of the live layout as the store keeps them; -1 when there is no
// such layout.
int LiveSlots(CSiteInfo& store, std::vector<GROUP_CHANNEL>* out = nullptr) {
    for (const GROUP_INFO& gi : store.GetGroupList()) {
        if (std::u16string(gi.szName) != u"split_16") continue;
        // Only the first byMappedCount slots are in use; the rest of the array is not copied.
        if (out) out->assign(gi.Channel, gi.Channel + gi.byMappedCount);
        return gi.byMappedCount;
    }
    return -1;
}

// Gives the stored form of a password: protected by the platform's secret service and written as
// hex text.
std::string Protected(const std::string& clear) {
    return win::BytesToHexText(*win::ProtectSecret(std::string_view(clear)));
}

// Google Test builds a new fixture for each test, so no test sees the files of another. The stores
// are given no path and find both files through the working folder.
struct StoreFixture : testing::Test {
    void SetUp() override { storetest::UseTestSettings(); }
    testutil::WorkingFolder folder;

    void WriteConnect(const std::u16string& lines) {
        testutil::WriteBytes(folder / "connect.ini", storetest::Utf16File(lines));
    }
    void WriteConfig(const std::string& text) { testutil::WriteBytes(folder / "config.ini", text); }
};

}  // namespace

TEST_F(StoreFixture, SiteListRoundTripKeepsSitesPasswordsAndLayouts) {
    const std::vector<FixtureSite> sites = {
        {"Lobby", "10.0.0.1", "9001", "admin", Protected("s3cret pw "), 10, 0},
        {"Yard", "yard.example", "", "guest", "ab", 4, 1},  // older plain form, blanks dropped
        {"Gate", "10.0.0.3", "7000", "", "", 0, 2},
    };
    std::u16string lines = SiteLines(sites, "3");
    lines += U("[group]\ngroupnumber=10\n");
    const char* names[] = {"split_1",  "split_4", "split_9",  "split_16", "split_25",
                           "split_36", "split_6", "split_10", "split_13", "split_64"};
    // The ten layout names are listed under [group], but only split_16 gets a section of its own
    // below.
    for (int i = 1; i <= 10; ++i) lines += U("szGroupName" + std::to_string(i) + "=" + names[i - 1] + "\n");
    lines +=
        U("[split_16]\nnMappedChannelNum=4\n"
          "groupchannel1=0\ngroupsite1=Lobby\ngroupcamno1=2\n"
          "groupchannel2=70\ngroupsite2=Lobby\ngroupcamno2=1\n"  // tile out of range
          "groupchannel3=5\ngroupsite3=\ngroupcamno3=1\n"        // no site
          "groupchannel4=9\ngroupsite4=Yard\ngroupcamno4=23\n");
    WriteConnect(lines);

    {
        CSiteInfo store;
        store.Load();
        // Load alone leaves the site table behind the connect list; the records checked below come
        // from the merge.
        store.MergeSiteList();
        ASSERT_EQ(store.GetSiteCount(), 3);
        const SITE_INFO* lobby = store.GetSiteInfo(0);
        EXPECT_EQ(Name(*lobby), "Lobby");
        EXPECT_STREQ(lobby->szPassword, "s3cret pw ");
        // Yard has no port line, so it gets 9001.
        EXPECT_STREQ(store.GetSiteInfo(1)->szPort, "9001");
        EXPECT_STREQ(store.GetSiteInfo(1)->szPassword, "ab  ");
        EXPECT_EQ(store.GetSiteInfo(1)->dwSystemType, 1u);
        EXPECT_EQ(store.GetProtocol(1), 1);
        // An index without a site answers 100, which cannot be mistaken for a protocol of these
        // sites.
        EXPECT_EQ(store.GetProtocol(-1), 100);

        std::vector<GROUP_CHANNEL> slots;
        // Two of the four slots are dropped, and the others close up: the fourth slot of the file
        // becomes slots[1].
        ASSERT_EQ(LiveSlots(store, &slots), 2);
        EXPECT_EQ(slots[1].nTile, 9);
        EXPECT_EQ(std::u16string(slots[1].szSite), u"Yard");
        ASSERT_TRUE(store.WriteConnectIni());
    }

    const std::string bytes = testutil::ReadBytes(folder / "connect.ini");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::string text = win::Utf16ToUtf8(win::LeBytesToUtf16(bytes.substr(2)));
    EXPECT_NE(text.find("[single]\r\nnumber=3\r\n"), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);  // no password in the clear
    // The password read in the older plain form is protected as well once the file is written.
    EXPECT_EQ(text.find("UserPass2=ab"), std::string::npos);

    // A second store starts from the written file alone, so what it shows has been through both
    // writing and reading.
    CSiteInfo again;
    again.Load();
    again.MergeSiteList();
    ASSERT_EQ(again.GetSiteCount(), 3);
    EXPECT_STREQ(again.GetSiteInfo(0)->szPassword, "s3cret pw ");
    EXPECT_STREQ(again.GetSiteInfo(1)->szPassword, "ab  ");
    EXPECT_STREQ(again.GetSiteInfo(2)->szPort, "7000");
    EXPECT_EQ(again.GetSiteInfo(2)->dwSystemType, 2u);
    EXPECT_EQ(again.GetGroupList().size(), 10u);
    std::vector<GROUP_CHANNEL> slots;
    ASSERT_EQ(LiveSlots(again, &slots), 2);
    EXPECT_EQ(slots[0].nTile, 0);
    EXPECT_EQ(slots[0].nCamera, 2);
    // Camera 23 is the last of the 24 that a site can have.
    EXPECT_EQ(slots[1].nCamera, 23);
}

TEST_F(StoreFixture, TileLayoutSurvivesShutdownAndRestart) {
    WriteConnect(SiteLines({{"A", "1.1.1.1", "9001", "u", "", 0, 0}, {"B", "2.2.2.2", "9001", "u", "", 0, 0}}, "2"));
    {
        CSiteInfo store;
        store.Load();
        EXPECT_EQ(store.GetGroupList().size(), 10u);  // default layouts
        store.MergeSiteList();
        // No device has reported here, so the test sets the channel count itself; camera 3 is the
        // last of four.
        store.GetSiteInfo(1)->Device.wChannelCount = 4;
        store.GetTileMap().AssignCameraToTile(7, 3, 1);  // saved at once in live mode
        // Each camera has its own bit, so camera 3 alone gives 8.
        EXPECT_EQ(store.GetMappedCameraMask(1), 1u << 3);
    }
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    // The new store's tile map is filled from the saved layout for 16 tiles; only then can tile 7
    // be asked for its camera.
    store.GetTileMap().LoadSplitLayout(16);
    TILE_MAP_ENTRY e{};
    ASSERT_TRUE(store.GetTileMap().GetTileEntry(7, &e));
    EXPECT_EQ(e.site, 1);
    EXPECT_EQ(e.camera, 3);
}

// Each file is loaded twice, the second time as the first store wrote it, and both must give the
// same counts. Where no site is found there are no layouts either, while a list with sites and no
// layouts gets the default ones, whose split_16 has 0 slots.
TEST_F(StoreFixture, DamagedSiteListsLoadWhatIsValidAndWriteItBack) {
    struct Case {
        const char* what;
        std::string bytes;
        int sites;
        int layoutSlots;  // slots of split_16, -1 = no such layout
    };
    std::vector<FixtureSite> many;
    // Five sites more than the 300 that are kept. The names differ throughout, but the last
    // address number starts again at 0 after 249 to stay within its range.
    for (int i = 0; i < 305; ++i) {
        std::string name = "S", address = "10.1.0.";
        name += std::to_string(i);
        address += std::to_string(i % 250);
        many.push_back({name, address, "9001", "u", "", 0, 0});
    }
    std::u16string layout = U("[group]\ngroupnumber=10\nszGroupName1=split_16\n[split_16]\nnMappedChannelNum=100\n");
    // Tiles stay within 0 to 63 and cameras within 0 to 23, so no slot is dropped for its values.
    // The first 64 slots use each tile once and the six after them repeat tiles 1 to 6; 64 remain,
    // whatever the announced 100 says.
    for (int j = 1; j <= 70; ++j)
        layout += U("groupchannel" + std::to_string(j) + "=" + std::to_string(j % 64) + "\ngroupsite" +
                    std::to_string(j) + "=S1\ngroupcamno" + std::to_string(j) + "=" + std::to_string(j % 24) + "\n");
    // The second entry has no name and the third no address, so A and D are left. The bad port of
    // A does not cost it its place.
    const std::string two = storetest::Utf16File(SiteLines({{"A", "1.1.1.1", "x9", "u", "p", 1, 0},
                                                            {"", "2.2.2.2", "9001", "u", "", 0, 0},
                                                            {"C", "", "9001", "u", "", 0, 0},
                                                            {"D", "4.4.4.4", "9001", "u", "", 0, 0}},
                                                           "4"));
    // The cut in the last case falls 15 bytes after the start of name4=D, which takes 14 in
    // UTF-16. D keeps its name and one stray byte but has no address, so only A loads. The search
    // text drops its first two bytes, the mark, which stands only at the start of a file.
    const std::vector<Case> cases = {
        {"missing file", "", 0, -1},
        {"empty UTF-16 file", "\xFF\xFE", 0, -1},
        {"number zero", storetest::Utf16File(SiteLines({{"A", "1.1.1.1", "9001", "u", "", 0, 0}}, "0")), 0, -1},
        {"entries without name or address skipped", two, 2, 0},
        {"count that is not a number",
         storetest::Utf16File(
             SiteLines({{"A", "1.1.1.1", "1", "u", "", 0, 0}, {"B", "1.1.1.2", "1", "u", "", 0, 0}}, "two")),
         2, 0},
        {"more than 300 sites", storetest::Utf16File(SiteLines(many, "305") + layout), 300, 64},
        {"truncated in the middle of an entry",
         two.substr(0, two.find(storetest::Utf16File(u"name4=D").substr(2)) + 15), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "connect.ini");
        // Empty bytes stand for no file at all; the empty file is the case that holds just the
        // mark.
        if (!c.bytes.empty()) testutil::WriteBytes(folder / "connect.ini", c.bytes);
        for (int pass = 0; pass < 2; ++pass) {  // as loaded, then as written back
            CSiteInfo store;
            store.Load();
            store.MergeSiteList();
            EXPECT_EQ(store.GetSiteCount(), c.sites);
            EXPECT_EQ(LiveSlots(store), c.layoutSlots) << "pass " << pass;
            if (c.layoutSlots == -1) {
                EXPECT_TRUE(store.GetGroupList().empty());
            }
            ASSERT_TRUE(store.WriteConnectIni());
        }
    }
}

TEST_F(StoreFixture, SitePasswordForms) {
    // A value protected elsewhere (another user's key, or the other
    // platform's service) counts as missing, never as the password.
    std::string foreign;
    // Forty byte pairs look like a protected value in form, but this account's secret service
    // cannot open them.
    for (int i = 0; i < 40; ++i) {
        if (i) foreign += ' ';
        foreign += i % 2 ? "A7" : "01";
    }
    WriteConnect(SiteLines({{"Mine", "1.1.1.1", "9001", "u", Protected("mine"), 4, 0},
                            {"Foreign", "1.1.1.2", "9001", "u", foreign, 8, 0},
                            {"Plain", "1.1.1.3", "9001", "u", "plain", 5, 0},
                            {"Broken", "1.1.1.4", "9001", "u", std::string(40, 'Z'), 40, 0}},
                           "4"));
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    // A password that cannot be read does not remove the site; all four stay in the list.
    ASSERT_EQ(store.GetSiteCount(), 4);
    EXPECT_STREQ(store.GetSiteInfo(0)->szPassword, "mine");
    EXPECT_STREQ(store.GetSiteInfo(1)->szPassword, "");
    EXPECT_STREQ(store.GetSiteInfo(2)->szPassword, "plain");
    // Forty letters Z are no hex text and are not taken as a plain password either, although the
    // five letters of the site Plain are.
    EXPECT_STREQ(store.GetSiteInfo(3)->szPassword, "");
}

// A merge compares the edited list with the old table. An entry with the same name and address
// takes over the old record with its state, an old record can be taken once, and the password
// always comes from the list.
TEST_F(StoreFixture, MergeKeepsStateOnlyForUnchangedSites) {
    WriteConnect(SiteLines({{"A", "1.1.1.1", "9001", "u", "p", 1, 0},
                            {"B", "2.2.2.2", "9001", "u", "p", 1, 0},
                            {"C", "3.3.3.3", "9001", "u", "p", 1, 0}},
                           "3"));
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    // State 3 and level 2 differ from the zeros of a new record, so the checks can tell a kept
    // record from a fresh one.
    for (int s = 0; s < 3; ++s) {
        store.SetConnectState(s, 3);
        store.SetUserLevel(s, 2);
    }
    // State 3 gave the site its string table. The pointer is kept to show that the merge hands
    // over the same table and does not build another.
    CStringArraySet* tableOfC = store.GetSiteInfo(2)->pStringTable;
    ASSERT_NE(tableOfC, nullptr);

    auto& list = store.GetConnectList();
    std::strcpy(list[0].szPassword, "new");  // A: new password only
    list[1].szName[0] = u'X';                // B renamed to X
    list.push_back(list[2]);                 // C twice: the copy is fresh
    std::swap(list[0], list[2]);             // order C, X, A, C
    store.MergeSiteList();

    ASSERT_EQ(store.GetSiteCount(), 4);
    EXPECT_EQ(Name(*store.GetSiteInfo(0)), "C");
    EXPECT_EQ(store.GetSiteInfo(0)->pStringTable, tableOfC);
    EXPECT_EQ(store.GetUserLevel(0), 2);
    // The record moved from slot 2 to slot 0, and its own index has to follow.
    EXPECT_EQ(store.GetSiteInfo(0)->dwIndex, 0u);
    EXPECT_EQ(store.GetUserLevel(1), 0);  // renamed: fresh record
    EXPECT_EQ(store.GetConnectState(1), 0);
    EXPECT_EQ(store.GetUserLevel(2), 2);  // A kept its state and took the new password
    EXPECT_STREQ(store.GetSiteInfo(2)->szPassword, "new");
    EXPECT_EQ(store.GetUserLevel(3), 0);
    // The copy must not point to the table of the first C, or two records would hold the same one.
    EXPECT_EQ(store.GetSiteInfo(3)->pStringTable, nullptr);
    // Two sites are called C now; the first one answers.
    EXPECT_EQ(store.FindSiteByName(u"C"), 0);
    EXPECT_EQ(store.FindSiteByName(u"B"), -1);

    // Same name, other address: the search stops at the first match by name,
    // which is the old record of the same address for the second entry.
    std::strcpy(list[0].szAddress, "9.9.9.9");
    store.MergeSiteList();
    EXPECT_EQ(store.GetUserLevel(0), 0);
    EXPECT_EQ(store.GetUserLevel(3), 2);
    EXPECT_EQ(store.IsSameSiteEntry(u"C", "9.9.9.9", "9001", 5), 1);
    EXPECT_EQ(store.IsSameSiteEntry(u"C", "9.9.9.9", "9001", 1), 0);
    EXPECT_EQ(store.IsSameSiteEntry(u"C", "3.3.3.3", "9001", 0), 0);
}

// The table is never moved: a record's pointer taken before a merge shows the
// merged record, and what no entry took is cleared, not left behind.
TEST_F(StoreFixture, MergeRebuildsTheTableInPlace) {
    // The list is filled by hand and merged without a Load, so no file plays a part here.
    CSiteInfo store;
    auto& list = store.GetConnectList();
    for (const char* name : {"A", "B", "C"}) {
        CONNECT_ENTRY e{};
        const std::u16string text = U(name);
        // Copies no terminator; the zeroed entry supplies it.
        std::copy(text.begin(), text.end(), e.szName);
        std::strcpy(e.szAddress, "1.1.1.1");
        std::strcpy(e.szPort, "9001");
        std::strcpy(e.szPassword, "secret");
        list.push_back(e);
    }
    store.MergeSiteList();
    SITE_INFO* first = store.GetSiteInfo(0);
    SITE_STATUS_BLOCK* firstStatus = store.GetStatusBlock(0);
    SITE_INFO* last = store.GetSiteInfo(2);
    // B and C get different levels and different inputs, so state that ended up with the wrong
    // site would show.
    store.SetUserLevel(2, 3);
    store.SetInputState(2, 5, 1);
    store.SetUserLevel(1, 2);
    store.SetInputState(1, 4, 1);

    list.erase(list.begin());  // B and C move up a slot, A goes
    store.MergeSiteList();
    ASSERT_EQ(store.GetSiteCount(), 2);
    EXPECT_EQ(store.GetSiteInfo(0), first);
    EXPECT_EQ(store.GetStatusBlock(0), firstStatus);
    EXPECT_EQ(Name(*first), "B");
    EXPECT_EQ(first->nUserLevel, 2);
    // The status blocks are an array beside the records, and they must move up together with them.
    EXPECT_EQ(firstStatus->byInputState[4], 1);
    EXPECT_EQ(store.GetUserLevel(1), 3);
    EXPECT_EQ(store.GetInputState(1, 5), 1);
    // The slot C left is empty, its password gone.
    EXPECT_EQ(store.GetSiteInfo(2), nullptr);
    // Reading through the old pointer is possible only because the table stays in place; by index
    // the slot is no longer reachable.
    EXPECT_EQ(Name(*last), "");
    EXPECT_STREQ(last->szPassword, "");
    EXPECT_EQ(store.GetUserLevel(2), 0);
    EXPECT_EQ(store.GetInputState(2, 5), 0);
}

// Values that cannot be used give the default: split=12 and split=nine both end at 16, an empty
// resolution at 1, a language of x at 0. A switch time of 4 comes back as 5, while 20 and 30
// differ: 20 is kept and 30 is not.
TEST_F(StoreFixture, ConfigIniValues) {
    struct Case {
        const char* text;
        int split, time, language, resolution;
    };
    const Case cases[] = {
        {"", 16, 5, 0, 1},
        {"[display]\nsplit=12\nresolution=2\n[auto switch]\ntime=30\n[Language]\nLanguage=1042\n", 16, 5, 1042, 2},
        {"[display]\nsplit=9\n[auto switch]\ntime=20\n", 9, 20, 0, 1},
        {"[display]\nsplit=nine\nresolution=\n[auto switch]\ntime=4\n[Language]\nLanguage=x\n", 16, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteConfig(c.text);
        CSiteInfo store;
        store.Load();
        EXPECT_EQ(store.GetSplit(), c.split);
        EXPECT_EQ(store.GetAutoSwitchTime(), c.time);
        EXPECT_EQ(store.GetLanguage(), c.language);
        EXPECT_EQ(store.GetResolution(), c.resolution);
    }
    // Written at shutdown and read back.
    {
        // The setters change memory; the end of this block writes the file that the next store
        // loads.
        CSiteInfo store;
        store.Load();
        store.SetSplit(36);
        store.SetAutoSwitchTime(12);
        store.SetLanguage(5127);
    }
    CSiteInfo store;
    store.Load();
    EXPECT_EQ(store.GetSplit(), 36);
    EXPECT_EQ(store.GetAutoSwitchTime(), 12);
    EXPECT_EQ(store.GetLanguage(), 5127);
}

namespace {

// The form older clients wrote: enciphered with the protocol pair.
std::string LegacyClientPassword(const std::string& clear) {
    common::CBlowfishCipher bf;
    bf.SetProtocolKey();
    uint8_t out[32] = {};
    // Encrypt returns the padded length: three characters give 8 bytes, and eight give 16, as a
    // full block gets another one. PWLength therefore has to carry the clear length.
    const int n = bf.Encrypt(reinterpret_cast<const uint8_t*>(clear.data()), static_cast<int>(clear.size()), out);
    return "[Password]\nClientPW=" + common::FormatCipherHex(out, n) + "\nPWLength=" + std::to_string(clear.size()) +
           "\n";
}

// Gives n equal bytes as hex text with blanks between them, so 2 gives 5A 5A. It makes hash and
// salt values of the right form that belong to no password.
std::string HexBytes(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " 5A" : "5A");
    return out;
}

}  // namespace

TEST_F(StoreFixture, ClientPasswordForms) {
    struct Case {
        const char* what;
        std::string config;
        // Null where no password may open the client.
        const char* right;
        ClientPasswordRecord::Kind kind;
    };
    const Case cases[] = {
        {"no section: the installation default", "", storetest::kDefaultPassword, ClientPasswordRecord::Kind::Default},
        {"legacy three characters, 8 bytes", LegacyClientPassword("abc"), "abc", ClientPasswordRecord::Kind::Hash},
        {"legacy eight characters, 16 bytes", LegacyClientPassword("abcdefgh"), "abcdefgh",
         ClientPasswordRecord::Kind::Hash},
        {"legacy default in plain", "[Password]\nClientPW=246810\nPWLength=6\n", "246810",
         ClientPasswordRecord::Kind::Hash},
        {"legacy text that does not decipher", "[Password]\nClientPW=00 11 22 33 44 55 66 77\nPWLength=6\n", nullptr,
         ClientPasswordRecord::Kind::Unusable},
        {"damaged hash", "[Password]\nClientPWHash=00 11\nClientPWSalt=00\nClientPWIter=100000\n", nullptr,
         ClientPasswordRecord::Kind::Unusable},
        {"hash with too few rounds",
         "[Password]\nClientPWHash=" + HexBytes(32) + "\nClientPWSalt=" + HexBytes(16) + "\nClientPWIter=1\n", nullptr,
         ClientPasswordRecord::Kind::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(c.config);
        if (c.right) {
            // The file is checked directly here, before a store has loaded and perhaps rewritten
            // it.
            EXPECT_EQ(CheckClientPasswordInConfig("config.ini", U(c.right)), 1);
        }
        // This holds for unusable records too: damage must not let a password through.
        EXPECT_EQ(CheckClientPasswordInConfig("config.ini", u"wrong1"), 0);
        {
            // The block ends the store, which writes config.ini; the text read after it is the
            // result of that write.
            CSiteInfo store;
            store.Load();
            EXPECT_EQ(store.GetClientPasswordKind(), c.kind);
            if (c.right) {
                EXPECT_EQ(store.CheckClientPassword(U(c.right)), 1);
            }
        }
        // After the shutdown write only the hash is left, and it still opens.
        const std::string after = testutil::ReadBytes(folder / "config.ini");
        if (c.kind == ClientPasswordRecord::Kind::Hash) {
            EXPECT_EQ(after.find("ClientPW="), std::string::npos);
            EXPECT_EQ(after.find("PWLength"), std::string::npos);
            EXPECT_NE(after.find("ClientPWHash="), std::string::npos);
            EXPECT_EQ(CheckClientPasswordInConfig("config.ini", U(c.right)), 1);
        }
        if (c.kind == ClientPasswordRecord::Kind::Unusable) {  // left as it was: nothing to replace it with
            // A damaged hash is still there and a legacy text that did not decipher has gained
            // none, so the test compares before and after instead of asking for one result.
            EXPECT_EQ(after.find("ClientPWHash=") != std::string::npos,
                      c.config.find("ClientPWHash=") != std::string::npos);
        }
        if (c.kind == ClientPasswordRecord::Kind::Default) {
            // The search text is also the start of the hash, salt and round keys, so none of them
            // may be written for the default.
            EXPECT_EQ(after.find("ClientPW"), std::string::npos);
        }
    }

    // config.ini still holds the unusable record of the last case. Setting a new password replaces
    // it and makes the file usable again.
    CSiteInfo store;
    store.Load();
    store.SetClientPassword(u"n3wpass");
    ASSERT_TRUE(store.WriteConfigIni());
    EXPECT_EQ(CheckClientPasswordInConfig("config.ini", u"n3wpass"), 1);
    // One character short, to show that the whole password counts.
    EXPECT_EQ(CheckClientPasswordInConfig("config.ini", u"n3wpas"), 0);
    EXPECT_EQ(testutil::ReadBytes(folder / "config.ini").find("n3wpass"), std::string::npos);
}

TEST_F(StoreFixture, BackupPseudoSite) {
    struct Case {
        int kind;
        // One bit for each channel. In kind 2 the set bits name IP channels, counted from the
        // lowest: 0xC has bits 2 and 3, so the fourth camera is IP 02. With 0x8, kinds 1 and 3
        // still use the plain CH names.
        uint32_t mask;
        uint32_t model;
        bool ipCapability;
        const char* camera3;  // name of the fourth camera
    };
    const Case cases[] = {
        {1, 0x8, 2, false, "CH 04"}, {2, 0xC, 3, true, "IP 02"}, {3, 0x8, 5, true, "CH 04"}, {4, 0, 6, true, "CH 04"},
        {5, 0, 7, false, "CH 04"},   {6, 0, 9, false, "CH 04"},  {9, 0, 0, false, "CH 04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CSiteInfo store;
        store.Load();
        store.SetCurrentSite(-1);
        store.SetBackupInfo(u"Backup", 4, c.mask, c.kind);
        // Passing 0 attaches the backup as a site after the others, and 1 takes it away again.
        store.AttachBackupSite(0);
        ASSERT_EQ(store.GetSiteCount(), 1);
        store.GetTileMap().SetViewMode(3, 0);
        EXPECT_EQ(store.GetBackupSiteIndex(), 0);
        EXPECT_EQ(store.GetCurrentSite(), 0);
        const SITE_INFO* s = store.GetSiteInfo(0);
        EXPECT_EQ(Name(*s), "Backup");
        EXPECT_EQ(s->Device.dwModelIndex, c.model);
        EXPECT_EQ((s->Device.dwCapability & CAP_IP_CHANNELS) != 0, c.ipCapability);
        // None of the masks has bit 0 set, so this expects CH 01 in every row.
        EXPECT_STREQ(s->Camera[0].szName, (c.kind == 2 && (c.mask & 1)) ? "IP 01" : "CH 01");
        EXPECT_STREQ(s->Camera[3].szName, c.camera3);
        // Four channels give four names; the fifth stays empty.
        EXPECT_EQ(s->Camera[4].szName[0], 0);
        EXPECT_EQ(s->nUserLevel, 4);
        EXPECT_EQ(s->dwMappedMask, 0xFFFFFFu);
        // Level 4 sees a camera only with the view right, so attaching must have granted that
        // right as well.
        EXPECT_EQ(store.IsCameraViewable(0, 3, 0), 1);
        EXPECT_EQ(store.GetChannelCount(0), 4);

        store.AttachBackupSite(1);
        EXPECT_EQ(store.GetSiteCount(), 0);
        EXPECT_EQ(store.GetCurrentSite(), -1);
        EXPECT_EQ(store.GetBackupSiteIndex(), -1);
        store.AttachBackupSite(1);  // a second detach changes nothing
        EXPECT_EQ(store.GetSiteCount(), 0);
    }
}

TEST_F(StoreFixture, BackupSiteFollowsTheConfiguredSites) {
    WriteConnect(SiteLines({{"A", "1.1.1.1", "9001", "u", "", 0, 0}, {"B", "2.2.2.2", "9001", "u", "", 0, 0}}, "2"));
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    // This selection is remembered when the backup is attached and comes back when it is detached.
    store.SetCurrentSite(1);
    store.SetBackupInfo(u"Disk", 2, 0, 1);
    store.AttachBackupSite(0);
    EXPECT_EQ(store.GetSiteCount(), 3);
    // The backup takes the index after the two configured sites and becomes the current one.
    EXPECT_EQ(store.GetCurrentSite(), 2);
    EXPECT_EQ(store.FindSiteByName(u"Disk"), 2);
    store.AttachBackupSite(1);
    EXPECT_EQ(store.GetSiteCount(), 2);
    EXPECT_EQ(store.GetCurrentSite(), 1);
    EXPECT_EQ(store.FindSiteByName(u"Disk"), -1);
}

TEST_F(StoreFixture, ViewingRulesAndChannelCounts) {
    struct Case {
        int level;
        uint8_t viewRight;
        uint8_t covert;
        int ignoreCovert;
        int camera;
        int viewable;
    };
    // Levels 0 and 1 see nothing. Levels 2 and 3 need no view right, level 4 does. A covert camera
    // is hidden unless covert is ignored. Camera -1 passes only with that same flag, and 24 is
    // past the last camera.
    const Case cases[] = {
        {0, 1, 0, 1, 0, 0},  {1, 1, 0, 1, 0, 0},  {2, 0, 0, 0, 0, 1},  {3, 0, 1, 0, 0, 0},
        {3, 0, 1, 1, 0, 1},  {4, 0, 0, 1, 0, 0},  {4, 1, 0, 0, 0, 1},  {4, 1, 1, 0, 0, 0},
        {2, 0, 0, 0, -1, 0}, {2, 0, 0, 1, -1, 1}, {2, 0, 0, 0, 24, 0},
    };
    WriteConnect(SiteLines({{"A", "1.1.1.1", "9001", "u", "", 0, 0}}, "1"));
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    SITE_INFO* s = store.GetSiteInfo(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << int(c.viewRight) << "/" << int(c.covert) << "/"
                                        << c.ignoreCovert << "/" << c.camera);
        store.SetUserLevel(0, c.level);
        // Right 1 is the one that decides viewing for level 4.
        s->byRights[1] = c.viewRight;
        s->Camera[0].byCovert = c.covert;
        EXPECT_EQ(store.IsCameraViewable(0, c.camera, c.ignoreCovert), c.viewable);
    }
    EXPECT_EQ(store.IsCameraViewable(-1, 0, 1), 0);

    s->Device.wChannelCount = 24;
    s->Device.dwModelIndex = 7;
    s->Device.dwIpChannelMask = 1;
    EXPECT_EQ(GetExtraChannelCount(7, 24), 24);
    // All 24 channels of model 7 count as extra, so no ordinary camera is left; for model 5 the
    // same 24 channels leave 16.
    EXPECT_EQ(store.GetCameraCount(0), 0);
    s->Device.dwModelIndex = 5;
    EXPECT_EQ(store.GetCameraCount(0), 16);
    store.SetUserLevel(0, 3);
    s->Camera[1].byCovert = 1;
    s->Camera[0].byCovert = 0;
    // With 1 the mask covers the 16 ordinary cameras, with 0 all 24 channels. Camera 1 is covert
    // and drops out both times, which takes away the bit of value 2.
    EXPECT_EQ(store.GetViewableCameraMask(0, 1), 0xFFFFu & ~2u);
    EXPECT_EQ(store.GetViewableCameraMask(0, 0), 0xFFFFFFu & ~2u);
    s->Device.wChannelCount = 32;
    // 32 channels are more than a site can have, and the mask is empty rather than cut to 24.
    EXPECT_EQ(store.GetViewableCameraMask(0, 0), 0u);

    EXPECT_EQ(GetExtraChannelCount(3, 8), 2);
    EXPECT_EQ(GetExtraChannelCount(9, 16), 4);
    EXPECT_EQ(GetExtraChannelCount(5, 25), 0);
    // The place of a channel among the set bits, counted from 1: in 0b1010 channel 1 is first and
    // channel 3 second. A channel whose bit is clear gives 0, and so does 24, even with all bits
    // set.
    EXPECT_EQ(GetChannelOrdinal(3, 0b1010), 2);
    EXPECT_EQ(GetChannelOrdinal(2, 0b1010), 0);
    EXPECT_EQ(GetChannelOrdinal(24, 0xFFFFFFFF), 0);
}

// What a tile learns of its camera: the PTZ byte of the camera record, and
// the whole name field, also a name that fills all 32 bytes.
TEST_F(StoreFixture, TileCameraFactsCarryThePtzByteAndTheWholeName) {
    WriteConnect(SiteLines({{"A", "1.1.1.1", "9001", "u", "", 0, 0}}, "1"));
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    SITE_INFO* s = store.GetSiteInfo(0);
    const std::string full(32, 'N');
    struct Case {
        uint8_t ptzByte;
        std::string name;
        bool ptz;
    };
    // 7 shows that any value but zero counts as PTZ, not just 1.
    for (const Case& c : {Case{0, "Gate", false}, Case{1, "Gate", true}, Case{7, full, true}}) {
        SCOPED_TRACE(c.name.size());
        s->Camera[2].bySecondDisplay = c.ptzByte;
        std::memset(s->Camera[2].szName, 0, sizeof s->Camera[2].szName);
        // The bytes go in without a terminator, so the name of 32 letters fills the field and has
        // none.
        std::memcpy(s->Camera[2].szName, c.name.data(), c.name.size());
        TileCameraFacts facts;
        ASSERT_TRUE(store.GetCameraFacts(0, 2, &facts));
        EXPECT_EQ(facts.ptz, c.ptz);
        // strnlen stops at the end of the field if no zero comes before it.
        EXPECT_EQ(std::string(facts.name, strnlen(facts.name, sizeof facts.name)), c.name);
    }
}

TEST_F(StoreFixture, ConnectStateLogsAndResetClearsRuntime) {
    WriteConnect(SiteLines({{"A", "10.9.8.7", "9001", "u", "", 0, 0}}, "1"));
    CSiteInfo store;
    std::vector<std::string> log;
    store.SetHooks({[&](const std::u16string& line) { log.push_back(win::Utf16ToUtf8(line)); }, nullptr, nullptr});
    store.Load();
    store.MergeSiteList();
    // State 3 makes the string table and logs the connection. State 1 keeps the table and logs
    // nothing, and state 0 frees it and logs the end, so three changes give two lines.
    store.SetConnectState(0, 3);
    ASSERT_NE(store.GetSiteInfo(0)->pStringTable, nullptr);
    store.SetConnectState(0, 1);
    ASSERT_NE(store.GetSiteInfo(0)->pStringTable, nullptr);
    store.SetConnectState(0, 0);
    EXPECT_EQ(store.GetSiteInfo(0)->pStringTable, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"   Connected : 10.9.8.7 \r\n", "Disconnected : 10.9.8.7 \r\n"}));

    SITE_INFO* s = store.GetSiteInfo(0);
    // The site is connected again so that the reset has a string table, a handle and a level to
    // clear.
    store.SetConnectState(0, 3);
    store.SetUserLevel(0, 2);
    store.SetLoginStage(0, 3);
    store.SetConnectHandle(77, 0);
    s->Device.wChannelCount = 4;
    s->Device.dwCapability = CAP_STATUS_SEEN;
    s->Camera[1].byCovert = 1;
    std::strcpy(s->Camera[1].szName, "Door");
    store.GetTileMap().AssignCameraToTile(5, 1, 0);
    SERVER_TIME_ZONE zone{};
    // Windows counts the bias the other way, as UTC minus local time, so 540 minutes ahead of UTC
    // becomes -540.
    zone.utcOffsetMinutes = 540;
    store.SetServerTimeZone(0, zone);
    win::TIME_ZONE_INFORMATION tz{};
    ASSERT_EQ(store.GetServerTimeZone(0, &tz), 1);
    EXPECT_EQ(tz.Bias, -540);
    EXPECT_EQ(store.FindSiteByHandle(77), 0);

    store.ResetSiteRuntime(0);
    EXPECT_EQ(store.GetConnectState(0), 0);
    EXPECT_EQ(store.GetUserLevel(0), 0);
    EXPECT_EQ(store.GetLoginStage(0), 3);  // stays
    EXPECT_EQ(store.GetConnectHandle(0), 0u);
    EXPECT_EQ(store.GetChannelCount(0), 0);
    EXPECT_EQ(s->Device.dwCapability, CAP_STATUS_SEEN);  // beyond the first 8 bytes
    EXPECT_EQ(s->Camera[1].byCovert, 0);
    // The camera's covert flag is cleared, but its name stays.
    EXPECT_STREQ(s->Camera[1].szName, "Door");
    EXPECT_EQ(s->pStringTable, nullptr);
    EXPECT_EQ(store.GetServerTimeZone(0, &tz), 0);
    EXPECT_EQ(store.GetTileMap().GetTileState(5), TILE_STATE_EMPTY);
    EXPECT_EQ(store.GetMappedCameraMask(0), 1u << 1);  // the tile assignment stays
}

TEST_F(StoreFixture, SelectionsAndOutOfRangeIndexes) {
    WriteConnect(SiteLines({{"A", "1.1.1.1", "9001", "u", "", 0, 0}}, "1"));
    CSiteInfo store;
    store.Load();
    store.MergeSiteList();
    int32_t audio[5];
    EXPECT_EQ(store.SetAudioState(0, 1, 0, 1), 0);  // not connected
    store.SetConnectState(0, 3);
    // The last argument picks one of two flags, 1 or 2, and both can be on together; 3 is refused.
    EXPECT_EQ(store.SetAudioState(0, 1, 7, 1), 1);
    EXPECT_EQ(store.SetAudioState(0, 1, 7, 2), 1);
    EXPECT_EQ(store.SetAudioState(0, 1, 7, 3), 0);
    store.ClearAudioState(1);
    store.GetAudioState(audio);
    // The first two numbers are the flags, and the other three are the arguments given before.
    // Clearing flag 1 leaves these as they are, because flag 2 still needs them.
    EXPECT_EQ(std::vector<int32_t>(audio, audio + 5), (std::vector<int32_t>{0, 1, 0, 1, 7}));
    store.ClearAudioState(2);
    store.GetAudioState(audio);
    // With the last flag gone, site and camera return to -1 and the third value to 0.
    EXPECT_EQ(std::vector<int32_t>(audio, audio + 5), (std::vector<int32_t>{0, 0, -1, -1, 0}));

    int32_t play[4];
    EXPECT_EQ(store.SetPlaybackAudio(-1, 0, 0), 0);
    EXPECT_EQ(store.SetPlaybackAudio(0, 2, 1), 1);
    store.GetPlaybackAudio(play);
    // Here a single flag comes first, then the three arguments in their order.
    EXPECT_EQ(std::vector<int32_t>(play, play + 4), (std::vector<int32_t>{1, 0, 2, 1}));

    // Only site 0 exists. Index 1 is still a slot of the table, while -1 and the values from 300
    // up lie outside it.
    for (int bad : {-1, 1, 300, 301, 100000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(store.GetSiteInfo(bad), nullptr);
        EXPECT_EQ(store.GetStatusBlock(bad), nullptr);
        EXPECT_EQ(store.GetChannelCount(bad), 0);
        store.SetUserLevel(bad, 2);
        store.SetInputState(bad, 0, 1);
        // The status of slot 1 takes the value although no site uses it; outside the table the
        // write is ignored and 0 is read.
        EXPECT_EQ(store.GetInputState(bad, 0), bad == 1 ? 1 : 0);
        store.SetConnectState(bad, 3);
    }
    // The model index answers -1 for no site, because 0 is a valid one.
    EXPECT_EQ(store.GetModelIndex(-1), -1);
    EXPECT_EQ(store.GetInputState(0, 16), 0);
    EXPECT_EQ(store.GetOutputState(0, -1), 0);
}

TEST_F(StoreFixture, LinuxMarkerIsFoundWithoutRegardToCase) {
    {
        CSiteInfo store;
        store.Load();
        EXPECT_EQ(store.HasLinuxDat(), 0);
    }
    // The file is empty, since its presence alone counts, and its mixed case must not hide it.
    testutil::WriteBytes(folder / "Linux.DAT", "");
    CSiteInfo store;
    store.Load();
    EXPECT_EQ(store.HasLinuxDat(), 1);
}
