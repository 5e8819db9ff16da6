/*
 * Passes recorder replies on to the search page they belong to. Each call finds its page afresh
 * through PageIn, so a page that appears or goes between two replies is noticed without any
 * registration. Replies that carry data are handed on as they came, while the calls that return an
 * int have a fixed answer ready for a missing page. The lookup is the one thing kept here, and the
 * pages are called on the caller's own thread, so moving work to the GUI thread is left to them.
 */
#include "orvik/panels/search_reply_router.h"

#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"

namespace orvik {

namespace {

// Gives null for an empty lookup function, a missing panel, an empty slot or a page of another
// class. The dynamic_cast covers the last two together, since casting a null pointer gives null.
// It needs the full page classes, so their headers must stay included above.
template <class Page>
Page* PageIn(const CSearchReplyRouter::PanelLookup& lookup, TabSlot slot) {
    CTabDlg* panel = lookup ? lookup() : nullptr;
    return panel ? dynamic_cast<Page*>(panel->GetPage(slot)) : nullptr;
}

}  // namespace

CTabEventDlgEx* CSearchReplyRouter::EventPage() const { return PageIn<CTabEventDlgEx>(m_panel, TAB_EVENT); }

CTabBookMarkDlg* CSearchReplyRouter::BookmarkPage() const { return PageIn<CTabBookMarkDlg>(m_panel, TAB_BOOKMARK); }

CTabAtmposDlgEx* CSearchReplyRouter::AtmPosPage() const { return PageIn<CTabAtmposDlgEx>(m_panel, TAB_ATMPOS); }

CTabLogDlgEx* CSearchReplyRouter::LogPage() const { return PageIn<CTabLogDlgEx>(m_panel, TAB_LOG); }

CTabSmartDlgEx* CSearchReplyRouter::SmartPage() const { return PageIn<CTabSmartDlgEx>(m_panel, TAB_SMART); }

void CSearchReplyRouter::OnSearchFinished() {
    if (CTabSmartDlgEx* page = SmartPage()) page->OnSearchFinished();
}

void CSearchReplyRouter::OnSmartSearchReply(std::vector<uint32_t> times) {
    if (CTabSmartDlgEx* page = SmartPage()) page->TakeHits(times);
}

void CSearchReplyRouter::OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t* raw,
                                      int rawLength, int decoded) {
    if (CTabSmartDlgEx* page = SmartPage()) page->OnSmartFrame(picture, time, width, height, raw, rawLength, decoded);
}

// Only the log and event pages can answer 1; another tab or a missing page reads as not past the
// end.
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

// Unlike the two questions above, the fallback here is 1, for a missing page as well as for a tab
// that is neither event nor ATM/POS.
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

// The vector ends with this call, so the page has to copy what it wants to keep, as
// CTabAtmposDlgEx does record by record.
void CSearchReplyRouter::OnAtmPosSearchReply(std::vector<tagAtmPosRecord> records, int count, int site) {
    if (CTabAtmposDlgEx* page = AtmPosPage()) page->TakeReply(records, count, site);
}

}  // namespace orvik
