#pragma once
// The recorder replies of the search pages, from the receive threads to the
// page that waits for them: the event, bookmark and ATM/POS pages of the
// left panel. The panel is looked up at every call (null: no panel, the
// reply is dropped); a page that is an empty slot drops its replies too.
#include <functional>

#include "orvik/core/net/client_host.h"

namespace orvik {

class CTabDlg;
class CTabEventDlgEx;
class CTabBookMarkDlg;
class CTabAtmposDlgEx;
class CTabLogDlgEx;
class CTabSmartDlgEx;

class CSearchReplyRouter : public ISearchTabsHost {
public:
    using PanelLookup = std::function<CTabDlg*()>;
    explicit CSearchReplyRouter(PanelLookup panel) : m_panel(std::move(panel)) {}

    int IsAfterEndTime(SearchTab tab, uint32_t time) override;
    int IsEndWithoutResults(SearchTab tab) override;
    int ShowFirstPage(SearchTab tab) override;
    void OnSearchFinished() override;
    void OnEventSearchReply(std::vector<tagEventLogRecord> records, int site, int countValid, int pastEnd) override;
    void OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) override;
    void OnBookmarkReply(std::vector<tagBookmarkRecord> records) override;
    void OnProtectReply(std::vector<tagProtectRange> records) override;
    void OnSmartSearchReply(std::vector<uint32_t> times) override;
    void OnAtmPosSearchReply(std::vector<tagAtmPosRecord> records, int count, int site) override;
    void OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t* raw, int rawLength,
                      int decoded) override;

private:
    CTabEventDlgEx* EventPage() const;
    CTabBookMarkDlg* BookmarkPage() const;
    CTabAtmposDlgEx* AtmPosPage() const;
    CTabLogDlgEx* LogPage() const;
    CTabSmartDlgEx* SmartPage() const;

    PanelLookup m_panel;
};

}  // namespace orvik
