// The main frame's creation and shutdown: the parts in the order in which
// later steps use earlier ones, the refusals of closing, and the order in
// which the parts go (the network threads end before the video manager and
// the frame pool that they feed).
#include "orvik/ui/main_frame.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "libs/umbrik/overlay.h"
#include "orvik/core/favorite_store.h"
#include "orvik/panels/backup_db.h"
#include "orvik/panels/bs_worker.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/net/audio_link.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/media_intake.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/server_control_qd.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "common/media/audio_player.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/frame_playback_host.h"
#include "orvik/ui/main_frame_hosts.h"
#include "orvik/ui/update_dlg.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

// The display window's overlay path through the renderer library.
class COverlayAdapter : public IOverlaySink {
public:
    explicit COverlayAdapter(COverlay& overlay) : m_overlay(overlay) {}
    win::BOOL Render(win::RECT tile, win::BYTE* picture, int width, int height, int channel, win::RECT* zoom,
                     int force) override {
        return m_overlay.Render(tile, picture, width, height, channel, zoom, force);
    }
    void ClearOverlay() override { m_overlay.ClearOverlay(); }
    void ClearOverlay(win::RECT tile) override { m_overlay.ClearOverlay(tile); }

private:
    COverlay& m_overlay;
};

}  // namespace

int CClientLog::Write(const std::u16string&) { return -1; }

CMainFrame::CMainFrame(IClientApp& app, MainFrameOptions options)
    : m_app(app),
      m_options(std::move(options)),
      m_pStore(std::make_unique<CSiteInfo>()),
      m_pOverlay(std::make_unique<COverlay>()),
      m_pHosts(std::make_unique<CMainFrameHosts>(*this)),
      m_pPlaybackHost(std::make_unique<CFramePlaybackHost>(*this)),
      m_pFramePool(std::make_unique<media::CFramePool>()) {
    m_pGroupListStore = std::make_unique<CGroupListStore>(*m_pStore);
    m_pFavoriteStore = std::make_unique<CFavoriteStore>(*m_pStore, *m_pGroupListStore, *this);
    m_pOverlaySink = std::make_unique<COverlayAdapter>(*m_pOverlay);
    m_pBackupDB = std::make_unique<CBackupDB>(*this);
}

CMainFrame::~CMainFrame() {
    // The threads that reach the windows end first.
    ReleaseComponents();
    m_pHosts->SetTrees(nullptr, nullptr);
    if (m_hWnd) DestroyWindow();
    // The store outlives the view and may still change tile states.
    m_pView = nullptr;
}

win::BOOL CMainFrame::LoadFrame(win::DWORD style) {
    // No client edge, no maximise box, no sizing border (the overlapped
    // style has one, so toggling it takes it away).
    style &= ~win::DWORD{ui::WS_MAXIMIZEBOX};
    style ^= ui::WS_THICKFRAME;
    if (!Create(QStringLiteral("Orvik"), style, win::RECT{0, 0, 1024, 768}, nullptr, nullptr)) {
        ReleaseComponents();
        return FALSE;
    }
    if (QWidget* w = GetWidget()) {
        w->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        // The application's activation, as WM_ACTIVATEAPP.
        const win::HWND self = m_hWnd;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, w, [self](Qt::ApplicationState state) {
            if (ui::CWnd* frame = ui::CWnd::FromHandle(self))
                frame->SendMessage(win::WM_ACTIVATEAPP, state == Qt::ApplicationActive ? TRUE : FALSE, 0);
        });
    }
    // The view's first update: its panel, panes and display window.
    if (m_pView) m_pView->OnInitialUpdate();
    CTileMap& tiles = m_pStore->GetTileMap();
    tiles.CalcTileLayout();
    tiles.UpdateVisibleTiles();
    SetDisplayEnabled(1);
    InvalidateDisplay();
    return TRUE;
}

