// The central view's object, its creation, its two layout operations, the
// arrow buttons of the smart-search area and its timers.
#include "orvik/ui/child_view.h"

#include "imports/yarrik/common_api.h"
#include "libs/varrow/varrow.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/export_chunk_feeder.h"
#include "orvik/ui/jaskin_output.h"
#include "orvik/ui/setup_remote_dlg.h"
#include "orvik/ui/setup_remote_dlg_ex2555.h"

namespace orvik {

namespace {

// The place of each arrow around the area (L, T, R, B) and its cell in the
// strip, in the order of the controls: T, RT, R, RD, D, LD, L, LT.
struct ArrowPlace {
    // Left edge of the arrow's unchecked cell; the cells are 20 pixels apart.
    int stripX;
    // Gives the top-left corner of the arrow for a given area.
    win::POINT (*at)(const win::RECT& a);
};
// Measured to the arrow's top-left corner: above and to the left, 30 less the arrow's 20 pixels
// leaves the same 10 pixels that kArrowSpace gives on the right and below.
constexpr int kArrowGap = 30;  // from the area to the arrow's near edge
constexpr int kArrowSpace = 10;
const ArrowPlace kArrows[CChildView::kArrowCount] = {
    {40,
     [](const win::RECT& a) {
         return win::POINT{a.left + (a.right - a.left - 20) / 2, a.top - kArrowGap};
     }},
    {60,
     [](const win::RECT& a) {
         return win::POINT{a.right + kArrowSpace, a.top - kArrowGap};
     }},
    {80,
     [](const win::RECT& a) {
         return win::POINT{a.right + kArrowSpace, a.top + (a.bottom - a.top + 20) / 2};
     }},
    {100,
     [](const win::RECT& a) {
         return win::POINT{a.right + kArrowSpace, a.bottom + kArrowSpace};
     }},
    {120,
     [](const win::RECT& a) {
         return win::POINT{a.left + (a.right - a.left - 20) / 2, a.bottom + kArrowSpace};
     }},
    {140,
     [](const win::RECT& a) {
         return win::POINT{a.left - kArrowGap, a.bottom + kArrowSpace};
     }},
    {0,
     [](const win::RECT& a) {
         return win::POINT{a.left - kArrowGap, a.top + (a.bottom - a.top + 20) / 2};
     }},
    {20,
     [](const win::RECT& a) {
         return win::POINT{a.left - kArrowGap, a.top - kArrowGap};
     }},
};
// The index ties this table to kArrows, to the control numbers from IDC_ARROW_FIRST and to the
// bits of m_nArrowMask, so all of them must keep the same order.
const char* const kArrowCaptions[CChildView::kArrowCount] = {"T", "RT", "R", "RD", "D", "LD", "L", "LT"};
// The strip holds the eight arrows twice: as shown, then checked.
constexpr int kCheckedCells = 8;

constexpr int kDisplayX = 295;
constexpr int kSetupX = 290;
// Taken off the client size to get the display size: 1024 x 768 leaves 721 x 541, which ends at x
// = 295 + 721 = 1016.
constexpr int kWidthMargin = 303;
constexpr int kHeightMargin = 227;
constexpr int kPaneTopMargin = 226;
constexpr int kStatusTopMargin = 221;
// The display size that a 1280 x 1024 client yields, as 1280 - 303 = 977 and 1024 - 227 = 797.
constexpr int kLargeDisplayWidth = 977;
constexpr int kLargeDisplayHeight = 797;

}  // namespace

// The facade and the panel host may be null; the code below tests them before use.
CChildView::CChildView(ChildViewParts parts)
    : ui::CFormView(kTemplateId),
      m_main(parts.main),
      m_app(parts.app),
      m_store(parts.store),
      m_flags(parts.flags),
      m_pFacade(parts.facade),
      m_pPanelHost(parts.panelHost),
      m_preparePanel(std::move(parts.preparePanel)),
      m_pViewFrame(parts.viewFrame) {
    SetInitialSize(1024, 768);
}

// Defined here, where tab_dlg.h is included, so that the owning pointer deletes a complete
// CTabDlg.
CChildView::~CChildView() = default;

win::BOOL CChildView::OnInitDialog() {
    CFormView::OnInitDialog();
    using namespace ui;
    m_stcDisplay.Create("", WS_CHILD | WS_VISIBLE, RECT{kDisplayX, 0, kDisplayX + m_nDisplayWidth, m_nDisplayHeight},
                        this, IDC_DISPLAY_AREA);
    // The pane and status hosts start hidden and one pixel in size. ResizeView places them and
    // shows only those whose library window was made.
    m_stcPane.Create("", WS_CHILD, RECT{0, 0, 1, 1}, this, IDC_PANE_HOST);
    m_stcStatus.Create("", WS_CHILD, RECT{0, 0, 1, 1}, this, IDC_STATUS_HOST);
    m_grpSmartArea.Create("", WS_CHILD | BS_GROUPBOX, RECT{kDisplayX, 0, kDisplayX + 1, 1}, this, IDC_SMART_GROUP);
    for (int i = 0; i < kArrowCount; ++i) {
        m_btnArrow[static_cast<size_t>(i)].Create(kArrowCaptions[i], WS_CHILD | BS_PUSHBUTTON,
                                                  RECT{0, 0, kArrowSize, kArrowSize}, this, IDC_ARROW_FIRST + i);
        // Hidden outright: a child made before its form shows would show with it.
        m_btnArrow[static_cast<size_t>(i)].ShowWindow(SW_HIDE);
    }
    m_bArrowsShown = 0;
    m_flags.m_hView = GetSafeHwnd();
    return TRUE;
}

void CChildView::OnInitialUpdate() {
    // The set-up below creates windows and starts timers, so a repeated call must do nothing.
    if (m_bCreated) return;
    m_bCreated = true;
    if (m_pPanelHost) {
        m_pTabDlg = std::make_unique<CTabDlg>(*m_pPanelHost, m_nDisplayHeight, nullptr);
        // The panels are prepared before the dialog's window is created. If creation fails the
        // object is dropped, and later code takes a null m_pTabDlg to mean that there are no
        // panels.
        if (m_preparePanel) m_preparePanel(*m_pTabDlg);
        PrepareSetupPanels();
        if (m_pTabDlg->Create(IDD_TAB_DIALOG, this)) m_pTabDlg->ShowWindow(ui::SW_SHOW);
        else m_pTabDlg.reset();
    }
    // Comes before the display window is made, because it sets the m_rcDisplay that the window is
    // created with.
    ApplyLayout(LAYOUT_LIVE, TRUE);
    CreateControlPane();
    CreateStatusPage();
    if (!m_main.GetDisplayWnd()) {
        const int os = m_main.GetOsCode();
        // GDI drawing is chosen before the overlay is reset, as the reset is given that mode.
        if (os == 4 || os == 5) m_main.SetGdiDrawing(1);
        m_main.ResetOverlay(m_main.GetGdiDrawing());
        if (CDisplayWnd* display = m_main.CreateDisplayWnd(this, m_rcDisplay)) {
            display->MoveWindow(m_rcDisplay);
            m_store.GetTileMap().SetDisplayEnabled(1);
        }
    }
    // Has to be set before the ResizeView below, which resizes the overlay only when it is in use.
    m_main.SetOverlayInUse(m_main.GetGdiDrawing() != 1 ? 1 : 0);
    SetTimer(TIMER_SITE_INFO, kSiteInfoPeriodMs);
    SetTimer(TIMER_SERVER_TIME, kServerTimePeriodMs);
    m_main.OnViewCreated();
    CreateArrowButtons();
    // The final size is applied last, once the panels, hosts and display window exist to be moved.
    // A setting other than 1 or 2 gives 1024 x 768.
    switch (m_main.GetScreenSizeSetting()) {
    case 1: ResizeView(1156, 864); break;
    case 2: {
        const win::SIZE screen = m_main.GetScreenSize();
        ResizeView(screen.cx, screen.cy);
        break;
    }
    default: ResizeView(1024, 768); break;
    }
}

void CChildView::ResizeView(int cx, int cy) {
    CTileMap& tiles = m_store.GetTileMap();
    // Tile display is off while the rectangles change and comes back on at the end. A return added
    // in between would leave it off.
    tiles.SetDisplayEnabled(0);
    if (m_main.IsOverlayInUse()) {
        m_main.ResizeOverlay(cx, cy);
        m_main.ResetOverlay(m_main.GetGdiDrawing());
    }
    m_nClientWidth = cx;
    m_nClientHeight = cy;
    m_nDisplayWidth = cx - kWidthMargin;
    m_nDisplayHeight = cy - kHeightMargin;
    m_rcDisplay = win::RECT{kDisplayX, 0, kDisplayX + m_nDisplayWidth, m_nDisplayHeight};
    m_stcDisplay.MoveWindow(m_rcDisplay);
    tiles.SetViewRect(m_rcDisplay.left, m_rcDisplay.top, m_rcDisplay.right, m_rcDisplay.bottom);
    if (CDisplayWnd* display = m_main.GetDisplayWnd()) display->MoveWindow(m_rcDisplay);

    const int paneTop = cy - kPaneTopMargin;
    // Hidden while they move; they are shown again further down.
    m_stcPane.ShowWindow(ui::SW_HIDE);
    m_stcStatus.ShowWindow(ui::SW_HIDE);
    m_stcPane.MoveWindow(kSetupX, paneTop, 726, 128);
    m_stcStatus.MoveWindow(21, cy - kStatusTopMargin, 267, 123);

    // Falling short in either direction selects the small area. A 1156 x 864 client leaves 853 x
    // 637 and gets 352 x 288; 1280 x 1024 leaves exactly 977 x 797 and gets 704 x 576.
    const bool small = m_nDisplayWidth < kLargeDisplayWidth || m_nDisplayHeight < kLargeDisplayHeight;
    m_nSmartWidth = small ? 352 : 704;
    m_nSmartHeight = small ? 288 : 576;
    if (m_pTabDlg) m_pTabDlg->ResizePanels(paneTop, 0);
    // A host whose library failed stays hidden.
    if (m_bPaneCreated) m_stcPane.ShowWindow(ui::SW_SHOW);
    if (m_bStatusCreated) m_stcStatus.ShowWindow(ui::SW_SHOW);
    tiles.SetDisplayEnabled(1);
}

// Works out the display rectangle for the mode, then applies it to the display control, the
// display window and the tile map. It relies on the sizes kept by ResizeView, and a mode without a
// case of its own gets the live rectangle.
void CChildView::ApplyLayout(int mode, win::BOOL replaceTiles) {
    m_nLayout = mode;
    CTileMap& tiles = m_store.GetTileMap();
    CDisplayWnd* display = m_main.GetDisplayWnd();
    win::RECT area{kDisplayX, 0, kDisplayX + m_nDisplayWidth, m_nDisplayHeight};
    switch (mode) {
    // Starts 5 pixels further left and is 5 wider, so the right edge stays where it was: 290 + 721
    // + 5 = 295 + 721. It also reaches 130 pixels further down.
    case LAYOUT_SETUP: area = win::RECT{kSetupX, 0, kSetupX + m_nDisplayWidth + 5, m_nDisplayHeight + 130}; break;
    case LAYOUT_FULL_SCREEN: {
        const win::SIZE screen = m_main.GetScreenSize();
        area = win::RECT{0, 0, screen.cx, screen.cy};
        break;
    }
    case LAYOUT_SMART_AREA: {
        // Centres the area in the display: with 721 x 541 and 352 x 288, x = 295 + 369 / 2 = 479
        // and y = 253 / 2 = 126.
        const int x = kDisplayX + (m_nDisplayWidth - m_nSmartWidth) / 2;
        const int y = (m_nDisplayHeight - m_nSmartHeight) / 2;
        area = win::RECT{x, y, x + m_nSmartWidth, y + m_nSmartHeight};
        break;
    }
    default: break;
    }
    if (mode == LAYOUT_SMART_AREA) {
        m_grpSmartArea.MoveWindow(kDisplayX, 0, m_nDisplayWidth, m_nDisplayHeight);
        m_grpSmartArea.ShowWindow(ui::SW_SHOW);
        // Only places the arrows around the area; showing them takes a separate call of
        // ShowSmartArrowButtons. Any other layout hides them.
        PlaceArrowButtons(area);
    } else {
        m_grpSmartArea.ShowWindow(ui::SW_HIDE);
        if (mode == LAYOUT_LIVE) m_grpSmartArea.MoveWindow(kDisplayX, 0, 1, 1);
        ShowSmartArrowButtons(FALSE);
    }
    m_stcDisplay.MoveWindow(area);
    m_rcDisplay = area;
    // In the setup layout the display window keeps its place, while the control and the tile map
    // still take the new area.
    if (display && mode != LAYOUT_SETUP) display->MoveWindow(area);
    tiles.SetViewRect(area.left, area.top, area.right, area.bottom);
    if (mode == LAYOUT_LIVE && replaceTiles && !m_main.IsFullScreen()) tiles.CalcTileLayout();
    m_stcDisplay.ShowWindow(ui::SW_SHOW);
}

void CChildView::CreateArrowButtons() {
    // The path is relative to the working directory. If the file does not load, the buttons keep
    // their captions and still work as radio buttons.
    if (!m_arrowStrip.IsLoaded()) m_arrowStrip.LoadFile("Image\\smart_search_arrow.bmp");
    for (int i = 0; i < kArrowCount; ++i) {
        CSkinButton& button = m_btnArrow[static_cast<size_t>(i)];
        button.SetCheckStyle(SKIN_STYLE_RADIO);
        if (!m_arrowStrip.IsLoaded()) continue;  // an ordinary button with its caption
        // Normal, hover and focus show the arrow; pressed and checked the
        // highlighted copy eight cells on.
        const SKIN_STRIP strip{
            {0, 0, kCheckedCells, 0, 0}, &m_arrowStrip, kArrows[i].stripX, 0, kArrowSize, kArrowSize};
        // For the arrow T the strip starts at x = 40, and its highlighted copy lies eight 20-pixel
        // cells on, at x = 200.
        button.SetBitmaps(strip);
        button.SetCheckStyle(SKIN_STYLE_RADIO);
    }
}

void CChildView::PlaceArrowButtons(const win::RECT& area) {
    for (int i = 0; i < kArrowCount; ++i) {
        const win::POINT at = kArrows[i].at(area);
        m_btnArrow[static_cast<size_t>(i)].MoveWindow(at.x, at.y, kArrowSize, kArrowSize);
    }
}

void CChildView::ShowSmartArrowButtons(win::BOOL show) {
    const win::BOOL want = show ? 1 : 0;
    // Nothing happens when the state is already as wanted, so a repeated show does not disturb the
    // checks.
    if (want == m_bArrowsShown) return;
    m_bArrowsShown = want;
    for (CSkinButton& button : m_btnArrow) {
        // Hiding also clears the checks and, below, the mask, so that the next showing starts with
        // no direction chosen.
        if (!want) button.SetCheck(0);
        button.ShowWindow(want ? ui::SW_SHOW : ui::SW_HIDE);
    }
    if (!want) m_nArrowMask = 0;
}

void CChildView::OnArrowClicked(int index) {
    CSkinButton& button = m_btnArrow[static_cast<size_t>(index)];
    button.SetCheck(1);
    // Clicks add up and a second click does not take a direction back: T (bit 0) and R (bit 2)
    // together give 1 + 4 = 5. The index must lie below kArrowCount, which WindowProc checks.
    m_nArrowMask |= 1 << index;
}

void CChildView::StartSiteInfoTimer() { SetTimer(TIMER_SITE_INFO, kSiteInfoPeriodMs); }

void CChildView::StopSiteInfoTimer() { KillTimer(TIMER_SITE_INFO); }

void CChildView::ArmSeekTimer() {
    // Stays set until the timer has fired. The time to seek to is read from m_ViewTime only then,
    // so a change during the delay still counts.
    m_bSeekPending = 1;
    SetTimer(TIMER_SEEK, kSeekDelayMs);
}

void CChildView::OnTimer(win::UINT_PTR id) {
    const int current = m_store.GetCurrentSite();
    switch (id) {
    case TIMER_DAY_TABLE: {
        // The day table follows the playback site, which need not be the current site that the
        // other timers use. Without a connection the selection is refreshed instead of searched.
        const int site = m_main.GetPlaybackSite();
        const int mode = m_flags.m_nScreenMode.load();
        if (m_store.GetConnectState(site) != 0) {
            if (mode != SCREEN_REMOTE_SETUP && mode != SCREEN_BACKUP && m_pFacade)
                m_pFacade->SearchByTime(site, m_ViewTime);
        } else {
            RefreshSelection(FALSE);
        }
        break;
    }
    case TIMER_SITE_INFO:
        if (m_store.GetConnectState(current) != 0 && m_pFacade) m_pFacade->RequestSiteInfo(current);
        break;
    case TIMER_SERVER_TIME:
        if (m_store.GetConnectState(current) != 0 && m_pFacade) m_pFacade->RequestServerTime(current);
        break;
    case TIMER_SEEK:
        // Stopped at once, so that each arming leads to one seek.
        KillTimer(TIMER_SEEK);
        if (m_pFacade) {
            const int64_t time = CCommonAPI::GetTime(m_ViewTime, 0);
            // A negative time is not sent, as the cast to unsigned would turn it into a huge one.
            // The pending flag is cleared in either case.
            if (time >= 0) m_pFacade->SeekPlayback(current, static_cast<uint32_t>(time), 0);
        }
        m_bSeekPending = 0;
        break;
    default: break;
    }
}

void CChildView::OnDestroy() {
    KillTimer(TIMER_DAY_TABLE);
    KillTimer(TIMER_SITE_INFO);
    // Each library's window is deleted only if it was made, and the flags are then cleared so that
    // it is not deleted twice.
    if (m_bPaneCreated) DLL_DeleteControlPane();
    if (m_bStatusCreated) DLL_DeleteStatusPage();
    m_bPaneCreated = m_bStatusCreated = false;
    m_hPaneWnd = 0;
    m_hStatusWnd = 0;
    // The window is destroyed before the object that owns it is released.
    if (m_pTabDlg) m_pTabDlg->DestroyWindow();
    m_pTabDlg.reset();
}

win::LRESULT CChildView::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_TIMER: OnTimer(wParam); return 0;
    case win::WM_COMMAND: {
        const int id = win::LOWORD(wParam);
        // Only clicks on the eight arrows are consumed here; other commands go on to the base
        // class.
        if (id >= static_cast<int>(IDC_ARROW_FIRST) && id < static_cast<int>(IDC_ARROW_FIRST) + kArrowCount &&
            win::HIWORD(wParam) == ui::BN_CLICKED) {
            OnArrowClicked(id - static_cast<int>(IDC_ARROW_FIRST));
            return 0;
        }
        break;
    }
    // Own clean-up comes first, then the message still reaches the base class.
    case win::WM_DESTROY: OnDestroy(); break;
    default: {
        win::LRESULT result = 0;
        // The library messages get the first look, then the view's own. What neither of them takes
        // falls through to the base class.
        if (OnLibraryMessage(msg, wParam, lParam, &result)) return result;
        if (OnViewMessage(msg, wParam, lParam, &result)) return result;
        break;
    }
    }
    return CFormView::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
