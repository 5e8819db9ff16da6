// The central view's side of the two remote-setup panels of the left panel:
// putting them into their slots and ending their wait for setup data.
#include "orvik/core/frame_flags.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/setup_remote_dlg.h"
#include "orvik/ui/setup_remote_dlg_ex2555.h"

namespace orvik {

void CChildView::PrepareSetupPanels() {
    if (!m_pTabDlg) return;
    const SetupPanelParts parts{m_main, m_store, m_flags, m_pFacade, this};
    if (!dynamic_cast<CSetupRemotePanel*>(m_pTabDlg->GetSetupRemoteTab()))
        m_pTabDlg->SetPage(TAB_SETUP_REMOTE, std::make_unique<CSetupRemoteDlg>(parts));
    if (!dynamic_cast<CSetupRemotePanel*>(m_pTabDlg->GetSetupRemoteExTab()))
        m_pTabDlg->SetPage(TAB_SETUP_REMOTE_EX, std::make_unique<CSetupRemoteDlgEx2555>(parts));
}

void CChildView::ClearSetupWaiting(int seriesPanel) { m_flags.m_bSetupWaiting[seriesPanel ? 1 : 0] = 0; }

}  // namespace orvik
