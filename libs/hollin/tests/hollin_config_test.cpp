// HOLLINCONFIG.DAT: files written at the layout's offsets load into maps,
// icons, settings and the canvases' maps, and save back to the same bytes;
// icons of unknown sites and maps without their picture are dropped;
// damaged files keep what was read; a save writes over the start of the
// file and keeps its old tail or, failing, keeps the old file.
#include "libs/hollin/hollin_config_file.h"
#include "libs/hollin/tests/config_bytes.h"

#include "platform/win/last_error.h"
#include "platform/win/user_file.h"
#include "testing/support/file_size_limit.h"
#include "testing/support/scoped_export_root.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace hollin;
using hollin_test::ConfigBytes;
using hollin_test::IconBytes;
using hollin_test::MapBytes;

// Records what loading asks of the e-map window.
class RecordingHost : public IHollinConfigHost {
public:
    // The name is copied rather than the map's address kept, so the record still stands after a
    // test erases maps from the list. The second value is the map's index in the loaded list.
    void AddLoadedMap(S_HOLLIN_INFO& map, int position) override { added.emplace_back(map.strName, position); }
    void AttachLayoutToMultiView(int canvas, int position) override { attached.emplace_back(canvas, position); }
    void ApplyLoadedLayout(uint32_t d, int s) override {
        division = static_cast<int>(d);
        selected = s;
    }
    std::vector<std::pair<std::u16string, int>> added;
    std::vector<std::pair<int, int>> attached;
    int division = 0;
    // No test expects -2, nor the division 0 above, so a load that never calls ApplyLoadedLayout
    // cannot pass for one that reports no selected canvas, which is -1.
    int selected = -2;
};

// A working folder with a few picture files and a site tree.
class ConfigTest : public ::testing::Test {
protected:
    // The tests count on this order: Lobby becomes Site[0] and Garage Site[1] of Group[0].
    ConfigTest() : tree(hollin_test::MakeTree({u"Lobby", u"Garage"})) {
        // Each picture holds just the two bytes BM. That is enough for the tests' maps to load, so
        // these files need not be pictures that can be drawn.
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) testutil::WriteBytes(work / name, std::string("BM"));
    }
    std::u16string Picture(const char* name) const { return std::filesystem::path(work / name).u16string(); }
    void WriteConfig(const ConfigBytes& file) { testutil::WriteBytes(work / "HOLLINCONFIG.DAT", file.bytes); }
    std::vector<uint8_t> ReadConfig() const {
        return testutil::ReadBytes<std::vector<uint8_t>>(work / "HOLLINCONFIG.DAT");
    }
    // Load and Save share one config object, and each save in these tests follows a load on it.
    // What reached the disk is then checked as raw bytes or through a second CHollinConfigFile.
    int Load() { return config.Load(tree.get(), host, maps, settings); }
    int Save() { return config.Save(maps, settings, layout); }

    // Members are destroyed in reverse order, so config and the maps are gone before work, the
    // folder in which the file lies.
    testutil::WorkingFolder work;
    std::unique_ptr<_tagHollinTreeInfo> tree;
    CHollinConfigFile config;
    RecordingHost host;
    HollinMapList maps;
    CHollinSettings settings;
    HOLLIN_LAYOUT layout;
};

// The drawn position starts equal to the whole-number one. A test that needs the two to differ
// changes drawX afterwards, as the round trip does with 120.25 against 120.
IconBytes Camera(const char16_t* name, const char16_t* site, uint32_t camera, uint32_t siteIndex, int32_t x,
                 int32_t y) {
    IconBytes icon;
    icon.name = name;
    icon.site = site;
    icon.camera = camera;
    icon.siteIndex = siteIndex;
    icon.x = x;
    icon.y = y;
    icon.drawX = x;
    icon.drawY = y;
    return icon;
}

// Takes a camera record with camera 0 at the fixed spot 7, 9 and turns it into a sensor's. Kind 2
// is what loading gives back as HOLLIN_KIND_SENSOR.
IconBytes Sensor(const char16_t* name, const char16_t* site, uint32_t sensor, uint32_t siteIndex) {
    IconBytes icon = Camera(name, site, 0, siteIndex, 7, 9);
    icon.kind = 2;
    icon.sensor = sensor;
    icon.group = 0;
    return icon;
}

