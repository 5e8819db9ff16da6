#pragma once
// CDVRTree: the tree of recorder sites. Site groups hold their sites (the
// sites of group "None" stand at the top level); under a logged-in site its
// cameras with their settings, its sensor inputs with their links and its
// relay outputs with their states. From it the operator logs sites on and
// off, connects and disconnects a site or a group, switches relays, selects
// the site and camera the window works on and drags cameras onto display
// tiles or off the display.
//
// The control lives on the GUI thread. UpdateSiteCameras, UpdateCameraItems,
// UpdateSensorLinks, SetSiteItemImage, CollapseSiteCameras and
// UpdateSiteItems may be called from any thread: from another thread they
// are queued to the GUI thread and run there in call order (they return at
// once and nothing is returned).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvik/panels/tree_item_data.h"
#include "orvik/ui/dvr_tree_texts.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tree_ctrl.h"

namespace orvik {

class CSiteInfo;
class CFrameFlags;
class CGroupListStore;
class CServerControl;
class CConnectionQueue;
class CLanguageText;
struct SITE_GROUP;
class CDisplayWnd;
class IClientApp;

// What the site tree reaches through the main frame: the frame's parts, its
// own words and the central view. The main frame implements it (calls that
// IMainWindow names too have the same signature there); tests use a
// recording double. Everything is called on the GUI thread.
class IDVRTreeFrame {
public:
    virtual ~IDVRTreeFrame() = default;

    // ---- the parts the frame owns ----
    virtual CSiteInfo& GetSiteStore() = 0;
    virtual CFrameFlags& GetFrameFlags() = 0;
    virtual CGroupListStore& GetGroupListStore() = 0;
    virtual CLanguageText& GetLanguageText() = 0;
    virtual IClientApp& GetClientApp() = 0;
    // Null when there is none (yet).
    virtual CServerControl* GetServerControl() = 0;
    virtual CConnectionQueue* GetConnectionQueue() = 0;
    virtual CDisplayWnd* GetDisplayWnd() = 0;

    // ---- the frame's own words ----
    // The status-connected flag (the current site's user level, 0 none);
    // the frame updates the status page with it.
    virtual void SetStatusConnected(int flag) = 0;
    // The frame keeps a copy of the site's 32-byte log-in user ID and hands
    // its status word and that copy to the status page.
    virtual void ShowStatusLoginUser(const char (&loginUserID)[32]) = 0;
    // The start-up prompt's "Auto Connection" choice (cleared when the busy
    // popup is hidden).
    virtual int IsAutoConnectOn() const = 0;
    // 1 while a connection of several sites runs behind the busy popup.
    virtual void SetAutoConnectRunning(int running) = 0;
    // The view's playback engine: its state (0 stopped) and its stop.
    virtual int GetEngineState() const = 0;
    virtual void StopEngine() = 0;

