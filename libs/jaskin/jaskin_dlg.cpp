/*
 * Runs the multi-window dialog: a tool bar above a frame and a video area, which work from one
 * shared layout guarded by a lock. Feed calls store states, OSD records and picture marks in the
 * layout and then pass pictures or redraw requests to the video area. Commands change the layout
 * under the lock, then post the visible panes to the host and repaint. Locks are held in short
 * blocks that close before any helper that locks again is called. OnInitDialog has to finish
 * before most feed calls have an effect.
 */
#include "libs/jaskin/jaskin_dlg.h"

#include <QString>

#include "libs/jaskin/jaskin.h"
#include "libs/jaskin/jaskin_art.h"
#include "libs/jaskin/osd_fields.h"
#include "platform/ui/cmd_ui.h"

namespace jaskin {

namespace {

// The tool bar's commands in order, with the tooltip key of each.
struct ToolCommand {
    win::UINT id;
    const char16_t* key;
};
// The order is that of the button images in the tool bar strip, and the index is shared with
// m_tips, so a change here must be matched in both.
constexpr ToolCommand kCommands[10] = {
    {ID_FULL_SCREEN, u"ID_TOOLTIP_FULL"},       {ID_DIVISION_1, u"ID_TOOLTIP_DIVISION1"},
    {ID_DIVISION_4, u"ID_TOOLTIP_DIVISION4"},   {ID_DIVISION_9, u"ID_TOOLTIP_DIVISION9"},
    {ID_DIVISION_16, u"ID_TOOLTIP_DIVISION16"}, {ID_DIVISION_25, u"ID_TOOLTIP_DIVISION25"},
    {ID_DIVISION_36, u"ID_TOOLTIP_DIVISION36"}, {ID_DIVISION_6, u"ID_TOOLTIP_DIVISION6"},
    {ID_DIVISION_8, u"ID_TOOLTIP_DIVISION8"},   {ID_DIVISION_10, u"ID_TOOLTIP_DIVISION10"},
};

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

}  // namespace

CJaskinDlg::CJaskinDlg(win::HWND host, const std::u16string& languageFile, ui::CWnd* parent)
    : ui::CDialog(IDD_JASKIN, parent), m_hHost(host) {
    m_texts.m_strFileName = languageFile;
    SetInitialSize(kClientWidth, kClientHeight);
    SetResizable(TRUE);
    SetMaximizeBox(TRUE);
}

CJaskinDlg::~CJaskinDlg() {
    // Cleared first so that a size message during destruction is ignored by OnSize. The window is
    // destroyed here, while the members and this class's message handling still exist.
    m_bInitialised = false;
    DestroyWindow();
}

// ---- creation ----

ui::BOOL CJaskinDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    {
        std::lock_guard lock(m_shared.lock);
        // Each creation starts from default paging, selection and pane map.
        m_shared.layout = CDivisionLayout{};
        // The default command is ID_DIVISION_16, so without this the call at the end of
        // InitControls would count as a repeat and turn to page 2, panes 16 to 31.
        m_shared.layout.m_nCommand = 0;  // no division command chosen yet
    }
    m_pVideoArea = std::make_unique<CVideoAreaWnd>(m_shared, *this);
    InitControls();
    SetWindowText(Q(m_texts.IniFileReadStringEx(u"TOOLTIP", u"ID_TOOLTIP_LIVE", u"")) + QStringLiteral(" 2"));
    // Set only after the controls exist; until then OnSize and most feed calls return at once.
    m_bInitialised = true;
    EnableDrawing(true);
    PostLayout();
    RepaintArea();
    return TRUE;
}

