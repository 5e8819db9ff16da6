// The favourites: files of both layouts built byte by byte, the conversion
// of favorites.ini, the limits, and what a call-up asks of the main window.
#include "orvik/core/favorite_store.h"

#include <cerrno>

#include "platform/win/user_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"
#include "testing/client_host/recording_favorite_host.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

using namespace orvik;
namespace fs = std::filesystem;

namespace {

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

struct Slot {
    int tile;
    std::string site;
    int camera;
};

// Copies the text without a terminator into a buffer that is already zero, so a shorter text ends
// by itself and one that fills its field has no end mark. The caller has to keep it within the
// field.
void PutAnsi(std::string& b, size_t at, const std::string& s) { std::memcpy(&b[at], s.data(), s.size()); }
void PutWide(std::string& b, size_t at, const std::string& s) {
    const std::u16string w = U(s);
    // Each UTF-16 unit takes two bytes, low byte first, so a name of 32 units fills its 64-byte
    // field.
    for (size_t i = 0; i < w.size(); ++i) win::StoreLE16(&b[at + 2 * i], w[i]);
}
void Put32(std::string& b, size_t at, int32_t v) { win::StoreLE32(&b[at], static_cast<uint32_t>(v)); }

// A favourite file of the older 9,516-byte layout (ANSI names) or of the
// 13,644-byte one (UTF-16 names), with one site entry.
std::string FavoriteBytes(bool old, const std::string& name, int current, int split, const std::vector<Slot>& slots,
                          const std::string& site, const std::string& address, const std::string& port) {
    // The offsets follow from the name size. The header is the name and 12 bytes, 32 + 12 = 44 or
    // 64 + 12 = 76. A slot is a name between two 4-byte numbers, 40 or 72 bytes. With 64 slots the
    // totals come out as 6956 + 64 * 40 = 9516 and 9036 + 64 * 72 = 13644.
    const size_t nameSize = old ? 32 : 64, sites = old ? 44 : 76, tiles = old ? 6956 : 9036, tileSize = old ? 40 : 72;
    std::string b(old ? 9516 : 13644, '\0');
    const auto putName = [&](size_t at, const std::string& s) { old ? PutAnsi(b, at, s) : PutWide(b, at, s); };
    putName(0, name);
    // Two single-byte counts follow the name: the slots in use, then the sites, which is 1 here
    // even when the site texts are empty. The two numbers after them start at the next multiple of
    // four.
    b[nameSize] = static_cast<char>(slots.size());
    b[nameSize + 1] = 1;
    Put32(b, nameSize + 4, current);
    Put32(b, nameSize + 8, split);
    putName(sites, site);
    PutAnsi(b, sites + nameSize, address);
    PutAnsi(b, sites + nameSize + 64, port);
    for (size_t i = 0; i < slots.size(); ++i) {
        // The slot's place comes from its position in the list and not from its tile number. In
        // the newer layout the second slot has its tile at 9036 + 72 = 9108, its site name at 9112
        // and its camera at 9176.
        Put32(b, tiles + tileSize * i, slots[i].tile);
        putName(tiles + tileSize * i + 4, slots[i].site);
        Put32(b, tiles + tileSize * i + 4 + nameSize, slots[i].camera);
    }
    return b;
}
std::string OldFavorite(const std::string& name, int current, int split, const std::vector<Slot>& slots,
                        const std::string& site, const std::string& address, const std::string& port) {
    return FavoriteBytes(true, name, current, split, slots, site, address, port);
}
std::string Favorite(const std::string& name, int current, int split, const std::vector<Slot>& slots,
                     const std::string& site, const std::string& address, const std::string& port) {
    return FavoriteBytes(false, name, current, split, slots, site, address, port);
}

struct Fixture {
    testutil::TempFolder dir{"favorites"};
    testutil::ScopedWorkingFolder here{dir.path()};
    CSiteInfo sites;
    CGroupListStore groups{sites};
    clienthost::RecordingFavoriteHost host;
    // Held by pointer so that a test can destroy the store and build another over the same folder,
    // as a restart would. It works on the sites, groups and host above and has to go before them.
    std::unique_ptr<CFavoriteStore> store = std::make_unique<CFavoriteStore>(sites, groups, host);

