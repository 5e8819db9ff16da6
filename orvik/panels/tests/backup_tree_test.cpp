// The backup tree and the tree tabs: the pseudo-site's items, picking a
// camera, the tile selection requests, the arrow keys, and the tabs' mode
// and select messages.
#include <QApplication>
#include <QKeyEvent>

#include "orvik/core/view_messages.h"
#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/tab_favorite.h"
#include "orvik/panels/tab_tree_dlg.h"
#include "orvik/panels/tests/backup_test_env.h"
#include "orvik/panels/tests/panel_test_env.h"

using namespace orvik;

namespace {

// A plain tree standing in for the site tree or the favourites tree.
class PlainTree : public ISiteTree, public IFavoriteTree {
public:
    ui::CTreeCtrl& GetTreeCtrl() override { return tree; }
    void InitImageList() override { ++imageLoads; }
    // Keeps the tiles passed on, so a test can tell a message that was ignored from one that
    // reached the tree.
    void SelectTileItem(int tile) override { selectedTiles.push_back(tile); }
    void SelectSavedItem() override { ++savedSelections; }
    ui::CTreeCtrl tree;
    int imageLoads = 0;
    int savedSelections = 0;
    std::vector<int> selectedTiles;
};

// A working folder with the trees' picture strip.
class TreeArt : public testutil::WorkingFolder {
public:
    TreeArt() {
        // The base class has set up path() by now. copy_file makes no folders, so res must exist
        // before the copy; a failed copy throws and stops the test.
        std::filesystem::create_directories(std::filesystem::path(path()) / "res");
        std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data/res/157.bmp",
                                   std::filesystem::path(path()) / "res/157.bmp");
    }
};

