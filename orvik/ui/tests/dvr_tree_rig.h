/*
 * Sets up the site tree with everything it talks to, and gives tests the means to read it and to
 * drive it with the mouse. The constructor links facade, queue and display and hands them to the
 * recording frame; Build then fills the store with sites and groups, and Show creates the windows
 * and passes the frame to the tree. From there the tree fetches its data through the frame, and
 * much of what it asks for ends up as text in the frame's call list. The store is shared by nearly
 * all parts, so a test changes it directly and then calls the tree to make the change visible.
 * Sites and groups must be in the store before Show, as the tree is first filled there.
 */
#pragma once
// The site tree in a plain dialog beside a display window of four tiles,
// over a real site store, group list, facade and connection queue (its
// worker stopped, so queued jobs stay to be looked at), with a recording
// main frame. The fixture's sites:
//   0 "North"  group "Depot", logged in: 4 cameras, 2 inputs, 2 outputs
//   1 "South"  group "Depot", not connected, stored user and password
//   2 "Gate"   group "None",  logged in: 2 cameras, no I/O
//   3 "Yard"   group "None",  not connected, stored user only
// and an empty group "Spare".
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/tests/english_folder.h"
#include "platform/ui/dialog.h"
#include "platform/win/message_target.h"
#include "testing/client_host/fake_client_app.h"
#include "testing/client_host/fake_main_window.h"
#include "testing/client_host/qd_client_double.h"

namespace treetest {

using orvik::CDVRTree;
using orvik::TREE_ITEM_DATA;
using ui::HTREEITEM;

// These follow the order of the AddSite calls in Build; reordering those calls means changing the
// numbers here.
constexpr int NORTH = 0, SOUTH = 1, GATE = 2, YARD = 3;

// Records what the tree asks of the main frame.
class CRecordingTreeFrame : public orvik::IDVRTreeFrame {
public:
    // Keeps references only, so the five objects must outlive the frame. TreeRig sees to that by
    // declaring them before it.
    CRecordingTreeFrame(orvik::CSiteInfo& store, orvik::CFrameFlags& flags, orvik::CGroupListStore& groups,
                        orvik::CLanguageText& text, testutil::CFakeClientApp& app)
        : m_store(store), m_flags(flags), m_groups(groups), m_text(text), m_app(app) {}

    // Not owned, and null until TreeRig's constructor has built the objects.
    orvik::CServerControl* facade = nullptr;
    orvik::CConnectionQueue* queue = nullptr;
    orvik::CDisplayWnd* display = nullptr;
    // In order of arrival, each entry being the method's name and its arguments parted by blanks.
    // Nothing here empties it; a test that looks at one step clears it first.
    std::vector<std::string> calls;
    int autoConnectOn = 0;
    // Holds the last value given; this call does not appear in the call list.
    int autoConnectRunning = 0;
    // Set by a test to make an engine appear to run; StopEngine puts it back to 0.
    int engineState = 0;
    std::string statusUser;

