/*
 * Drives the program's own panel and list to run a log search, pumping messages while it waits,
 * first for the log-on and then for the recorder's answer.
 */
#include "orvik/program/tests/log_page.h"

#include "orvik/core/net/server_control.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "platform/win/pump_wait.h"

namespace programtest {

// The two waits add up: up to 30 s for the log-on, then `answerMs` for a first row. A day without
// log entries therefore also ends in null, as does a log tab of another type.
orvik::CTabLogDlgEx* SearchTodaysLog(CProgramSession& session, unsigned answerMs) {
    constexpr unsigned kLogOnMs = 30000;
    orvik::CMainFrame& frame = session.Frame();
    orvik::CDVRTree* tree = frame.GetLiveTree();
    // The log page takes input once the log-on has brought the user's rights.
    if (!tree || !win::PumpWaitFor(
                     [&] { return frame.GetServerControl().HasUserRight(0, 6, 0) && tree->FindSiteItem(0); }, kLogOnMs))
        return nullptr;
    // The site is selected before the log tab opens and the search is sent. The range set below
    // ends at 23:59:59, so entries of the day's last minute count too.
    tree->SelectItem(tree->FindSiteItem(0));
    orvik::CTabDlg& panel = *frame.GetView()->GetTabDlg();
    panel.m_wndTabLive.ClickTab(2);
    auto* page = dynamic_cast<orvik::CTabLogDlgEx*>(panel.GetLogTab());
    if (!page) return nullptr;
    win::SYSTEMTIME end = LocalToday(23, 59);
    end.wSecond = 59;
    page->GetDateRange().SetRange(LocalToday(0, 0), end);
    page->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::IDC_LOG_SEARCH, ui::BN_CLICKED), 0);
    return win::PumpWaitFor([&] { return page->GetList().RowCountGet() > 0; }, answerMs) ? page : nullptr;
}

}  // namespace programtest