    Fixture() { storetest::UseTestSettings(); }
    ~Fixture() { store.reset(); }
    void AddSite(const std::string& name, const char* address, const char* port, bool credentials = true) {
        CONNECT_ENTRY e{};
        CopyName(e.szName, U(name));
        std::strncpy(e.szAddress, address, sizeof(e.szAddress) - 1);
        std::strncpy(e.szPort, port, sizeof(e.szPort) - 1);
        // Without credentials the user and password stay empty. The call-up tests use such a site
        // as one that must not be connected.
        if (credentials) {
            std::strcpy(e.szUserID, "admin");
            std::strcpy(e.szPassword, "1234");
        }
        sites.GetConnectList().push_back(e);
        sites.MergeSiteList();
    }
    std::string FolderFile(const std::string& name) const { return dir.path() + "/FavoriteDir/" + name; }
    void WriteFavoriteFile(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir.path() + "/FavoriteDir");
        testutil::WriteBytes(FolderFile(name), bytes);
    }
    std::string Name(int i) const {
        char16_t out[CFavoriteStore::kNameBufferChars];
        // "?" marks a failed lookup, so it cannot be mistaken for an empty name.
        return store->GetName(i, out, std::size(out)) ? win::Utf16ToUtf8(out) : "?";
    }
};

TEST(FavoriteStore, OldLayoutLoadsAndIsRewrittenInTheNewOne) {
    Fixture f;
    f.WriteFavoriteFile("Entrance",
                        OldFavorite("Entrance", 2, 9, {{0, "Front", 1}, {2, "Front", 3}}, "Front", "10.0.0.1", "8016"));
    f.WriteFavoriteFile("Odd", std::string(100, 'x'));  // neither size: ignored, kept
    ASSERT_TRUE(f.store->Load());
    ASSERT_EQ(f.store->GetCount(), 1);
    const FAVORITE_INFO* fav = f.store->Get(0);
    EXPECT_EQ(f.Name(0), "Entrance");
    EXPECT_EQ(fav->byMappedCount, 2);
    EXPECT_EQ(fav->nCurrentTile, 2);
    EXPECT_EQ(fav->nSplit, 9);
    // Channel is filled in list order: its second entry is tile 2, not tile 1.
    EXPECT_EQ(fav->Channel[1].nTile, 2);
    EXPECT_EQ(std::u16string(NameOf(fav->Channel[1].szSite)), u"Front");
    EXPECT_EQ(fav->Channel[1].nCamera, 3);
    EXPECT_STREQ(fav->Site[0].szAddress, "10.0.0.1");
    f.store->Save();
    const std::string bytes = testutil::ReadBytes(f.FolderFile("Entrance"));
    EXPECT_EQ(bytes.size(), 13644u);
    // The same values built directly in the newer layout must match the saved file byte for byte,
    // so padding and unused slots have to be written as zeros.
    EXPECT_EQ(bytes, Favorite("Entrance", 2, 9, {{0, "Front", 1}, {2, "Front", 3}}, "Front", "10.0.0.1", "8016"));
    EXPECT_TRUE(fs::exists(f.FolderFile("Odd")));
}