// The early returns come before m_bControlsLaidOut is set, and that flag is what lets pictures,
// repaints and resizing reach the video area.
void CJaskinDlg::InitControls() {
    RecordNormalSize();
    const win::RECT client{0, 0, kClientWidth, kClientHeight};
    if (!m_toolBar.Create(this, win::RECT{0, 0, kClientWidth, kToolBarHeight}, IDC_TOOLBAR)) return;
    const QImage strip = LoadJaskinBitmap(IDR_JASKIN_TOOLBAR);
    // Ten commands and the separator after the full-screen button.
    win::UINT buttons[11];
    int count = 0;
    for (const ToolCommand& c : kCommands) {
        buttons[count++] = c.id;
        if (c.id == ID_FULL_SCREEN) buttons[count++] = ui::ID_SEPARATOR;
    }
    if (!m_toolBar.LoadBitmapStrip(strip, 36, 32, win::RGB(192, 192, 192)) || !m_toolBar.SetButtons(buttons, count)) {
        m_toolBar.ShowWindow(ui::SW_HIDE);
        return;
    }
    const win::RECT frame{0, kToolBarHeight, client.right, client.bottom};
    m_frame.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, frame, this, IDC_VIDEO_FRAME);
    if (!m_pVideoArea->Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, frame, this, 0)) return;
    {
        std::lock_guard lock(m_shared.lock);
        m_shared.layout.SetArea(frame.left, frame.top, frame.right, frame.bottom);
    }
    m_bControlsLaidOut = true;
    CenterWindow();
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        m_tips[i] = m_texts.IniFileReadStringEx(u"TOOLTIP", kCommands[i].key, u"");
        m_toolBar.SetButtonTip(kCommands[i].id, Q(m_tips[i]));
    }
    // The new layout already has division 16, so this only records the command and enables
    // drawing; the first layout notice comes from OnInitDialog.
    SetDivisionScreen(ID_DIVISION_16, true);
}

// ---- feed calls ----

void CJaskinDlg::SetVideoData(int pane, const uint8_t* i420, int width, int height, long time, int playback) {
    if (!m_bInitialised || pane < 0 || pane >= kPanes || !m_bControlsLaidOut) return;
    {
        std::lock_guard lock(m_shared.lock);
        // Marked before drawing, because IsDrawable turns down a pane without this mark when a
        // picture is needed.
        m_shared.layout.m_bHasPicture[pane] = 1;
    }
    m_pVideoArea->DrawPicture(pane, i420, width, height, time, playback != 0);
}

void CJaskinDlg::SetOsdInfo(int pane, const tagOSDInfo* osd) {
    if (!m_bInitialised || pane < 0 || pane >= kPanes || !osd) return;
    bool leftPlayback;
    {
        std::lock_guard lock(m_shared.lock);
        tagOSDInfo& record = m_shared.layout.m_osd[pane];
        // Compared before the record is overwritten: only a change from playback to no playback
        // drops the kept picture, not every record without playback.
        leftPlayback = OsdByteOf(record, OSD_PLAYBACK) && !OsdByteOf(*osd, OSD_PLAYBACK);
        record = *osd;
    }
    if (leftPlayback && m_pVideoArea) m_pVideoArea->DropKeptPicture(true);
}

void CJaskinDlg::SetOsdMenuInfo(uint32_t flags) {
    if (m_bInitialised) m_dwOsdItems = flags;
}

// The division in force is kept, while page and selection start over. Slots need no recompute, as
// they do not depend on the page.
void CJaskinDlg::UpdateMWindowInfo(const tagMWindowInfo* info) {
    if (!m_bInitialised || !info) return;
    if (m_pVideoArea) m_pVideoArea->DropKeptPicture(false);
    {
        std::lock_guard lock(m_shared.lock);
        CDivisionLayout& l = m_shared.layout;
        // A negative start still gives channels 0..63.
        const int start = (info->firstTile % TILE_COUNT + TILE_COUNT) % TILE_COUNT;
        // Channels wrap at TILE_COUNT: with 64 tiles and a first tile of 60, panes 0 to 3 get
        // channels 60 to 63 and pane 4 gets channel 0.
        for (int k = 0; k < kPanes; ++k) {
            l.m_paneMap[k] = PANE_MAP_ENTRY{(start + k) % TILE_COUNT, info->entries[k].state,
                                            static_cast<int32_t>(info->entries[k].spare)};
            l.m_osd[k] = info->osd[k];
        }
        l.ClearPictureMarks();
        l.ResetPaging();
        // Reads the page and start that ResetPaging has just set, so it must come after it.
        l.RecomputeVisibility();
    }
    PostLayout();
    RepaintArea();
}

void CJaskinDlg::UpdateMWindowDisplaymap(int pane, int state) {
    if (pane < 0 || pane >= kPanes) return;
    {
        std::lock_guard lock(m_shared.lock);
        m_shared.layout.SetPaneState(pane, state);
    }
    if (m_bControlsLaidOut) m_pVideoArea->InvalidatePane(pane);
}

// ---- divisions and pages ----

win::UINT CJaskinDlg::GetCurrentCommand() {
    std::lock_guard lock(m_shared.lock);
    return static_cast<win::UINT>(m_shared.layout.m_nCommand);
}