    orvik::CSiteInfo& GetSiteStore() override { return m_store; }
    orvik::CFrameFlags& GetFrameFlags() override { return m_flags; }
    orvik::CGroupListStore& GetGroupListStore() override { return m_groups; }
    orvik::CLanguageText& GetLanguageText() override { return m_text; }
    orvik::IClientApp& GetClientApp() override { return m_app; }
    orvik::CServerControl* GetServerControl() override { return facade; }
    orvik::CConnectionQueue* GetConnectionQueue() override { return queue; }
    orvik::CDisplayWnd* GetDisplayWnd() override { return display; }
    void SetStatusConnected(int flag) override { calls.push_back("SetStatusConnected " + std::to_string(flag)); }
    // strnlen stops at 32 characters, so a user name that fills the field without a terminator is
    // still read within its bounds.
    void ShowStatusLoginUser(const char (&user)[32]) override {
        statusUser.assign(user, strnlen(user, sizeof user));
        calls.push_back("ShowStatusLoginUser " + statusUser);
    }
    int IsAutoConnectOn() const override { return autoConnectOn; }
    void SetAutoConnectRunning(int running) override { autoConnectRunning = running; }
    int GetEngineState() const override { return engineState; }
    void StopEngine() override {
        calls.push_back("StopEngine");
        engineState = 0;
    }
    // The item is recorded as a bare word because its handle differs from run to run: tile 1,
    // store 1 and some item give "SelectViewTile 1 1 item". A nonzero store also selects the tile
    // in the tile map, so that code reading the selection afterwards finds it; with 0 the call is
    // only recorded.
    void SelectViewTile(int tile, win::BOOL store, uintptr_t item) override {
        calls.push_back("SelectViewTile " + std::to_string(tile) + " " + std::to_string(store) + (item ? " item" : ""));
        if (store) m_store.GetTileMap().SelectTile(tile);
    }
    void RefreshViewSelection(win::BOOL store) override {
        calls.push_back("RefreshViewSelection " + std::to_string(store));
    }
    void StartSiteInfoTimer() override { calls.push_back("StartSiteInfoTimer"); }
    void StopSiteInfoTimer() override { calls.push_back("StopSiteInfoTimer"); }
    void ApplySplitLayout() override { calls.push_back("ApplySplitLayout"); }
    void ClearPlayTable() override { calls.push_back("ClearPlayTable"); }

    // Compares whole entries, arguments included: "SelectViewTile 1" does not match
    // "SelectViewTile 1 1 item".
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

private:
    orvik::CSiteInfo& m_store;
    orvik::CFrameFlags& m_flags;
    orvik::CGroupListStore& m_groups;
    orvik::CLanguageText& m_text;
    testutil::CFakeClientApp& m_app;
};

// Counts what reaches the main frame's window.
class CFrameTarget : public win::CMessageTarget {
public:
    // The window exists from construction on, as TreeRig's constructor already stores its handle
    // in the flags.
    CFrameTarget() { Create(); }
    ~CFrameTarget() override { Destroy(); }
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM, win::LPARAM) override {
        messages.push_back(msg);
        return 0;
    }
    std::vector<win::UINT> messages;
};

// Copies at most 31 units into the zeroed field, so the last one stays zero and a name of 40 is
// cut to 31.
inline void PutName(char16_t (&field)[32], const std::u16string& name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), 31) * sizeof(char16_t));
}

// Clearing first and copying at most 31 bytes leaves the field terminated whatever the length of
// the text.
inline void PutText(char (&field)[32], const char* text) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

// The order of the members matters: groups, frame and display are built from members above them,
// and destruction runs the other way round.
struct TreeRig {
    // The tree is 263 wide, which leaves a strip of 17 that belongs to neither window.
    static constexpr int kDisplayLeft = 280;

    testutil::EnglishFolder english{"dvr-tree"};
    orvik::CSiteInfo store;
    orvik::CFrameFlags flags;
    orvik::CGroupListStore groups{store};
    testutil::CFakeClientApp app;
    testutil::CFakeMainWindow main;
    orvik::OsdSwitches osd;
    CFrameTarget frameWindow;
    CRecordingTreeFrame frame{store, flags, groups, english.text, app};
    std::unique_ptr<orvik::CServerControl> facade;
    std::unique_ptr<orvik::CConnectionQueue> queue;
    ui::CDialog page{163};
    orvik::CDisplayWnd display{store.GetTileMap(), store, flags, main, osd};
    CDVRTree tree;