TEST(FavoriteStore, OldIniBecomesFilesAndIsGone) {
    Fixture f;
    f.AddSite("Front", "10.0.0.1", "8016");
    // Four favourites are counted and two are kept: the third has no name and the fourth has no
    // channels. "Yard" has no split line and gets 16. The second channel of "Gate" names tile 64,
    // while tiles run from 0 to 63.
    testutil::WriteBytes(
        f.dir.path() + "/favorites.ini",
        std::string("[Favorites]\nnFavoritesNum=4\n"
                    "[Favorite_0001]\nszFavorName=Gate\nnMappedChannelNum=2\nnSplitMode=4\nnCurrentChannel=1\n"
                    "nFavorChannel1=0\nszFavorSite1=Front\nnFavorCamno1=0\nnFavorChannel2=64\nszFavorSite2="
                    "Front\nnFavorCamno2=1\n"
                    "[Favorite_0002]\nszFavorName=Yard\nnMappedChannelNum=1\nnFavorChannel1=3\nszFavorSite1=Front\n"
                    "[Favorite_0003]\nszFavorName=\nnMappedChannelNum=1\n"
                    "[Favorite_0004]\nszFavorName=Empty\nnMappedChannelNum=0\n"));
    f.WriteFavoriteFile("Listed", Favorite("Listed", 0, 16, {}, "", "", ""));  // not listed at this start
    ASSERT_TRUE(f.store->Load());
    ASSERT_EQ(f.store->GetCount(), 2);
    EXPECT_EQ(f.Name(0), "Gate");
    EXPECT_EQ(f.Name(1), "Yard");
    EXPECT_FALSE(fs::exists(f.dir.path() + "/favorites.ini"));
    EXPECT_TRUE(fs::exists(f.FolderFile("Gate")));
    EXPECT_TRUE(fs::exists(f.FolderFile("Yard")));
    const FAVORITE_INFO* gate = f.store->Get(0);
    EXPECT_EQ(gate->byMappedCount, 1);  // tile 64 is no tile
    // The dropped channel leaves its slot marked with tile -1.
    EXPECT_EQ(gate->Channel[1].nTile, -1);
    EXPECT_EQ(gate->nSplit, 4);
    EXPECT_EQ(gate->bySiteCount, 1);
    // The old file knows sites by name alone, so the port has to come from the site list. That is
    // why "Front" is added before the load.
    EXPECT_STREQ(gate->Site[0].szPort, "8016");
    EXPECT_EQ(f.store->Get(1)->nSplit, 16);
}

TEST(FavoriteStore, AFailedSaveKeepsTheOldIniAndEveryFileAsItWas) {
    Fixture f;
    f.AddSite("Front", "10.0.0.1", "8016");
    const std::string ini =
        "[Favorites]\nnFavoritesNum=1\n[Favorite_0001]\nszFavorName=Gate\nnMappedChannelNum=1\n"
        "nFavorChannel1=0\nszFavorSite1=Front\nnFavorCamno1=0\n";
    testutil::WriteBytes(f.dir.path() + "/favorites.ini", ini);
    // The hook ignores the path, so every write it is asked about fails as if the disk were full.
    win::SetUserFileFault([](const std::string&) { return ENOSPC; });
    // The load still succeeds and holds the converted favourite in memory, although its file could
    // not be written. The failure is reported by the explicit Save below.
    ASSERT_TRUE(f.store->Load());
    EXPECT_EQ(f.store->GetCount(), 1);
    win::UserFileError error;
    EXPECT_FALSE(f.store->Save(&error));
    win::SetUserFileFault({});
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_NE(error.text.find("Gate"), std::string::npos) << error.text;
    // The old file is not removed while its favourites are not stored.
    EXPECT_EQ(testutil::ReadBytes(f.dir.path() + "/favorites.ini"), ini);
    EXPECT_FALSE(fs::exists(f.FolderFile("Gate")));
}

TEST(FavoriteStore, AFileThatIsNoFavoriteIsKeptAsideOnce) {
    Fixture f;
    f.store->Load();
    // Clears the notices of earlier tests and of the first load, so the count further down belongs
    // to "Broken" alone.
    win::TakeDamagedFileNotices();
    testutil::WriteBytes(f.FolderFile("Broken"), "short");
    // The old store is destroyed before the new one is built. Assigning the new pointer directly
    // would build the second store while the first was still alive.
    f.store.reset();
    f.store = std::make_unique<CFavoriteStore>(f.sites, f.groups, f.host);
    ASSERT_TRUE(f.store->Load());
    EXPECT_EQ(f.store->GetCount(), 0);
    // Keeping aside makes a copy; the file itself stays where it was with the same bytes.
    EXPECT_EQ(testutil::ReadBytes(f.FolderFile("Broken") + ".damaged"), "short");
    EXPECT_EQ(testutil::ReadBytes(f.FolderFile("Broken")), "short");
    EXPECT_EQ(win::TakeDamagedFileNotices().size(), 1u);
    // The copy itself is no favourite and is not kept aside again.
    CFavoriteStore again(f.sites, f.groups, f.host);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(win::TakeDamagedFileNotices().empty());
    EXPECT_FALSE(fs::exists(f.FolderFile("Broken") + ".damaged.damaged"));
}