    // ---- the central view ----
    // CChildView::SelectTile (tile -1: none; treeItem: the item that stays selected).
    virtual void SelectViewTile(int tile, win::BOOL store, uintptr_t treeItem) = 0;
    virtual void RefreshViewSelection(win::BOOL store) = 0;
    virtual void StartSiteInfoTimer() = 0;
    virtual void StopSiteInfoTimer() = 0;
    // The view re-lays the tiles (CChildView::ApplySplitLayout).
    virtual void ApplySplitLayout() = 0;
    // The view empties the play table and posts the selected tile's state.
    virtual void ClearPlayTable() = 0;
};

// Posted to the tree (wParam = site) when the receive side saw new states.
constexpr win::UINT WM_TREE_INPUTS_CHANGED = 3674;
constexpr win::UINT WM_TREE_OUTPUTS_CHANGED = 3684;

class CDVRTree : public ui::CTreeCtrl {
public:
    // The tree tab's control.
    static constexpr win::UINT kControlId = 1100;
    // Context menus and their commands.
    enum : win::UINT {
        IDM_SITE = 136,
        IDM_OUTPUTS = 209,
        IDM_GROUP = 210,
        ID_LOGON = 32775,
        ID_LOGOFF = 32776,
        ID_CONNECT = 32941,
        ID_DISCONNECT = 32942,
        ID_RELAY_ON = 40065,
        ID_RELAY_OFF = 40066,
        ID_GROUP_CONNECT = 40070,
        ID_GROUP_DISCONNECT = 40071,
    };
    // Drag scrolling.
    static constexpr win::UINT_PTR TIMER_SCROLL_UP = 2;
    static constexpr win::UINT_PTR TIMER_SCROLL_DOWN = 3;
    static constexpr win::UINT kScrollPeriodMs = 200;
    // Pictures of the strip.
    enum : int {
        IMAGE_GROUP = 1,
        IMAGE_SITE = 2,
        IMAGE_SITE_CONNECTED = 3,
        IMAGE_CAMERAS = 4,
        IMAGE_CAMERA = 5,
        IMAGE_RESOLUTION = 8,
        IMAGE_FRAME_RATE = 9,
        IMAGE_QUALITY = 10,
        IMAGE_RECORDING = 12,
        IMAGE_AUDIO = 14,
        IMAGE_INPUT_ACTIVE = 19,
        IMAGE_INPUT_IDLE = 20,
        IMAGE_INPUTS = 21,
        IMAGE_OUTPUT_ON = 22,
        IMAGE_OUTPUT_OFF = 23,
        IMAGE_OUTPUTS = 24,
    };
    // Flags of UpdateCameraItems (0 = all).
    enum : int {
        CAMERA_RESOLUTION = 0x02,
        CAMERA_FRAME_RATE = 0x04,
        CAMERA_QUALITY = 0x08,
        CAMERA_RECORDING = 0x10,
        CAMERA_ALARM_OUT = 0x20,
        CAMERA_AUDIO = 0x40,
        CAMERA_ALL = 0x7F,
    };

    CDVRTree();
    ~CDVRTree() override;

    // ---- building (GUI thread) ----
    // Keeps the frame, sets the pictures, loads the texts and builds the tree.
    void InitImageList(IDVRTreeFrame* frame);
    // Empties the tree and builds it again under the store's tree-update guard.
    void Rebuild(IDVRTreeFrame* frame);

    // ---- state updates (any thread) ----
    // The site item's picture; not connected also collapses it and clears
    // the site's expanded bytes.
    void SetSiteItemImage(int site, int connected);
    // The camera, input and output leaves of a site built anew.
    void UpdateSiteCameras(int site);
    // The camera labels and their information leaves (flags: CAMERA_*, 0 all).
    void UpdateCameraItems(int site, int flags);
    // The link leaves under every input leaf built anew.
    void UpdateSensorLinks(int site);
    // Every leaf under the site's three folders removed.
    void CollapseSiteCameras(int site);
    // The site item shows the site's connect state: connected, or not
    // connected with its leaves removed (the facade's disconnect).
    void UpdateSiteItems(int site);

    // ---- selection and lookups (GUI thread) ----
    // Selects the camera leaf of the tile's camera (tiles 0..63).
    void SelectTileItem(int tile);
    // The item's data; null for an item without it.
    TREE_ITEM_DATA* GetItemRecord(ui::HTREEITEM item) const;
    ui::HTREEITEM FindSiteItem(int site) const;
    // The first child of the site's folder of that sub-kind.
    ui::HTREEITEM FindFirstLeaf(int site, int subKind) const;
    // The leaf of camera (0-based) of the site, matched by item data.
    ui::HTREEITEM FindCameraItem(int site, int camera) const;
    // -1 when nothing, an item without data or a group item is selected.
    int GetSelectedSite() const;
    // 0-based camera of a selected camera leaf or of its information leaf; -1 otherwise.
    int GetSelectedCamera() const;

    // ---- commands (GUI thread) ----
    // Disconnects the site (the log-off and disconnect commands; the view on
    // its site event 0x1001).
    void LogOffSite(int site);
    // Queues an automatic connection for every site of every group while
    // the frame's auto-connect choice holds; the number of jobs queued.
    int AutoConnectGroups();

