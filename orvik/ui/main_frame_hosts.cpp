// The receive side's hosts: forwarded to the central view, the site trees
// and the display window of the main frame. The view's own operations take
// any thread (they copy and hand the work to the GUI thread); tree work is
// handed over here.
#include "orvik/ui/main_frame_hosts.h"

#include <QString>

#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_frame.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"

namespace orvik {

namespace {

// Passes host calls on to windows that may be missing at that moment, so the view, tree and
// display pointers are fetched for the call at hand, and a null one ends the call or gives a
// default value. Tree updates and frame drawing go through OnGui, whose closures hold their
// arguments by value and run only if the frame's window still exists. Other view calls and the
// display calls go straight through on the caller's thread. Search replies go to one router, which
// finds the panel through a function instead of a stored pointer.
QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CMainFrameHosts::CMainFrameHosts(CMainFrame& frame)
    : m_frame(frame), m_searchReplies([this]() -> CTabDlg* {
          // The view is asked for at lookup time, so this object may be built before the frame has
          // one; null means there is no panel. The lambda holds `this`, so the router must not
          // outlive this object.
          CChildView* view = m_frame.GetView();
          return view ? view->GetTabDlg() : nullptr;
      }) {}

void CMainFrameHosts::OnGui(std::function<void()> work) {
    // The handle is taken now, but tested only when the work runs: a worker's call may arrive
    // after the window was destroyed, and FromHandle then finds nothing and the work is dropped.
    const win::HWND frame = m_frame.m_hWnd;
    auto guarded = [frame, work = std::move(work)] {
        if (frame && ui::CWnd::FromHandle(frame)) work();
    };
    // On the GUI thread the work runs before OnGui returns, so the caller sees its effect at once.
    // A worker must not count on that.
    if (ui::IsGuiThread()) guarded();
    else ui::RunOnGuiThread(std::move(guarded));
}

IFrameSiteTree* CMainFrameHosts::CurrentTree() const {
    // Either pointer is null until SetTrees has been given a tree, so callers must test the
    // result.
    return m_frame.GetScreenMode() == SCREEN_PLAYBACK ? m_pSearchTree : m_pLiveTree;
}

void CMainFrameHosts::ForTree(std::function<void(IFrameSiteTree&)> work) {
    // The tree is chosen inside the closure, on the GUI thread. If the mode changes between a
    // worker's call and its run, the update goes to the tree of the new mode.
    OnGui([this, work = std::move(work)] {
        if (IFrameSiteTree* tree = CurrentTree()) work(*tree);
    });
}

// ---- IViewHost ----

int CMainFrameHosts::MessageBox(const std::u16string& text, const std::u16string& caption, win::UINT type) {
    // ui::MessageBox runs the box on the GUI thread while a worker waits.
    return ui::MessageBox(&m_frame, ToQString(text), ToQString(caption), type);
}

void CMainFrameHosts::ShowMessageBox(const std::u16string& text, win::UINT type) {
    // No answer comes back, so unlike MessageBox this can go through OnGui. The text is captured
    // by value because the caller's string may be gone when the box opens.
    OnGui([this, text, type] { ui::MessageBox(&m_frame, ToQString(text), QString(), type); });
}

// The export list belongs to the GUI thread: a worker's disconnect asks
// there and waits.
int CMainFrameHosts::GetExportJobState(int site) {
    // OnGui cannot return a value, so its window test is repeated here. Without a window or a view
    // the answer is 0, the same as for a site whose state is 0.
    return ui::CallOnGuiThread<int>([this, site] {
        CChildView* view = m_frame.m_hWnd && ui::CWnd::FromHandle(m_frame.m_hWnd) ? m_frame.GetView() : nullptr;
        return view ? view->GetExportJobState(site) : 0;
    });
}

void CMainFrameHosts::DropExportJobs(int site) {
    OnGui([this, site] {
        if (CChildView* view = m_frame.GetView()) view->DropExportJobs(site);
    });
}

// The status page shows the current site as it is now: a site that was just
// disconnected shows as such, not with its last user and disks.
void CMainFrameHosts::RefreshStatusBar() {
    OnGui([this] {
        // The store is read inside the closure, so the page gets the state at the time of the run
        // and not at the time of the call. With connect state 0 the level passed is 0; with a
        // nonzero state and user level 3 it is 3.
        CSiteInfo& store = m_frame.GetSiteStore();
        const int site = store.GetCurrentSite();
        m_frame.SetStatusConnected(store.GetConnectState(site) != 0 ? store.GetUserLevel(site) : 0);
        if (CChildView* view = m_frame.GetView()) view->UpdateStatusRecorderType();
    });
}

// A site's disconnection stops only its own playback; -1 stops any.
void CMainFrameHosts::StopPanePlayback(int site) {
    OnGui([this, site] {
        // The playback site is compared on the GUI thread, when the work runs. With site 5
        // playing, a call for site 2 does nothing, while 5 or -1 stops the engine.
        if (site < 0 || m_frame.GetPlaybackSite() == site) m_frame.StopEngine(FALSE);
    });
}

void CMainFrameHosts::DrawFrameText(int x, int y, const std::u16string& text) {
    OnGui([this, x, y, text] { m_frame.ShowFrameText(x, y, ToQString(text)); });
}

void CMainFrameHosts::UpdateStatusPage(int connected, const uint8_t* block) {
    // The block is handed on as a bare pointer on the caller's thread, so it has to stay valid
    // until the view's call returns. The same holds for the storage and time zone records below.
    if (CChildView* view = m_frame.GetView()) view->UpdateStatusPage(connected, block);
}

void CMainFrameHosts::RefreshStatusServerTime() {
    if (CChildView* view = m_frame.GetView()) view->RefreshStatusServerTime();
}

void CMainFrameHosts::SendStorageInfo(const uint8_t* record) {
    if (CChildView* view = m_frame.GetView()) view->SendStorageInfo(record);
}

void CMainFrameHosts::PostTimeZoneInfo(const uint8_t* record, int value) {
    if (CChildView* view = m_frame.GetView()) view->PostTimeZoneInfo(record, value);
}

void CMainFrameHosts::RefreshSelection(int flag) {
    if (CChildView* view = m_frame.GetView()) view->RefreshSelection(flag);
}

void CMainFrameHosts::DispatchMonthInfo(const tagMonthInfo& month) {
    if (CChildView* view = m_frame.GetView()) view->DispatchMonthInfo(month);
}

void CMainFrameHosts::OnTimeTableInfo(const tagTimeTable& table) {
    if (CChildView* view = m_frame.GetView()) view->OnTimeTableInfo(table);
}

// The setup version word of the recorder's "412" setup.cfg: with the site's
// model it chooses the setup library, and the Ex2555 pages get it as the
// firmware version.
void CMainFrameHosts::SetSetupVersion(uint32_t version) {
    // An atomic store needs no hand-over to the GUI thread. The word is kept as an int, so one
    // with its top bit set reads back negative.
    m_frame.GetFrameFlags().m_nSetupModel.store(static_cast<int>(version));
}
void CMainFrameHosts::ClearSetupWaiting(int seriesPanel) {
    if (CChildView* view = m_frame.GetView()) view->ClearSetupWaiting(seriesPanel);
}

win::HWND CMainFrameHosts::GetSetupFrameWindow() {
    CChildView* view = m_frame.GetView();
    // 0 stands for no setup window as well as for no view, so a caller has one value to test.
    return view ? view->GetSetupWnd() : 0;
}

int CMainFrameHosts::GetSetupPreviewCamera() { return m_frame.GetFrameFlags().m_nSetupPreviewChannel.load(); }

void CMainFrameHosts::QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data,
                                       uint32_t extra, uint32_t headerWord) {
    // Forwarded without a hand-over, so chunks from one thread reach the view in the order they
    // were received. The data pointer is borrowed for the length of the call.
    if (CChildView* view = m_frame.GetView())
        view->QueueExportChunk(typeWord, value, dataLength, data, extra, headerWord);
}
void CMainFrameHosts::ClearExportInProgress() {
    OnGui([this] {
        if (CChildView* view = m_frame.GetView()) view->ClearExportInProgress();
    });
}
void CMainFrameHosts::OnExportJobFailed(int kind, int job) {
    if (CChildView* view = m_frame.GetView()) view->OnExportJobFailed(kind, job);
}
void CMainFrameHosts::NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value) {
    if (CChildView* view = m_frame.GetView()) view->NotifyHollinAlarmIn(site, time, value);
}
void CMainFrameHosts::NotifyHollinMotion(int site, uint32_t time, uint32_t bits) {
    if (CChildView* view = m_frame.GetView()) view->NotifyHollinMotion(site, time, bits);
}
void CMainFrameHosts::NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits) {
    if (CChildView* view = m_frame.GetView()) view->NotifyHollinVideoLoss(site, time, bits);
}