TEST(FavoriteStore, AddRenameRemoveAndLimits) {
    Fixture f;
    f.store->Load();
    // Add returns 0 when the favourite was added, 1 when the name is taken and 2 when the list is
    // full.
    EXPECT_EQ(f.store->Add(u"Lobby"), 0);
    EXPECT_EQ(f.store->Add(u"Lobby"), 1);
    EXPECT_EQ(f.store->GetCount(), 1);
    EXPECT_EQ(f.store->Add(u"Hall"), 0);
    EXPECT_EQ(f.store->Rename(1, u"Lobby"), 1);  // would share a file
    EXPECT_EQ(f.Name(1), "Hall");
    // The name field has 32 characters, and a new name is cut to 31 to leave room for the
    // terminator.
    EXPECT_EQ(f.store->Rename(1, u"A name much longer than thirty-one characters"), 0);
    EXPECT_EQ(f.Name(1).size(), 31u);
    f.store->Save();
    EXPECT_TRUE(fs::exists(f.FolderFile("Lobby")));
    // Remove deletes the file at once, without waiting for a Save.
    f.store->Remove(0);
    EXPECT_FALSE(fs::exists(f.FolderFile("Lobby")));
    EXPECT_EQ(f.store->GetCount(), 1);
    // An index past the end changes nothing.
    f.store->Remove(5);
    // One favourite is left, so the loop adds F1 to F999 and brings the count to the limit of
    // 1000. The next Add is then refused although its name is new.
    for (int i = f.store->GetCount(); i < 1000; ++i)
        ASSERT_EQ(f.store->Add(U(std::string("F").append(std::to_string(i)))), 0) << i;
    EXPECT_EQ(f.store->Add(u"One more"), 2);
    f.store->RemoveAll();
    // Emptying the list makes room under the limit again.
    EXPECT_EQ(f.store->Add(u"After"), 0);
}

TEST(FavoriteStore, NamesStayInsideTheFolder) {
    // Separators are written as percent codes, so a name cannot lead out of the folder. The dots
    // in "..%2Fx" may stay because no separator follows them, while a name that is just "." or
    // ".." is coded whole. The percent sign is coded too, which keeps a name typed as "%2F" apart
    // from a coded slash.
    EXPECT_EQ(FavoriteFileName(u"../x"), "..%2Fx");
    EXPECT_EQ(FavoriteFileName(u".."), "%2E%2E");
    EXPECT_EQ(FavoriteFileName(u"."), "%2E");
    EXPECT_EQ(FavoriteFileName(u"a\\b%c"), "a%5Cb%25c");
    Fixture f;
    f.store->Load();
    ASSERT_EQ(f.store->Add(u"../x"), 0);
    f.store->Save();
    EXPECT_TRUE(fs::exists(f.FolderFile("..%2Fx")));
    EXPECT_FALSE(fs::exists(f.dir.path() + "/x"));
    // Loading takes the name from the record, not from the file name.
    CFavoriteStore again(f.sites, f.groups, f.host);
    again.Load();
    char16_t name[CFavoriteStore::kNameBufferChars];
    ASSERT_EQ(again.GetCount(), 1);
    again.GetName(0, name, std::size(name));
    EXPECT_EQ(std::u16string(name), u"../x");
}

TEST(FavoriteStore, SplitCommands) {
    // Pairs of a split and its command. Split 12 has no command of its own and shares 2123 with
    // split 16.
    const int splits[][2] = {{1, 2120},  {4, 2121}, {9, 2122}, {16, 2123}, {25, 2124}, {36, 2125},
                             {64, 2126}, {6, 2127}, {8, 2128}, {10, 2129}, {12, 2123}};
    for (const auto& s : splits) EXPECT_EQ(CFavoriteStore::SplitCommandOf(s[0]), s[1]) << s[0];
}

