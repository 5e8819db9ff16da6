// The site tree's state updates: a site's leaves built from its camera table,
// I/O counts, states and links, the camera labels and their information
// leaves, the site item's picture and the removal of the leaves. Other
// threads' calls are queued to the GUI thread in call order.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "orvik/core/site_info.h"
#include "orvik/ui/dvr_tree.h"
#include "platform/ui/gui_thread.h"

namespace orvik {

using namespace ui;

namespace {

// What one update reads of a site, copied under the table lock so that no
// lock is held while the control changes.
struct SiteSnapshot {
    SITE_INFO info;
    SITE_STATUS_BLOCK status;
    // Already cut to the array limits by TakeSnapshot, so loops bounded by these counts index the
    // per-camera and per-I/O arrays without a further check.
    int cameras = 0, inputs = 0, outputs = 0;
};

// Returns false for a site out of range or without records, and then leaves the output untouched;
// callers must stop in that case. Both blocks are copied under one lock, so the counts, states and
// links belong to the same moment.
bool TakeSnapshot(CSiteInfo& store, int site, SiteSnapshot* out) {
    if (site < 0 || site >= MAX_SITES) return false;
    std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
    const SITE_INFO* info = store.GetSiteInfo(site);
    const SITE_STATUS_BLOCK* status = store.GetStatusBlock(site);
    if (!info || !status) return false;
    std::memcpy(&out->info, info, sizeof out->info);
    std::memcpy(&out->status, status, sizeof out->status);
    out->cameras = std::min<int>(info->Device.wChannelCount, MAX_CAMERAS);
    out->inputs = std::min<int>(info->Device.byInputCount, MAX_INPUTS);
    out->outputs = std::min<int>(info->Device.byOutputCount, MAX_OUTPUTS);
    return true;
}

// Runs `change` on the site's status block under the table lock.
template <class F>
void WithStatus(CSiteInfo& store, int site, F&& change) {
    // The change is skipped when the site has no status block. It runs with the lock held, so it
    // should only write memory and leave the control alone.
    std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
    if (SITE_STATUS_BLOCK* status = store.GetStatusBlock(site)) change(*status);
}

uintptr_t AsWord(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }

// Restores the store's tree-update guard when it ends.
class GuardRaised {
public:
    // The old value is read before the guard is raised. With nested guards the inner one therefore
    // puts back 1 and only the outermost puts back the original value.
    explicit GuardRaised(CSiteInfo& store) : m_store(store), m_previous(store.GetTreeUpdateGuard()) {
        m_store.SetTreeUpdateGuard(1);
    }
    ~GuardRaised() { m_store.SetTreeUpdateGuard(m_previous); }
    GuardRaised(const GuardRaised&) = delete;
    GuardRaised& operator=(const GuardRaised&) = delete;

private:
    CSiteInfo& m_store;
    int m_previous;
};

}  // namespace

// Returns false on the GUI thread without running anything, and the caller then does the work
// directly; true means the work was queued. The queued work uses the tree's pointer, so it holds a
// weak reference to m_alive and is dropped if that has expired by the time it runs.
bool CDVRTree::QueuedToGui(std::function<void()> work) {
    if (IsGuiThread()) return false;
    std::weak_ptr<int> alive = m_alive;
    RunOnGuiThread([alive, work = std::move(work)] {
        if (alive.lock()) work();
    });
    return true;
}

void CDVRTree::SetSiteItemImage(int site, int connected) {
    if (!QueuedToGui([this, site, connected] { DoSetSiteItemImage(site, connected); }))
        DoSetSiteItemImage(site, connected);
}

void CDVRTree::UpdateSiteCameras(int site) {
    if (!QueuedToGui([this, site] { DoUpdateSiteCameras(site); })) DoUpdateSiteCameras(site);
}

// Only the arguments are captured. The site's records are read when the work runs, so a queued
// update shows the state of that moment and not that of the call.
void CDVRTree::UpdateCameraItems(int site, int flags) {
    if (!QueuedToGui([this, site, flags] { DoUpdateCameraItems(site, flags); })) DoUpdateCameraItems(site, flags);
}

void CDVRTree::UpdateSensorLinks(int site) {
    if (!QueuedToGui([this, site] { DoUpdateSensorLinks(site); })) DoUpdateSensorLinks(site);
}

void CDVRTree::CollapseSiteCameras(int site) {
    if (!QueuedToGui([this, site] { DoCollapseSiteCameras(site); })) DoCollapseSiteCameras(site);
}

void CDVRTree::UpdateSiteItems(int site) {
    if (!QueuedToGui([this, site] { DoUpdateSiteItems(site); })) DoUpdateSiteItems(site);
}

// Connected sets the picture and reopens what the status block remembers; disconnected sets the
// picture, closes the item and forgets the remembered expansion.
void CDVRTree::DoSetSiteItemImage(int site, int connected) {
    CSiteInfo* store = Store();
    if (!store || site < 0 || site >= MAX_SITES) return;
    const HTREEITEM item = FindSiteItem(site);
    if (!item) return;
    const int image = connected ? IMAGE_SITE_CONNECTED : IMAGE_SITE;
    SetItemImage(item, image, image);
    if (connected) {
        RestoreExpanded(site, item);
        return;
    }
    Expand(item, TVE_COLLAPSE);
    if (TREE_ITEM_DATA* data = GetItemRecord(item)) data->expanded = 0;
    // Reaches the folders only. The leaves' records keep their values here, and DoUpdateSiteItems
    // deletes those leaves right afterwards.
    for (HTREEITEM folder = GetChildItem(item); folder; folder = GetNextSiblingItem(folder))
        if (TREE_ITEM_DATA* data = GetItemRecord(folder)) data->expanded = 0;
    // Without this, RestoreExpanded would reopen the old layout at the next connection.
    WithStatus(*store, site, [](SITE_STATUS_BLOCK& s) {
        s.bySiteExpanded = 0;
        std::memset(s.byFolderExpanded, 0, sizeof s.byFolderExpanded);
        std::memset(s.byCameraExpanded, 0, sizeof s.byCameraExpanded);
        std::memset(s.byInputExpanded, 0, sizeof s.byInputExpanded);
        std::memset(s.byOutputExpanded, 0, sizeof s.byOutputExpanded);
    });
}

// Relies on the caller having checked the store and the site range. The bytes are copied out first
// so that the lock is released before the control changes. Only the site item is expanded here;
// the folders get their records set and are opened by DoUpdateSiteCameras once they have leaves.
void CDVRTree::RestoreExpanded(int site, HTREEITEM siteItem) {
    CSiteInfo* store = Store();
    uint8_t siteByte = 0, folderBytes[3] = {};
    {
        std::lock_guard<std::recursive_mutex> lock(store->GetTableLock());
        const SITE_STATUS_BLOCK* status = store->GetStatusBlock(site);
        if (!status) return;
        siteByte = status->bySiteExpanded;
        std::memcpy(folderBytes, status->byFolderExpanded, sizeof folderBytes);
    }
    const SiteHandles& handles = m_sites[static_cast<size_t>(site)];
    for (int f = 0; f < 3; ++f)
        if (TREE_ITEM_DATA* data = GetItemRecord(handles.folders[f])) data->expanded = folderBytes[f];
    if (TREE_ITEM_DATA* data = GetItemRecord(siteItem)) data->expanded = siteByte;
    ExpandByFlag(siteItem, siteByte);
}

// Rebuilds the leaves of all three folders from one snapshot instead of comparing old and new. The
// information leaves under the cameras and the links under the inputs go with them, so
// DoUpdateCameraItems and DoUpdateSensorLinks have to run afterwards to bring them back.
void CDVRTree::DoUpdateSiteCameras(int site) {
    CSiteInfo* store = Store();
    auto snap = std::make_unique<SiteSnapshot>();
    if (!store || !TakeSnapshot(*store, site, snap.get())) return;
    const SITE_STATUS_BLOCK& st = snap->status;
    const SiteHandles& handles = m_sites[static_cast<size_t>(site)];
    struct Folder {
        int count;
        uint8_t subKind;
        const QString* text;
    };
    // The order cameras, inputs, outputs is shared with handles.folders, byFolderExpanded and the
    // rows of made, so it must change in all of them together. Cameras carry no text here because
    // their label comes from m_texts.camera.
    const Folder folders[3] = {{snap->cameras, TREE_SUB_CAMERAS, nullptr},
                               {snap->inputs, TREE_SUB_INPUTS, &m_texts.inputs},
                               {snap->outputs, TREE_SUB_OUTPUTS, &m_texts.outputs}};
    // Every row has MAX_CAMERAS slots, so MAX_INPUTS and MAX_OUTPUTS must not be larger. Slots
    // that stay null overwrite the stored handles of leaves that no longer exist.
    HTREEITEM made[3][MAX_CAMERAS] = {};
    for (int f = 0; f < 3; ++f) {
        const HTREEITEM folder = handles.folders[f];
        if (!folder) continue;
        ExpandByFlag(folder, st.byFolderExpanded[f]);
        DeleteChildren(folder);
        // Numbers start at 1 for the label and the record, while the arrays start at 0: n = 3
        // reads state slot 2, is labelled with 03 and comes back to slot 2 in StoreExpanded.
        for (int n = 1; n <= folders[f].count; ++n) {
            TREE_ITEM_DATA data;
            data.site = snap->info.dwIndex;
            data.kind = TREE_KIND_LEAF;
            data.subKind = folders[f].subKind;
            data.index = static_cast<uint8_t>(n);
            QString text;
            int image = IMAGE_CAMERA;
            switch (folders[f].subKind) {
            case TREE_SUB_CAMERAS:
                text = NumberedText(m_texts.camera, n);
                data.expanded = st.byCameraExpanded[n - 1];
                break;
            case TREE_SUB_INPUTS:
                text = NumberedText(*folders[f].text, n);
                image = st.byInputState[n - 1] ? IMAGE_INPUT_ACTIVE : IMAGE_INPUT_IDLE;
                data.expanded = st.byInputExpanded[n - 1];
                break;
            default:
                text = NumberedText(*folders[f].text, n);
                image = st.byOutputState[n - 1] ? IMAGE_OUTPUT_ON : IMAGE_OUTPUT_OFF;
                data.expanded = st.byOutputExpanded[n - 1];
                break;
            }
            made[f][n - 1] = InsertDataItem(text, image, folder, data);
        }
        // Applied again now that the leaves exist, since a folder without children has nothing to
        // open.
        ExpandByFlag(folder, st.byFolderExpanded[f]);
    }
    // The handles are published in one step after the tree is complete, replacing those of the
    // deleted leaves.
    WithStatus(*store, site, [&](SITE_STATUS_BLOCK& s) {
        for (int c = 0; c < MAX_CAMERAS; ++c) s.hCameraItem[c] = AsWord(made[0][c]);
        for (int i = 0; i < MAX_INPUTS; ++i) s.hInputItem[i] = AsWord(made[1][i]);
        for (int o = 0; o < MAX_OUTPUTS; ++o) s.hOutputItem[o] = AsWord(made[2][o]);
    });
    Invalidate(FALSE);
}

// Updates the leaves that DoUpdateSiteCameras made, matching the first leaf to camera 0 and so on
// by position; with no leaves the loop does not run. Flags of 0 stand for CAMERA_ALL. The flags
// limit the information leaves only, the camera label is set each time.
void CDVRTree::DoUpdateCameraItems(int site, int flags) {
    CSiteInfo* store = Store();
    auto snap = std::make_unique<SiteSnapshot>();
    if (!store || !TakeSnapshot(*store, site, snap.get())) return;
    if (flags == 0) flags = CAMERA_ALL;
    const SITE_INFO& info = snap->info;
    HTREEITEM leaf = GetChildItem(m_sites[static_cast<size_t>(site)].folders[0]);
    for (int c = 0; c < snap->cameras && leaf; ++c, leaf = GetNextSiblingItem(leaf)) {
        const CAMERA_INFO& camera = info.Camera[c];
        SetItemText(leaf, CameraLabelText(info, c));
        // The position in this table is also the position of the child item, so reordering entries
        // would put texts on the wrong leaves.
        const struct {
            int flag;
            int image;
            QString text;
        } leaves[6] = {
            {CAMERA_RESOLUTION, IMAGE_RESOLUTION, ResolutionText(camera)},
            {CAMERA_FRAME_RATE, IMAGE_FRAME_RATE, FrameRateText(camera)},
            {CAMERA_QUALITY, IMAGE_QUALITY, QualityText(camera, m_texts)},
            {CAMERA_RECORDING, IMAGE_RECORDING, RecordingModeText(camera.byEventState, m_texts)},
            {CAMERA_ALARM_OUT, IMAGE_OUTPUT_ON, AlarmOutputText(camera.dwAlarmOutMask, snap->outputs, m_texts)},
            {CAMERA_AUDIO, IMAGE_AUDIO, AudioText(info, c, m_texts)},
        };
        // On the first update all six leaves are inserted whatever the flags say, because later
        // updates find them by position.
        if (!ItemHasChildren(leaf)) {
            for (const auto& l : leaves) {
                TREE_ITEM_DATA data;
                data.site = info.dwIndex;
                data.kind = TREE_KIND_LEAF;
                InsertDataItem(l.text, l.image, leaf, data);
            }
        } else {
            HTREEITEM child = GetChildItem(leaf);
            for (const auto& l : leaves) {
                if (!child) break;
                if (flags & l.flag) SetItemText(child, l.text);
                // Moves on even when the flag is not set, which keeps child and table entry in
                // step.
                child = GetNextSiblingItem(child);
            }
        }
        ExpandByFlag(leaf, snap->status.byCameraExpanded[c]);
    }
}

// Replaces the children of each input leaf with at most two: its linked alarm output and its
// linked camera. Inputs without links end up with no children.
void CDVRTree::DoUpdateSensorLinks(int site) {
    CSiteInfo* store = Store();
    auto snap = std::make_unique<SiteSnapshot>();
    if (!store || !TakeSnapshot(*store, site, snap.get())) return;
    const SITE_INFO& info = snap->info;
    HTREEITEM leaf = GetChildItem(m_sites[static_cast<size_t>(site)].folders[1]);
    if (!leaf) return;
    for (int i = 0; i < snap->inputs && leaf; ++i, leaf = GetNextSiblingItem(leaf)) {
        DeleteChildren(leaf);
        const INPUT_LINK& link = snap->status.Links[i];
        TREE_ITEM_DATA data;
        data.site = info.dwIndex;
        data.kind = TREE_KIND_LEAF;
        if (link.dwAlarmOutMask != 0)
            InsertDataItem(AlarmOutputText(link.dwAlarmOutMask, snap->outputs, m_texts), IMAGE_OUTPUT_ON, leaf, data);
        if (link.dwCameraMask != 0) {
            // A camera leaf needs exactly one bit: mask 0x4 with 8 cameras gives camera 2, while
            // 0x5 gives -1 and adds nothing.
            const int camera = SingleBitIndex(link.dwCameraMask, snap->cameras);
            if (camera >= 0) InsertDataItem(CameraNameText(info, camera), IMAGE_CAMERA, leaf, data);
        }
        ExpandByFlag(leaf, snap->status.byInputExpanded[i]);
    }
    Invalidate(FALSE);
}

// Changes pictures only, so the leaves, their children and their expansion stay. Any subKind other
// than TREE_SUB_INPUTS is handled as outputs. It touches the control without going through
// QueuedToGui, so it belongs on the GUI thread.
void CDVRTree::RefreshLeafImages(int site, int subKind) {
    CSiteInfo* store = Store();
    auto snap = std::make_unique<SiteSnapshot>();
    if (!store || !TakeSnapshot(*store, site, snap.get())) return;
    const bool inputs = subKind == TREE_SUB_INPUTS;
    HTREEITEM leaf = GetChildItem(m_sites[static_cast<size_t>(site)].folders[inputs ? 1 : 2]);
    const int count = inputs ? snap->inputs : snap->outputs;
    for (int n = 0; n < count && leaf; ++n, leaf = GetNextSiblingItem(leaf)) {
        const int image = inputs ? (snap->status.byInputState[n] ? IMAGE_INPUT_ACTIVE : IMAGE_INPUT_IDLE)
                                 : (snap->status.byOutputState[n] ? IMAGE_OUTPUT_ON : IMAGE_OUTPUT_OFF);
        SetItemImage(leaf, image, image);
    }
}

// Removes the leaves but keeps the folders. The stored handles are zeroed as well, as they would
// otherwise refer to deleted items.
void CDVRTree::DoCollapseSiteCameras(int site) {
    CSiteInfo* store = Store();
    if (!store || site < 0 || site >= MAX_SITES) return;
    for (const HTREEITEM folder : m_sites[static_cast<size_t>(site)].folders) DeleteChildren(folder);
    WithStatus(*store, site, [](SITE_STATUS_BLOCK& s) {
        std::fill(std::begin(s.hCameraItem), std::end(s.hCameraItem), 0);
        std::fill(std::begin(s.hInputItem), std::end(s.hInputItem), 0);
        std::fill(std::begin(s.hOutputItem), std::end(s.hOutputItem), 0);
    });
}

void CDVRTree::DoUpdateSiteItems(int site) {
    CSiteInfo* store = Store();
    if (!store || site < 0 || site >= MAX_SITES) return;
    // Held until the method returns, so it covers both the collapse and the deletion; OnSelChanged
    // ignores selection changes in that time.
    GuardRaised guard(*store);
    const bool loggedIn = store->GetConnectState(site) == 3;
    DoSetSiteItemImage(site, loggedIn ? 1 : 0);
    // A logged-in site keeps its leaves, and building them is left to DoUpdateSiteCameras.
    if (!loggedIn) DoCollapseSiteCameras(site);
}

}  // namespace orvik