    // stopWorker: the connection worker takes no job; treeHost: what the
    // receive side and the facade call on the tree (none by default).
    explicit TreeRig(bool stopWorker = true, orvik::ISiteTreeHost* treeHost = nullptr) {
        storetest::UseTestSettings();
        const std::filesystem::path res = std::filesystem::path(english.dir.path()) / "res";
        std::filesystem::create_directories(res);
        // copy_file throws when the source is missing or the target already exists, so each rig
        // needs a folder without this bitmap in it.
        std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data/res/157.bmp", res / "157.bmp");
        flags.m_hMainFrame = frameWindow.GetSafeHwnd();
        orvik::ServerControlHosts hosts;
        hosts.tree = treeHost;
        hosts.display = &display;
        // Facade and queue need each other. The queue takes the facade by reference, so the facade
        // is built first and learns of the queue through SetConnectionQueue.
        facade = std::make_unique<orvik::CServerControl>(store, flags,
                                                         std::make_unique<clienthost::CRecordingQdClient>(), hosts);
        queue = std::make_unique<orvik::CConnectionQueue>(store, flags, *facade);
        if (stopWorker) queue->StartWorker(0);
        facade->SetConnectionQueue(queue.get());
        frame.facade = facade.get();
        frame.queue = queue.get();
        frame.display = &display;
    }

    // The two child windows go before the page that holds them. The worker is stopped before the
    // facade it works through is released, which matters for rigs that left it running, and the
    // facade goes before the queue it points to.
    ~TreeRig() {
        tree.DestroyWindow();
        display.DestroyWindow();
        page.DestroyWindow();
        queue->StartWorker(0);
        facade.reset();
        queue.reset();
    }

    // Only appends to the connect list; MergeSiteList has to follow before the site is used by its
    // number. The port text must fit its field with the terminator.
    void AddSite(const std::u16string& name, const char* port, const char* user, const char* password) {
        orvik::CONNECT_ENTRY e{};
        PutName(e.szName, name);
        std::strcpy(e.szAddress, "127.0.0.1");
        std::strcpy(e.szPort, port);
        PutText(e.szUserID, user);
        PutText(e.szPassword, password);
        store.GetConnectList().push_back(e);
    }

    // A logged-in site: cameras named "Cam N" (UTF-8 names), inputs and outputs.
    void LogIn(int site, int cameras, int inputs, int outputs) {
        // The site must already be in the table. Only the store is written, so a tree that is
        // already shown needs its update calls afterwards.
        orvik::SITE_INFO* info = store.GetSiteInfo(site);
        info->Device.wChannelCount = static_cast<uint16_t>(cameras);
        info->Device.byInputCount = static_cast<uint8_t>(inputs);
        info->Device.byOutputCount = static_cast<uint8_t>(outputs);
        info->Device.dwCapability |= orvik::CAP_STATUS_SEEN;
        info->nUserLevel = 3;
        // The channel count above keeps the full number, while the records are filled only up to
        // the array's size.
        for (int c = 0; c < cameras && c < orvik::MAX_CAMERAS; ++c) {
            orvik::CAMERA_INFO& cam = info->Camera[c];
            std::snprintf(cam.szName, sizeof cam.szName, "Cam %d", c + 1);
            // These values are what the camera's leaves show: "704 x 480", "30 FPS", "Normal" and
            // "Continuous".
            cam.wWidth = 704;
            cam.wHeight = 480;
            cam.byFrameRate = 30;
            cam.byQuality = 2;
            cam.byEventState = 1;
        }
        PutText(info->LoginUserID, "admin");
        // Set last, once counts and cameras are in place. The tests treat 3 as logged in and 0 as
        // disconnected.
        store.SetConnectState(site, 3);
    }

    // Builds the fixture and the tree (the dialog 263 wide, as the tab).
    void Build() {
        AddSite(u"North", "9001", "admin", "1111");
        AddSite(u"South", "9002", "admin", "2222");
        AddSite(u"Gate", "9003", "", "");
        AddSite(u"Yard", "9004", "guest", "");
        store.MergeSiteList();
        groups.AddGroup(u"Depot");
        groups.AddSiteToGroup(u"North", u"Depot");
        groups.AddSiteToGroup(u"South", u"Depot");
        groups.AddGroup(u"Spare");
        groups.AddGroup(u"None");
        groups.AddSiteToGroup(u"Gate", u"None");
        groups.AddSiteToGroup(u"Yard", u"None");
        // Logging in before Show gives these sites their leaves when the tree is first filled.
        LogIn(NORTH, 4, 2, 2);
        LogIn(GATE, 2, 0, 0);
        Show();
    }

