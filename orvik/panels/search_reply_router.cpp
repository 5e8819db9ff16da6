#include "orvik/panels/search_reply_router.h"

#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"

namespace orvik {

CTabEventDlgEx* CSearchReplyRouter::EventPage() const {
    CTabDlg* panel = m_panel ? m_panel() : nullptr;
    return panel ? dynamic_cast<CTabEventDlgEx*>(panel->GetPage(TAB_EVENT)) : nullptr;
}

CTabBookMarkDlg* CSearchReplyRouter::BookmarkPage() const {
    CTabDlg* panel = m_panel ? m_panel() : nullptr;
    return panel ? dynamic_cast<CTabBookMarkDlg*>(panel->GetPage(TAB_BOOKMARK)) : nullptr;
}

CTabAtmposDlgEx* CSearchReplyRouter::AtmPosPage() const {
    CTabDlg* panel = m_panel ? m_panel() : nullptr;
    return panel ? dynamic_cast<CTabAtmposDlgEx*>(panel->GetPage(TAB_ATMPOS)) : nullptr;
}

CTabLogDlgEx* CSearchReplyRouter::LogPage() const {
    CTabDlg* panel = m_panel ? m_panel() : nullptr;
    return panel ? dynamic_cast<CTabLogDlgEx*>(panel->GetPage(TAB_LOG)) : nullptr;
}

int CSearchReplyRouter::IsAfterEndTime(SearchTab tab, uint32_t time) {
    if (tab == SearchTab::Log) {
        CTabLogDlgEx* page = LogPage();
        return page && page->IsAfterEndTime(time) ? 1 : 0;
    }
    if (tab != SearchTab::Event) return 0;
    CTabEventDlgEx* page = EventPage();
    return page && page->IsAfterEndTime(time) ? 1 : 0;
}

int CSearchReplyRouter::IsEndWithoutResults(SearchTab tab) {
    CTabLogDlgEx* page = tab == SearchTab::Log ? LogPage() : nullptr;
    return page && page->IsEndWithoutResults() ? 1 : 0;
}

int CSearchReplyRouter::ShowFirstPage(SearchTab tab) {
    if (tab == SearchTab::Event) {
        if (CTabEventDlgEx* page = EventPage()) return page->FinishSearch();
    } else if (tab == SearchTab::AtmPos) {
        if (CTabAtmposDlgEx* page = AtmPosPage()) return page->FinishSearch();
    }
    return 1;
}

void CSearchReplyRouter::OnEventSearchReply(std::vector<tagEventLogRecord> records, int site, int countValid,
                                            int pastEnd) {
    if (CTabEventDlgEx* page = EventPage()) page->TakeReply(records, site, countValid != 0, pastEnd != 0);
}

void CSearchReplyRouter::OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) {
    if (CTabLogDlgEx* page = LogPage()) page->TakeReply(records, count, site);
}

void CSearchReplyRouter::OnBookmarkReply(std::vector<tagBookmarkRecord> records) {
    if (CTabBookMarkDlg* page = BookmarkPage()) page->OnBookmarkReply(records);
}

void CSearchReplyRouter::OnProtectReply(std::vector<tagProtectRange> records) {
    if (CTabBookMarkDlg* page = BookmarkPage()) page->OnProtectReply(records);
}

void CSearchReplyRouter::OnAtmPosSearchReply(std::vector<tagAtmPosRecord> records, int count, int site) {
    if (CTabAtmposDlgEx* page = AtmPosPage()) page->TakeReply(records, count, site);
}

}  // namespace orvik