// Loads bytes laid out by hand, checks fields one by one, then saves and compares the whole file.
// The byte comparison also covers values without a check of their own, such as the sensor icon's
// position.
TEST_F(ConfigTest, AFileLoadsAndSavesBackToTheSameBytes) {
    MapBytes first{u"Ground floor",
                   Picture("a.bmp"),
                   u"bmp",
                   640,
                   480,
                   {Camera(u"Door", u"Lobby", 2, 0, 120, 80), Sensor(u"Sensor In 05", u"Garage", 4, 1)}};
    // 1.5 and 120.25 have exact binary forms, so the checks below can compare for equality without
    // a tolerance. The fraction also shows that the drawn position is kept apart from nX, which
    // stays 120.
    first.icons[0].zoom = 1.5f;
    first.icons[0].drawX = 120.25;
    MapBytes second{u"Yard", Picture("b.bmp"), u"jpg", 320, 240, {}};
    ConfigBytes file;
    // The arguments are the map count, the event type, the operation time and the largest folder
    // size, as the settings checks after the load show.
    file.Header(2, 2, 10, 50);
    file.Map(first);
    file.Map(second);
    // Division 4 with canvas 2 selected. Canvas 0 shows map 1, canvas 1 shows map 0, canvas 2 is
    // empty and canvas 3 shows map 1 again, so one map may stand on two canvases. The host is told
    // of the three filled ones and not of the -1.
    file.Layout(4, 2, {1, 0, -1, 1});
    WriteConfig(file);

    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(settings.GetEventType(), 2u);
    EXPECT_EQ(settings.GetOperationTime(), 10u);
    EXPECT_EQ(settings.GetMaxFolderSize(), 50u);
    EXPECT_EQ(maps[0]->strName, u"Ground floor");
    EXPECT_EQ(maps[0]->strPath, Picture("a.bmp"));
    EXPECT_EQ(maps[1]->strType, u"jpg");
    // Each map keeps the canvas size its icons refer to.
    EXPECT_EQ(maps[0]->dwCanvasWidth, 640u);
    EXPECT_EQ(maps[1]->dwCanvasHeight, 240u);
    ASSERT_EQ(maps[0]->icons.size(), 2u);
    const S_HOLLIN_ICON& door = *maps[0]->icons[0];
    EXPECT_EQ(door.strName, u"Door");
    EXPECT_EQ(door.strSite, u"Lobby");
    EXPECT_EQ(door.nX, 120);
    EXPECT_EQ(door.nY, 80);
    EXPECT_EQ(door.dX, 120.25);
    EXPECT_EQ(door.fZoom, 1.5f);
    EXPECT_EQ(door.wKind, HOLLIN_KIND_CAMERA);
    EXPECT_EQ(door.dwCamera, 2u);
    EXPECT_NE(door.dwPlaced, 0u);
    EXPECT_EQ(door.byMapped, 1);
    EXPECT_EQ(maps[0]->icons[1]->wKind, HOLLIN_KIND_SENSOR);
    EXPECT_EQ(maps[0]->icons[1]->dwSensor, 4u);
    // Their entries in the tree are marked placed.
    EXPECT_EQ(tree->Group[0].Site[0].Camera[2].dwMapped, 1u);
    EXPECT_EQ(tree->Group[0].Site[1].Sensor[4].dwMapped, 1u);
    EXPECT_EQ(tree->Group[0].Site[0].Camera[0].dwMapped, 0u);

    const std::vector<std::pair<std::u16string, int>> added{{u"Ground floor", 0}, {u"Yard", 1}};
    EXPECT_EQ(host.added, added);
    const std::vector<std::pair<int, int>> attached{{0, 1}, {1, 0}, {3, 1}};
    EXPECT_EQ(host.attached, attached);
    EXPECT_EQ(host.division, 4);
    EXPECT_EQ(host.selected, 2);

    // Load gives the layout to the host and not to this struct, so it is filled by hand before the
    // save. The twelve canvases the file's list did not name must be -1 here for the bytes to
    // match.
    layout.dwDivision = 4;
    layout.nSelected = 2;
    layout.positions = {1, 0, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ASSERT_EQ(Save(), 1);
    EXPECT_EQ(ReadConfig(), file.bytes);
    // A save also closes the file.
    EXPECT_FALSE(config.IsOpen());
}

// The record carries site index 42, which this tree does not have. The name Garage decides, so the
// icon gets index 1 and the flag is set on that site's camera 3.
TEST_F(ConfigTest, IconsTakeTheSiteIndexTheTreeGivesTheirSite) {
    ConfigBytes file;
    file.Header(1);
    file.Map({u"M", Picture("a.bmp"), u"bmp", 400, 300, {Camera(u"Gate", u"Garage", 3, 42, 0, 0)}});
    file.Layout(1, -1, {});
    WriteConfig(file);
    Load();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->icons[0]->dwSite, 1u);
    EXPECT_EQ(tree->Group[0].Site[1].Camera[3].dwMapped, 1u);
}

