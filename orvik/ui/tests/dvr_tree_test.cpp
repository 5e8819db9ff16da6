// The site tree's shape, its state updates, expansion and selection.
#include <cstring>
#include <thread>

#include <QApplication>
#include <gtest/gtest.h>

#include "imports/yarrik/common_api.h"
#include "orvik/ui/tests/dvr_tree_rig.h"
#include "platform/ui/gui_thread.h"

namespace {

using namespace treetest;
using orvik::CDVRTree;

// Builds a list that can be compared with Texts in one go, so that order and number count as well
// as the wording.
std::vector<QString> Q(std::initializer_list<const char*> texts) {
    std::vector<QString> out;
    for (const char* t : texts) out.push_back(QString::fromUtf8(t));
    return out;
}

// Checks the freshly built tree three ways: by its texts, by each item's image and record, and by
// the handles through which later updates find the leaves.
TEST(DVRTree, ShapeOfGroupsSitesAndLeaves) {
    TreeRig r;
    r.Build();
    // Groups in list order ("None" has no item: its sites stand at the top).
    EXPECT_EQ(r.Texts(nullptr), Q({"Depot", "Spare", "Gate", "Yard"}));
    // South is listed although it is not connected; the login decides only about what stands below
    // a site.
    EXPECT_EQ(r.Texts(r.At({"Depot"})), Q({"North", "South"}));
    EXPECT_TRUE(r.Texts(r.At({"Spare"})).empty());
    EXPECT_EQ(r.Texts(r.At({"Depot", "North"})), Q({"Cameras", "Sensor In", "Relay Output"}));
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Cameras"})), Q({"Cam 1", "Cam 2", "Cam 3", "Cam 4"}));
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Sensor In"})), Q({"Sensor In 01", "Sensor In 02"}));
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Relay Output"})), Q({"Relay Output 01", "Relay Output 02"}));
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Cameras", "Cam 1"})),
              Q({"704 x 480", "30 FPS", "Normal", "Continuous", "None", "Off"}));
    // A site not logged in has empty folders.
    EXPECT_TRUE(r.Texts(r.At({"Depot", "South", "Cameras"})).empty());

    // One row for each sort of item: the image it shows and the three bytes of its record.
    struct Case {
        std::initializer_list<const char*> path;
        int image;
        // In these rows kind is 200 for a group, 0 for a site, 1 for a folder and 2 for what lies
        // below a folder. subKind tells cameras (1), sensors (2) and relays (4) apart. index
        // counts from 1 for the numbered leaves and is 0 elsewhere: "Cam 3" has 3, its leaf "30
        // FPS" has 0.
        uint8_t kind, subKind, index;
    };
    for (const Case& c :
         {Case{{"Depot"}, 1, 200, 0, 0}, Case{{"Depot", "North"}, 3, 0, 0, 0}, Case{{"Depot", "South"}, 2, 0, 0, 0},
          Case{{"Depot", "North", "Cameras"}, 4, 1, 1, 0}, Case{{"Depot", "North", "Sensor In"}, 21, 1, 2, 0},
          Case{{"Depot", "North", "Relay Output"}, 24, 1, 4, 0},
          Case{{"Depot", "North", "Cameras", "Cam 3"}, 5, 2, 1, 3},
          Case{{"Depot", "North", "Cameras", "Cam 3", "30 FPS"}, 9, 2, 0, 0},
          Case{{"Depot", "North", "Cameras", "Cam 3", "Continuous"}, 12, 2, 0, 0},
          Case{{"Depot", "North", "Sensor In", "Sensor In 02"}, 20, 2, 2, 2},
          Case{{"Depot", "North", "Relay Output", "Relay Output 01"}, 23, 2, 4, 1}}) {
        const HTREEITEM item = r.At(c.path);
        // Stops the test at a missing item, because the record below is read through it. The
        // message names the last step of the path.
        ASSERT_TRUE(item) << *(c.path.end() - 1);
        EXPECT_EQ(r.Image(item), c.image) << *(c.path.end() - 1);
        const TREE_ITEM_DATA* data = r.tree.GetItemRecord(item);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->kind, c.kind);
        EXPECT_EQ(data->subKind, c.subKind);
        EXPECT_EQ(data->index, c.index);
    }
    // The leaves' handles are kept in the status block.
    EXPECT_EQ(r.Status(NORTH).hCameraItem[2],
              reinterpret_cast<uintptr_t>(r.At({"Depot", "North", "Cameras", "Cam 3"})));
    // North has four cameras, so slot 4 is the first without a leaf and holds 0. Slots count from
    // 0, unlike the record's index: Cam 3 has slot 2 and index 3.
    EXPECT_EQ(r.Status(NORTH).hCameraItem[4], 0u);
    // Finders.
    EXPECT_EQ(r.tree.FindSiteItem(GATE), r.At({"Gate"}));
    EXPECT_EQ(r.tree.FindCameraItem(NORTH, 1), r.At({"Depot", "North", "Cameras", "Cam 2"}));
    EXPECT_EQ(r.tree.FindCameraItem(NORTH, 4), nullptr);
    // South has no camera leaves while it is not logged in, so even camera 0 is not found.
    EXPECT_EQ(r.tree.FindCameraItem(SOUTH, 0), nullptr);
}

