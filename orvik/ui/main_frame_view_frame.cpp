// What the central view asks of the frame beyond IMainWindow: its modes and
// site sequence, its client log, its multi-window and e-map words, its group
// and favourite lists, the site trees, the picture memories, the update
// dialog and the playback engine.
#include <algorithm>

#include "orvik/core/favorite_store.h"
#include "orvik/core/group_list_store.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/media/pipeline/video_manager.h"
#include "orvik/panels/protect_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/update_dlg.h"
#include "orvik/ui/view_frame.h"
#include "platform/win/install_settings.h"

namespace orvik {

// Answers the central view's requests from the frame's own members, so that the view depends on
// IViewFrame and not on the frame. Engine calls go through Engine(), which is null without a
// playback object, and each caller then falls back to 0, false, the stop command or doing nothing.
// Tree calls go by mode through TreeOfMode, except the log-off, which is for the search tree.
// Lists and names are handed out as copies. The adapter holds a plain reference to the frame and
// must not be used after it is gone.
class CMainFrame::CViewFrameAdapter : public IViewFrame {
public:
    explicit CViewFrameAdapter(CMainFrame& frame) : m_frame(frame) {}

    // ---- modes ----
    void SwitchMode(int mode) override { m_frame.SwitchMode(mode); }
    bool IsAutoConnecting() const override { return m_frame.GetAutoConnectRunning() != 0; }
    bool IsMultiSiteConnecting() const override { return m_frame.m_bBusyPopupShown; }

    // ---- the site sequence ----
    bool IsSiteSequenceKind() const override { return m_frame.m_nSequenceKind == 1; }
    bool IsSequenceRunning() const override { return m_frame.m_bSequenceRunning != 0; }
    // Sets the flag alone; the timer is started and stopped by the separate calls below, so the
    // view has to keep the two in step.
    void SetSequenceRunning(bool running) override { m_frame.m_bSequenceRunning = running ? 1 : 0; }
    bool HasSiteSequenceTimer() const override { return m_frame.m_nSiteSequenceTimer != 0; }
    // Shows the first site and sets the timer, but sets neither the running flag nor the sequence
    // kind.
    void StartSiteSequence() override { m_frame.StartSiteSequence(); }
    // Ends the site timer whatever m_nSequenceKind holds, and unlike the frame's StopSequenceTimer
    // it does not stop the engine.
    void StopSiteSequenceTimer() override {
        m_frame.KillTimer(TIMER_SITE_SEQUENCE);
        m_frame.m_nSiteSequenceTimer = 0;
    }

    // ---- client log ----
    void WriteClientLog(const std::u16string& line) override { m_frame.WriteClientLog(line); }

    // ---- multi-window and e-map ----
    bool GetMultiWindowFlag() const override { return m_frame.m_bMultiWindow; }
    void SetMultiWindowFlag(bool on) override { m_frame.m_bMultiWindow = on; }
    void SetMultiWindowLayout(const uint32_t words[9]) override {
        // The count comes from the frame's array, not from the parameter, which is a plain pointer
        // in spite of its [9]. The caller must supply at least that many words.
        std::copy(words, words + m_frame.m_multiWindowLayout.size(), m_frame.m_multiWindowLayout.begin());
    }
    bool GetOsdOption(int index) const override {
        if (index == 0) return m_frame.m_bOsdAll != 0;
        // Index 0 is the word for all; 1 to 6 map to six command ids in a row, so 3 asks for
        // ID_OSD_CHANNEL + 2. Any other index gives false.
        return index >= 1 && index <= 6 && m_frame.GetOsdFlag(ID_OSD_CHANNEL + static_cast<win::UINT>(index) - 1) != 0;
    }
    void SetEmapFlag(bool on) override { m_frame.m_bEmapOpen = on; }
    std::vector<ViewSiteGroup> GetSiteGroups() const override {
        std::vector<ViewSiteGroup> out;
        for (const auto& group : m_frame.GetGroupListStore().GetGroups()) {
            ViewSiteGroup entry;
            entry.name = Field(group->szGroupName);
            // The stored count is held between 0 and the size of the name array, so a negative or
            // too large count cannot lead the loop outside it.
            const int sites = std::clamp<int>(group->nSiteNum, 0, static_cast<int>(std::size(group->szSiteName)));
            for (int i = 0; i < sites; ++i) entry.sites.push_back(Field(group->szSiteName[i]));
            out.push_back(std::move(entry));
        }
        return out;
    }
    void ResetHollinMemory() override {
        if (CVideoManager* video = m_frame.GetVideoManager()) video->ResetHollinMemory();
    }
    void ResetSetupMemory() override {
        if (CVideoManager* video = m_frame.GetVideoManager()) video->ResetSetupMemory();
    }
    std::u16string GetLanguageFilePath() const override { return m_frame.m_text.GetFileName(); }

