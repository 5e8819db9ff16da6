#pragma once
// The receive side's hosts of the main frame: the recorder conversation
// reaches the central view, the site trees, the display window and the
// search tabs through these, from any thread. Work that touches a window
// runs on the GUI thread; the callers' data is copied first. A window that
// does not exist (yet, or any more) makes the call do nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvik/core/net/client_host.h"
#include "orvik/panels/search_reply_router.h"

namespace orvik {

class CMainFrame;

// What the frame needs of a site tree (the live tree and the search tree).
class IFrameSiteTree {
public:
    virtual ~IFrameSiteTree() = default;
    // The tree is filled again from the site store.
    virtual void Rebuild() = 0;
    // Connects the sites of every group (the start-up auto connection).
    virtual void AutoConnectGroups() = 0;
    virtual void UpdateSiteItems(int site) = 0;
    virtual void SetSiteItemImage(int site, int connected) = 0;
    virtual void UpdateSiteCameras(int site) = 0;
    virtual void UpdateSensorLinks(int site) = 0;
};

class CMainFrameHosts : public IViewHost, public ISiteTreeHost, public IDisplayWindowHost, public ISearchTabsHost {
public:
    explicit CMainFrameHosts(CMainFrame& frame);
    virtual ~CMainFrameHosts() = default;

    // The trees the frame was given (null: none).
    void SetTrees(IFrameSiteTree* live, IFrameSiteTree* search) {
        m_pLiveTree = live;
        m_pSearchTree = search;
    }
    // The tree of the current mode: the search tree in search mode.
    IFrameSiteTree* CurrentTree() const;
    IFrameSiteTree* LiveTree() const { return m_pLiveTree; }
    IFrameSiteTree* SearchTree() const { return m_pSearchTree; }

    // ---- IViewHost ----
    int MessageBox(const std::u16string& text, const std::u16string& caption, win::UINT type) override;
    void ShowMessageBox(const std::u16string& text, win::UINT type) override;
    int GetExportJobState(int site) override;
    void DropExportJobs(int site) override;
    void RefreshStatusBar() override;
    void StopPanePlayback(int site) override;
    void DrawFrameText(int x, int y, const std::u16string& text) override;
    void UpdateStatusPage(int connected, const uint8_t* block) override;
    void RefreshStatusServerTime() override;
    void SendStorageInfo(const uint8_t* record) override;
    void PostTimeZoneInfo(const uint8_t* record, int value) override;
    void RefreshSelection(int flag) override;
    void DispatchMonthInfo(const tagMonthInfo& month) override;
    void OnTimeTableInfo(const tagTimeTable& table) override;
    void SetSetupVersion(uint32_t version) override;
    void ClearSetupWaiting(int seriesPanel) override;
    win::HWND GetSetupFrameWindow() override;
    int GetSetupPreviewCamera() override;
    void QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data, uint32_t extra,
                          uint32_t headerWord) override;
    void ClearExportInProgress() override;
    void OnExportJobFailed(int kind, int job) override;
    void NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value) override;
    void NotifyHollinMotion(int site, uint32_t time, uint32_t bits) override;
    void NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits) override;

    // ---- ISiteTreeHost ----
    void UpdateSiteItems(int site) override;
    void SetSiteItemImage(int site, int connected) override;
    void UpdateSiteCameras(int site) override;
    void UpdateSensorLinks(int site) override;

    // ---- IDisplayWindowHost ----
    int InvalidateChannel(int tile, win::BOOL erase) override;
    void ClearTile(int tile) override;
    void Redraw() override;
    int IsGdiDrawing() override;

    // ---- ISearchTabsHost ----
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
    // Runs `work` on the GUI thread while the frame's window exists.
    void OnGui(std::function<void()> work);
    void ForTree(std::function<void(IFrameSiteTree&)> work);

    CMainFrame& m_frame;
    // The search pages of the view's panel.
    CSearchReplyRouter m_searchReplies;
    IFrameSiteTree* m_pLiveTree = nullptr;
    IFrameSiteTree* m_pSearchTree = nullptr;
};

}  // namespace orvik