class BackupTreeTab : public testing::Test {
protected:
    // tab is given host and siteTree, so both are declared above it: they are built before it and
    // destroyed after it. The same holds for core and host.
    BackupTreeTab() : host(*core.store, core.control), tab(host, siteTree) {}
    // Done here because ASSERT_TRUE cannot be used in a constructor. The view comes first, as it
    // is the tab's parent.
    void SetUp() override {
        ASSERT_TRUE(view.Create(101, nullptr));
        ASSERT_TRUE(tab.Create(CTabTreeDlg::IDD, &view));
    }
    // The calls after the first `from`.
    std::vector<std::string> CallsSince(size_t from) {
        // A local copy, so that both iterators belong to one vector. A start past the end is cut
        // back to the size: with 10 calls, 7 gives the last 3 and 12 gives none.
        const auto calls = host.Calls();
        return std::vector<std::string>(calls.begin() + static_cast<long>(std::min(from, calls.size())), calls.end());
    }
    int Count(const std::string& call) {
        const auto calls = host.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    std::vector<QString> Children(ui::HTREEITEM parent) {
        std::vector<QString> out;
        for (ui::HTREEITEM i = Tree().GetChildItem(parent); i; i = Tree().GetNextSiblingItem(i))
            out.push_back(Tree().GetItemText(i));
        return out;
    }
    CBackupTree& Tree() { return tab.GetBackupTree(); }
    int Image(ui::HTREEITEM item) {
        int image = -1, selected = -1;
        Tree().GetItemImage(item, image, selected);
        return image;
    }

    TreeArt work;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host;
    PlainTree siteTree;
    paneltest::ViewStandIn view;
    CTabTreeDlg tab;
};

// The state right after Create, before a mode message: the mode is -1, yet the site tree is
// already the one shown.
TEST_F(BackupTreeTab, PageAndTrees) {
    ui::RECT r;
    tab.GetWindowRect(&r);
    EXPECT_EQ(ui::RectHeight(r), 750);
    EXPECT_EQ(siteTree.imageLoads, 1);
    EXPECT_EQ(siteTree.tree.GetDlgCtrlID(), 1100);
    EXPECT_EQ(Tree().GetDlgCtrlID(), 1101);
    EXPECT_TRUE(siteTree.tree.IsWindowVisible());
    EXPECT_FALSE(Tree().IsWindowVisible());
    EXPECT_EQ(tab.GetTreeMode(), -1);
    // A nonzero answer to WM_ERASEBKGND says the background is dealt with, so no default erasing
    // follows.
    EXPECT_EQ(tab.SendMessage(ui::WM_ERASEBKGND, 0, 0), 1);
}

// Repeating mode 1 is ignored, while repeating mode 3 rebuilds the backup tree. The status updates
// follow: 1 after two mode-1 messages, 3 after two mode-3 messages, still 3 after the unknown mode
// 7.
TEST_F(BackupTreeTab, ModeMessages) {
    const int site = backuptest::ShowPseudoSite(*core.store, u"Disc A", 4);
    ASSERT_GE(site, 0);
    EXPECT_EQ(tab.SendMessage(WM_TREETAB_SET_MODE, 1, 0), 0);
    tab.SendMessage(WM_TREETAB_SET_MODE, 1, 0);
    EXPECT_EQ(Count("UpdateStatusRecorderType"), 1) << "the second mode-1 message changes nothing";
    EXPECT_TRUE(siteTree.tree.IsWindowVisible());

    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    // Kept to detect the rebuild: the rebuilt tree no longer knows this handle, so item handles
    // must not be held across a mode-3 message.
    const ui::HTREEITEM first = Tree().GetSiteItem();
    ASSERT_NE(first, nullptr);
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    EXPECT_EQ(Count("UpdateStatusRecorderType"), 3);
    EXPECT_FALSE(Tree().IsItem(first)) << "the second mode-3 message rebuilt the tree";
    // One site item, the Cameras group and four cameras.
    EXPECT_EQ(Tree().GetCount(), 6u);
    EXPECT_TRUE(Tree().IsWindowVisible());
    EXPECT_FALSE(siteTree.tree.IsWindowVisible());

    tab.SendMessage(WM_TREETAB_SET_MODE, 7, 0);  // no such mode: nothing shown or hidden
    EXPECT_TRUE(Tree().IsWindowVisible());
    EXPECT_EQ(Count("UpdateStatusRecorderType"), 3);
    tab.SendMessage(WM_TREETAB_SET_MODE, 0, 0);
    EXPECT_FALSE(Tree().IsWindowVisible());
    EXPECT_TRUE(siteTree.tree.IsWindowVisible());
}

TEST_F(BackupTreeTab, BackupTreeItems) {
    const int site = backuptest::ShowPseudoSite(*core.store, u"Disc A", 4);
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    const ui::HTREEITEM siteItem = Tree().GetSiteItem();
    ASSERT_EQ(Tree().GetRootItem(), siteItem);
    EXPECT_EQ(Tree().GetItemText(siteItem), "Disc A");
    EXPECT_EQ(Children(siteItem), std::vector<QString>{"Cameras"});
    EXPECT_EQ(Children(Tree().GetGroupItem()), (std::vector<QString>{"CH 01", "CH 02", "CH 03", "CH 04"}));
    // Channels count from 0 and labels from 1, so channel 1 is CH 02 and the index in its record
    // is 2.
    const ui::HTREEITEM camera2 = Tree().FindChannelItem(site, 1);
    ASSERT_NE(camera2, nullptr);
    EXPECT_EQ(Image(siteItem), 3);
    EXPECT_EQ(Image(Tree().GetGroupItem()), 4);
    EXPECT_EQ(Image(camera2), 5);
    const TREE_ITEM_DATA* data = Tree().GetItemRecord(camera2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->site, static_cast<uint32_t>(site));
    EXPECT_EQ(data->kind, 2);
    EXPECT_EQ(data->subKind, 1);
    EXPECT_EQ(data->index, 2);
    // Building the tree also puts the camera's item handle, as an integer, into the site's status
    // block under the channel number. After a rebuild an old value would name no item.
    EXPECT_EQ(core.store->GetStatusBlock(site)->hCameraItem[1], reinterpret_cast<uintptr_t>(camera2));
    ASSERT_NE(Tree().GetImageList(ui::TVSIL_NORMAL), nullptr);
    EXPECT_EQ(Tree().GetImageList(ui::TVSIL_NORMAL)->GetImageCount(), 25);
    EXPECT_EQ(Tree().FindChannelItem(site, 4), nullptr);
    EXPECT_EQ(Tree().FindChannelItem(site + 1, 0), nullptr);
}

TEST_F(BackupTreeTab, IpCameraSitesNameTheirCamerasByOrdinal) {
    // Model type 2 makes a site whose cameras are IP cameras (channel kind 2).
    const int site = backuptest::ShowPseudoSite(*core.store, u"Disc B", 4, 2);
    // Bits 1 and 3 mark channels 1 and 3 as IP cameras. The mask is set before the mode message
    // because that message builds the tree and its labels.
    core.store->GetSiteInfo(site)->Device.dwIpChannelMask = 0b1010;
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    // Other cameras keep their channel number while IP cameras are counted on their own: channel 2
    // is CH 03, and channel 3, the second IP camera, is IP 02.
    EXPECT_EQ(Children(Tree().GetGroupItem()), (std::vector<QString>{"CH 01", "IP 01", "CH 03", "IP 02"}));
    EXPECT_NE(Tree().FindChannelItem(site, 3), nullptr);
}

TEST_F(BackupTreeTab, NoBackupSiteGivesAnEmptyTree) {
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    EXPECT_EQ(Tree().GetCount(), 0u);
    EXPECT_EQ(Tree().GetSelectedChannel(), -1);
}

TEST_F(BackupTreeTab, PickingACameraSelectsItsTileAndPage) {
    const int site = backuptest::ShowPseudoSite(*core.store, u"Disc A", 8);
    CTileMap& tiles = core.store->GetTileMap();
    tiles.NormalizeSplit(4);
    tiles.SetPage(1);
    tiles.SelectTile(0);
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    const int tile = tiles.FindPlayingTile(site, 5);
    // The cameras fill the tiles in order, so channel 5 is on tile 5. With four tiles a page that
    // is page 5 / 4 + 1 = 2, so the click has to leave page 1.
    ASSERT_EQ(tile, 5);
    size_t from = host.Calls().size();
    Tree().ClickItem(Tree().FindChannelItem(site, 5));
    EXPECT_EQ(Tree().GetSelectedChannel(), 5);
    EXPECT_EQ(CallsSince(from), (std::vector<std::string>{"SelectTile 5 1 0", "ApplySplitLayout", "RepaintDisplay",
                                                          "RedrawDisplaySelection"}));
    EXPECT_EQ(tiles.GetPage(), 2);

    // With a search kind chosen the camera gets its own page.
    host.searchKind = SEARCH_KIND_EVENT;
    tiles.SelectTile(0);
    tiles.SetPage(1);
    // A page now holds one camera: tile 6 gives page 7, where the four-way split would give 6 / 4
    // + 1 = 2.
    Tree().ClickItem(Tree().FindChannelItem(site, 6));
    EXPECT_EQ(tiles.GetPage(), 7);

    // The group item is no camera.
    from = host.Calls().size();
    Tree().ClickItem(Tree().GetGroupItem());
    EXPECT_EQ(Tree().GetSelectedChannel(), -1);
    EXPECT_TRUE(CallsSince(from).empty());
}

// The message carries its own mode in wParam and the tile in lParam. The tab stays in mode 3
// throughout, yet a message with mode 1 still goes to the site tree.
TEST_F(BackupTreeTab, SelectMessages) {
    const int site = backuptest::ShowPseudoSite(*core.store, u"Disc A", 4);
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    for (int mode : {0, 2}) {
        tab.SendMessage(WM_TREETAB_SELECT, static_cast<ui::WPARAM>(mode), 2);
        EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    }
    EXPECT_TRUE(siteTree.selectedTiles.empty());
    tab.SendMessage(WM_TREETAB_SELECT, 1, 2);
    EXPECT_EQ(siteTree.selectedTiles, std::vector<int>{2});

    tab.SendMessage(WM_TREETAB_SELECT, 3, 2);
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().FindChannelItem(site, 2));
    // A tile without a camera of the tree: the selection moves to the parent.
    tab.SendMessage(WM_TREETAB_SELECT, 3, 40);
    // The parent is that of the item selected just before, the camera of tile 2, hence the Cameras
    // group.
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetGroupItem());
    // Not handled like tile 40: from the group, a move to the parent would reach the site item,
    // but here the selection is cleared.
    tab.SendMessage(WM_TREETAB_SELECT, 3, 64);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
}

