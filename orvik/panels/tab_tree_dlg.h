#pragma once
// CTabTreeDlg (163): the site-tree page of the live and search containers.
// It shows the site tree the host hands in, or in backup playback (mode 3)
// the tree of the opened backup, and forwards the view's selection
// requests: WM_TREETAB_SET_MODE (wParam mode) and WM_TREETAB_SELECT
// (wParam mode, lParam tile). A mode message that repeats the current mode
// changes nothing, except mode 3, which rebuilds the backup tree each time.
#include "orvik/panels/backup_tree.h"
#include "orvik/panels/tab_pages.h"

namespace orvik {

class IPanelHost;
class ISiteTree;

class CTabTreeDlg : public CTabPage {
public:
    enum : ui::UINT { IDD = 163, IDC_SITE_TREE = 1100, IDC_BACKUP_TREE = 1101 };
    static constexpr int kPageWidth = 263, kPageHeight = 750, kTreeHeight = 540;

    CTabTreeDlg(IPanelHost& host, ISiteTree& siteTree, ui::UINT idTemplate = IDD);
    ~CTabTreeDlg() override;

    ui::BOOL OnInitDialog() override;
    void PlaceMainControl(int width, int height) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    void OnSetMode(int mode);
    void OnSelect(int mode, int tile);

    int GetTreeMode() const { return m_nTreeMode; }
    CBackupTree& GetBackupTree() { return m_backupTree; }
    ui::CTreeCtrl& GetSiteTree();

private:
    IPanelHost& m_host;
    ISiteTree& m_siteTree;
    CBackupTree m_backupTree;
    int m_nTreeMode = -1;
};

}  // namespace orvik