int CMainFrame::OnCreate() {
    // 2. The icon.
    if (const QImage icon = ui::LoadBitmapResource(IDI_MAINFRAME); !icon.isNull() && GetWidget())
        GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(icon)));

    // 3. The central view as the main pane (its facade follows in step 13).
    ChildViewParts parts{*this, m_app, *m_pStore, m_flags, nullptr, this, {}};
    parts.viewFrame = &ViewFrame();
    parts.preparePanel = [this](CTabDlg& panel) { PreparePanel(panel); };
    m_view = std::make_unique<CChildView>(std::move(parts));
    if (!m_view->CreateChild(this, win::RECT{0, 0, 1024, 768}, ui::AFX_IDW_PANE_FIRST)) {
        m_view.reset();
        return -1;
    }
    m_pView = m_view.get();
    m_pView->ShowWindow(ui::SW_SHOW);
    SetActiveView(m_pView);
    m_flags.m_hMainFrame.store(m_hWnd);
    m_flags.m_hView.store(m_pView->m_hWnd);

    // 5, 6. The stores.
    SiteStoreHooks hooks;
    hooks.clientLog = [this](const std::u16string& line) { WriteClientLog(line); };
    hooks.outputTileState = [this](int outputIndex, int state) {
        if (m_pView) m_pView->OnOutputTileState(outputIndex, state);
    };
    m_pStore->SetHooks(std::move(hooks));
    m_pStore->Load();
    m_pFavoriteStore->Load();
    m_pGroupListStore->Load(true);

    // 7 to 10. The bars.
    if (!CreateBars()) return -1;

    // 11. Size and place.
    PlaceWindowAtCreation();
    RecalcLayout();

    // 12, 13. The pool and the parts that start threads.
    if (!CreateComponents()) return -1;

    // 14 to 17.
    SetWindowText(QStringLiteral("Orvik"));
    m_nDwellCommand = DwellSecondsToCommand(m_pStore->GetAutoSwitchTime());
    m_nSequenceModeCommand = ID_SEQUENCE_CHANNEL;
    WriteClientLog(u"    ---Program Start---   \r\n");
    m_nSplitCommand = SplitCountToCommand(m_pStore->GetSplit());
    m_bCreated = true;
    SetTimer(TIMER_COMMAND_STATE, kCommandStatePeriodMs);
    return 0;
}

bool CMainFrame::CreateBars() {
    if (!m_wndMenuBar.Create(*this)) return false;
    m_bMenuRebuildBlocked = true;

    const QImage strip =
        m_options.loadToolBarStrip ? m_options.loadToolBarStrip() : ui::LoadBitmapResource(IDR_TOOLBAR);
    if (!m_wndToolBar.Create(this, win::RECT{0, 0, 0, kToolButtonHeight + 8}, IDR_TOOLBAR)) return false;
    if (!m_wndToolBar.LoadBitmapStrip(strip, kToolButtonWidth, kToolButtonHeight, win::RGB(192, 192, 192)) ||
        !m_wndToolBar.SetButtons(kToolBarButtons, static_cast<int>(kToolBarButtonCount))) {
        m_wndToolBar.DestroyWindow();
        return false;
    }
    for (size_t i = 0; i < kToolTipKeyCount; ++i)
        SetCommandTip(m_text.Text(u"TOOLTIP", kToolTipKeys[i].key, u""), kToolTipKeys[i].command);
    RecalcLayout();
    Invalidate();
    return true;
}