TEST_F(BackupTreeTab, ArrowKeysDoNotMoveTheSelection) {
    const int site = backuptest::ShowPseudoSite(*core.store, u"Disc A", 4);
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    // The window is shown and made active and pending events are run, as without that Qt may
    // report no focus widget.
    view.ShowWindow(ui::SW_SHOW);
    // Channel 1 has a camera above and below it and a parent, so an Up, Down or Left that got
    // through would move the selection.
    const ui::HTREEITEM item = Tree().FindChannelItem(site, 1);
    Tree().SelectItem(item);
    QApplication::setActiveWindow(view.GetWidget());
    Tree().SetFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    auto press = [focus](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &event);
    };
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
        press(key);
        EXPECT_EQ(Tree().GetSelectedItem(), item);
    }
    // Other keys still reach the tree.
    press(Qt::Key_Home);
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetSiteItem());
}

// The group starts expanded after the build: the first click closes it and sets the record's flag
// to 0, the second opens it again.
TEST_F(BackupTreeTab, ExpandedFlagFollowsTheUser) {
    backuptest::ShowPseudoSite(*core.store, u"Disc A", 2);
    tab.SendMessage(WM_TREETAB_SET_MODE, 3, 0);
    const ui::HTREEITEM group = Tree().GetGroupItem();
    Tree().ClickExpandButton(group);
    EXPECT_EQ(Tree().GetItemRecord(group)->expanded, 0);
    Tree().ClickExpandButton(group);
    EXPECT_EQ(Tree().GetItemRecord(group)->expanded, 1);
}