    // ---- export ----
    void SetExportRunning(bool on) override { m_frame.m_bExportRunning = on; }

    // ---- favourites ----
    std::vector<std::u16string> GetFavoriteNames() const override {
        // The position of a name in the list is the index that ShowFavorite expects, so no entry
        // may be skipped or sorted here.
        std::vector<std::u16string> names;
        CFavoriteStore& store = m_frame.GetFavoriteStore();
        for (int i = 0; i < store.GetCount(); ++i) {
            // A fresh zeroed buffer for each name, so nothing of the previous name can show
            // through.
            char16_t name[64] = {};
            store.GetName(i, name, std::size(name));
            names.emplace_back(name);
        }
        return names;
    }
    // The favourites page comes to the front and the favourite is called up,
    // as selecting its item does.
    void ShowFavorite(int index) override {
        if (CTabDlg* panel = m_frame.m_pView ? m_frame.m_pView->GetTabDlg() : nullptr)
            panel->m_wndTabLive.PageSelectionSet(TAB_FAVORITE);
        // Called up even when there is no panel whose page could come to the front.
        m_frame.GetFavoriteStore().CallUp(index);
    }

    // ---- site trees ----
    void LogOffSearchTreeSite(int site) override {
        if (m_frame.m_pSearchTree) m_frame.m_pSearchTree->LogOffSite(site);
    }
    void UpdateTreeSite(int mode, int site, bool connectedImage, int flags) override {
        CDVRTree* tree = TreeOfMode(mode);
        if (!tree) return;
        // The connected image and the camera list are brought up to date first, then the camera
        // items get their flags. Without connectedImage only the last step runs.
        if (connectedImage) {
            tree->SetSiteItemImage(site, 1);
            tree->UpdateSiteCameras(site);
        }
        tree->UpdateCameraItems(site, flags);
    }
    void SelectInSiteTree(int mode, int tile, uintptr_t item) override {
        CDVRTree* tree = TreeOfMode(mode);
        // The tree object can exist before its window does, and selecting needs the window.
        if (!tree || !tree->IsWindow()) return;
        // A known tree item is selected directly; 0 means none, and the tree looks the item up by
        // tile.
        if (item) tree->SelectItem(reinterpret_cast<ui::HTREEITEM>(item));
        else tree->SelectTileItem(tile);
    }
    void PostTreeInputsChanged(int mode, int site) override { PostToTree(mode, WM_TREE_INPUTS_CHANGED, site); }
    void PostTreeOutputsChanged(int mode, int site) override { PostToTree(mode, WM_TREE_OUTPUTS_CHANGED, site); }