TEST(FavoriteStore, CallUpConnectsRenamedSitesAndSelectsTheTile) {
    Fixture f;
    // The favourite still says "Front", but its address and port match this site. The call-up
    // finds the site by them and puts the new name into the site entry and the slots.
    f.AddSite("Front gate", "10.0.0.7", "8016");  // was "Front" when the favourite was saved
    f.AddSite("Nobody", "10.0.0.9", "8016", false);
    // Tile 1 is the current one and shows camera 1; the split of 10 becomes command 2129 below.
    std::string bytes = Favorite("Gate", 1, 10, {{0, "Front", 0}, {1, "Front", 1}}, "Front", "10.0.0.7", "8016");
    f.WriteFavoriteFile("Gate", bytes);
    f.store->Load();
    ASSERT_EQ(f.store->GetCount(), 1);
    // Logged in to a four-channel recorder: its tiles show video.
    f.sites.SetUserLevel(f.sites.FindSiteByName(u"Front gate"), 1);
    // Camera 1 lies within the four channels, so with the user level set above tile 1 counts as
    // video and can be selected.
    f.sites.GetSiteInfo(f.sites.FindSiteByName(u"Front gate"))->Device.wChannelCount = 4;
    f.store->CallUp(0);
    EXPECT_EQ(std::u16string(NameOf(f.store->Get(0)->Site[0].szSiteName)), u"Front gate");
    EXPECT_EQ(std::u16string(NameOf(f.store->Get(0)->Channel[1].szSite)), u"Front gate");
    const int site = f.sites.FindSiteByName(u"Front gate");
    // One job is queued, for the favourite's own site. "Nobody" is in the site list but not in the
    // favourite, so it is left alone.
    EXPECT_EQ(f.host.jobs, (std::vector<clienthost::RecordingFavoriteHost::Job>{{site, 1}}));
    // The saved credentials have been copied into the site's login fields.
    EXPECT_STREQ(f.sites.GetSiteInfo(site)->LoginUserID, "admin");
    EXPECT_EQ(f.host.popups.size(), 1u);
    EXPECT_EQ(f.host.autoConnectRunning, 1);
    EXPECT_EQ(f.host.splitCommands, std::vector<int>{2129});
    EXPECT_EQ(f.host.liveRequests, 1);
    ASSERT_EQ(f.host.selected.size(), 1u);
    EXPECT_EQ(f.sites.GetTileMap().GetTileState(1), TILE_STATE_VIDEO);
    EXPECT_EQ(f.host.selected[0], 1);
    EXPECT_EQ(f.sites.GetTileMap().IsDisplayEnabled(), 1);
    TILE_MAP_ENTRY e{};
    ASSERT_TRUE(f.sites.GetTileMap().GetTileEntry(1, &e));
    EXPECT_EQ(e.site, site);
    EXPECT_EQ(e.camera, 1);

    // Covert current tile: no tile selected.
    f.host = clienthost::RecordingFavoriteHost{};
    // Tile 1 shows camera 1. Marking it covert turns the tile's state from video to covert, and
    // the call-up then passes -1 instead of the tile.
    f.sites.GetSiteInfo(site)->Camera[1].byCovert = 1;
    f.store->CallUp(0);
    EXPECT_EQ(f.sites.GetTileMap().GetTileState(1), TILE_STATE_COVERT);
    EXPECT_EQ(f.host.selected, std::vector<int>{-1});
    EXPECT_EQ(f.host.splitCommands, std::vector<int>{2129});
}

