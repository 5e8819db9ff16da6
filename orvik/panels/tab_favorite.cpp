/*
 * Gives the host's favourites tree a window of its own inside a tab page: OnInitDialog creates the
 * tree as a child of the page, and later calls only resize it or pass the selection request on.
 * The tree is held by reference, so it must outlive the page.
 */
#include "orvik/panels/tab_favorite.h"

#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/tab_tree_dlg.h"

namespace orvik {

using namespace ui;

CTabFavorite::CTabFavorite(IFavoriteTree& tree) : CTabPage(IDD), m_tree(tree) {}

CTabFavorite::~CTabFavorite() = default;

BOOL CTabFavorite::OnInitDialog() {
    CTabPage::OnInitDialog();
    MoveWindow(0, 0, CTabTreeDlg::kPageWidth, CTabTreeDlg::kPageHeight);
    m_tree.GetTreeCtrl().Create(
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_CHILD | WS_VISIBLE,
        RECT{0, 0, CTabTreeDlg::kPageWidth, CTabTreeDlg::kTreeHeight}, this, IDC_FAVORITE_TREE);
    m_tree.InitImageList();
    return TRUE;
}

// Before OnInitDialog the tree has no window, and the call does nothing.
void CTabFavorite::PlaceMainControl(int width, int height) {
    if (m_tree.GetTreeCtrl().IsWindow()) m_tree.GetTreeCtrl().MoveWindow(0, 0, width, height);
}

LRESULT CTabFavorite::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) return 1;
    return CTabPage::WindowProc(msg, wParam, lParam);
}

void CTabFavorite::SelectSavedItem() {
    if (m_tree.GetTreeCtrl().IsWindow()) m_tree.SelectSavedItem();
}

}  // namespace orvik