// Each part changes the store first and then makes the call that carries the change to the tree;
// without that call the items keep their old look.
TEST(DVRTree, StatesLinksAndTheInformationLeaves) {
    TreeRig r;
    r.Build();
    orvik::SITE_STATUS_BLOCK& status = r.Status(NORTH);
    // States count from 0, so entry 1 belongs to "Sensor In 02" and output entry 0 to "Relay
    // Output 01".
    status.byInputState[1] = 1;
    status.byOutputState[0] = 1;
    // Bit n stands for number n + 1: 0x2 is bit 1 and gives "Alarm Out 02", 0x4 is bit 2 and gives
    // "Cam 3".
    status.Links[0] = {0x2, 0x4};  // output 2, camera 3
    status.Links[1] = {0x3, 0x6};  // two outputs, two cameras
    r.tree.SendMessage(orvik::WM_TREE_INPUTS_CHANGED, NORTH, 0);
    r.tree.SendMessage(orvik::WM_TREE_OUTPUTS_CHANGED, NORTH, 0);
    EXPECT_EQ(r.Image(r.At({"Depot", "North", "Sensor In", "Sensor In 02"})), CDVRTree::IMAGE_INPUT_ACTIVE);
    EXPECT_EQ(r.Image(r.At({"Depot", "North", "Relay Output", "Relay Output 01"})), CDVRTree::IMAGE_OUTPUT_ON);
    r.tree.UpdateSensorLinks(NORTH);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Sensor In", "Sensor In 01"})), Q({"Alarm Out 02", "Cam 3"}));
    // A mask of two outputs names none; a mask of two cameras gives no camera leaf.
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Sensor In", "Sensor In 02"})), Q({"None"}));

    // The cameras' settings, refreshed whole (flags 0) or by flag.
    orvik::SITE_INFO* info = r.store.GetSiteInfo(NORTH);
    orvik::CAMERA_INFO& cam = info->Camera[0];
    // Shown as "7.5 FPS", not as 8, once the leaf is refreshed.
    cam.byFrameRate = 8;
    cam.byEventState = 5;
    // Two outputs in one mask, so the leaf stays at "None" even after the full refresh.
    cam.dwAlarmOutMask = 0x3;
    cam.byAudioChannel = 2;
    cam.byCovert = 1;
    // Only the recording leaf follows the flag: it turns to "No Recording", while "30 FPS" and
    // "Off" remain although the values behind them have changed. The camera's own label does
    // change, to "CH 01", because byCovert is now set.
    r.tree.UpdateCameraItems(NORTH, CDVRTree::CAMERA_RECORDING);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Cameras", "CH 01"})),
              Q({"704 x 480", "30 FPS", "Normal", "No Recording", "None", "Off"}));
    // With 0 the remaining leaves catch up, here the frame rate and the audio channel.
    r.tree.UpdateCameraItems(NORTH, 0);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Cameras", "CH 01"})),
              Q({"704 x 480", "7.5 FPS", "Normal", "No Recording", "None", "Audio 02"}));
    cam.dwAlarmOutMask = 0x2;
    r.tree.UpdateCameraItems(NORTH, CDVRTree::CAMERA_ALARM_OUT);
    // Finds the leaf by its place after "No Recording", since its own text is what is being
    // tested.
    EXPECT_EQ(
        r.tree.GetItemText(r.tree.GetNextSiblingItem(r.At({"Depot", "North", "Cameras", "CH 01", "No Recording"}))),
        "Alarm Out 02");
}

