#include "orvik/core/tile_map.h"
#include "orvik/core/site_records.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <thread>

using namespace orvik;

namespace {

struct FakeSite {
    std::u16string name;
    int userLevel = 1;
    int channels = 4;
    uint32_t mask = 0;
    bool canSearch = true;
    std::array<TileCameraFacts, MAX_CAMERAS> cameras{};
};

class FakeHost : public ITileMapHost {
public:
    std::vector<FakeSite> sites;
    std::map<std::u16string, std::vector<TileLayoutSlot>> layouts;
    std::vector<std::pair<int, int>> outputChanges;
    int saves = 0;
    int currentSite = -1;

    FakeSite& Add(const std::u16string& name, int channels, int userLevel = 1) {
        FakeSite s;
        s.name = name;
        s.channels = channels;
        s.userLevel = userLevel;
        for (int c = 0; c < MAX_CAMERAS; ++c) {
            std::snprintf(s.cameras[c].name, sizeof s.cameras[c].name, "Cam %d", c);
            for (size_t i = 0; i < name.size() && i < 32; ++i) s.cameras[c].siteName[i] = name[i];
        }
        sites.push_back(s);
        return sites.back();
    }

    int GetSiteCount() const override { return static_cast<int>(sites.size()); }
    int GetUserLevel(int site) const override { return sites.at(site).userLevel; }
    int GetChannelCount(int site) const override { return sites.at(site).channels; }
    bool GetCameraFacts(int site, int camera, TileCameraFacts* out) const override {
        if (site < 0 || site >= GetSiteCount() || camera < 0 || camera >= MAX_CAMERAS) return false;
        *out = sites[site].cameras[camera];
        return true;
    }
    uint32_t GetMappedCameraMask(int site) const override { return sites.at(site).mask; }
    void SetMappedCameraMask(int site, uint32_t mask) override { sites.at(site).mask = mask; }
    int FindSiteByName(const std::u16string& name) const override {
        for (size_t i = 0; i < sites.size(); ++i)
            if (sites[i].name == name) return static_cast<int>(i);
        return -1;
    }
    int GetCurrentSite() const override { return currentSite; }
    bool CanSearchSite(int site) const override { return sites.at(site).canSearch; }
    bool ReadLayout(const std::u16string& name, std::vector<TileLayoutSlot>* slots) const override {
        auto it = layouts.find(name);
        if (it == layouts.end()) return false;
        *slots = it->second;
        return true;
    }
    void WriteLayout(const std::u16string& name, const std::vector<TileLayoutSlot>& slots) override {
        layouts[name] = slots;
    }
    void SaveSiteList() override { ++saves; }
    void OnOutputTileState(int index, int state) override { outputChanges.emplace_back(index, state); }
};

struct TileMapFixture : testing::Test {
    FakeHost host;
    std::recursive_mutex lock;
    CTileMap map{host, lock};

    TILE_MAP_ENTRY Entry(int tile) {
        TILE_MAP_ENTRY e{};
        EXPECT_TRUE(map.GetTileEntry(tile, &e));
        return e;
    }
};

int Width(const win::RECT& r) { return r.right - r.left; }
int Height(const win::RECT& r) { return r.bottom - r.top; }

}  // namespace

TEST_F(TileMapFixture, NormalizesSplits) {
    const std::pair<int, int> cases[] = {{1, 1},   {4, 4},   {6, 6},   {8, 8},  {9, 9},  {10, 10}, {16, 16},
                                         {25, 25}, {36, 36}, {64, 64}, {0, 16}, {2, 16}, {12, 16}, {-4, 16}};
    for (auto [in, out] : cases) {
        map.NormalizeSplit(in);
        EXPECT_EQ(map.GetSplitCount(), out) << in;
    }
}

