// The site trees of the panel's tree tabs (the live tab and the search
// tab): the frame keeps one CDVRTree for each, which reaches the frame
// through the frame's tree adapter, and the tab hosts it. The tab itself
// shows the backup tree in backup playback.
#include <cstring>

#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_frame_hosts.h"

namespace orvik {

// What the site trees ask of the frame.
class CMainFrame::CTreeFrameAdapter : public IDVRTreeFrame {
public:
    explicit CTreeFrameAdapter(CMainFrame& frame) : m_frame(frame) {}
    CSiteInfo& GetSiteStore() override { return m_frame.GetSiteStore(); }
    CFrameFlags& GetFrameFlags() override { return m_frame.GetFrameFlags(); }
    CGroupListStore& GetGroupListStore() override { return m_frame.GetGroupListStore(); }
    CLanguageText& GetLanguageText() override { return m_frame.GetLanguageText(); }
    IClientApp& GetClientApp() override { return m_frame.GetApp(); }
    CServerControl* GetServerControl() override { return m_frame.m_pServerControl.get(); }
    CConnectionQueue* GetConnectionQueue() override { return m_frame.GetConnectionQueue(); }
    CDisplayWnd* GetDisplayWnd() override { return m_frame.GetDisplayWnd(); }
    void SetStatusConnected(int flag) override { m_frame.SetStatusConnected(flag); }
    void ShowStatusLoginUser(const char (&loginUserID)[32]) override { m_frame.ShowStatusLoginUser(loginUserID); }
    int IsAutoConnectOn() const override { return m_frame.GetAutoConnect(); }
    void SetAutoConnectRunning(int running) override { m_frame.SetAutoConnectRunning(running); }
    int GetEngineState() const override { return m_frame.GetEngineState(); }
    void StopEngine() override { m_frame.StopEngine(); }
    void SelectViewTile(int tile, win::BOOL store, uintptr_t treeItem) override {
        if (m_frame.m_pView) m_frame.m_pView->SelectTile(tile, store, treeItem);
    }
    void RefreshViewSelection(win::BOOL store) override {
        if (m_frame.m_pView) m_frame.m_pView->RefreshSelection(store);
    }
    void StartSiteInfoTimer() override {
        if (m_frame.m_pView) m_frame.m_pView->StartSiteInfoTimer();
    }
    void StopSiteInfoTimer() override {
        if (m_frame.m_pView) m_frame.m_pView->StopSiteInfoTimer();
    }
    void ApplySplitLayout() override { m_frame.ApplySplitLayout(); }
    void ClearPlayTable() override { m_frame.ClearPlayTable(); }

private:
    CMainFrame& m_frame;
};

// A site tree of the frame: the tree tab hosts it (ISiteTree) and the frame
// reaches it through IFrameSiteTree. The frame keeps the control; its
// window lives in the tab's page.
class CMainFrame::CFrameSiteTree : public ISiteTree, public IFrameSiteTree {
public:
    explicit CFrameSiteTree(IDVRTreeFrame& frame) : m_frame(frame) {}
    ui::CTreeCtrl& GetTreeCtrl() override { return m_tree; }
    void InitImageList() override { m_tree.InitImageList(&m_frame); }
    void SelectTileItem(int tile) override {
        if (m_tree.IsWindow()) m_tree.SelectTileItem(tile);
    }
    void Rebuild() override {
        if (m_tree.IsWindow()) m_tree.Rebuild(&m_frame);
    }
    void AutoConnectGroups() override {
        if (m_tree.IsWindow()) m_tree.AutoConnectGroups();
    }
    void UpdateSiteItems(int site) override {
        if (m_tree.IsWindow()) m_tree.UpdateSiteItems(site);
    }
    void SetSiteItemImage(int site, int connected) override {
        if (m_tree.IsWindow()) m_tree.SetSiteItemImage(site, connected);
    }
    void UpdateSiteCameras(int site) override {
        if (m_tree.IsWindow()) m_tree.UpdateSiteCameras(site);
    }
    void UpdateSensorLinks(int site) override {
        if (m_tree.IsWindow()) m_tree.UpdateSensorLinks(site);
    }
    CDVRTree& Tree() { return m_tree; }

private:
    IDVRTreeFrame& m_frame;
    CDVRTree m_tree;
};

ISiteTree* CMainFrame::GetHostedSiteTree(int slot) {
    if (slot != TAB_LIVE_TREE && slot != TAB_SEARCH_TREE) return nullptr;
    if (!m_pTreeFrame) m_pTreeFrame = std::make_shared<CTreeFrameAdapter>(*this);
    std::shared_ptr<CFrameSiteTree>& tree = slot == TAB_LIVE_TREE ? m_pLiveSiteTree : m_pSearchSiteTree;
    if (!tree) tree = std::make_shared<CFrameSiteTree>(*m_pTreeFrame);
    m_pHosts->SetTrees(m_pLiveSiteTree.get(), m_pSearchSiteTree.get());
    m_pLiveTree = m_pLiveSiteTree ? &m_pLiveSiteTree->Tree() : nullptr;
    m_pSearchTree = m_pSearchSiteTree ? &m_pSearchSiteTree->Tree() : nullptr;
    return tree.get();
}

void CMainFrame::ShowStatusLoginUser(const char (&loginUserID)[32]) {
    std::memcpy(m_loginUser, loginUserID, sizeof m_loginUser);
    if (m_pView) m_pView->UpdateStatusPage(m_bStatusConnected, m_loginUser);
}

}  // namespace orvik
