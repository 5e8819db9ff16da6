/*
 * Turns a page slot of the left panel into a page object that the caller owns, bound to the host
 * or, for the tree slots, to a tree the host holds.
 */
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_favorite.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/panels/panel_host.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/panels/tab_tree_dlg.h"

namespace orvik {

std::unique_ptr<CTabPage> MakeTabPage(TabSlot slot, IPanelHost& host) {
    // Each page the program has is made here; the others are empty pages.
    switch (slot) {
    case TAB_EVENT: return std::make_unique<CTabEventDlgEx>(host);
    case TAB_BOOKMARK: return std::make_unique<CTabBookMarkDlg>(host);
    case TAB_LOG: return std::make_unique<CTabLogDlgEx>(host);
    case TAB_ATMPOS: return std::make_unique<CTabAtmposDlgEx>(host);
    case TAB_SMART: return std::make_unique<CTabSmartDlgEx>(host);
    case TAB_LIVE_TREE:
    case TAB_SEARCH_TREE:
        // The host may have no tree for the slot and then gives null; the break leads to the plain
        // page below, so the function returns a page for every slot, never null.
        if (ISiteTree* tree = host.GetHostedSiteTree(slot))
            return std::make_unique<CTabTreeDlg>(host, *tree, TabSlotTemplateId(slot));
        break;
    case TAB_FAVORITE:
        if (IFavoriteTree* tree = host.GetHostedFavoriteTree()) return std::make_unique<CTabFavorite>(*tree);
        break;
    default: break;
    }
    return std::make_unique<CTabPage>(TabSlotTemplateId(slot));
}

}  // namespace orvik