TEST_F(TileMapFixture, GridSplitRectangles) {
    struct Case {
        int split, n, width, height;
    } cases[] = {{1, 1, 800, 600},   {4, 2, 801, 601},  {9, 3, 601, 451},   {16, 4, 803, 603},
                 {25, 5, 1003, 757}, {36, 6, 999, 751}, {64, 8, 1023, 767}, {16, 4, 3, 2}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.split << " in " << tc.width << "x" << tc.height);
        map.NormalizeSplit(tc.split);
        map.SetViewRect(100, 50, 100 + tc.width, 50 + tc.height);
        const int Wp = (tc.width / tc.n) * tc.n + 1, Hp = (tc.height / tc.n) * tc.n + 1;
        const int cw = Wp / tc.n, ch = Hp / tc.n;
        for (int i = 0; i < tc.split; ++i) {
            const win::RECT r = map.GetTileRect(i);
            EXPECT_EQ(r.left, ((i % tc.n) * Wp) / tc.n + 1) << i;  // view-relative, origin (1, 1)
            EXPECT_EQ(r.top, ((i / tc.n) * Hp) / tc.n + 1) << i;
            EXPECT_EQ(Width(r), cw - 2) << i;
            EXPECT_EQ(Height(r), ch - 2) << i;
        }
        for (int i = tc.split; i < TILE_COUNT; ++i) {
            const win::RECT r = map.GetTileRect(i);
            EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0) << i;
        }
        const win::RECT f = map.GetTileAreaFrame();
        const win::RECT last = map.GetTileRect(tc.split - 1);
        EXPECT_EQ(f.left, 0);
        EXPECT_EQ(f.top, 0);
        EXPECT_EQ(f.right, last.right + 1);
        EXPECT_EQ(f.bottom, last.bottom + 1);
    }
    EXPECT_EQ(map.GetViewRect().left, 0);
    EXPECT_EQ(map.GetAbsoluteViewRect().left, 100);
}

TEST_F(TileMapFixture, MergedTileSplitRectangles) {
    struct Rect {
        int left, top, right, bottom;
    };
    struct Case {
        int split, width, height;
        std::vector<Rect> tiles;
    } cases[] = {
        // 3 x 3 cells of 200 x 150 (601 x 451): tile 0 covers cells 0, 1, 3, 4.
        {6,
         601,
         451,
         {{1, 1, 399, 299},
          {401, 1, 599, 149},
          {401, 151, 599, 299},
          {1, 301, 199, 449},
          {201, 301, 399, 449},
          {401, 301, 599, 449}}},
        // an odd size: W' = 601, H' = 451 as well
        {6,
         602,
         452,
         {{1, 1, 399, 299},
          {401, 1, 599, 149},
          {401, 151, 599, 299},
          {1, 301, 199, 449},
          {201, 301, 399, 449},
          {401, 301, 599, 449}}},
        // 4 x 4 cells of 100 x 75 (401 x 301): tile 0 the 3 x 3 block
        {8,
         401,
         301,
         {{1, 1, 299, 224},
          {301, 1, 399, 74},
          {301, 76, 399, 149},
          {301, 151, 399, 224},
          {1, 226, 99, 299},
          {101, 226, 199, 299},
          {201, 226, 299, 299},
          {301, 226, 399, 299}}},
        {10,
         401,
         301,
         {{1, 1, 199, 149},
          {201, 1, 399, 149},
          {1, 151, 99, 224},
          {101, 151, 199, 224},
          {201, 151, 299, 224},
          {301, 151, 399, 224},
          {1, 226, 99, 299},
          {101, 226, 199, 299},
          {201, 226, 299, 299},
          {301, 226, 399, 299}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.split << " in " << tc.width << "x" << tc.height);
        map.NormalizeSplit(tc.split);
        map.SetViewRect(0, 0, tc.width, tc.height);
        for (size_t i = 0; i < tc.tiles.size(); ++i) {
            const win::RECT r = map.GetTileRect(static_cast<int>(i));
            EXPECT_EQ(r.left, tc.tiles[i].left) << i;
            EXPECT_EQ(r.top, tc.tiles[i].top) << i;
            EXPECT_EQ(r.right, tc.tiles[i].right) << i;
            EXPECT_EQ(r.bottom, tc.tiles[i].bottom) << i;
        }
        EXPECT_EQ(map.GetTileRect(static_cast<int>(tc.tiles.size())).right, 0);
        const win::RECT f = map.GetTileAreaFrame();
        EXPECT_EQ(f.left, 0);
        EXPECT_EQ(f.top, 0);
        EXPECT_EQ(f.right, tc.tiles.back().right + 1);
        EXPECT_EQ(f.bottom, tc.tiles.back().bottom + 1);
    }
}

TEST_F(TileMapFixture, RemoteSetupModeShiftsTheOrigin) {
    struct Case {
        int split, dx, dy;
    } cases[] = {{1, 0, 0},  {4, 0, 0},  {9, 0, 1}, {25, 0, 1}, {16, 1, 1},
                 {64, 1, 1}, {36, 1, 2}, {6, 2, 2}, {8, 2, 2},  {10, 2, 2}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.split);
        map.SetViewMode(0, 0);
        map.NormalizeSplit(tc.split);
        map.SetViewRect(0, 0, 641, 481);
        const win::RECT live = map.GetTileRect(0);
        EXPECT_EQ(live.left, 1);
        EXPECT_EQ(live.top, 1);
        map.SetViewMode(2, 0);
        map.CalcTileLayout();
        const win::RECT setup = map.GetTileRect(0);
        EXPECT_EQ(setup.left, tc.dx);
        EXPECT_EQ(setup.top, tc.dy);
        EXPECT_EQ(Width(setup), Width(live));
    }
}