TEST(FavoriteTab, HostsTheTreeAndSelectsItsSavedItem) {
    TreeArt work;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host(*core.store, core.control);
    PlainTree tree;
    paneltest::ViewStandIn view;
    ASSERT_TRUE(view.Create(101, nullptr));
    CTabFavorite page(tree);
    page.SelectSavedItem();  // before its window: nothing
    EXPECT_EQ(tree.savedSelections, 0);
    ASSERT_TRUE(page.Create(CTabFavorite::IDD, &view));
    EXPECT_EQ(tree.imageLoads, 1);
    EXPECT_EQ(tree.tree.GetDlgCtrlID(), 1100);
    page.PlaceMainControl(263, 599);
    ui::RECT r;
    tree.tree.GetWindowRect(&r);
    EXPECT_EQ(ui::RectHeight(r), 599);
    page.SelectSavedItem();
    EXPECT_EQ(tree.savedSelections, 1);
}

TEST(TreeTabs, RegisterInThePanelWithTheHostsTrees) {
    TreeArt work;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host(*core.store, core.control);
    PlainTree live, search, favorites;
    // The trees are set before the panel is created, as its pages take them from the host.
    // Declared above the panel, they also outlive it.
    host.liveTree = &live;
    host.searchTree = &search;
    host.favoriteTree = &favorites;
    paneltest::ViewStandIn view;
    ASSERT_TRUE(view.Create(101, nullptr));
    ui::CTestModalService boxes;
    CTabDlg panel(host);
    ASSERT_TRUE(panel.Create(IDD_TAB_DIALOG, &view));
    EXPECT_NE(dynamic_cast<CTabTreeDlg*>(panel.GetLiveTreeTab()), nullptr);
    EXPECT_NE(dynamic_cast<CTabTreeDlg*>(panel.GetSearchTreeTab()), nullptr);
    EXPECT_NE(dynamic_cast<CTabFavorite*>(panel.GetFavoriteTab()), nullptr);
    panel.ResizePanels(700, 0);
    ui::RECT r;
    search.tree.GetWindowRect(&r);
    EXPECT_EQ(ui::RectHeight(r), 699);
    // Both trees of the tab are resized, the one not shown as well, and get 699 of the 700 passed.
    // The cast to a reference throws if the page is of another type.
    dynamic_cast<CTabTreeDlg&>(*panel.GetSearchTreeTab()).GetBackupTree().GetWindowRect(&r);
    EXPECT_EQ(ui::RectHeight(r), 699);
}

}  // namespace