// Counts from a device may exceed what the tree has room for, and a site number may have no site.
// Neither may disturb the tree.
TEST(DVRTree, CountsAboveTheArraysAndSitesOutsideTheTable) {
    TreeRig r;
    r.Build();
    orvik::SITE_INFO* info = r.store.GetSiteInfo(NORTH);
    // 64 cameras, 200 inputs and 9 outputs are announced; 24, 16 and 4 leaves are expected.
    info->Device.wChannelCount = 64;
    info->Device.byInputCount = 200;
    info->Device.byOutputCount = 9;
    // The last sensor linked to the first output and, by bit 23, to camera 24, the last that gets
    // a leaf. Both must resolve, hence two leaves below "Sensor In 16".
    r.Status(NORTH).Links[15] = {0x1, 0x800000};
    r.tree.UpdateSiteCameras(NORTH);
    r.tree.UpdateCameraItems(NORTH, 0);
    r.tree.UpdateSensorLinks(NORTH);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Cameras"})).size(), 24u);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Sensor In"})).size(), 16u);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Relay Output"})).size(), 4u);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Sensor In", "Sensor In 16"})).size(), 2u);
    // 4 is the first number after the fixture's sites, and -1 becomes a huge unsigned value when
    // cast for the message.
    for (int site : {-1, 4, 299, 300, 100000}) {
        r.tree.UpdateSiteCameras(site);
        r.tree.UpdateCameraItems(site, 0);
        r.tree.UpdateSensorLinks(site);
        r.tree.SetSiteItemImage(site, 0);
        r.tree.CollapseSiteCameras(site);
        r.tree.SendMessage(orvik::WM_TREE_INPUTS_CHANGED, static_cast<ui::WPARAM>(site), 0);
        r.tree.LogOffSite(site);
        // This call takes a tile, not a site, so the same numbers are tried as tile numbers.
        r.tree.SelectTileItem(site);
    }
    EXPECT_EQ(r.Texts(nullptr), Q({"Depot", "Spare", "Gate", "Yard"}));
}

// Takes North through expanding, a rebuild, a disconnect and a new login. The rebuild has to
// restore what was open, whereas the disconnect clears the stored bytes, so that North is closed
// after the new login.
TEST(DVRTree, ExpansionIsKeptInTheStoreAndRefusedWhileNotLoggedIn) {
    TreeRig r;
    r.Build();
    const HTREEITEM north = r.At({"Depot", "North"});
    const HTREEITEM south = r.At({"Depot", "South"});
    ASSERT_TRUE(r.tree.ClickExpandButton(north));
    ASSERT_TRUE(r.tree.ClickExpandButton(r.At({"Depot", "North", "Cameras"})));
    ASSERT_TRUE(r.tree.ClickExpandButton(r.At({"Depot", "North", "Cameras", "Cam 2"})));
    EXPECT_EQ(r.Status(NORTH).bySiteExpanded, 1);
    // Entry 0 is the Cameras folder, and camera entry 1 is Cam 2.
    EXPECT_EQ(r.Status(NORTH).byFolderExpanded[0], 1);
    EXPECT_EQ(r.Status(NORTH).byCameraExpanded[1], 1);
    // South is not logged in: refused.
    r.tree.ClickExpandButton(south);
    EXPECT_FALSE(r.Expanded(south));
    // Collapsing a group is allowed; its byte is the item's own.
    ASSERT_TRUE(r.tree.ClickExpandButton(r.At({"Depot"})));
    EXPECT_FALSE(r.Expanded(r.At({"Depot"})));
    EXPECT_EQ(r.tree.GetItemRecord(r.At({"Depot"}))->expanded, 0);
    // Opened again, so that the items below it are in view for the rest of the test.
    r.tree.ClickExpandButton(r.At({"Depot"}));

    // A rebuild brings the expanded items back from the store.
    r.tree.Rebuild(&r.frame);
    // Looked up afresh from here on; north and south were taken before the rebuild and should not
    // be relied on after it.
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "North"})));
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "North", "Cameras"})));
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "North", "Cameras", "Cam 2"})));
    EXPECT_FALSE(r.Expanded(r.At({"Depot", "North", "Cameras", "Cam 1"})));

    // Disconnected: collapsed, bytes cleared, leaves gone, no expanding.
    r.store.SetConnectState(NORTH, 0);
    // SetConnectState alone changes only the store. This call brings the tree in line: it closes
    // the site, removes its leaves and zeroes their handles.
    r.tree.UpdateSiteItems(NORTH);
    EXPECT_FALSE(r.Expanded(r.At({"Depot", "North"})));
    EXPECT_EQ(r.Image(r.At({"Depot", "North"})), CDVRTree::IMAGE_SITE);
    EXPECT_EQ(r.Status(NORTH).bySiteExpanded, 0);
    EXPECT_EQ(r.Status(NORTH).byCameraExpanded[1], 0);
    EXPECT_TRUE(r.Texts(r.At({"Depot", "North", "Cameras"})).empty());
    EXPECT_EQ(r.Status(NORTH).hCameraItem[0], 0u);
    r.tree.ClickExpandButton(r.At({"Depot", "North"}));
    EXPECT_FALSE(r.Expanded(r.At({"Depot", "North"})));

    // Logged in again: the site's leaves come back; what the user expands is kept.
    r.store.SetConnectState(NORTH, 3);
    // Image first, then the leaves, then their texts.
    r.tree.SetSiteItemImage(NORTH, 1);
    r.tree.UpdateSiteCameras(NORTH);
    r.tree.UpdateCameraItems(NORTH, 0);
    EXPECT_EQ(r.Image(r.At({"Depot", "North"})), CDVRTree::IMAGE_SITE_CONNECTED);
    EXPECT_EQ(r.Texts(r.At({"Depot", "North", "Cameras"})).size(), 4u);
    // The earlier disconnect cleared the site's byte, so the site came back closed and this click
    // opens it.
    ASSERT_TRUE(r.tree.ClickExpandButton(r.At({"Depot", "North"})));
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "North"})));
}

