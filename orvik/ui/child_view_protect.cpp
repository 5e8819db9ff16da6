// The central view's protect dialog: the chosen range of the view's day is
// protected on the selected site's recorder.
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/view_frame.h"

namespace orvik {

void CChildView::OpenProtectDialog() {
    if (!m_pViewFrame || !m_pFacade) return;
    uint32_t start = 0, end = 0;
    if (!m_pViewFrame->RunProtectDialog(m_ViewTime, &start, &end)) return;
    CTileMap& tiles = m_store.GetTileMap();
    m_pFacade->RequestProtect(tiles.GetSelectedSite(), start, end, static_cast<uint32_t>(tiles.GetSelectedCamera()), 0,
                              1);
    m_pFacade->SearchByTime(m_main.GetPlaybackSite(), m_ViewTime);
    SetTimer(TIMER_DAY_TABLE, kDayTablePeriodMs);
}

}  // namespace orvik