TEST_F(ConfigTest, AnIconOfASiteNoLongerInTheTreeIsDropped) {
    ConfigBytes file;
    file.Header(1);
    file.Map({u"M",
              Picture("a.bmp"),
              u"bmp",
              400,
              300,
              {Camera(u"Old", u"Renamed site", 0, 5, 0, 0), Camera(u"Door", u"Lobby", 1, 0, 10, 10)}});
    file.Layout(1, -1, {0});
    WriteConfig(file);
    Load();
    ASSERT_EQ(maps.size(), 1u);
    ASSERT_EQ(maps[0]->icons.size(), 1u);
    EXPECT_EQ(maps[0]->icons[0]->strName, u"Door");
    ASSERT_EQ(Save(), 1);
    // One icon record less: the map's count says 1, and the next load
    // reads one icon before the layout.
    const std::vector<uint8_t> saved = ReadConfig();
    // The sum is 1536 bytes: header, one map record, one icon and the layout. The file on disk was
    // one icon longer, 1920 bytes, and a shorter save keeps the old tail, so the size is checked
    // as a lower bound.
    ASSERT_GE(saved.size(), 16u + 1064 + 384 + 72);
    EXPECT_EQ(saved[16 + 1048], 1);
    // The second load uses the same tree, where Lobby's camera 1 is already marked by the first. A
    // set flag does not keep an icon from loading.
    CHollinConfigFile again;
    RecordingHost recorded;
    HollinMapList loaded;
    again.Load(tree.get(), recorded, loaded, settings);
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0]->icons.size(), 1u);
    EXPECT_EQ(loaded[0]->icons[0]->strName, u"Door");
}

TEST_F(ConfigTest, AMissingPictureDropsOnlyItsMapAndTheCanvasesKeepTheirOwnMaps) {
    ConfigBytes file;
    file.Header(3);
    file.Map({u"A", Picture("a.bmp"), u"bmp", 400, 300, {Camera(u"Door", u"Lobby", 1, 0, 10, 10)}});
    // The fixture makes no gone.bmp. The map is dropped, but its record and its icon must still be
    // read past, or C would be read from the wrong offset.
    file.Map({u"Moved", Picture("gone.bmp"), u"bmp", 400, 300, {Camera(u"Gate", u"Garage", 0, 1, 10, 10)}});
    file.Map({u"C", Picture("c.bmp"), u"bmp", 400, 300, {}});
    // The canvas words count maps as they stand in the file. C is 2 there but entry 1 in the list
    // once Moved is dropped, so canvas 0 is attached to 1; canvas 2 keeps map 0.
    file.Layout(16, 1, {2, 1, 0});
    WriteConfig(file);
    Load();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1]->strName, u"C");
    // Canvas 0 still shows C, canvas 1 (the dropped map's) is empty.
    const std::vector<std::pair<int, int>> attached{{0, 1}, {2, 0}};
    EXPECT_EQ(host.attached, attached);
    // The dropped map's icons mark nothing.
    EXPECT_EQ(tree->Group[0].Site[1].Camera[0].dwMapped, 0u);
}

