// What the windows made before the main frame ask of it (IMainWindow,
// IPanelHost, IFavoriteHost): one implementation for each operation that
// several of them name, forwarded to the view, the display window, the
// stores and the facade. Also the favourites tree that the panel's
// favourites tab hosts, and the smart tab as the display window sees it.
#include <algorithm>
#include <functional>

#include <QString>

#include "orvik/core/favorite_store.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dst_dlg.h"
#include "orvik/ui/favorite_tree.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/panels/backup_db.h"
#include "orvik/ui/main_frame.h"

#include "orvik/ui/folder_dialog.h"
#include "orvik/ui/main_frame_hosts.h"
#include "platform/ui/tree_ctrl.h"

namespace orvik {

// The smart tab as the display window asks about it.
class CMainFrame::CSmartTabAdapter : public ISmartAreaTab {
public:
    // The adapter holds only a reference to the frame that makes it in GetSmartTab, so it must not
    // outlive that frame.
    explicit CSmartTabAdapter(CMainFrame& frame) : m_frame(frame) {}
    ITabSmartPage* Page() const {
        // The page is looked up afresh on each call and never cached, so a view or panel that
        // appears later is picked up. A missing view, panel or smart tab all give the same null.
        CTabDlg* panel = m_frame.m_pView ? m_frame.m_pView->GetTabDlg() : nullptr;
        return panel ? panel->GetSmartTab() : nullptr;
    }
    bool IsBusy() const override {
        // One lookup serves both the null test and the call. Without a page the tab counts as not
        // busy.
        ITabSmartPage* page = Page();
        return page && page->IsSearchRunning();
    }
    int GetChannel() const override { return m_frame.GetPlaybackCamera(); }
    bool HasRecordedPicture() const override {
        CDisplayWnd* display = m_frame.GetDisplayWnd();
        // The store is read before the display is tested, so m_pStore must be set even while there
        // is no display window; in that case the answer is false.
        const int tile = m_frame.m_pStore->GetTileMap().GetSelectedTile();
        return display && display->HasPicture(tile);
    }
    bool IsGridShown() const override { return Page() != nullptr; }
    void EnterAreaEditing() override {
        // The two steps are independent: a display without a page still gets its permission, and a
        // page without a display still changes state. When both exist, the display allows editing
        // before the page enters its edit state.
        if (CDisplayWnd* display = m_frame.GetDisplayWnd()) display->SetAreaEditingAllowed(1);
        if (ITabSmartPage* page = Page()) page->EnterAreaEditState();
    }

private:
    CMainFrame& m_frame;
};

void CMainFrame::SetSiteTrees(IFrameSiteTree* live, IFrameSiteTree* search) { m_pHosts->SetTrees(live, search); }

void CMainFrame::PreparePanel(CTabDlg& panel) {
    // The hook is optional; when the options carry none, the panel stays as it was handed in.
    if (m_options.preparePanel) m_options.preparePanel(panel);
}

// This accessor and the four after it dereference without a test, because a reference cannot
// express "none". Each may be called only once the frame holds the object behind it.
CServerControl& CMainFrame::GetServerControl() { return *m_pServerControl; }
CSiteInfo& CMainFrame::GetSiteStore() { return *m_pStore; }
media::CFramePool& CMainFrame::GetFramePool() { return *m_pFramePool; }
CFavoriteStore& CMainFrame::GetFavoriteStore() { return *m_pFavoriteStore; }
CGroupListStore& CMainFrame::GetGroupListStore() { return *m_pGroupListStore; }
CConfigFileIO& CMainFrame::GetConfigFileIO() { return m_text.GetReader(); }

// ---- the view ----

void CMainFrame::SelectTile(int tile, int redraw, int flag) {
    // Like the other forwards to the view, this does nothing while there is no view, and the
    // request is not kept for later. The cast sign-extends, so a flag of -1 reaches the view as a
    // value with all bits set.
    if (m_pView) m_pView->SelectTile(tile, redraw, static_cast<uintptr_t>(flag));
}

void CMainFrame::ApplySplitLayout() {
    if (m_pView) m_pView->ApplySplitLayout();
}

void CMainFrame::OnViewCreated() { SetTabTexts(); }

void CMainFrame::ClearPlayTable() {
    if (m_pView) m_pView->ClearPlayTable();
}

void CMainFrame::SetDisplayLayout(int layout, ui::BOOL refresh) {
    if (m_pView) m_pView->ApplyLayout(layout, refresh);
}

void CMainFrame::SendCameraInfoToPane(int site, int camera) {
    if (m_pView) m_pView->SendCameraInfoToPane(site, camera);
}

void CMainFrame::PostTileState(int tile) {
    if (m_pView) m_pView->PostTileState(tile);
}

void CMainFrame::ShowSmartArrowButtons(ui::BOOL show) {
    if (m_pView) m_pView->ShowSmartArrowButtons(show);
}

void CMainFrame::SetSearchDate(const win::SYSTEMTIME& date) {
    if (m_pView) m_pView->SetSearchDate(date);
}

// Callers must expect 0 as the handle until the view exists; the pane and status page getters
// answer the same way.
ui::HWND CMainFrame::GetViewWindow() const { return m_pView ? m_pView->m_hWnd : 0; }
ui::HWND CMainFrame::GetPaneWindow() const { return m_pView ? m_pView->GetPaneWnd() : 0; }

// Without a view the result is value-initialised, so all four edges are 0 and the rectangle is
// empty.
ui::RECT CMainFrame::GetDisplayRect() const { return m_pView ? m_pView->GetDisplayRect() : ui::RECT{}; }

// ---- frame words ----

void CMainFrame::SetPlaybackSite(int site, int camera) {
    // Site and camera are one pair and are set together; changing one alone would name a camera of
    // the wrong site.
    m_nPlaybackSite = site;
    m_nPlaybackCamera = camera;
}

void CMainFrame::SetSetupPreviewChannel(int camera) { m_flags.m_nSetupPreviewChannel.store(camera); }

void CMainFrame::ClearSearchKind() {
    m_flags.m_nSearchKind.store(0);
    m_bBackupSearchKind = 0;
}

// The opener's title, known from the start of the opening: the tiles drawn
// while the copy opens name it already.
std::u16string CMainFrame::GetBackupSourceName() const {
    return m_pBackupDB ? m_pBackupDB->GetTitle().toStdU16String() : std::u16string();
}

ISmartAreaTab* CMainFrame::GetSmartTab() {
    // The adapter is made on first use and then kept, even if the page goes away later.
    if (!m_pSmartTab) m_pSmartTab = std::make_shared<CSmartTabAdapter>(*this);
    // Null here means that there is no smart page at the moment, not that the adapter is missing.
    // A caller that holds on to an earlier pointer still gets sensible answers, since the adapter
    // tests the page again in each method.
    return m_pSmartTab->Page() ? m_pSmartTab.get() : nullptr;
}

// The favourites tree that the favourites tab hosts; a call-up repaints
// the display.
class CMainFrame::CFrameFavoriteTree : public IFavoriteTree {
public:
    CFrameFavoriteTree(CFavoriteStore& store, CLanguageText& text, std::function<void()> onCalledUp)
        : m_tree(store, text) {
        // The callback is attached after the tree is built, so nothing that the tree's constructor
        // does can trigger a repaint.
        m_tree.onCalledUp = std::move(onCalledUp);
    }
    // The tree is a member, so the reference is valid only as long as this object lives.
    ui::CTreeCtrl& GetTreeCtrl() override { return m_tree; }
    void InitImageList() override { m_tree.InitImageList(); }
    void SelectSavedItem() override { m_tree.SelectSavedItem(); }

private:
    CDVRFavorite m_tree;
};

IFavoriteTree* CMainFrame::GetHostedFavoriteTree() {
    // The tree is created on the first request, which needs m_pFavoriteStore to be set; later
    // calls return the same object. The callback captures the frame, so the tree must not be used
    // after the frame is gone.
    if (!m_pFavoriteTree)
        m_pFavoriteTree = std::make_shared<CFrameFavoriteTree>(*m_pFavoriteStore, m_text, [this] { RepaintDisplay(); });
    return m_pFavoriteTree.get();
}

// The display window has no separate selection layer: a repaint redraws it.
void CMainFrame::RedrawDisplaySelection() { InvalidateDisplay(); }

void CMainFrame::UpdateStatusRecorderType() {
    if (m_pView) m_pView->UpdateStatusRecorderType();
}

ui::HWND CMainFrame::GetStatusPageWindow() const { return m_pView ? m_pView->GetStatusWnd() : 0; }

bool CMainFrame::BrowseFolder(const QString& caption, const QString& prompt, const QString& initialFolder,
                              ui::CWnd* owner, QString* chosen) {
    CFolderDialog picker(caption, prompt, initialFolder, owner);
    // Any result other than 1 leaves *chosen untouched, so the caller's earlier value survives a
    // cancelled dialog. On success the pointer is written without a test and must not be null.
    if (picker.DoModal() != 1) return false;
    *chosen = picker.GetFolderPath();
    return true;
}

std::u16string CMainFrame::GetText(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultText) {
    return m_text.Text(section, key, defaultText);
}

std::u16string CMainFrame::Text(const std::u16string& section, const std::u16string& key,
                                const std::u16string& defaultText) {
    // The same lookup as GetText, for callers that hold whole strings instead of views.
    return m_text.Text(section, key, defaultText);
}

// ---- recorders, engine, display ----

void CMainFrame::RequestLiveVideoAll() {
    if (m_pServerControl) m_pServerControl->RequestLiveVideoAll();
}

void CMainFrame::AddConnectJob(int site, int automatic) {
    // Any non-zero value counts as automatic. Without a queue the job is dropped, not postponed.
    if (m_pConnectionQueue) m_pConnectionQueue->AddJob(site, automatic ? JOB_AUTOMATIC : JOB_MANUAL);
}

// With no engine the answer is 0, the same value as a stopped engine, so callers need no separate
// case.
int CMainFrame::GetEngineState() const { return m_pEngine ? m_pEngine->GetState() : 0; }

// The form without an argument is the one IMainWindow declares; it stops without asking the engine
// to keep the tile.
void CMainFrame::StopEngine() { StopEngine(FALSE); }

void CMainFrame::StopEngine(ui::BOOL keepTile) {
    if (m_pEngine) m_pEngine->Stop(keepTile);
}

void CMainFrame::SetPlayCurrentTime(uint32_t time) {
    // The playback operations reach the engine through m_pPlayback and do not look at m_pEngine,
    // so both the playback object and its engine have to exist for the time to be set.
    if (CPlayEngine* engine = m_pPlayback ? m_pPlayback->GetEngine() : nullptr) engine->SetCurrentTime(time);
}

uint32_t CMainFrame::SetPlayPosition(const win::SYSTEMTIME& position, ui::BOOL keepShown) {
    CPlayEngine* engine = m_pPlayback ? m_pPlayback->GetEngine() : nullptr;
    // A result of 0 can also mean that no engine was there to take the position.
    return engine ? engine->SetPlayPosition(position, keepShown) : 0;
}

void CMainFrame::SelectPlayChannel(int channel) {
    if (CPlayEngine* engine = m_pPlayback ? m_pPlayback->GetEngine() : nullptr) engine->SelectChannel(channel);
}

// The pane's buttons and the search pages' results play through here.
void CMainFrame::DoPlayCommand(int command, int value, ui::BOOL checkData) {
    CPlayEngine* engine = m_pPlayback ? m_pPlayback->GetEngine() : nullptr;
    // Leaving here keeps the running flag as it was, so a command that no engine receives cannot
    // mark playback as running.
    if (!engine) return;
    // While something plays, the video manager gives the view the time of
    // each recorded picture it shows; the engine's stop clears it.
    m_flags.m_bPlaybackRunning.store(command != PLAY_CMD_STOP ? 1 : 0);
    // The flag is written before the command goes out, so pictures that the command brings up
    // already find it set. Every command except PLAY_CMD_STOP sets it to 1, whatever it does to
    // the playback.
    engine->DoCommand(command, value, checkData);
}

void CMainFrame::ResetAllTiles() {
    if (CDisplayWnd* display = GetDisplayWnd()) display->ResetAllTiles();
}

// ---- the smart-search area ----

ui::RECT CMainFrame::GetSmartDragRect() const {
    // m_pDisplay is tested directly because this method is const and the GetDisplayWnd of
    // IMainWindow is not. The object alone is not enough: its window must exist too.
    const CDisplayWnd* display = m_pDisplay && m_pDisplay->IsWindow() ? m_pDisplay.get() : nullptr;
    return display ? display->GetAreaRect() : ui::RECT{0, 0, 0, 0};
}

void CMainFrame::GetSmartArea(uint8_t area[99], int* columns, int* rows) const {
    const CDisplayWnd* display = m_pDisplay && m_pDisplay->IsWindow() ? m_pDisplay.get() : nullptr;
    if (display) return display->CopyAreaMask(area, columns, rows);
    // The fallback is an empty selection on an 11 by 9 grid, and 11 * 9 = 99 matches the array's
    // size. The counts are filled in as well, so the caller can walk the mask in the same way with
    // or without a display.
    std::fill(area, area + 99, 0);
    *columns = 11;
    *rows = 9;
}

void CMainFrame::MarkSmartArea() {
    if (CDisplayWnd* display = GetDisplayWnd()) display->MarkSmartArea();
}

void CMainFrame::SelectWholeSmartArea(int all) {
    if (CDisplayWnd* display = GetDisplayWnd()) display->SelectWholeSmartArea(all);
}

// Without a display window the flag defaults to 1, not 0.
int CMainFrame::GetVideoStandardFlag() const {
    return m_pDisplay && m_pDisplay->IsWindow() ? m_pDisplay->GetPalFlag() : 1;
}

uint32_t CMainFrame::GetSmartDirectionMask() const {
    return m_pView ? static_cast<uint32_t>(m_pView->GetArrowMask()) : 0;
}

// 100 is the answer when there is no view to ask, so callers must be ready for it.
int CMainFrame::GetChannelDstHour(int channel) const { return m_pView ? m_pView->GetChannelDstHour(channel) : 100; }

// The namespace qualifier is needed: inside the class the plain name finds this member first,
// which takes no argument, and the call would not compile.
int CMainFrame::RunDstDialog() { return orvik::RunDstDialog(m_text); }

}  // namespace orvik