bool CMainFrame::CreateComponents() {
    if (!m_pFramePool->Allocate()) return false;
    m_pFramePool->ClearAll();

    m_pAudioPlayer = std::make_unique<::CAudioPlayer>();
    m_pVideoManager = std::make_unique<CVideoManager>(*m_pFramePool, *m_pStore, m_flags, m_options.video);
    // The play-out before the two-way audio link that paces listened sound
    // through it, and the link before the facade that switches it.
    m_pPlayback = std::make_unique<CFramePlayback>(*m_pStore, m_flags, *m_pVideoManager, *m_pAudioPlayer);
    AudioLinkPorts link;
    link.store = m_pStore.get();
    link.playout = &m_pPlayback->GetPlayout();
    link.player = m_pAudioPlayer.get();
    link.grantsSyncListen = [this](int site) {
        return m_pServerControl && m_pServerControl->HasUserRight(site, 7, 0) != 0;
    };
    link.post = [this](win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (const win::HWND view = m_flags.m_hView.load()) win::PostMessage(view, message, wParam, lParam);
    };
    m_pAudioLink = std::make_unique<CAudioLink>(std::move(link));
    std::unique_ptr<IQdFamilyClient> qd = m_options.makeQdClient ? m_options.makeQdClient() : nullptr;
    CServerControlQD* qdClient = nullptr;
    if (!qd) {
        QdClientParts parts;
        parts.video = m_pVideoManager.get();
        parts.display = m_pHosts.get();
        parts.view = m_pHosts.get();
        auto made = std::make_unique<CServerControlQD>(*m_pStore, m_flags, std::move(parts));
        qdClient = made.get();
        qd = std::move(made);
    }
    ServerControlHosts hosts;
    hosts.view = m_pHosts.get();
    hosts.tree = m_pHosts.get();
    hosts.display = m_pHosts.get();
    hosts.audio = m_pAudioLink.get();
    hosts.audioSender = m_pAudioLink.get();
    hosts.tabs = m_pHosts.get();
    hosts.makeBackupWorker = [this](CServerControlTK& owner) { return MakeBackupWorker(owner); };
    ServerControlTexts texts;
    texts.exportWarningCaption = m_text.Text(u"EXPORT", u"ID_EXPORT_WARNING", u"");
    texts.exportInProgress = m_text.Text(u"MESSAGE", u"ID_MSG_EXPORTINPROGRESS", u"");
    texts.loginFail = m_text.Text(u"MESSAGE", u"ID_MSG_LOGINFAIL", u"");
    texts.siteNameLabel = m_text.Text(u"MENU", u"ID_MENU_VIEW_OSD_SITE", u"Site Name");
    m_pServerControl = std::make_unique<CServerControl>(*m_pStore, m_flags, std::move(qd), hosts, texts);
    if (qdClient) qdClient->SetOwner(m_pServerControl.get());
    // The engine on the facade's transport; the receive side hands it
    // recorded frames.
    m_pPlayback->AttachEngine(*m_pServerControl, *m_pPlaybackHost,
                              [this]() -> IBackupRequests* { return GetBackupWorker(); });
    m_pServerControl->SetPlaybackPort(m_pPlayback->GetEngine());
    if (!m_pEngine) m_pEngine = m_pPlayback.get();
    MediaIntakeParts media;
    media.video = m_pVideoManager.get();
    media.playback = m_pPlayback->GetEngine();
    media.audioLink = m_pAudioLink.get();
    media.audio = m_pAudioPlayer.get();
    media.display = m_pHosts.get();
    media.facade = m_pServerControl.get();
    m_pMediaIntake = std::make_unique<CMediaIntake>(media);
    m_pMediaIntake->Register(m_pServerControl->GetTkClient().GetReplyTable());
    m_pConnectionQueue = std::make_unique<CConnectionQueue>(*m_pStore, m_flags, *m_pServerControl);
    m_pServerControl->SetConnectionQueue(m_pConnectionQueue.get());
    if (m_pView) m_pView->SetServerControl(m_pServerControl.get());
    if (m_pDisplay) m_pVideoManager->SetPainter(m_pDisplay.get());
    if (m_pView) m_pVideoManager->SetMultiWindowOutput(m_pView->GetMultiWindowOutput());
    m_pUpdateDlg = std::make_unique<CUpdateDlg>(this, *m_pServerControl, *m_pStore, *m_pGroupListStore, m_text);
    return true;
}

void CMainFrame::StartNetwork() {
    if (m_pServerControl) m_pServerControl->StartNetwork();
}

