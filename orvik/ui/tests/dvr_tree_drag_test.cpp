// Dragging cameras from the site tree onto display tiles and off the display.
#include <QTimer>
#include <gtest/gtest.h>

#include "orvik/ui/tests/dvr_tree_rig.h"

namespace {

using namespace treetest;

struct DragFixture : ::testing::Test {
    TreeRig r;
    // Binds into r's store, so r has to stay declared above it.
    orvik::CTileMap& tiles = r.store.GetTileMap();

    // Build comes first because it sets the split, page and tile layout that the assignments stand
    // on. Tiles 2 and 3 stay empty for the tests that need a free target.
    void SetUp() override {
        r.Build();
        // Tile 0 shows North's camera 1, tile 1 its camera 2; each has its play-table row.
        tiles.AssignCameraToTile(0, 0, NORTH);
        tiles.AssignCameraToTile(1, 1, NORTH);
        r.app.block.table.channel[0].firstTime = 100;
        r.app.block.table.channel[1].firstTime = 200;
        // Tile 2 has no camera, yet its row is filled, so that a later zero shows the row was
        // emptied.
        r.app.block.table.channel[2].firstTime = 300;
    }
    // Gives (site, camera), the reverse of the camera, site order AssignCameraToTile takes.
    // Cameras count from 0, and an empty tile reads (-1, -1).
    std::pair<int, int> Tile(int tile) const {
        TILE_MAP_ENTRY e{};
        tiles.GetTileEntry(tile, &e);
        return {e.site, e.camera};
    }
    // n counts from 1 as the labels do, so Cam(1) is camera 0. A label that is not in the tree
    // gives null.
    HTREEITEM Cam(int n) const { return r.At({"Depot", "North", "Cameras", ("Cam " + std::to_string(n)).c_str()}); }
    // A tree point over the display's tile at screen position (0..3 of four tiles).
    win::POINT OverTile(int position) {
        const win::RECT t = tiles.GetTileRect(position);
        return r.DisplayPointInTree((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    }
    // firstTime is only a mark here: it tells which row has moved to which tile.
    int Row(int tile) const { return r.app.block.table.channel[tile].firstTime; }
};

TEST_F(DragFixture, ACameraOntoATileOfAnotherSwapsBothTilesAndTheirRows) {
    r.Drag(Cam(1), OverTile(1));
    EXPECT_FALSE(r.tree.IsDragging());
    EXPECT_EQ(Tile(1), std::make_pair(NORTH, 0));
    EXPECT_EQ(Tile(0), std::make_pair(NORTH, 1));
    EXPECT_EQ(Row(0), 200);
    EXPECT_EQ(Row(1), 100);
    EXPECT_EQ(tiles.GetSelectedTile(), 1);
    EXPECT_EQ(tiles.GetSelectedCamera(), 0);
    EXPECT_EQ(tiles.IsDisplayEnabled(), 1);
    EXPECT_TRUE(r.frame.Called("RefreshViewSelection 0"));
    // The two rows changed places, so the table as a whole is kept, unlike when a folder is
    // dropped on a tile.
    EXPECT_FALSE(r.frame.Called("ClearPlayTable"));

    // Onto an empty tile: the camera moves there, the target's row is emptied.
    r.Drag(Cam(3), OverTile(2));
    EXPECT_EQ(Tile(2), std::make_pair(NORTH, 2));
    EXPECT_EQ(Row(2), 0);
}

TEST_F(DragFixture, OntoItselfOrItsOwnChildrenNothingChanges) {
    r.tree.Expand(Cam(1), ui::TVE_EXPAND);
    for (HTREEITEM target : {Cam(1), r.Child(Cam(1), "704 x 480")}) {
        r.Drag(Cam(1), r.OnItem(target));
        EXPECT_FALSE(r.tree.IsDragging());
        EXPECT_EQ(Tile(0), std::make_pair(NORTH, 0));
        EXPECT_EQ(Tile(1), std::make_pair(NORTH, 1));
        // The recorded calls are not cleared between the passes, so the second pass checks the
        // first one again.
        EXPECT_FALSE(r.frame.Called("RefreshViewSelection 0"));
    }
}

TEST_F(DragFixture, ReleasedOverAnotherTreeItemTheCameraLeavesTheTiles) {
    r.tree.SelectItem(Cam(2));  // a drag selects the item first (and opens its parents)
    // Cam 2 stands on tile 1, so the camera that is about to leave is also the selected one.
    tiles.SelectTile(1);
    r.Drag(Cam(2), r.OnItem(r.At({"Gate"})));
    EXPECT_EQ(Tile(1), std::make_pair(-1, -1));
    EXPECT_EQ(Tile(0), std::make_pair(NORTH, 0));
    EXPECT_TRUE(r.frame.Called("SelectViewTile -1 1"));  // it was the selected camera
    EXPECT_TRUE(r.frame.Called("ApplySplitLayout"));
}

TEST_F(DragFixture, TheCamerasFolderOutsideTheDisplayRemovesEveryCameraOfTheSite) {
    // Gate's camera is the control: only North's tiles may be emptied.
    tiles.AssignCameraToTile(3, 0, GATE);
    // x 270 lies between the tree's right edge at 263 and the display's left edge at 280; y 450 is
    // under the display's height of 300.
    r.Drag(r.At({"Depot", "North", "Cameras"}), win::POINT{270, 450});  // beside the tree, below the display
    EXPECT_EQ(Tile(0), std::make_pair(-1, -1));
    EXPECT_EQ(Tile(1), std::make_pair(-1, -1));
    EXPECT_EQ(Tile(3), std::make_pair(GATE, 0));
}

TEST_F(DragFixture, TheCamerasFolderOntoATileFillsTheSitesCamerasFromThere) {
    // Gate has two cameras, so counting from tile 2 they take tiles 2 and 3.
    r.Drag(r.At({"Gate", "Cameras"}), OverTile(2));
    EXPECT_EQ(Tile(2), std::make_pair(GATE, 0));
    EXPECT_EQ(Tile(3), std::make_pair(GATE, 1));
    EXPECT_TRUE(r.frame.Called("ClearPlayTable"));
}

TEST_F(DragFixture, OnlyCameraItemsOfConnectedSitesAreDropped) {
    // A site item or group starts no drag.
    for (HTREEITEM item : {r.At({"Depot", "North"}), r.At({"Depot"}), r.At({"Depot", "North", "Sensor In"})}) {
        // The attempts in this test all aim at tile 3, which starts empty, so the one check at the
        // end covers them.
        r.Drag(item, OverTile(3));
        EXPECT_FALSE(r.tree.IsDragging());
    }
    // In search mode a camera the user may not view stays where it is.
    r.flags.m_nScreenMode = orvik::SCREEN_PLAYBACK;
    r.store.GetSiteInfo(NORTH)->nUserLevel = 1;
    r.Drag(Cam(3), OverTile(3));
    // Back to live mode, so that the next refusal comes from the lost connection and not from the
    // lowered user level.
    r.flags.m_nScreenMode = orvik::SCREEN_LIVE;
    // Disconnected meanwhile: nothing either.
    r.tree.BeginDragItem(Cam(4), r.OnItem(Cam(4)));
    // The state has to change between the start and the release. Drag runs the whole gesture in
    // one call, so the release is sent by hand below.
    r.store.SetConnectState(NORTH, 0);
    const win::POINT p = OverTile(3);
    r.tree.SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(static_cast<ui::WORD>(p.x), static_cast<ui::WORD>(p.y)));
    EXPECT_EQ(Tile(3), std::make_pair(-1, -1));
}

TEST_F(DragFixture, ARightClickCancelsTheDrag) {
    r.tree.BeginDragItem(Cam(1), r.OnItem(Cam(1)));
    EXPECT_TRUE(r.tree.IsDragging());
    EXPECT_EQ(ui::CWnd::GetCapture(), &r.tree);
    r.tree.SendMessage(ui::WM_RBUTTONDOWN, 0, 0);
    EXPECT_FALSE(r.tree.IsDragging());
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
    const win::POINT p = OverTile(1);
    // If the drag were still on, this release would swap tiles 0 and 1.
    r.tree.SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(static_cast<ui::WORD>(p.x), static_cast<ui::WORD>(p.y)));
    EXPECT_EQ(Tile(0), std::make_pair(NORTH, 0));
}

TEST_F(DragFixture, TheOneTilePlaybackOfTheCameraMustEndFirst) {
    r.frame.engineState = 2;
    tiles.SetPlaybackTile(0, NORTH, 0);
    // The timer can fire only while events are processed, so the playback ends in time only if the
    // drop runs the event loop while it waits.
    QTimer::singleShot(100, [&] { tiles.ClearPlaybackTile(0); });
    r.Drag(Cam(1), OverTile(1));
    EXPECT_TRUE(r.frame.Called("StopEngine"));
    EXPECT_EQ(Tile(1), std::make_pair(NORTH, 0));

    // When it does not end, the drop changes nothing.
    tiles.SetPlaybackTile(1, NORTH, 0);
    // No timer clears the playback tile this time, so the camera, now on tile 1, still has it when
    // it is dropped on tile 0.
    r.Drag(Cam(1), OverTile(0));
    EXPECT_EQ(Tile(1), std::make_pair(NORTH, 0));
}

TEST_F(DragFixture, AboveTheTreeTheScrollTimerRuns) {
    r.tree.BeginDragItem(Cam(1), r.OnItem(Cam(1)));
    // The cast keeps the low 16 bits, so -20 travels as 65516 and is -20 again once read as a
    // signed value.
    r.tree.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MAKELPARAM(10, static_cast<ui::WORD>(-20)));
    EXPECT_EQ(r.tree.GetDropHilightItem(), nullptr);
    r.tree.SendMessage(
        ui::WM_MOUSEMOVE, 0,
        ui::MAKELPARAM(static_cast<ui::WORD>(r.OnItem(Cam(2)).x), static_cast<ui::WORD>(r.OnItem(Cam(2)).y)));
    EXPECT_EQ(r.tree.GetDropHilightItem(), Cam(2));
    r.tree.SendMessage(ui::WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(r.tree.GetDropHilightItem(), nullptr);
}

}  // namespace