    // ---- others ----
    media::CFramePool* GetFramePool() override { return m_frame.m_pFramePool.get(); }
    void MarkUpdateFailed() override {
        if (m_frame.m_pUpdateDlg && m_frame.m_pUpdateDlg->IsWindow()) m_frame.m_pUpdateDlg->MarkCurrentFailed();
    }
    std::u16string GetPrintCaption() const override {
        return QString::fromStdString(win::PrintCaption()).toStdU16String();
    }
    uint32_t GetEngineTime() const override { return Engine() ? Engine()->GetCurrentTime() : 0; }
    void ShowPlayResult(int code, int kind) override {
        if (CPlayEngine* engine = Engine()) engine->ShowResultMessage(code, kind);
    }
    void UpdatePlayTime(uint32_t time) override {
        if (CPlayEngine* engine = Engine()) engine->UpdateTimeDisplay(time);
    }

    // ---- the playback engine ----
    uint32_t SetPlayPosition(const win::SYSTEMTIME& time, win::BOOL keepShown) override {
        CPlayEngine* engine = Engine();
        return engine ? engine->SetPlayPosition(time, keepShown) : 0;
    }
    // Without an engine the view is told that playback is stopped.
    int GetPlayCommand() const override { return Engine() ? Engine()->GetPlayCommand() : PLAY_CMD_STOP; }
    void SetPlaySpeed(int speed) override {
        if (CPlayEngine* engine = Engine()) engine->SetSpeed(PLAY_CMD_SPEED, speed);
    }
    void SelectPlayChannel(int channel) override {
        if (CPlayEngine* engine = Engine()) engine->SelectChannel(channel);
    }
    bool FindChannelWithData(bool selectedTileOnly) override {
        // The engine needs somewhere to write the channel; the view learns whether there is one,
        // not which.
        int channel = -1;
        CPlayEngine* engine = Engine();
        return engine && engine->FindChannelWithData(&channel, selectedTileOnly);
    }
    void OnPlayLayoutChanged() override {
        if (CPlayEngine* engine = Engine()) engine->ResyncAudio(RESYNC_LAYOUT, 0);
    }
    void DoPlayCommand(int command, int value, win::BOOL checkData) override {
        m_frame.DoPlayCommand(command, value, checkData);
    }
    void SetStopNotify(win::BOOL notify) override {
        if (CPlayEngine* engine = Engine()) engine->SetStopNotify(notify);
    }
    bool RunProtectDialog(const win::SYSTEMTIME& day, uint32_t* start, uint32_t* end) override {
        CProtectDlg dialog(m_frame.StillHost(), &m_frame);
        dialog.SetDate(day);
        // On cancel the function returns before start and end are written, so the caller's values
        // stay as they were.
        if (dialog.DoModal() != ui::IDOK) return false;
        *start = dialog.GetStartTime();
        *end = dialog.GetEndTime();
        return true;
    }

private:
    template <size_t N>
    static std::u16string Field(const char16_t (&text)[N]) {
        // Ends at the first zero or at the end of the array, so a name that fills its field
        // without a terminator is still read within bounds.
        return std::u16string(text, std::find(text, text + N, u'\0'));
    }
    CPlayEngine* Engine() const { return m_frame.m_pPlayback ? m_frame.m_pPlayback->GetEngine() : nullptr; }
    CDVRTree* TreeOfMode(int mode) const {
        // Playback uses the search tree and every other mode, backup included, the live tree. The
        // result is null until the frame has made that tree.
        return mode == SCREEN_PLAYBACK ? m_frame.m_pSearchTree : m_frame.m_pLiveTree;
    }
    void PostToTree(int mode, win::UINT message, int site) {
        // Posted, so the tree handles it later from its message queue and the caller does not
        // wait. Without a window the message is dropped.
        if (CDVRTree* tree = TreeOfMode(mode); tree && tree->GetSafeHwnd())
            win::PostMessage(tree->GetSafeHwnd(), message, static_cast<win::WPARAM>(site), 0);
    }

    CMainFrame& m_frame;
};

IViewFrame& CMainFrame::ViewFrame() {
    // Made on first use and then kept, so the view gets the same object on each call.
    if (!m_pViewFrame) m_pViewFrame = std::make_shared<CViewFrameAdapter>(*this);
    return *m_pViewFrame;
}

}  // namespace orvik
