// The main frame's window on the screen: its size from the resolution
// setting, full screen, the overlay placement, the display window it makes
// for the view, the keyboard, the frame's timers and the busy popup of the
// automatic connection.
#include <QMenuBar>
#include <QWidget>

#include "common/tile_draw/dib_file.h"
#include "common/tile_draw/placeholder_caption.h"
#include "libs/umbrik/overlay.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_frame_hosts.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/system_metrics.h"
#include "platform/win/clock.h"
#include "platform/win/install_settings.h"

namespace orvik {

namespace {

// Sizes and places the main window, switches it between the normal and the full screen layout, and
// keeps the video overlay lined up with the display window. A resolution command becomes a stored
// setting, a view size and a window rectangle. Code that moves the window or changes the drawing
// mode ends in UpdateOverlayRect, directly or through OnMove, because the overlay is placed in
// screen coordinates and does not follow by itself. m_bOverlayInUse decides whether the overlay is
// touched at all, and ResetOverlay is where it changes together with the render mode. Timers drive
// the delayed repaint, the sequences and the automatic connection.
constexpr int kSmallWidth = 1024, kSmallHeight = 768;
constexpr int kMediumWidth = 1156, kMediumHeight = 864;

win::RECT Centred(int screenWidth, int screenHeight, int width, int height) {
    // On a 1920 x 1080 screen a 1024 x 768 window gets left 960 - 512 = 448 and top 540 - 384 =
    // 156, so right is 1472 and bottom 924. On a screen smaller than the window, left or top
    // becomes negative.
    const int left = screenWidth / 2 - width / 2, top = screenHeight / 2 - height / 2;
    return win::RECT{left, top, left + width, top + height};
}

void ShowWnd(ui::CWnd* wnd, bool show) {
    // Null is accepted because callers pass FromHandle results, which are null for a handle
    // without a window.
    if (wnd && wnd->IsWindow()) wnd->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

}  // namespace

// ---- sizes ----

win::SIZE CMainFrame::GetScreenSize() const {
    const int w = ui::GetSystemMetrics(ui::SM_CXSCREEN);
    int h = ui::GetSystemMetrics(ui::SM_CYSCREEN);
    // With the linux.dat marker a screen higher than 768 gives the height left beside the task
    // bar. The result can then be below 768, which PlaceWindowAtCreation tests for.
    if (m_pStore->HasLinuxDat() && h > kSmallHeight) h = ui::GetSystemMetrics(ui::SM_CYFULLSCREEN);
    return win::SIZE{w, h};
}

int CMainFrame::GetScreenSizeSetting() const { return m_pStore->GetResolution(); }

win::RECT CMainFrame::WindowRectFor(int command) const {
    const win::SIZE screen = GetScreenSize();
    switch (command) {
    case ID_RESOLUTION_1152: return Centred(screen.cx, screen.cy, kMediumWidth, kMediumHeight);
    case ID_RESOLUTION_FULL: return win::RECT{0, 0, screen.cx, screen.cy};
    // Any command other than 1152 and full screen gets the small window.
    default: return Centred(screen.cx, screen.cy, kSmallWidth, kSmallHeight);
    }
}

win::RECT CMainFrame::GetWindowRectForSetting() const { return WindowRectFor(m_nResolutionCommand); }

void CMainFrame::PlaceWindowAtCreation() {
    const win::SIZE screen = GetScreenSize();
    int command = ID_RESOLUTION_1024;
    const int setting = m_pStore->GetResolution();
    // With the marker and at most 768 usable lines the small window is used whatever the setting
    // says, and the stored setting is left alone.
    if (m_pStore->HasLinuxDat() && screen.cy <= kSmallHeight) {
        command = ID_RESOLUTION_1024;
    } else if (setting == 1) {
        if (screen.cx >= kMediumWidth && screen.cy >= kMediumHeight) {
            command = ID_RESOLUTION_1152;
        } else {
            // The medium size needs both dimensions: 1280 x 800 is wide enough for 1156 but not
            // high enough for 864. The setting goes back to 0 so that it matches the window shown.
            m_pStore->SetResolution(0);
        }
    } else if (setting == 2) {
        command = ID_RESOLUTION_FULL;
    }
    m_nResolutionCommand = command;
    // At creation there is no earlier size, so both commands start equal.
    m_nPrevResolutionCommand = command;
    MoveWindow(WindowRectFor(command), TRUE);
}

void CMainFrame::OnResolutionCommand(int command) {
    if (command == m_nResolutionCommand) {
        m_bLayoutChanged = 0;
        return;
    }
    m_bLayoutChanged = 1;
    m_nPrevResolutionCommand = m_nResolutionCommand;
    m_pStore->SetResolution(command == ID_RESOLUTION_1024 ? 0 : command == ID_RESOLUTION_1152 ? 1 : 2);
    // The setting and the previous command are already recorded here, but m_nResolutionCommand,
    // the view and the window stay as they are. KEEP is stored as 2, like full screen.
    if (command == ID_RESOLUTION_KEEP) return;
    const win::SIZE screen = GetScreenSize();
    if (m_pView) {
        if (command == ID_RESOLUTION_1024) m_pView->ResizeView(kSmallWidth, kSmallHeight);
        else if (command == ID_RESOLUTION_1152) m_pView->ResizeView(kMediumWidth, kMediumHeight);
        else m_pView->ResizeView(screen.cx, screen.cy);
    }
    m_nResolutionCommand = command;
    MoveWindow(WindowRectFor(command), TRUE);
    // In playback with a search kind set, the view needs its smart area layout again after the
    // resize. The overlay follows afterwards, once the display window has its new place.
    if (GetScreenMode() == SCREEN_PLAYBACK && m_flags.m_nSearchKind.load() != 0 && m_pView) {
        m_pView->ApplyLayout(CChildView::LAYOUT_SMART_AREA, TRUE);
        UpdateOverlayRect();
    }
    UpdateFrame();
}

// ---- full screen ----

void CMainFrame::ApplyFullScreen(int on) {
    // The other overload is a toggle, so it may be called only when the wanted state differs. Both
    // sides are reduced to zero or nonzero: 2 counts as on.
    if ((on != 0) != (m_bFullScreen != 0)) ApplyFullScreen();
}

void CMainFrame::ApplyFullScreen() {
    CChildView* view = m_pView;
    CTabDlg* panel = view ? view->GetTabDlg() : nullptr;
    QMenuBar* menuBar = GetMenuBarWidget();
    if (!m_bFullScreen) {
        if (view) {
            ShowWnd(ui::CWnd::FromHandle(view->GetPaneWnd()), false);
            ShowWnd(ui::CWnd::FromHandle(view->GetStatusWnd()), false);
        }
        ShowWnd(panel, false);
        m_wndToolBar.ShowWindow(ui::SW_HIDE);
        if (menuBar) menuBar->hide();
        if (view) view->ApplyLayout(CChildView::LAYOUT_FULL_SCREEN, TRUE);
        if (CDisplayWnd* display = GetDisplayWnd(); display && display->IsZoomed()) display->ResetDragZoom();
        m_bFullScreen = 1;
        // Saved before the move below, since the way back restores this rectangle.
        GetWindowRect(&m_rcSavedPlacement);
        // The frame without its bars covers the screen (the work area with
        // the linux.dat marker).
        const win::SIZE screen = GetScreenSize();
        RecalcLayout();
        MoveWindow(win::RECT{0, 0, screen.cx, screen.cy}, TRUE);
    } else {
        if (view) view->ApplyLayout(CChildView::LAYOUT_LIVE, TRUE);
        m_wndToolBar.ShowWindow(ui::SW_SHOW);
        if (menuBar) menuBar->show();
        ShowWnd(panel, true);
        if (view) {
            ShowWnd(ui::CWnd::FromHandle(view->GetPaneWnd()), true);
            ShowWnd(ui::CWnd::FromHandle(view->GetStatusWnd()), true);
        }
        MoveWindow(m_rcSavedPlacement, TRUE);
        RecalcLayout();
        m_bFullScreen = 0;
        if (view) view->RefreshSelection(0);
        // The window as large as the view's layout, where it stands.
        if (view) {
            win::RECT bars{};
            GetViewRect(&bars);
            win::RECT now{};
            GetWindowRect(&now);
            // The restored place is kept, but the size now comes from the view. bars.top is the
            // room above the view: a view 1024 wide and 700 high under 68 lines of bars gives a
            // 1024 x 768 window.
            MoveWindow(now.left, now.top, view->GetClientWidth(), view->GetClientHeight() + bars.top, TRUE);
        }
    }
    // Both directions end here: the display has a new size, so the old overlay picture is cleared
    // before the overlay is placed again.
    InvalidateDisplay();
    ClearOverlayIfUsed();
    UpdateOverlayRect();
    UpdateFrame();
}

// ---- overlay and display ----

bool CMainFrame::IsOverlayInitialised() const { return m_pOverlay && m_pOverlay->IsInitialised(); }

void CMainFrame::ResetOverlay(int toGdi) {
    if (!m_pServerControl || !m_hWnd) return;
    // While GDI drawing is set, a request for the overlay is ignored; only a call with toGdi
    // nonzero goes on.
    if (m_bGdiDrawing && !toGdi) return;
    // Display stays disabled in the tile map until the mode, the display window and the flags
    // agree again; the call at the end enables it on both paths.
    SetDisplayEnabled(0);
    InvalidateDisplay();
    CDisplayWnd* display = GetDisplayWnd();
    // A failed InitDirectDraw takes the same path as a request for GDI, so a call with toGdi 0 can
    // still end in RENDER_GDI.
    if (!toGdi && m_pOverlay->InitDirectDraw()) {
        if (display) display->SetGdiMode(0);
        m_flags.m_nRenderMode.store(RENDER_OVERLAY);
        // Has to be set before UpdateOverlayRect, which returns at once while the overlay is not
        // in use.
        m_bOverlayInUse = 1;
        UpdateOverlayRect();
    } else {
        if (display) display->SetGdiMode(1);
        m_flags.m_nRenderMode.store(RENDER_GDI);
        // The overlay is cleared while the flag still tells that it was in use; otherwise its last
        // picture could stay over the GDI drawing.
        if (m_bOverlayInUse) m_pOverlay->ClearOverlay();
        m_bOverlayInUse = 0;
    }
    SetDisplayEnabled(1);
}

void CMainFrame::UpdateOverlayRect() {
    if (!m_bOverlayInUse) return;
    CDisplayWnd* display = GetDisplayWnd();
    if (!display || !display->IsWindow()) return;
    win::RECT rc{};
    display->GetWindowRect(&rc);
    // The overlay ends one pixel short of the window's right and bottom: 100, 100, 740, 580
    // becomes 100, 100, 739, 579.
    rc.right -= 1;
    rc.bottom -= 1;
    m_rcOverlay = rc;
    // A minimised frame has no place on the screen for the picture, so the overlay is hidden
    // instead of placed.
    if (GetWidget() && GetWidget()->isMinimized()) m_pOverlay->HideOverlay();
    else m_pOverlay->SetOverlayRect(&m_rcOverlay);
}

void CMainFrame::ResizeOverlay(int cx, int cy) {
    // The DirectDraw objects are released before the new size is set. There is no test of
    // m_bOverlayInUse, so m_pOverlay must exist.
    m_pOverlay->ClearOverlay();
    m_pOverlay->ReleaseDirectDraw();
    m_pOverlay->SetOverlaySize(cx, cy);
}

void CMainFrame::ClearOverlayIfUsed(bool hide) {
    if (!m_bOverlayInUse) return;
    m_pOverlay->ClearOverlay();
    if (hide) m_pOverlay->HideOverlay();
}

// The object can outlive its window, so the window is tested too; callers get null in both cases.
CDisplayWnd* CMainFrame::GetDisplayWnd() { return m_pDisplay && m_pDisplay->IsWindow() ? m_pDisplay.get() : nullptr; }

CDisplayWnd* CMainFrame::CreateDisplayWnd(ui::CWnd* parent, const win::RECT& rect) {
    // A second call returns the living window and ignores `parent` and `rect`. If only the object
    // is left, a new one replaces it.
    if (GetDisplayWnd()) return m_pDisplay.get();
    auto display = std::make_unique<CDisplayWnd>(m_pStore->GetTileMap(), *m_pStore, m_flags, *this, m_osd);
    // Overlay, frame pool, pictures and captions are set before Create, because a window made with
    // WS_VISIBLE may have to paint at once.
    display->SetOverlay(m_pOverlaySink.get());
    display->SetFramePool(m_pFramePool.get());
    display->SetPlaceholders(tile_draw::LoadDibFile("displayback.bmp"), tile_draw::LoadDibFile("logo.bmp"),
                             tile_draw::LoadDibFile("loss.bmp"));
    const auto caption = [this](tile_draw::PlaceholderKind kind) {
        const tile_draw::PlaceholderCaption& c = tile_draw::CaptionOf(kind);
        return QString::fromStdU16String(m_text.Text(c.section, c.key, c.defaultText));
    };
    display->SetPlaceholderCaptions(caption(tile_draw::PlaceholderKind::Waiting),
                                    caption(tile_draw::PlaceholderKind::Loss));
    display->SetGdiMode(m_bGdiDrawing ? 1 : 0);
    // On failure the local pointer frees the new object, and m_pDisplay and the video manager are
    // left untouched.
    if (!display->Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, CChildView::IDC_DISPLAY_AREA + 1))
        return nullptr;
    m_pDisplay = std::move(display);
    if (m_pVideoManager) m_pVideoManager->SetPainter(m_pDisplay.get());
    return m_pDisplay.get();
}

void CMainFrame::SetDisplayEnabled(int flag) { m_pStore->GetTileMap().SetDisplayEnabled(flag); }

void CMainFrame::InvalidateDisplay() {
    if (CDisplayWnd* display = GetDisplayWnd()) display->Redraw();
}

void CMainFrame::RepaintDisplay() { InvalidateDisplay(); }

void CMainFrame::WaitMs(win::DWORD ms) { win::ClockSleep(ms); }

void CMainFrame::EnableCloseItem(bool enable) { m_bCloseItemEnabled = enable; }

void CMainFrame::UpdateFrame() {
    // Also called by TIMER_COMMAND_STATE, so it must cope with a toolbar that has no window yet.
    if (m_wndToolBar.IsWindow()) m_wndToolBar.UpdateButtons();
}

void CMainFrame::ShowFrameText(int x, int y, const QString& text) {
    if (!m_hWnd) return;
    if (!m_frameText) {
        m_frameText = std::make_unique<ui::CStatic>();
        if (!m_frameText->Create(text, ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{x, y, x + 160, y + 16}, this)) {
            // A label that could not be created is dropped, so the next call tries again instead
            // of using one without a window.
            m_frameText.reset();
            return;
        }
    }
    m_frameText->MoveWindow(x, y, 160, 16);
    m_frameText->SetWindowText(text);
    m_frameText->ShowWindow(ui::SW_SHOW);
    m_frameText->BringWindowToTop();
}

// ---- keyboard ----

win::BOOL CMainFrame::PreTranslateMessage(win::MSG* msg) {
    const int mode = GetScreenMode();
    if (msg->message == ui::WM_KEYDOWN) {
        switch (msg->wParam) {
        case ui::VK_RETURN: {
            const win::InstallSettings settings = win::CurrentInstallSettings();
            auto typed = [this](const std::string& code, size_t length) {
                // The comparison starts at the first key since the last Enter or Escape. Keys
                // typed after the code do no harm: seven keys still match a code of four if the
                // first four agree. A configured code of another length, an empty one included,
                // does not match.
                if (code.size() != length || m_nTypedKeys < static_cast<int>(length)) return false;
                return std::equal(code.begin(), code.end(), m_typedKeys.begin());
            };
            if (typed(settings.diagnosticShowCode, 4)) m_flags.m_bDiagnostic.store(1);
            if (typed(settings.diagnosticCountCode, 6)) m_flags.m_bHideVideo.store(1);
            if (typed(settings.diagnosticEndCode, 5)) {
                m_flags.m_bDiagnostic.store(0);
                m_flags.m_bHideVideo.store(0);
                if (m_frameText) m_frameText->ShowWindow(ui::SW_HIDE);
                Invalidate();
            }
            m_nTypedKeys = 0;
            return FALSE;
        }
        case ui::VK_ESCAPE: m_nTypedKeys = 0; return TRUE;
        case ui::VK_SPACE: return mode == SCREEN_REMOTE_SETUP ? FALSE : TRUE;
        default:
            // Virtual key codes are stored, not characters: the A key gives 0x41 with or without
            // Shift, and Shift itself takes an entry. When the buffer is full, further keys are
            // ignored until Enter or Escape.
            if (m_nTypedKeys < static_cast<int>(m_typedKeys.size()))
                m_typedKeys[static_cast<size_t>(m_nTypedKeys++)] = static_cast<uint8_t>(msg->wParam);
            return FALSE;
        }
    }
    if (msg->message == ui::WM_SYSKEYDOWN) {
        // Every Alt combination is used up here, so Alt+F4 has to be turned into a close by hand;
        // in remote setup it does nothing.
        if (msg->wParam == ui::VK_F4 && mode != SCREEN_REMOTE_SETUP) PostMessage(ui::WM_CLOSE);
        return TRUE;
    }
    return FALSE;
}

// ---- timers and messages ----

void CMainFrame::OnTimer(win::UINT_PTR id) {
    switch (id) {
    case TIMER_CHANNEL_SEQUENCE: OnChannelSequenceStep(); break;
    case TIMER_OVERLAY_REPAINT:
        // Windows timers repeat, so the one-shot ones are stopped before their work is done. The
        // sequence and command state timers keep running.
        KillTimer(TIMER_OVERLAY_REPAINT);
        OnOverlayRepaintTimer();
        break;
    case TIMER_MODE_LOCK:
        KillTimer(TIMER_MODE_LOCK);
        m_bModeSwitchLock = 0;
        break;
    case TIMER_SITE_SEQUENCE: OnSiteSequenceStep(); break;
    case TIMER_AUTO_CONNECT:
        KillTimer(TIMER_AUTO_CONNECT);
        if (m_bAutoConnect.load()) {
            ShowBusyPopup(
                m_text.Text(u"PASSWORD", u"ID_AUTO_CONNECTING", u"Auto Connecting ........................."));
            // The popup is shown first, so it is up while the sites connect. The live tree is
            // asked for directly, whatever the current mode is.
            if (IFrameSiteTree* tree = m_pHosts->LiveTree()) tree->AutoConnectGroups();
        }
        break;
    case TIMER_COMMAND_STATE: UpdateFrame(); break;
    default: break;
    }
}

void CMainFrame::OnOverlayRepaintTimer() {
    CDisplayWnd* display = GetDisplayWnd();
    if (!display || display->GetGdiMode()) return;
    CTileMap& tiles = m_pStore->GetTileMap();
    bool anyKeyFrame = false;
    for (int t = 0; t < 64 && !anyKeyFrame; ++t) anyKeyFrame = tiles.GetKeyFrameSeen(t) != 0;
    // Without a single key frame there is no picture to restore. Otherwise only the tiles still
    // without one are invalidated: if tiles 0 and 2 have theirs, the other 62 are.
    if (!anyKeyFrame) return;
    for (int t = 0; t < 64; ++t)
        if (tiles.GetKeyFrameSeen(t) == 0) display->InvalidateChannel(t, FALSE);
    display->Redraw();
}

void CMainFrame::OnMove() {
    if (!m_bCreated || !m_pStore->GetTileMap().IsDisplayEnabled()) return;
    // Setting a timer again under the same id restarts it, so a drag gives one repaint after the
    // last move, while the overlay follows each move at once.
    SetTimer(TIMER_OVERLAY_REPAINT, kOverlayRepaintDelayMs);
    UpdateOverlayRect();
}

void CMainFrame::OnAutoConnectDone(win::WPARAM wParam) {
    // 1 shows the connecting text again; any other value passes an empty text.
    if (wParam == 1)
        ShowBusyPopup(m_text.Text(u"PASSWORD", u"ID_AUTO_CONNECTING", u"Auto Connecting ........................."));
    else ShowBusyPopup(std::u16string());
}

void CMainFrame::ShowBusyPopup(const std::u16string& text) { m_app.ShowBusyPopup(text); }

}  // namespace orvik
