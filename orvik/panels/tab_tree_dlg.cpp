/*
 * Keeps two tree controls in the same place and shows one at a time: the site tree that the host
 * passes in and the backup tree that the page owns. OnInitDialog has to create both before a mode
 * or tile request can act on them. Requests then come in through WindowProc, which hands them to
 * OnSetMode or OnSelect.
 */
#include "orvik/panels/tab_tree_dlg.h"

#include "orvik/core/view_messages.h"
#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/panel_host.h"

namespace orvik {

using namespace ui;

namespace {

// WS_VISIBLE is left out so that the backup tree starts hidden; the site tree adds it when it is
// created.
constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_CHILD;

}  // namespace

CTabTreeDlg::CTabTreeDlg(IPanelHost& host, ISiteTree& siteTree, UINT idTemplate)
    : CTabPage(idTemplate), m_host(host), m_siteTree(siteTree), m_backupTree(host) {}

CTabTreeDlg::~CTabTreeDlg() = default;

CTreeCtrl& CTabTreeDlg::GetSiteTree() { return m_siteTree.GetTreeCtrl(); }

BOOL CTabTreeDlg::OnInitDialog() {
    CTabPage::OnInitDialog();
    MoveWindow(0, 0, kPageWidth, kPageHeight);
    const RECT tree{0, 0, kPageWidth, kTreeHeight};
    GetSiteTree().Create(kTreeStyle | WS_VISIBLE, tree, this, IDC_SITE_TREE);
    m_siteTree.InitImageList();
    m_backupTree.Create(kTreeStyle, tree, this, IDC_BACKUP_TREE);
    m_backupTree.ShowWindow(SW_HIDE);
    return TRUE;
}

void CTabTreeDlg::PlaceMainControl(int width, int height) {
    // The hidden tree is sized as well, so a later swap needs no new layout. IsWindow skips a tree
    // when a resize comes before its creation.
    for (CTreeCtrl* tree : {&GetSiteTree(), static_cast<CTreeCtrl*>(&m_backupTree)})
        if (tree->IsWindow()) tree->MoveWindow(0, 0, width, height);
}

LRESULT CTabTreeDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TREETAB_SET_MODE: OnSetMode(static_cast<int>(wParam)); return 0;
    case WM_TREETAB_SELECT: OnSelect(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    // Returning 1 reports the background as erased, so nothing is painted under the trees before
    // they draw.
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    return CTabPage::WindowProc(msg, wParam, lParam);
}

void CTabTreeDlg::OnSetMode(int mode) {
    // The stored mode starts at -1, so the first mode message always gets past this test.
    if (mode != MAIN_MODE_BACKUP && mode == m_nTreeMode) return;
    m_nTreeMode = mode;
    CTreeCtrl& site = GetSiteTree();
    if (mode == MAIN_MODE_BACKUP) {
        site.ShowWindow(SW_HIDE);
        m_backupTree.Init();
        m_backupTree.ShowWindow(SW_SHOW);
    } else if (mode >= MAIN_MODE_LIVE && mode <= MAIN_MODE_SETUP) {
        m_backupTree.ShowWindow(SW_HIDE);
        site.ShowWindow(SW_SHOW);
    } else {
        return;
    }
    m_host.UpdateStatusRecorderType();
}

void CTabTreeDlg::OnSelect(int mode, int tile) {
    // Tile requests for any other mode, such as live, are dropped.
    if (mode == MAIN_MODE_BACKUP) m_backupTree.SelectTileItem(tile);
    else if (mode == MAIN_MODE_SEARCH) m_siteTree.SelectTileItem(tile);
}

}  // namespace orvik