    void Show() {
        // Wide enough for both windows: 280 up to the display and 400 for the display itself.
        page.SetInitialSize(kDisplayLeft + 400, 540);
        page.Create(163);
        tree.Create(
            ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS | ui::WS_VISIBLE,
            win::RECT{0, 0, 263, 540}, &page, CDVRTree::kControlId);
        display.Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{kDisplayLeft, 0, kDisplayLeft + 400, 300}, &page,
                       1800);
        // Hands over the frame, and with it the store and the groups, so the items are there from
        // this call on.
        tree.InitImageList(&frame);
        orvik::CTileMap& tiles = store.GetTileMap();
        // The same 400 by 300 as the display window. Rectangle, split and page come before
        // CalcTileLayout, whose result the drag tests read as tile rectangles.
        tiles.SetViewRect(0, 0, 400, 300);
        tiles.NormalizeSplit(4);
        tiles.SetPage(1);
        tiles.CalcTileLayout();
        tiles.SetDisplayEnabled(1);
    }

    // ---- reading the tree ----
    HTREEITEM Child(HTREEITEM parent, const QString& text) const {
        for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            if (tree.GetItemText(i) == text) return i;
        return nullptr;
    }
    // Item by a path of texts from the top level.
    HTREEITEM At(std::initializer_list<const char*> path) const {
        HTREEITEM item = nullptr;
        for (const char* step : path) {
            item = Child(item, QString::fromUtf8(step));
            // Must stop here: a null item would make the next step search the top level again and
            // perhaps find a wrong item. An empty path also gives null.
            if (!item) return nullptr;
        }
        return item;
    }
    // A null parent lists the top level, so passing on an At that found nothing gives the groups,
    // not an empty list.
    std::vector<QString> Texts(HTREEITEM parent) const {
        std::vector<QString> out;
        for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            out.push_back(tree.GetItemText(i));
        return out;
    }
    int Image(HTREEITEM item) const {
        int image = -1, selected = -1;
        tree.GetItemImage(item, image, selected);
        // An item should look the same whether selected or not; -100 makes a comparison fail when
        // its two images differ.
        return image == selected ? image : -100;
    }
    bool Expanded(HTREEITEM item) const { return tree.GetItemState(item, ui::TVIS_EXPANDED) != 0; }
    HTREEITEM CameraLeaf(int site, int camera) const { return tree.FindCameraItem(site, camera); }
    orvik::SITE_STATUS_BLOCK& Status(int site) { return *store.GetStatusBlock(site); }

    // A tree point that lies over the display at its client point (x, y).
    win::POINT DisplayPointInTree(int x, int y) {
        win::POINT p{x, y};
        display.ClientToScreen(&p);
        tree.ScreenToClient(&p);
        return p;
    }
    // Drags `item` and releases it at the tree point `drop` (moving there first).
    void Drag(HTREEITEM item, win::POINT drop) {
        win::RECT r{};
        tree.GetItemRect(item, &r, TRUE);
        tree.BeginDragItem(item, win::POINT{r.left + 2, r.top + 2});
        tree.SendMessage(ui::WM_MOUSEMOVE, 0,
                         ui::MAKELPARAM(static_cast<ui::WORD>(drop.x), static_cast<ui::WORD>(drop.y)));
        tree.SendMessage(ui::WM_LBUTTONUP, 0,
                         ui::MAKELPARAM(static_cast<ui::WORD>(drop.x), static_cast<ui::WORD>(drop.y)));
    }
    // The tree point over an item's label (its parents opened to show it).
    win::POINT OnItem(HTREEITEM item) {
        // Comes before the rectangle is read, since opening parents or scrolling moves the item.
        // For the same reason a point taken earlier may be stale after a call for another item.
        tree.EnsureVisible(item);
        win::RECT r{};
        tree.GetItemRect(item, &r, TRUE);
        return win::POINT{r.left + 4, (r.top + r.bottom) / 2};
    }
};

}  // namespace treetest
