#pragma once
// CBackupTree: the tree of an opened backup in backup playback: the
// pseudo-site, its "Cameras" group and one item per camera ("CH %02d", or
// "IP %02d" with the IP-camera number on sites whose cameras are IP
// cameras). Picking a camera selects the tile that plays it and shows that
// tile's page; the arrow keys do not move the selection. The tree tab makes
// its window, calls Init on every entry into backup playback and
// SelectTileItem when the view selects a tile. GUI thread only.
#include <QString>

#include "orvik/panels/tree_item_data.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tree_ctrl.h"

namespace orvik {

class IPanelHost;

class CBackupTree : public ui::CTreeCtrl {
public:
    // Pictures of the tree strip.
    enum : int { IMAGE_SITE = 3, IMAGE_GROUP = 4, IMAGE_CAMERA = 5 };

    explicit CBackupTree(IPanelHost& host);
    ~CBackupTree() override;

    // Images anew, every item deleted, then Refresh.
    void Init();
    // The backup site's items and cameras; nothing without a backup site.
    void Refresh();
    void AddSiteItems(int site);
    void FillChannels(int site);

    // The first camera item of the site under a group whose member byte is
    // `member`; null when none.
    ui::HTREEITEM FindFirstChannelItem(int site, int member) const;
    // The item of camera `camera` (0-based) of the site; null when none.
    ui::HTREEITEM FindChannelItem(int site, int camera) const;
    // Selects the camera item of a display tile (0..63); another tile clears
    // the selection.
    void SelectTileItem(int tile);
    // The 0-based camera of the selected item, -1 when it is no camera.
    int GetSelectedChannel() const;

    // The item's record; null for an item without one.
    const TREE_ITEM_DATA* GetItemRecord(ui::HTREEITEM item) const;
    ui::HTREEITEM GetSiteItem() const { return m_hSiteItem; }
    ui::HTREEITEM GetGroupItem() const { return m_hGroupItem; }

    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    ui::BOOL OnChildNotify(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QString ChannelText(int site, int camera) const;
    void OnItemSelected(ui::HTREEITEM item);

    IPanelHost& m_host;
    ui::CImageList m_images;
    ui::HTREEITEM m_hSiteItem = nullptr;
    ui::HTREEITEM m_hGroupItem = nullptr;
    QString m_strCaption;
};

}  // namespace orvik