// ---- ISiteTreeHost ----

void CMainFrameHosts::UpdateSiteItems(int site) {
    // Only the tree of the current mode is updated, here and in the three calls below; the other
    // tree keeps its items as they were.
    ForTree([site](IFrameSiteTree& tree) { tree.UpdateSiteItems(site); });
}

void CMainFrameHosts::SetSiteItemImage(int site, int connected) {
    ForTree([site, connected](IFrameSiteTree& tree) { tree.SetSiteItemImage(site, connected); });
}

void CMainFrameHosts::UpdateSiteCameras(int site) {
    ForTree([site](IFrameSiteTree& tree) { tree.UpdateSiteCameras(site); });
}

void CMainFrameHosts::UpdateSensorLinks(int site) {
    ForTree([site](IFrameSiteTree& tree) { tree.UpdateSensorLinks(site); });
}

// ---- IDisplayWindowHost: the display window once the view made it ----

int CMainFrameHosts::InvalidateChannel(int tile, win::BOOL erase) {
    CDisplayWnd* display = m_frame.GetDisplayWnd();
    // GetDisplayWnd gives null before the window is made and after it is destroyed; the result is
    // then 0.
    return display ? display->InvalidateChannel(tile, erase) : 0;
}

void CMainFrameHosts::ClearTile(int tile) {
    if (CDisplayWnd* display = m_frame.GetDisplayWnd()) display->ClearTile(tile);
}