void CMainFrame::ReleaseComponents() {
    if (m_pView) m_pView->SetServerControl(nullptr);
    m_pUpdateDlg.reset();
    // The engine's calls reach no window any more and a pacing step under
    // way ends; its requests need the facade.
    m_pPlaybackHost->Close();
    if (m_pPlayback) m_pPlayback->ShutdownEngine();
    // The facade's destructor stops the connection worker, disconnects the
    // sites and joins the receive threads; only then do the engine, the
    // audio link, the play-out, the video manager, the audio player and the
    // pool that those threads feed go.
    m_pServerControl.reset();
    m_pMediaIntake.reset();
    if (m_pEngine == m_pPlayback.get()) m_pEngine = nullptr;
    if (m_pPlayback) m_pPlayback->DetachEngine();
    m_pAudioLink.reset();
    m_pPlayback.reset();
    if (m_pVideoManager) {
        m_pVideoManager->SetPainter(nullptr);
        m_pVideoManager->SetMultiWindowOutput(nullptr);
    }
    m_pVideoManager.reset();
    m_pAudioPlayer.reset();
    m_pConnectionQueue.reset();
    if (m_pFramePool) m_pFramePool->Free();
}

void CMainFrame::OnClose() {
    // The system menu's close entry stands for the close box: while it is
    // greyed (remote setup) closing does nothing.
    if (!m_bCloseItemEnabled) return;
    // 1. Not within 3 s of a log-on from the site tree, nor while a user's
    // log-in is queued.
    const win::DWORD logon = m_pStore->GetLastLogonTick();
    if (logon != 0 && win::ClockGetTickCount() - logon < kCloseAfterLogonMs) return;
    if (m_pConnectionQueue && m_pConnectionQueue->HasManualJob()) return;
    // 2. Backup mode goes back to search first.
    if (GetScreenMode() == SCREEN_BACKUP) LeaveBackupMode(*this);
    // 3.
    if (m_bSequenceRunning) {
        StopSequenceTimer();
        m_bSequenceRunning = 0;
    }
    // The remote-setup pages close while the facade still exists.
    if (GetScreenMode() == SCREEN_REMOTE_SETUP && m_pView) m_pView->CloseSetupLibrary();
    // 4.
    ReleaseComponents();
    // 5.
    KillTimer(TIMER_CHANNEL_SEQUENCE);
    KillTimer(TIMER_COMMAND_STATE);
    // 6. The layout written to config.ini is the one before a one-tile playback.
    if (m_nSavedSplitCommand != -1) m_pStore->SetSplit(SplitCommandToCount(m_nSavedSplitCommand));
    // 7.
    DestroyWindow();
}

win::BOOL CMainFrame::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    if (GetScreenMode() == SCREEN_REMOTE_SETUP && m_pView) m_pView->CloseSetupLibrary();
    return ui::CFrameWnd::DestroyWindow();
}

void CMainFrame::OnActivateApp() {
    if (m_bFullScreen) return;
    m_wndToolBar.ShowWindow(ui::SW_SHOW);
    RecalcLayout();
    UpdateFrame();
}

int CMainFrame::GetOsCodeFor(int platform, int major, int minor) {
    if (platform == 1 && major == 4) return minor == 0 ? 6 : minor == 10 ? 0 : 4;
    if (platform == 2 && major == 5) return minor == 0 ? 1 : minor == 1 ? 2 : minor == 2 ? 3 : 4;
    if (platform == 2 && major == 6 && minor == 1) return 5;
    return 4;
}

// The version of the platform here is none of the listed ones.
int CMainFrame::GetOsCode() const { return GetOsCodeFor(0, 0, 0); }

win::LRESULT CMainFrame::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case ui::WM_CREATE: return OnCreate();
    case ui::WM_CLOSE: OnClose(); return 0;
    case ui::WM_DESTROY:
        if (m_options.onWindowDestroyed) m_options.onWindowDestroyed();
        return 0;
    case ui::WM_COMMAND:
        if (OnCommand(win::LOWORD(wParam))) return 0;
        break;
    case ui::WM_TIMER: OnTimer(wParam); break;
    case ui::WM_MOVE: OnMove(); break;
    case ui::WM_ERASEBKGND: return 0;
    case ui::WM_ACTIVATEAPP:
        ui::CFrameWnd::WindowProc(msg, wParam, lParam);
        OnActivateApp();
        return 0;
    case WM_AUTO_CONNECT_DONE: OnAutoConnectDone(wParam); return 0;
    default: break;
    }
    return ui::CFrameWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