TEST_F(ConfigTest, AnIconCountFrom256UpReadsAsNone) {
    // The three values rule out different shortcuts: the low byte of 256 is 0, that of 300 is 44,
    // and 0xFFFFFFFF is -1 as a signed 32-bit number. All must read as no icons.
    for (const int64_t stored : {int64_t{256}, int64_t{300}, int64_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(stored);
        MapBytes big{u"Big", Picture("a.bmp"), u"bmp", 400, 300, {}};
        // Replaces the count in the record while no icon records follow it. The next map therefore
        // starts right after this one, and reading even one icon would run into it.
        big.storedCount = stored;
        ConfigBytes file;
        file.Header(2);
        file.Map(big);
        file.Map({u"After", Picture("b.bmp"), u"bmp", 400, 300, {Camera(u"Door", u"Lobby", 1, 0, 10, 10)}});
        file.Layout(4, 1, {0, 1});
        WriteConfig(file);
        CHollinConfigFile config;
        RecordingHost recorded;
        HollinMapList loaded;
        ASSERT_EQ(config.Load(tree.get(), recorded, loaded, settings), 1);
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_TRUE(loaded[0]->icons.empty());
        EXPECT_EQ(loaded[1]->strName, u"After");
        EXPECT_EQ(loaded[1]->icons.size(), 1u);
        EXPECT_EQ(recorded.attached, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
        // The file is closed here, before the next round writes it anew.
        config.Close();
    }
}

TEST_F(ConfigTest, AShorterSaveKeepsTheOldTailWhichLoadingIgnores) {
    ConfigBytes file;
    file.Header(2);
    file.Map({u"A", Picture("a.bmp"), u"bmp", 400, 300, {Camera(u"Door", u"Lobby", 1, 0, 10, 10)}});
    file.Map({u"B", Picture("b.bmp"), u"bmp", 400, 300, {}});
    file.Layout(1, -1, {});
    WriteConfig(file);
    Load();
    // Removes A together with its icon, so the new content is 1152 bytes against 2600 in the old
    // file.
    maps.erase(maps.begin());
    ASSERT_EQ(Save(), 1);
    const std::vector<uint8_t> saved = ReadConfig();
    ASSERT_EQ(saved.size(), file.bytes.size());
    // The lowest byte of the header's map count. It is what makes the next load stop after one map
    // and take the layout from there.
    EXPECT_EQ(saved[0], 1);
    const size_t newEnd = 16 + 1064 + 72;
    // The new content ends at 1152, and the 1448 bytes after it must be the old ones unchanged.
    EXPECT_TRUE(std::equal(saved.begin() + newEnd, saved.end(), file.bytes.begin() + newEnd));
    CHollinConfigFile again;
    RecordingHost recorded;
    HollinMapList loaded;
    again.Load(tree.get(), recorded, loaded, settings);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->strName, u"B");
}

TEST_F(ConfigTest, AFileReadOnlyInPartIsNotSavedOverWithLess) {
    // The file ends inside its second map: what could not be read stays
    // in the file after a save.
    ConfigBytes file;
    file.Header(3);
    file.Map({u"A", Picture("a.bmp"), u"bmp", 400, 300, {Camera(u"Door", u"Lobby", 1, 0, 10, 10)}});
    file.Map({u"B", Picture("b.bmp"), u"bmp", 400, 300, {}});
    file.Map({u"C", Picture("c.bmp"), u"bmp", 400, 300, {}});
    // A ends at 1464 and B at 2528, so the cut at 3028 falls 500 bytes into C's record. A and B
    // are whole and load; the layout is gone.
    file.bytes.resize(16 + 1064 + 384 + 1064 + 500);
    WriteConfig(file);
    // Takes away notices left by earlier work, so the single one counted below comes from this
    // load.
    win::TakeDamagedFileNotices();
    Load();
    ASSERT_EQ(maps.size(), 2u);
    // The file as it was is kept aside before a save rebuilds it, and the user is told.
    const std::vector<uint8_t> kept = testutil::ReadBytes<std::vector<uint8_t>>(work / "HOLLINCONFIG.DAT.damaged");
    EXPECT_TRUE(kept == file.bytes) << kept.size() << " bytes kept";
    const auto notices = win::TakeDamagedFileNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].path, CHollinConfigFile::FullPath());
    ASSERT_EQ(Save(), 1);
    const std::vector<uint8_t> saved = ReadConfig();
    ASSERT_EQ(saved.size(), file.bytes.size());
    // The rebuilt layout starts at 2528, where C's record began, and ends at 2600. The remaining
    // 428 bytes of C's cut record stay in the file.
    const size_t newEnd = 16 + 1064 + 384 + 1064 + 72;
    EXPECT_TRUE(std::equal(saved.begin() + newEnd, saved.end(), file.bytes.begin() + newEnd));
}