TEST(FavoriteStore, AllSitesConnectedQueueNothing) {
    Fixture f;
    f.AddSite("Front", "10.0.0.1", "8016");
    f.AddSite("Bare", "10.0.0.2", "8016", false);
    // The current tile is -1, so the call-up has nothing to select.
    f.WriteFavoriteFile("Gate", Favorite("Gate", -1, 12, {{0, "Front", 0}}, "Front", "10.0.0.1", "8016"));
    f.store->Load();
    // State 3 is a connected site. The favourite's single site needs no job, so neither the popup
    // nor the automatic connection starts.
    f.sites.SetConnectState(f.sites.FindSiteByName(u"Front"), 3);
    f.store->CallUp(0);
    EXPECT_TRUE(f.host.jobs.empty());
    EXPECT_TRUE(f.host.popups.empty());
    EXPECT_EQ(f.host.autoConnectRunning, 0);
    EXPECT_TRUE(f.host.selected.empty());       // no current tile
    EXPECT_TRUE(f.host.splitCommands.empty());  // split 12 is 2123, the current one
    // A site without saved credentials is reset, not connected.
    FAVORITE_INFO bare{};
    CopyName(bare.szName, u"Bare");
    bare.bySiteCount = 1;
    CopyName(bare.Site[0].szSiteName, u"Bare");
    const int b = f.sites.FindSiteByName(u"Bare");
    // The state starts at 1, so finding 0 afterwards shows that the call reset it and did not
    // merely pass the site over.
    f.sites.SetConnectState(b, 1);
    f.store->ConnectFavoriteSites(bare);
    EXPECT_EQ(f.sites.GetConnectState(b), 0);
    EXPECT_TRUE(f.host.jobs.empty());
}

TEST(FavoriteStore, RecordsComeBackByteForByteAndOutOfRangeValuesAreBoundedWhereUsed) {
    // Counts above the 64 slots, a tile that does not exist and a name that
    // fills its 32 characters without a terminator: kept as stored.
    const std::string fullName(32, 'A');
    // In the newer layout the 32 letters fill the whole 64-byte name field, so no terminator
    // follows. The single slot names tile 70, beyond the last tile, 63.
    std::string bytes = Favorite(fullName, 0, 16, {{70, "Front", 1}}, "Front", "10.0.0.1", "8016");
    // The bytes at 64 and 65 are the slot count and the site count. Both are now far above what
    // the record holds, and code that walks the slots by the stored count of 200 would run past
    // the 64th.
    bytes[64] = static_cast<char>(200);
    bytes[65] = static_cast<char>(255);
    Fixture f;
    f.AddSite("Front", "10.0.0.1", "8016");
    f.WriteFavoriteFile(fullName, bytes);
    f.WriteFavoriteFile("Plain",
                        Favorite("Plain", 1, 4, {{0, "Front", 1}, {1, "Front", 2}}, "Front", "10.0.0.1", "8016"));
    const std::string plain = testutil::ReadBytes(f.FolderFile("Plain"));
    f.store->Load();
    ASSERT_EQ(f.store->GetCount(), 2);
    f.store->Save();
    // Loading must not correct the record: the counts, the tile number and the full name are
    // written back as they were read.
    EXPECT_EQ(testutil::ReadBytes(f.FolderFile(fullName)), bytes);
    EXPECT_EQ(testutil::ReadBytes(f.FolderFile("Plain")), plain);
    // Cutting the name to 31 characters on the way would give a different file name and leave a
    // third file in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(f.dir.path() + "/FavoriteDir")) ++files;
    EXPECT_EQ(files, 2u);  // no second file for the 32-character name
    // The test does not rely on the order in which the two files are listed, so the index is
    // looked up by name.
    const int full = f.Name(0) == fullName ? 0 : 1;
    EXPECT_EQ(f.Name(full), fullName);

    // Calling it up walks no more than the 64 slots and places no tile
    // outside the layout.
    f.store->CallUp(full);
    std::vector<TileLayoutSlot> layout;
    // The call-up writes its tiles into the layout for split 16. Tile 70 is left out, so the first
    // slot stays at -1.
    ASSERT_TRUE(f.sites.ReadLayout(u"split_16", &layout));
    ASSERT_EQ(layout.size(), 64u);
    EXPECT_EQ(layout[0].tile, -1);

    std::string torn = bytes;
    // The data is whole, but the stated size is one byte short of 13644. The size has to be
    // refused before the target is touched, since that is null here.
    EXPECT_FALSE(DecodeFavorite(reinterpret_cast<const uint8_t*>(torn.data()), 13643, nullptr));
}

}  // namespace