TEST_F(TileMapFixture, PagesWrapAfterTheLastTile) {
    struct Case {
        int split, page;
        int first;
        std::vector<int> visible;  // ranges [from, to]
    } cases[] = {
        {16, 1, 0, {0, 15}},          {16, 4, 48, {48, 63}},      {36, 1, 0, {0, 35}}, {36, 2, 36, {36, 63, 0, 7}},
        {25, 3, 50, {50, 63, 0, 10}}, {9, 8, 63, {63, 63, 0, 7}}, {64, 1, 0, {0, 63}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.split << " page " << tc.page);
        map.NormalizeSplit(tc.split);
        map.SetPage(tc.page);
        ASSERT_EQ(map.GetPage(), tc.page);
        ASSERT_EQ(map.GetFirstTile(), tc.first);
        for (int t = 0; t < TILE_COUNT; ++t) {
            bool expected = false;
            for (size_t r = 0; r < tc.visible.size(); r += 2) expected |= t >= tc.visible[r] && t <= tc.visible[r + 1];
            EXPECT_EQ(map.IsTileVisible(t), expected) << t;
        }
    }
    map.NormalizeSplit(4);
    map.SetPage(16);
    map.GoToTile(62);
    EXPECT_EQ(map.GetFirstTile(), 60);
    EXPECT_EQ(map.TileToScreenIndex(2), 6);
    EXPECT_EQ(map.TileToScreenIndex(61), 1);
    EXPECT_EQ(map.TileToScreenIndex(64), -1);

    map.NormalizeSplit(36);
    map.GoToTile(40);
    EXPECT_EQ(map.GetPage(), 2);
    EXPECT_EQ(map.GetFirstTile(), 36);
    EXPECT_EQ(map.GetSelectedTile(), 40);
    EXPECT_EQ(map.GetPrevSelectedTile(), 62);
    EXPECT_TRUE(map.IsTileVisible(5));
    EXPECT_EQ(map.TileToScreenIndex(5), 33);
}