TEST_F(ConfigTest, StoredWindowsPicturePathsAreFoundThroughThePathMapping) {
    const std::filesystem::path exports = work / "exports";
    std::filesystem::create_directories(exports / "Maps");
    // The bytes c3 9f are the UTF-8 form of U+00DF, the letter the stored UTF-16 path uses, so the
    // lookup has to convert between the two encodings.
    testutil::WriteBytes(exports / "Maps" / "Erdgescho\xc3\x9f.bmp", std::string("BM"));
    testutil::WriteBytes(work / "Upper.BMP", std::string("BM"));
    // The stored path's folder on drive D stands for this export root, so the object must live
    // until the load is done.
    testutil::ScopedExportRoot root(exports.string());
    ConfigBytes file;
    file.Header(2);
    file.Map({u"Ground floor", u"D:\\ZR Exported Files\\Maps\\Erdgescho\u00df.bmp", u"bmp", 400, 300, {}});
    file.Map({u"Upper floor", u".\\upper.bmp", u"bmp", 400, 300, {}});
    file.Layout(1, -1, {});
    WriteConfig(file);
    Load();
    ASSERT_EQ(maps.size(), 2u);
    // The stored paths are kept as they were.
    EXPECT_EQ(maps[0]->strPath, u"D:\\ZR Exported Files\\Maps\\Erdgescho\u00df.bmp");
    // The stored name is lower case with a Windows separator. The lookup ignores case and returns
    // the spelling found on disk.
    EXPECT_EQ(MapPictureDiskPath(maps[1]->strPath), "Upper.BMP");
}

TEST_F(ConfigTest, ANewFileIsMadeAndTheDefaultsStand) {
    // No file exists yet. The load makes one and still returns 1, with no maps and the operation
    // time at its default of 3.
    ASSERT_EQ(Load(), 1);
    EXPECT_TRUE(std::filesystem::exists(work / "HOLLINCONFIG.DAT"));
    EXPECT_TRUE(maps.empty());
    EXPECT_TRUE(host.added.empty());
    EXPECT_EQ(settings.GetOperationTime(), 3u);
    ASSERT_EQ(Save(), 1);
    // With no maps the saved file is just a header and a layout, 16 + 72 = 88 bytes, with division
    // 1, no selected canvas and no maps on the canvases.
    ConfigBytes expected;
    expected.Header(0);
    expected.Layout(1, -1, {});
    EXPECT_EQ(ReadConfig(), expected.bytes);
}

TEST_F(ConfigTest, AFileHeldByAnotherHolderLeavesTheDefaultsAndIsNotWritten) {
    ConfigBytes file;
    file.Header(1, 3, 15, 100);
    file.Map({u"A", Picture("a.bmp"), u"bmp", 400, 300, {}});
    file.Layout(1, -1, {});
    WriteConfig(file);
    win::CLockedFile other;
    ASSERT_EQ(other.Open("HOLLINCONFIG.DAT", win::CLockedFile::Access::ReadWriteLocked),
              win::CLockedFile::OpenResult::Opened);
    // Cleared first so that the code checked after the load is the load's own. Load returns 1 here
    // too, so the last error is what tells that the file could not be opened.
    win::SetLastError(0);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(maps.empty());
    // The file says 15. The default 3 shows that nothing was read from it.
    EXPECT_EQ(settings.GetOperationTime(), 3u);
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(ReadConfig(), file.bytes);
}

TEST_F(ConfigTest, AFailedWriteKeepsTheOldFileAndSetsTheLastError) {
    ConfigBytes file;
    file.Header(1);
    file.Map({u"A", Picture("a.bmp"), u"bmp", 400, 300, {}});
    file.Layout(1, -1, {});
    WriteConfig(file);
    Load();
    // Each added map has no icons, so the save needs 16 + 4 * 1064 + 72 = 4344 bytes. The limit of
    // 2000 lies above the old file's 1152 and below that, so the write fails partway.
    for (int i = 0; i < 3; ++i) maps.push_back(std::make_unique<S_HOLLIN_INFO>());
    win::SetLastError(0);
    {
        testutil::FileSizeLimit limit(2000);
        EXPECT_EQ(Save(), 0);
    }
    EXPECT_EQ(win::GetLastError(), win::ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadConfig(), file.bytes);
}