TEST(DVRTree, ASiteExpandedBeforeItsLogOnComesBackExpanded) {
    TreeRig r;
    r.Build();
    // South's bytes survive in the store while it is logged off (a rebuild keeps them).
    r.Status(SOUTH).bySiteExpanded = 1;
    r.Status(SOUTH).byFolderExpanded[0] = 1;
    r.tree.Rebuild(&r.frame);
    // The bytes are kept but not acted on while there is no login.
    EXPECT_FALSE(r.Expanded(r.At({"Depot", "South"})));
    // Logged on: the receive side's calls bring the expansion back.
    r.LogIn(SOUTH, 3, 0, 0);
    // LogIn wrote only to the store, so these two calls are what opens the site and its folder.
    r.tree.SetSiteItemImage(SOUTH, 1);
    r.tree.UpdateSiteCameras(SOUTH);
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "South"})));
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "South", "Cameras"})));
    // Only folder entry 0, Cameras, was set, so the other folders stay closed.
    EXPECT_FALSE(r.Expanded(r.At({"Depot", "South", "Sensor In"})));
    // And so does a rebuild.
    r.tree.Rebuild(&r.frame);
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "South"})));
    EXPECT_TRUE(r.Expanded(r.At({"Depot", "South", "Cameras"})));
}

// Calls made on another thread must be queued and run later on the GUI thread, in the order they
// were made.
TEST(DVRTree, CallsFromAWorkerArriveOnTheGuiThreadInOrder) {
    TreeRig r;
    r.Build();
    orvik::SITE_INFO* info = r.store.GetSiteInfo(GATE);
    std::thread worker([&] {
        EXPECT_FALSE(ui::IsGuiThread());
        r.tree.CollapseSiteCameras(GATE);
        {
            // The channel count and the name change together under the table's lock, so a reader
            // that takes it sees both or neither. The block ends before the next tree call, so the
            // worker does not hold the lock while queuing.
            std::lock_guard<std::recursive_mutex> lock(r.store.GetTableLock());
            info->Device.wChannelCount = 3;
            std::strcpy(info->Camera[2].szName, "Cam 3");
        }
        r.tree.UpdateSiteCameras(GATE);
        r.tree.UpdateCameraItems(GATE, 0);
        r.tree.SetSiteItemImage(GATE, 0);
    });
    // The GUI thread is blocked here and runs no events, so a tree call that waited for it would
    // hang the test. It also ends the worker before the locals it uses by reference go away.
    worker.join();
    // Nothing changed until the GUI thread ran the queue.
    EXPECT_EQ(r.Texts(r.At({"Gate", "Cameras"})), Q({"Cam 1", "Cam 2"}));
    EXPECT_EQ(r.Image(r.At({"Gate"})), CDVRTree::IMAGE_SITE_CONNECTED);
    // Waits for the effect of the last call. As the order is kept, the earlier ones have run by
    // then.
    ui::GuiWaitFor([&] { return r.Image(r.At({"Gate"})) == CDVRTree::IMAGE_SITE; }, 5000);
    // The new image says not connected, yet the three leaves stay: SetSiteItemImage by itself does
    // not remove them.
    EXPECT_EQ(r.Texts(r.At({"Gate", "Cameras"})), Q({"Cam 1", "Cam 2", "Cam 3"}));
    EXPECT_EQ(r.Image(r.At({"Gate"})), CDVRTree::IMAGE_SITE);
}