TEST_F(TileMapFixture, AssigningAShownCameraSwapsTiles) {
    host.Add(u"alpha", 4);
    host.Add(u"beta", 8);
    EXPECT_EQ(map.AssignCameraToTile(0, 1, 0), -1);
    EXPECT_EQ(map.AssignCameraToTile(5, 2, 1), -1);
    EXPECT_EQ(host.sites[0].mask, 0x2u);
    EXPECT_EQ(host.sites[1].mask, 0x4u);
    map.SetKeyFrameSeen(0, 1);
    map.SetKeyFrameSeen(5, 1);

    EXPECT_EQ(map.AssignCameraToTile(0, 2, 1), 5);  // shown in 5: the two tiles swap
    EXPECT_EQ(Entry(0).site, 1);
    EXPECT_EQ(Entry(0).camera, 2);
    EXPECT_EQ(Entry(5).site, 0);
    EXPECT_EQ(Entry(5).camera, 1);
    EXPECT_EQ(map.FindTile(1, 2), 0);
    EXPECT_EQ(host.sites[0].mask, 0x2u);  // both still shown
    EXPECT_EQ(host.sites[1].mask, 0x4u);
    EXPECT_EQ(map.GetKeyFrameSeen(0), 0u);
    EXPECT_EQ(map.GetKeyFrameSeen(5), 0u);

    // Replacing a camera takes it out of its own site's mask.
    EXPECT_EQ(map.AssignCameraToTile(5, 3, 1), -1);
    EXPECT_EQ(host.sites[0].mask, 0u);
    EXPECT_EQ(host.sites[1].mask, 0xCu);

    // A whole site from a tile on, cut at the last tile.
    EXPECT_EQ(map.AssignCameraToTile(60, -1, 1), -1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(map.FindTile(1, c), 60 + c) << c;  // 2 and 3 swapped in
    EXPECT_EQ(map.FindTile(1, 4), -1);
    EXPECT_EQ(Entry(0).site, -1);  // swapped with the empty tile 60 held
    EXPECT_EQ(host.sites[1].mask, 0xFu);

    // Bad arguments change nothing.
    EXPECT_EQ(map.AssignCameraToTile(64, 0, 0), -1);
    EXPECT_EQ(map.AssignCameraToTile(0, 24, 0), -1);
    EXPECT_EQ(map.AssignCameraToTile(0, 0, 2), -1);  // no such site
    EXPECT_EQ(map.AssignCameraToTile(-1, 0, 0), -1);
    EXPECT_EQ(Entry(0).site, -1);
    EXPECT_GT(host.saves, 0);  // live mode saves every change
}

TEST_F(TileMapFixture, TileStatesFollowTheCamera) {
    auto& s = host.Add(u"alpha", 4);
    s.cameras[1].cameraOff = true;
    s.cameras[2].covert = true;
    host.Add(u"idle", 4, 0);
    struct Case {
        int tile, camera, site, state;
    } cases[] = {{0, 0, 0, 3}, {1, 1, 0, 1}, {2, 2, 0, 2}, {3, 0, 1, 0}};
    for (const auto& tc : cases) {
        map.AssignCameraToTile(tc.tile, tc.camera, tc.site);
        EXPECT_EQ(map.GetTileState(tc.tile), tc.state) << tc.tile;
    }
    EXPECT_EQ(map.FindPlayingTile(0, 0), 0);
    EXPECT_EQ(map.FindPlayingTile(0, 1), 1);   // camera off still counts
    EXPECT_EQ(map.FindPlayingTile(0, 2), -1);  // covert
    EXPECT_EQ(map.FindPlayingTile(1, 0), -1);  // state 0
    EXPECT_EQ(map.FindPlayingTile(-1, 0), -1);
    EXPECT_EQ(map.GetTileState(64), 0);

    map.ResetSiteTiles(0);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(map.GetTileState(t), 0) << t;
    EXPECT_EQ(map.FindTile(0, 0), 0);  // the assignment stays
}

TEST_F(TileMapFixture, RemovingACameraClearsOnlyItsBit) {
    for (int i = 0; i < 6; ++i) host.Add(std::u16string(u"site") + char16_t(u'0' + i), 8);
    map.AssignCameraToTile(9, 2, 5);
    map.AssignCameraToTile(10, 3, 5);
    map.AssignCameraToTile(11, 2, 4);
    EXPECT_EQ(map.RemoveCameraFromTiles(2, 5), 1);
    EXPECT_EQ(host.sites[5].mask, 0x8u);
    EXPECT_EQ(host.sites[4].mask, 0x4u);
    EXPECT_EQ(Entry(9).site, -1);
    EXPECT_EQ(Entry(9).state, 0);
    EXPECT_EQ(map.RemoveCameraFromTiles(2, 5), 0);
    EXPECT_EQ(map.RemoveCameraFromTiles(-1, 5), 1);
    EXPECT_EQ(host.sites[5].mask, 0u);
    EXPECT_EQ(map.FindTile(4, 2), 11);
    EXPECT_EQ(map.RemoveCameraFromTiles(0, 300), 0);
    EXPECT_EQ(map.RemoveCameraFromTiles(30, 1), 0);
}

TEST_F(TileMapFixture, LayoutsSaveAndLoad) {
    host.Add(u"alpha", 4);
    host.Add(u"beta", 4);
    map.AssignCameraToTile(3, 1, 0);
    map.AssignCameraToTile(7, 0, 1);
    ASSERT_EQ(host.layouts.count(u"split_16"), 1u);
    const auto& saved = host.layouts[u"split_16"];
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].tile, 3);
    EXPECT_EQ(saved[0].site, u"alpha");
    EXPECT_EQ(saved[0].camera, 1);
    EXPECT_EQ(saved[1].tile, 7);
    EXPECT_EQ(saved[1].site, u"beta");

    // Slots for unknown sites, out-of-range values and cameras a logged-in
    // site does not have are skipped.
    host.layouts[u"split_16"] = {{3, u"alpha", 1},  {7, u"beta", 0},    {8, u"gone", 0},  {9, u"alpha", 8},
                                 {70, u"alpha", 2}, {10, u"alpha", 30}, {11, u"alpha", 1}};
    map.LoadSplitLayout(16);
    EXPECT_EQ(map.FindTile(0, 1), 3);
    EXPECT_EQ(map.FindTile(1, 0), 7);
    for (int t : {8, 9, 10, 11}) EXPECT_EQ(Entry(t).site, -1) << t;
    EXPECT_EQ(map.GetTileState(3), 3);

    host.layouts[u"split_16"] = {};
    map.LoadSplitLayout(16);
    EXPECT_EQ(Entry(3).site, -1);
    EXPECT_EQ(host.sites[0].mask, 0u);
    EXPECT_EQ(host.sites[1].mask, 0u);
}

