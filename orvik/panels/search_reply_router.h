#pragma once
// The recorder replies of the search pages, from the receive threads to the
// page that waits for them: the event, bookmark and ATM/POS pages of the
// left panel. The panel is looked up at every call (null: no panel, the
// reply is dropped); a page that is an empty slot drops its replies too.
// The smart page is an empty slot so far: its calls answer as for a search
// that does not run.
#include <functional>

#include "orvik/core/net/client_host.h"

namespace orvik {

class CTabDlg;
class CTabEventDlgEx;
class CTabBookMarkDlg;
class CTabAtmposDlgEx;
class CTabLogDlgEx;

class CSearchReplyRouter : public ISearchTabsHost {
public:
    using PanelLookup = std::function<CTabDlg*()>;
    explicit CSearchReplyRouter(PanelLookup panel) : m_panel(std::move(panel)) {}

    int IsAfterEndTime(SearchTab tab, uint32_t time) override;
    int IsEndWithoutResults(SearchTab tab) override;
    int ShowFirstPage(SearchTab tab) override;
    void OnSearchFinished() override {}
    void OnEventSearchReply(std::vector<tagEventLogRecord> records, int site, int countValid, int pastEnd) override;
    void OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) override;
    void OnBookmarkReply(std::vector<tagBookmarkRecord> records) override;
    void OnProtectReply(std::vector<tagProtectRange> records) override;
    void OnSmartSearchReply(std::vector<uint32_t>) override {}
    void OnAtmPosSearchReply(std::vector<tagAtmPosRecord> records, int count, int site) override;
    void OnSmartFrame(const uint8_t*, uint32_t, int, int, const uint8_t*, int, int) override {}

private:
    CTabEventDlgEx* EventPage() const;
    CTabBookMarkDlg* BookmarkPage() const;
    CTabAtmposDlgEx* AtmPosPage() const;
    CTabLogDlgEx* LogPage() const;

    PanelLookup m_panel;
};

}  // namespace orvik