void CJaskinDlg::SetDivisionScreen(win::UINT command, bool redraw) {
    // A repeat is caught here rather than left to ApplyDivisionCommand, because OnNextScreen also
    // repaints and posts the layout.
    if (static_cast<int>(command) == static_cast<int>(GetCurrentCommand())) {
        OnNextScreen();
        return;
    }
    // Drawing stays off while the slots change, so IsDrawable refuses pictures until the new
    // layout is in place. Without redraw, a new division leaves the flag as it was and asks for no
    // repaint, but the host is still told.
    if (redraw) EnableDrawing(false);
    if (m_pVideoArea) m_pVideoArea->ResetZoom();
    CDivisionLayout::Change change;
    {
        std::lock_guard lock(m_shared.lock);
        change = m_shared.layout.ApplyDivisionCommand(static_cast<int>(command));
    }
    if (change != CDivisionLayout::Change::NewDivision) {
        EnableDrawing(true);
        return;
    }
    PostLayout();
    if (redraw) {
        EnableDrawing(true);
        RepaintArea();
    }
}

void CJaskinDlg::OnNextScreen() {
    bool paged;
    {
        std::lock_guard lock(m_shared.lock);
        paged = m_shared.layout.NextPage();
    }
    // Division 36 has one page, so there is nothing to repaint or to tell the host.
    if (!paged) return;
    RepaintArea();
    PostLayout();
}

void CJaskinDlg::PostLayout() {
    // The host receives the address of the live map, 36 bytes read as nine words, not a copy. It
    // sees the visibility at the time it handles the message, so two quick changes may both show
    // the later state.
    win::PostMessage(m_hHost, WM_JASKIN_LAYOUT, reinterpret_cast<win::WPARAM>(m_shared.layout.m_visible), 0);
}

// Takes the lock itself, so call it only after the caller's own lock block has closed.
void CJaskinDlg::EnableDrawing(bool enable) {
    std::lock_guard lock(m_shared.lock);
    m_shared.layout.EnableDrawing(enable);
}

void CJaskinDlg::RepaintArea() {
    if (m_bControlsLaidOut) m_pVideoArea->Repaint();
}

// ---- size and full screen ----

void CJaskinDlg::RecordNormalSize() {
    QWidget* w = GetWidget();
    // Skips maximised and full-screen sizes, so that the stored size stays the one SetFullScreen
    // goes back to.
    if (!w || m_bFullScreen || w->isMaximized() || w->isFullScreen()) return;
    m_nNormalWidth = w->width();
    m_nNormalHeight = w->height();
}

// Fits the controls to the client area, below the tool bar in normal mode and over all of it in
// full screen. The bar and, in full screen, the frame are hidden while they move. The layout's
// mode must already be set, because SetArea picks the grid origin from it.
void CJaskinDlg::SetViewSize(int mode, bool enable) {
    if (!m_bControlsLaidOut || (mode != kModeNormal && mode != kModeFullScreen)) return;
    win::RECT client;
    GetClientRect(&client);
    win::RECT area = client;
    if (mode == kModeNormal) {
        m_toolBar.ShowWindow(ui::SW_HIDE);
        m_toolBar.MoveWindow(0, 0, client.right, kToolBarHeight);
        area.top = kToolBarHeight;
        m_frame.MoveWindow(area);
        m_pVideoArea->MoveWindow(area);
        if (!m_bFullScreen && enable) EnableDrawing(true);
    } else {
        m_frame.ShowWindow(ui::SW_HIDE);
        m_toolBar.ShowWindow(ui::SW_HIDE);
        m_frame.MoveWindow(area);
        m_pVideoArea->MoveWindow(area);
        if (enable) EnableDrawing(true);
    }
    {
        std::lock_guard lock(m_shared.lock);
        m_shared.layout.SetArea(area.left, area.top, area.right, area.bottom);
    }
    if (mode == kModeNormal) m_toolBar.ShowWindow(ui::SW_SHOW);
    m_frame.ShowWindow(ui::SW_SHOW);
    RepaintArea();
}

void CJaskinDlg::OnSize() {
    if (!m_bInitialised) return;
    RecordNormalSize();
    int mode;
    {
        std::lock_guard lock(m_shared.lock);
        // Copied out so that the lock is free again when SetViewSize takes it.
        mode = m_shared.layout.m_nMode;
    }
    SetViewSize(mode, true);
}