// Damaged or odd files: the maps before the damage load, and the canvases
// get only maps that are there.
TEST_F(ConfigTest, DamagedFilesKeepWhatCameBeforeTheDamage) {
    const MapBytes a{u"A", Picture("a.bmp"), u"bmp", 400, 300, {Camera(u"Door", u"Lobby", 1, 0, 10, 10)}};
    const MapBytes b{u"B", Picture("b.bmp"), u"bmp", 400, 300, {}};
    // One row of the table: a way to build the file and what one load of it must give. The lambdas
    // hold a and b by reference, so both must outlive the table.
    struct Case {
        const char* what;
        std::function<ConfigBytes()> write;
        size_t maps;
        std::vector<std::pair<int, int>> attached;
        int division;
        int selected;
        bool damaged;  // the last error tells of it
    };
    const std::vector<Case> cases{
        {"cut inside the second map",
         [&] {
             ConfigBytes f;
             f.Header(2);
             f.Map(a);
             f.Map(b);
             // The cut falls 500 bytes into B, so A loads and no layout is read. The host then
             // gets the defaults, division 1 and canvas -1.
             f.bytes.resize(16 + 1064 + 384 + 500);
             return f;
         },
         1,
         {},
         1,
         -1,
         true},
        {"cut inside the layout: its whole words count",
         [&] {
             ConfigBytes f;
             f.Header(1);
             f.Map(a);
             f.Layout(4, 0, {0, 0});
             // Of the layout's 72 bytes 62 remain: 15 whole words and 2 loose bytes. These words
             // are the division, the selected canvas and 13 canvas words, so both filled canvases
             // survive.
             f.bytes.resize(f.bytes.size() - 10);
             return f;
         },
         1,
         {{0, 0}, {1, 0}},
         4,
         0,
         true},
        {"a map count above 16 reads 16",
         [&] {
             ConfigBytes f;
             // The file holds 16 records, so the layout is found right after the sixteenth if the
             // count is cut to 16. This is not reported as damage.
             f.Header(40);
             for (int i = 0; i < 16; ++i) f.Map(b);
             f.Layout(16, 0, {15, 0});
             return f;
         },
         16,
         {{0, 15}, {1, 0}},
         16,
         0,
         false},
        {"layout words outside the list show empty canvases",
         [&] {
             ConfigBytes f;
             f.Header(1);
             f.Map(a);
             // The list has one map, so 0 is the sole valid word here. The -7, the 5, the 16 and
             // the largest int leave their canvases empty without stopping the read: canvas 5
             // still gets its map.
             f.Layout(9, 3, {0, 5, -7, 16, 0x7FFFFFFF, 0});
             return f;
         },
         1,
         {{0, 0}, {5, 0}},
         9,
         3,
         false},
        {"an unknown division opens as 16, an unknown canvas as none",
         [&] {
             ConfigBytes f;
             f.Header(1);
             f.Map(a);
             f.Layout(7, 99, {0});
             return f;
         },
         1,
         {{0, 0}},
         16,
         -1,
         false},
        {"an empty file", [&] { return ConfigBytes{}; }, 0, {}, 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(c.write());
        CHollinConfigFile file;
        RecordingHost recorded;
        HollinMapList loaded;
        CHollinSettings stored;
        // Cleared in each round, so an error from one damaged file does not count for the next.
        win::SetLastError(0);
        ASSERT_EQ(file.Load(tree.get(), recorded, loaded, stored), 1);
        EXPECT_EQ(loaded.size(), c.maps);
        EXPECT_EQ(recorded.attached, c.attached);
        EXPECT_EQ(recorded.division, c.division);
        EXPECT_EQ(recorded.selected, c.selected);
        EXPECT_EQ(win::GetLastError() != 0, c.damaged);
    }
}

TEST_F(ConfigTest, TextsWithoutTheirZeroAreCutAtTheirArray) {
    // 260, 4 and 32 characters fill the map name, type and icon name arrays to the last place,
    // with no room for a zero. Reading must stop at the array's end, or the next field's text
    // would be joined on.
    MapBytes full{std::u16string(260, u'N'),
                  Picture("a.bmp"),
                  u"bmpx",
                  400,
                  300,
                  {Camera(std::u16string(32, u'C').c_str(), u"Lobby", 1, 0, 10, 10)}};
    ConfigBytes file;
    file.Header(1);
    file.Map(full);
    file.Layout(1, -1, {});
    WriteConfig(file);
    Load();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->strName, std::u16string(260, u'N'));
    EXPECT_EQ(maps[0]->strPath, Picture("a.bmp"));
    EXPECT_EQ(maps[0]->strType, u"bmpx");
    ASSERT_EQ(maps[0]->icons.size(), 1u);
    EXPECT_EQ(maps[0]->icons[0]->strName, std::u16string(32, u'C'));
    EXPECT_EQ(maps[0]->icons[0]->strSite, u"Lobby");
}

}  // namespace