void CMainFrameHosts::Redraw() {
    if (CDisplayWnd* display = m_frame.GetDisplayWnd()) display->Redraw();
}

int CMainFrameHosts::IsGdiDrawing() {
    CDisplayWnd* display = m_frame.GetDisplayWnd();
    // Without a display window the answer is 1, GDI drawing, so a caller does not take the overlay
    // to be in use.
    return display ? display->IsGdiDrawing() : 1;
}

// ---- ISearchTabsHost: to the search pages of the view's panel (the
// network stops before the view goes) ----

int CMainFrameHosts::IsAfterEndTime(SearchTab tab, uint32_t time) { return m_searchReplies.IsAfterEndTime(tab, time); }
int CMainFrameHosts::IsEndWithoutResults(SearchTab tab) { return m_searchReplies.IsEndWithoutResults(tab); }
int CMainFrameHosts::ShowFirstPage(SearchTab tab) { return m_searchReplies.ShowFirstPage(tab); }
void CMainFrameHosts::OnSearchFinished() { m_searchReplies.OnSearchFinished(); }
void CMainFrameHosts::OnEventSearchReply(std::vector<tagEventLogRecord> records, int site, int countValid,
                                         int pastEnd) {
    // The reply vectors are taken by value and moved on, so the records are not copied again on
    // their way to the router; `records` must not be used after this.
    m_searchReplies.OnEventSearchReply(std::move(records), site, countValid, pastEnd);
}
void CMainFrameHosts::OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) {
    m_searchReplies.OnLogSearchReply(std::move(records), count, site);
}
void CMainFrameHosts::OnBookmarkReply(std::vector<tagBookmarkRecord> records) {
    m_searchReplies.OnBookmarkReply(std::move(records));
}
void CMainFrameHosts::OnProtectReply(std::vector<tagProtectRange> records) {
    m_searchReplies.OnProtectReply(std::move(records));
}
void CMainFrameHosts::OnSmartSearchReply(std::vector<uint32_t> times) {
    m_searchReplies.OnSmartSearchReply(std::move(times));
}
void CMainFrameHosts::OnAtmPosSearchReply(std::vector<tagAtmPosRecord> records, int count, int site) {
    m_searchReplies.OnAtmPosSearchReply(std::move(records), count, site);
}
void CMainFrameHosts::OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t* raw,
                                   int rawLength, int decoded) {
    // Unlike the replies above, both picture buffers go on as pointers and still belong to the
    // caller.
    m_searchReplies.OnSmartFrame(picture, time, width, height, raw, rawLength, decoded);
}

}  // namespace orvik