    const DVRTreeTexts& GetTexts() const { return m_texts; }
    bool IsDragging() const { return m_bDragging; }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::BOOL OnChildNotify(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

private:
    struct SiteHandles {
        ui::HTREEITEM site = nullptr;
        ui::HTREEITEM folders[3] = {};  // cameras, inputs, outputs
    };

    // Building.
    void LoadTexts();
    void BuildTree();
    void InsertGroupItems();
    void InsertSiteItem(int site, ui::HTREEITEM parent);
    ui::HTREEITEM InsertDataItem(const QString& text, int image, ui::HTREEITEM parent, const TREE_ITEM_DATA& data);
    void DeleteChildren(ui::HTREEITEM item);
    void ExpandByFlag(ui::HTREEITEM item, uint8_t expanded);

    // State updates, on the GUI thread.
    void DoSetSiteItemImage(int site, int connected);
    void DoUpdateSiteCameras(int site);
    void DoUpdateCameraItems(int site, int flags);
    void DoUpdateSensorLinks(int site);
    void DoCollapseSiteCameras(int site);
    void DoUpdateSiteItems(int site);
    void RefreshLeafImages(int site, int subKind);
    // A logged-in site's item and folders take their expanded bytes from the store.
    void RestoreExpanded(int site, ui::HTREEITEM siteItem);
    // True when the caller is not on the GUI thread: `work` was queued.
    bool QueuedToGui(std::function<void()> work);

    // Selection and expansion.
    void OnSelChanged(const ui::NMTREEVIEW& nm);
    ui::LRESULT OnItemExpanding(const ui::NMTREEVIEW& nm);
    void StoreExpanded(TREE_ITEM_DATA& data, uint8_t value);

    // Menus and commands.
    void OnRButtonDown(ui::POINT pt);
    // The site menu for `site`, the site of the right-clicked item.
    void ShowSiteMenu(ui::POINT screen, int site);
    // Selects an item without running the selection routine.
    void SelectQuietly(ui::HTREEITEM item);
    void ShowOutputsMenu(ui::POINT screen, const TREE_ITEM_DATA& data);
    void ShowGroupMenu(ui::POINT screen, ui::HTREEITEM item);
    void OnLogOn();
    void OnLogOff();
    void OnConnect();
    // The group of the selected group item; null for any other selection.
    const SITE_GROUP* SelectedGroup();
    void OnGroupConnect();
    void OnGroupDisconnect();
    void OnRelayCommand(ui::UINT id);
    // A manual connection job of the site with the log-in fields as they are.
    void QueueManualJob(int site);
    // The automatic-connection rule for one site; true when a job was queued.
    bool QueueAutomaticJob(int site);
    void AfterSiteDisconnected(int site);
    void PostAutoConnectDone();

    // Drag and drop.
    void OnBeginDrag(const ui::NMTREEVIEW& nm);
    void OnMouseMove(ui::POINT pt);
    void OnTimer(ui::UINT_PTR id);
    void OnLButtonUp(ui::POINT pt);
    void EndDrag();
    void ScrollOneLine(bool up);
    bool IsSelfOrDescendant(ui::HTREEITEM item, ui::HTREEITEM of) const;
    void DropOnDisplay(int site, int camera, ui::POINT displayPoint);
    void RemoveFromDisplay(int site, int camera);
    // False when the one-tile playback of this camera did not end in time.
    bool WaitForOneTilePlaybackToEnd(int site, int camera);
    void StopEngineForOneTilePlayback();

    CSiteInfo* Store() const;

    IDVRTreeFrame* m_pFrame = nullptr;
    // Drag state.
    bool m_bDragging = false;
    ui::HTREEITEM m_hDragItem = nullptr;
    ui::HTREEITEM m_hDropItem = nullptr;
    ui::HTREEITEM m_hHoverItem = nullptr;
    std::unique_ptr<ui::CImageList> m_pDragImages;
    // Per site: the site item and its three folders.
    std::unique_ptr<SiteHandles[]> m_sites;
    uint8_t m_byOutputIndex = 0;  // relay number - 1 of the last outputs menu
    ui::CImageList m_images;
    DVRTreeTexts m_texts;
    // Expires with the tree: work queued for the GUI thread checks it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace orvik