TEST_F(TileMapFixture, ScreenModesReplaceAndRestoreTheLiveMap) {
    auto& a = host.Add(u"alpha", 4);
    a.cameras[1].covert = true;
    host.Add(u"beta", 2).canSearch = false;
    map.AssignCameraToTile(20, 0, 1);
    map.AssignCameraToTile(21, 1, 0);
    host.currentSite = 0;

    map.SetViewMode(1, 1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(map.FindTile(0, c), c);
    EXPECT_EQ(map.GetTileState(0), 3);
    EXPECT_EQ(map.GetTileState(1), 2);
    EXPECT_EQ(Entry(20).site, -1);
    const int savesBefore = host.saves;
    map.AssignCameraToTile(5, 0, 1);  // not saved over the live layout in this mode
    EXPECT_EQ(host.saves, savesBefore);

    map.SetViewMode(1, 0);
    EXPECT_EQ(map.FindTile(1, 0), 20);
    EXPECT_EQ(map.GetTileState(20), 0);  // no search right for beta
    EXPECT_EQ(map.GetTileState(21), 2);  // covert camera of alpha

    map.SetViewMode(3, 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(map.GetTileState(c), 3) << c;
    EXPECT_EQ(map.GetViewMode(), 3);

    map.SetViewMode(0, 0);
    EXPECT_EQ(map.FindTile(1, 0), 20);
    EXPECT_EQ(map.FindTile(0, 1), 21);
    EXPECT_EQ(map.FindTile(0, 0), -1);
}

TEST_F(TileMapFixture, OsdRecordBytes) {
    auto& s = host.Add(u"Lager Nord", 4);
    s.cameras[0].secondDisplay = 1;
    s.cameras[0].audioChannel = 3;
    s.cameras[0].recording = 4;
    s.cameras[0].capability40 = true;
    std::strcpy(s.cameras[0].name, "Eingang");
    s.cameras[2].covert = true;
    map.AssignCameraToTile(0, 0, 0);
    map.AssignCameraToTile(1, 2, 0);
    map.SetPlaybackTile(0, 0, -1);
    EXPECT_EQ(map.GetPlaybackTile().camera, 0);

    tagOSDInfo osd;
    ASSERT_EQ(map.GetTileOsdInfo(0, &osd), 1);
    uint8_t bytes[104];
    std::memcpy(bytes, &osd, sizeof bytes);
    const uint8_t head[8] = {0, 1, 3, 4, 1, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, head, 8));
    EXPECT_STREQ(reinterpret_cast<char*>(bytes + 8), "Eingang");
    for (int i = 8 + 7; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << i;
    const char16_t site[] = u"Lager Nord";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(bytes[40 + 2 * i], site[i] & 0xFF) << i;  // little-endian UTF-16
        EXPECT_EQ(bytes[41 + 2 * i], site[i] >> 8) << i;
    }
    for (int i = 60; i < 104; ++i) EXPECT_EQ(bytes[i], 0) << i;

    ASSERT_EQ(map.GetTileOsdInfo(1, &osd), 1);
    EXPECT_EQ(osd.covert, 1);
    EXPECT_EQ(osd.playbackTile, 0);
    EXPECT_STREQ(osd.cameraText, "CH 03");

    // Long camera names are cut to 31 characters.
    std::memset(s.cameras[0].name, 'x', 32);
    ASSERT_EQ(map.GetTileOsdInfo(0, &osd), 1);
    EXPECT_EQ(strnlen(osd.cameraText, 32), 31u);

    EXPECT_EQ(map.GetTileOsdInfo(2, &osd), 0);  // empty tile
    EXPECT_EQ(map.GetTileOsdInfo(-1, &osd), 0);
    map.ClearPlaybackTile(1);
    EXPECT_EQ(map.GetPlaybackTile().tile, -1);
}

TEST_F(TileMapFixture, OutputShowsTheTilesAfterThePage) {
    host.Add(u"alpha", 16);
    for (int c = 0; c < 16; ++c) map.AssignCameraToTile(c, c, 0);
    map.AssignCameraToTile(40, 0, 0);  // swaps: camera 0 now in tile 40
    map.NormalizeSplit(16);
    map.SetPage(1);
    map.SetOutputEnabled(1);
    for (int k = 0; k < OUTPUT_PANE_COUNT; ++k) map.SetOutputPaneVisible(k, k < 30);
    map.BuildOutputMap();

    tagMWindowInfo info;
    map.GetOutputMap(&info);
    EXPECT_EQ(info.firstTile, 16);
    EXPECT_EQ(info.endTile, 64);
    EXPECT_EQ(info.entries[24].site, 0);  // tile 40
    EXPECT_EQ(info.entries[24].camera, 0);
    EXPECT_EQ(info.entries[0].site, -1);
    EXPECT_EQ(info.osd[24].siteName[0], u'a');
    EXPECT_EQ(info.osd[0].siteName[0], 0);
    EXPECT_EQ(map.TileToOutputIndex(40), 24);
    EXPECT_EQ(map.TileToOutputIndex(5), -1);   // on the page
    EXPECT_EQ(map.TileToOutputIndex(50), -1);  // pane 34 not shown
    EXPECT_EQ(map.FindOutputIndex(0, 0), 24);
    EXPECT_EQ(map.GetOutputChannelMask(0), 0x1u);

    host.outputChanges.clear();
    map.SetTileState(40, 7);
    map.SetTileState(40, 7);  // unchanged: told once
    map.SetTileState(3, 0);   // not on the output
    ASSERT_EQ(host.outputChanges.size(), 1u);
    EXPECT_EQ(host.outputChanges[0], std::make_pair(24, 7));

    // Page 4 of 16: the output wraps to tiles 0 to 35... until the page.
    map.SetPage(4);
    map.BuildOutputMap();
    map.GetOutputMap(&info);
    EXPECT_EQ(info.firstTile, 0);
    EXPECT_EQ(info.endTile, 112);
    EXPECT_EQ(info.entries[1].camera, 1);
    EXPECT_EQ(map.TileToOutputIndex(1), 1);

    map.SetOutputEnabled(0);
    EXPECT_EQ(map.TileToOutputIndex(1), -1);
}

TEST_F(TileMapFixture, ActiveTilesNeedVisibilityDisplayAndPicture) {
    host.Add(u"alpha", 4);
    map.AssignCameraToTile(2, 0, 0);
    map.SetPage(1);
    struct Case {
        bool display, keyFrame;
        int checkDisplay, skip, active;
    } cases[] = {{false, false, 0, 0, 1},
                 {false, true, 1, 0, 0},
                 {true, false, 1, 1, 1},
                 {true, false, 1, 0, 0},
                 {true, true, 1, 0, 1}};
    for (const auto& tc : cases) {
        map.SetDisplayEnabled(tc.display);
        map.SetKeyFrameSeen(2, tc.keyFrame);
        EXPECT_EQ(map.IsTileActive(2, tc.checkDisplay, tc.skip), tc.active);
    }
    EXPECT_EQ(map.IsTileActive(20, 0, 0), 0);  // not on the page
    EXPECT_EQ(map.IsTileActive(-1, 0, 0), 0);
    map.ClearVisibleTileFlags();
    EXPECT_EQ(map.GetKeyFrameSeen(2), 0u);
    EXPECT_EQ(map.GetChannelMask(0, 1), 0x1u);
    EXPECT_EQ(map.GetChannelMask(-1, 0), 0u);
}

TEST_F(TileMapFixture, ConcurrentPlacementLosesNothing) {
    for (int i = 0; i < 4; ++i) host.Add(std::u16string(u"s") + char16_t(u'0' + i), 16);
    for (int s = 0; s < 4; ++s)
        for (int c = 0; c < 16; ++c) map.AssignCameraToTile(s * 16 + c, c, s);

    // Writers shuffle cameras between tiles and set states while a reader
    // checks that every camera stays shown exactly once.
    std::atomic<bool> failed{false};
    auto writer = [&](int seed) {
        unsigned x = static_cast<unsigned>(seed);
        for (int i = 0; i < 2000; ++i) {
            x = x * 1103515245u + 12345u;
            map.AssignCameraToTile(static_cast<int>((x >> 8) % 64), static_cast<int>((x >> 16) % 16),
                                   static_cast<int>((x >> 24) % 4));
            map.SetTileState(static_cast<int>((x >> 4) % 64), 3);
        }
    };
    auto reader = [&] {
        for (int i = 0; i < 300 && !failed; ++i) {
            std::lock_guard<std::recursive_mutex> g(lock);  // a consistent snapshot
            int count[4][16] = {};
            for (int t = 0; t < TILE_COUNT; ++t) {
                TILE_MAP_ENTRY e;
                map.GetTileEntry(t, &e);
                if (e.site < 0 || e.site >= 4 || e.camera < 0 || e.camera >= 16) failed = true;
                else ++count[e.site][e.camera];
            }
            for (auto& row : count)
                for (int c : row)
                    if (c != 1) failed = true;
        }
    };
    std::thread w1(writer, 1), w2(writer, 2), r(reader);
    w1.join();
    w2.join();
    r.join();
    EXPECT_FALSE(failed);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(host.sites[s].mask, 0xFFFFu) << s;
}