// The flag and the layout mode change before the system command is sent, because the resulting
// WM_SIZE runs OnSize, which lays out by the mode stored at that moment.
void CJaskinDlg::SetFullScreen(bool repaint) {
    EnableDrawing(false);
    if (m_bFullScreen) {
        m_bFullScreen = false;
        {
            std::lock_guard lock(m_shared.lock);
            m_shared.layout.SetMode(kModeNormal);
        }
        ModifyStyle(0, ui::WS_CAPTION);
        // Saved first, because SC_RESTORE makes OnSysCommand clear m_bMaximised.
        const bool wasMaximised = m_bMaximised;
        SendMessage(win::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
        if (wasMaximised) {
            win::RECT now;
            GetWindowRect(&now);
            MoveWindow(now.left, now.top, m_nNormalWidth, m_nNormalHeight);
        }
        SetViewSize(kModeNormal, true);
    } else {
        if (m_pVideoArea) m_pVideoArea->ResetZoom();
        // A maximise by the title bar arrives as a state, not as a command.
        if (QWidget* w = GetWidget(); w && w->isMaximized()) m_bMaximised = true;
        // Must precede SC_MAXIMIZE: OnSysCommand then ignores that command and m_bMaximised keeps
        // telling whether the user had maximised the window.
        m_bFullScreen = true;
        {
            std::lock_guard lock(m_shared.lock);
            m_shared.layout.SetMode(kModeFullScreen);
        }
        ModifyStyle(ui::WS_CAPTION, 0);
        SendMessage(win::WM_SYSCOMMAND, ui::SC_MAXIMIZE, 0);
        SetViewSize(kModeFullScreen, true);
    }
    // SetViewSize returns early without laid-out controls, so drawing is enabled again here in any
    // case.
    EnableDrawing(true);
    if (repaint) RepaintArea();
}

void CJaskinDlg::OnSysCommand(win::WPARAM command) {
    // The low four bits of a system command are used by the system and have to be masked off
    // before comparing.
    if ((command & 0xFFF0) == ui::SC_MAXIMIZE && !m_bFullScreen) m_bMaximised = true;
    else if ((command & 0xFFF0) == ui::SC_RESTORE) m_bMaximised = false;
}

// ---- closing and keys ----

void CJaskinDlg::CloseJaskin() { win::PostMessage(m_hHost, WM_JASKIN_CLOSED, 0, 0); }

// Unlike WM_CLOSE, which only posts the notice, this also lets the base class end the dialog.
void CJaskinDlg::OnOK() {
    CloseJaskin();
    ui::CDialog::OnOK();
}

win::BOOL CJaskinDlg::PreTranslateMessage(win::MSG* msg) {
    if (msg && msg->message == win::WM_KEYDOWN) {
        // Enter and Escape stop here, so the base class cannot take them as OK or Cancel and close
        // the window; Escape only leaves full screen.
        if (msg->wParam == ui::VK_RETURN) return TRUE;
        if (msg->wParam == ui::VK_ESCAPE) {
            if (m_bFullScreen) SetFullScreen(true);
            return TRUE;
        }
    }
    return ui::CDialog::PreTranslateMessage(msg);
}

void CJaskinDlg::OnUpdateCmdUI(ui::CCmdUI* cmdUI) {
    if (cmdUI && cmdUI->m_nID >= ID_FULL_SCREEN && cmdUI->m_nID <= ID_DIVISION_10) cmdUI->Enable(TRUE);
}

win::LRESULT CJaskinDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    // Returns without the base class, so the window stays until the host reacts to the notice.
    case win::WM_CLOSE: CloseJaskin(); return 0;
    case win::WM_COMMAND: {
        const win::UINT id = ui::LOWORD(wParam);
        if (id == ID_FULL_SCREEN) {
            OnFullScreen();
            return 0;
        }
        if (id >= ID_DIVISION_1 && id <= ID_DIVISION_10) {
            OnDivisionScreen(id);
            return 0;
        }
        break;
    }
    case win::WM_SYSCOMMAND: OnSysCommand(wParam); break;
    case win::WM_SIZE: {
        // The base class handles the new size first; OnSize then reads the sizes to lay out the
        // controls.
        const win::LRESULT result = ui::CDialog::WindowProc(msg, wParam, lParam);
        OnSize();
        return result;
    }
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace jaskin