// Follows a click from the tree to the current site, the status line and the display, by way of
// the calls the frame records.
TEST(DVRTree, SelectionMakesTheCurrentSiteAndSelectsItsTile) {
    TreeRig r;
    r.Build();
    orvik::CTileMap& tiles = r.store.GetTileMap();
    tiles.AssignCameraToTile(1, 2, NORTH);  // tile 1 shows North's camera 3
    tiles.AssignCameraToTile(6, 0, GATE);   // tile 6 is on page 2 of four tiles
    r.store.GetSiteInfo(NORTH)->Device.dwCapability |= orvik::CAP_TIME_REPLY;
    // Together with the capability bit above this turns the server time check on for North. Gate
    // has neither, so selecting it turns the check off again.
    r.store.GetSiteInfo(NORTH)->byTimeCheck = 1;

    // A click on an information leaf counts as one on its camera, here camera 2 on tile 1.
    r.tree.ClickItem(r.At({"Depot", "North", "Cameras", "Cam 3", "30 FPS"}));
    EXPECT_EQ(r.store.GetCurrentSite(), NORTH);
    EXPECT_EQ(r.tree.GetSelectedCamera(), 2);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 1);
    // Compares the complete list, so order and repeats matter: StartSiteInfoTimer is expected
    // twice. It also needs Build to have recorded no calls.
    EXPECT_EQ(r.frame.calls,
              (std::vector<std::string>{"SetStatusConnected 3", "StopSiteInfoTimer", "ShowStatusLoginUser admin",
                                        "StartSiteInfoTimer", "SelectViewTile 1 1 item", "StartSiteInfoTimer"}));
    EXPECT_EQ(tiles.GetSelectedTile(), 1);

    // A camera on another page: the page follows and the view re-lays the tiles.
    r.frame.calls.clear();
    r.tree.ClickItem(r.At({"Gate", "Cameras", "Cam 1"}));
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
    EXPECT_TRUE(r.frame.Called("SelectViewTile 6 1 item"));
    // Pages count from 1 and hold four tiles here: 6 / 4 is 1, so tile 6 is on page 2.
    EXPECT_EQ(tiles.GetPage(), 2);

    // A group clears the current site; a site not logged in is not polled.
    r.frame.calls.clear();
    r.tree.ClickItem(r.At({"Depot"}));
    EXPECT_EQ(r.store.GetCurrentSite(), -1);
    EXPECT_TRUE(r.frame.calls.empty());
    r.tree.ClickItem(r.At({"Depot", "South"}));
    EXPECT_EQ(r.store.GetCurrentSite(), SOUTH);
    EXPECT_FALSE(r.frame.Called("ShowStatusLoginUser admin"));
    // No tile shows South, so -1 takes the selection off the display.
    EXPECT_TRUE(r.frame.Called("SelectViewTile -1 1 item"));

    // Under the store's tree-update guard nothing follows a selection.
    r.frame.calls.clear();
    // Set and cleared around this one click, as the guard would silence later selections too.
    r.store.SetTreeUpdateGuard(1);
    r.tree.ClickItem(r.At({"Gate"}));
    r.store.SetTreeUpdateGuard(0);
    // Still the site of the click before; Gate was not taken over.
    EXPECT_EQ(r.store.GetCurrentSite(), SOUTH);
    EXPECT_TRUE(r.frame.calls.empty());
}

// The way back from the display to the tree: a tile number leads to the item of the camera it
// shows.
TEST(DVRTree, SelectTileItemFindsTheCameraLeafOrFallsBackToTheParent) {
    TreeRig r;
    r.Build();
    orvik::CTileMap& tiles = r.store.GetTileMap();
    tiles.AssignCameraToTile(2, 1, NORTH);
    // Changes the label, which shows that the leaf is found by site and camera number and not by
    // its text.
    r.store.GetSiteInfo(NORTH)->Camera[1].byCovert = 1;  // labelled "CH 02", still found
    r.tree.UpdateCameraItems(NORTH, 0);
    r.tree.SelectTileItem(2);
    EXPECT_EQ(r.tree.GetSelectedItem(), r.At({"Depot", "North", "Cameras", "CH 02"}));
    // "CH 02" is selected at this point, so its parent is the Cameras folder.
    r.tree.SelectTileItem(3);  // an empty tile: the parent
    EXPECT_EQ(r.tree.GetSelectedItem(), r.At({"Depot", "North", "Cameras"}));
    // A number without a tile changes nothing. If it counted as an empty tile, the selection would
    // move up once more, to North.
    r.tree.SelectTileItem(64);
    EXPECT_EQ(r.tree.GetSelectedItem(), r.At({"Depot", "North", "Cameras"}));
}

}  // namespace
