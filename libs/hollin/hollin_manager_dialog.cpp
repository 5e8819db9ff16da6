// The e-map window: its controls, initialisation, layout and closing.
#include "libs/hollin/hollin_manager_dialog.h"

#include "libs/hollin/hollin_art.h"
#include "libs/hollin/hollin_setting.h"
#include "platform/ui/dc.h"
#include "platform/ui/modal_service.h"
#include "platform/win/shared_memory.h"
#include "platform/win/text_codec.h"

#include <QPainter>

#include <algorithm>

namespace hollin {

namespace {

// Client size of dialog 143 (568 x 443 dialog units of Tahoma 8).
constexpr int kWidth = 994;
constexpr int kHeight = 720;
constexpr int kToolBarHeight = 45;
constexpr int kStripHeight = 120;
// The live-picture panel's width in the template (128 dialog units).
constexpr int kLivePanelWidth = 224;

}  // namespace

void CHollinLivePanel::SetFrame(QImage frame) {
    m_frame = std::move(frame);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

ui::LRESULT CHollinLivePanel::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_PAINT) {
        ui::CPaintDC dc(this);
        if (QPainter* p = dc.GetPainter()) {
            ui::RECT client{};
            GetClientRect(&client);
            if (m_frame.isNull()) p->fillRect(0, 0, client.right, client.bottom, Qt::black);
            else p->drawImage(0, 0, m_frame);
        }
        return 0;
    }
    if (msg == ui::WM_ERASEBKGND) return 1;
    return ui::CWnd::WindowProc(msg, wParam, lParam);
}

CHollinManagerDialog::CHollinManagerDialog(ui::HWND host, const std::u16string& languageFile)
    : ui::CDialog(IDD), m_hHost(host), m_liveMemoryName(kHollinMemMapName) {
    m_language.m_strFileName = languageFile;
    SetInitialSize(kWidth, kHeight);
    SetResizable(TRUE);
    SetDefID(0);
    m_cad.Load();
    for (int i = 0; i < kCanvasCount; ++i)
        m_canvases[static_cast<size_t>(i)] = std::make_unique<CDrawingView>(HOLLIN_OWNER_VIEW, i, this, &m_language);
}

CHollinManagerDialog::~CHollinManagerDialog() {
    FreeAll();
    DestroyWindow();
}

QString CHollinManagerDialog::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(
        const_cast<CConfigFileIO&>(m_language).IniFileReadStringEx(section, key, defaultText));
}

void CHollinManagerDialog::MakeControls() {
    using namespace ui;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_toolbar.Create(this, RECT{0, 0, kWidth, kToolBarHeight}, IDC_TOOLBAR);
    m_toolbar.LoadBitmapStrip(LoadHollinBitmap(IDB_HOLLIN_TOOLBAR), 36, 32, RGB(192, 192, 192));
    const UINT buttons[] = {ID_HOLLIN_DIVISION1, ID_HOLLIN_DIVISION4, ID_HOLLIN_DIVISION9, ID_HOLLIN_DIVISION16,
                            ID_HOLLIN_SETTINGS};
    m_toolbar.SetButtons(buttons, 5);
    m_listGroup.Create(QString(), child | BS_GROUPBOX, RECT{5, 46, 150, 600}, this, IDC_LIST_GROUP);
    m_mapList.Create(RECT{12, 61, 143, 593}, this, IDC_MAP_LIST);
    m_mapList.SetDragTarget(GetSafeHwnd(), &m_bMapDrag);
    m_viewGroup.Create(QString(), child | BS_GROUPBOX, RECT{160, 46, kWidth - 10, 600}, this, IDC_VIEW_GROUP);
    m_area.Create(QString(), WS_CHILD, RECT{180, 61, kWidth - 20, 460}, this, IDC_CANVAS_AREA);
    m_live.Create(QString(), child, RECT{180, 470, 340, 590}, this, IDC_LIVE);
    m_log.Create(child | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{345, 470, kWidth - 20, 590}, this,
                 IDC_EVENT_LOG);
    m_strip.Create(WS_CHILD | LVS_ICON, RECT{180, 470, kWidth - 20, 590}, this, IDC_STRIP);
    m_add.Create(QString(), child | WS_TABSTOP, RECT{0, 0, 110, 22}, this, IDC_ADD);
    m_edit.Create(QString(), child | WS_TABSTOP, RECT{0, 0, 110, 22}, this, IDC_EDIT);
    m_delete.Create(QString(), child | WS_TABSTOP, RECT{0, 0, 110, 22}, this, IDC_DELETE);
    m_selectAll.Create(QString(), child | WS_TABSTOP | BS_AUTOCHECKBOX, RECT{14, 0, 140, 22}, this, IDC_SELECT_ALL);
    m_deleteList.Create(QString(), child | WS_TABSTOP, RECT{150, 0, 260, 22}, this, IDC_DELETE_LIST);
    m_resetImage.Create(QString(), WS_CHILD, RECT{270, 0, 380, 22}, this, IDC_RESET_IMAGE);
    m_close.Create(QString(), child | WS_TABSTOP, RECT{0, 0, 110, 22}, this, IDC_CLOSE);
    for (auto& canvas : m_canvases) canvas->Create(WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 10, 10}, this, IDC_CANVAS_AREA);
}

void CHollinManagerDialog::SetTexts() {
    SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_HOLLIN", u"E-Map"));
    m_listGroup.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_HOLLINLIST", u"E-Map List"));
    m_viewGroup.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_HOLLINVIEW", u"E-Map View"));
    m_add.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_ADD", u"Add"));
    m_edit.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_EDIT", u"Edit "));
    m_delete.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_DELETE", u"Delete"));
    m_selectAll.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_SELECTALL", u"Select All"));
    m_deleteList.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_DELETELIST", u"Delete List"));
    m_resetImage.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_RESETIMAGE", u"Delete Image"));
    m_close.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_CLOSE", u"Close"));
    m_resetImage.ShowWindow(ui::SW_HIDE);
    m_strip.ShowWindow(ui::SW_HIDE);
    m_add.EnableWindow(static_cast<int>(m_maps.size()) < kMaxMaps);
    m_toolbar.SetButtonTip(ID_HOLLIN_DIVISION1, Text(u"TOOLTIP", u"ID_TOOLTIP_DIVISION1", u"1 Division"));
    m_toolbar.SetButtonTip(ID_HOLLIN_DIVISION4, Text(u"TOOLTIP", u"ID_TOOLTIP_DIVISION4", u"4 Division"));
    m_toolbar.SetButtonTip(ID_HOLLIN_DIVISION9, Text(u"TOOLTIP", u"ID_TOOLTIP_DIVISION9", u"9 Division"));
    m_toolbar.SetButtonTip(ID_HOLLIN_DIVISION16, Text(u"TOOLTIP", u"ID_TOOLTIP_DIVISION16", u"16 Division"));
    m_toolbar.SetButtonTip(ID_HOLLIN_SETTINGS, Text(u"HOLLIN", u"ID_HOLLIN_HOLLINSETTINGS", u"E-Map Settings"));
}

void CHollinManagerDialog::MakeEventLog() {
    m_log.SetExtendedStyle(ui::LVS_EX_GRIDLINES | ui::LVS_EX_CHECKBOXES | ui::LVS_EX_FULLROWSELECT);
    struct Column {
        const char16_t* key;
        const char16_t* text;
        int width;
    };
    const Column columns[] = {
        {u"ID_HOLLIN_LOG_SELECT", u"Select", 50},       {u"ID_HOLLIN_LOG_DATE", u"Date", 80},
        {u"ID_HOLLIN_LOG_TIME", u"Time", 80},           {u"ID_HOLLIN_LOG_SITE", u"Site", 100},
        {u"ID_HOLLIN_LOG_CAMERA_SENSOR", u"Name", 100}, {u"ID_HOLLIN_LOG_EVENT_TYPE", u"Event Type", 100}};
    for (int i = 0; i < 6; ++i)
        m_log.InsertColumn(i, Text(u"HOLLIN", columns[i].key, columns[i].text), ui::LVCFMT_CENTER, columns[i].width);
    m_logImages.Create(LoadHollinBitmap(IDB_HOLLIN_LOG_IMAGES), 16, 0, ui::RGB(255, 255, 255));
    m_log.SetImageList(&m_logImages, ui::LVSIL_SMALL);
}

ui::BOOL CHollinManagerDialog::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CenterWindow();
    MakeControls();
    CalculateDrwLayout();
    for (auto& canvas : m_canvases) canvas->ShowWindow(ui::SW_HIDE);
    m_snapshotFolder = MakeSnapshotFolder();
    m_config.Load(m_tree.get(), *this, m_maps, m_settings);
    const int selected = m_view.selected;
    SelectMapInList(selected >= 0 ? Canvas(selected).GetMap() : nullptr);
    if (selected < 0 && m_mapList.GetCount() > 0) m_mapList.SetCurSel(0);
    m_pictureBuffer.assign(kSnapshotBufferSize, 0);
    SetTexts();
    const int selectedAfterLoad = m_view.selected;
    OnDivision(ID_HOLLIN_DIVISION16);
    m_view.selected = selectedAfterLoad;
    m_bReady = true;
    MakeEventLog();
    win::PostMessage(m_hHost, WM_HOLLIN_CREATED, GetSafeHwnd(), 0);
    Relayout();
    OpenLiveMemory();
    SetTimer(HOLLIN_TIMER_LIVE, 100);
    return TRUE;
}

void CHollinManagerDialog::SetHollinGroupBoxWidth(int width) {
    m_nGroupBoxWidth = width;
    if (GetSafeHwnd()) Relayout();
}

void CHollinManagerDialog::Relayout() {
    if (!m_mapList.GetSafeHwnd()) return;
    ui::RECT c{};
    GetClientRect(&c);
    m_toolbar.MoveWindow(c.left, c.top, c.right - c.left, kToolBarHeight);
    const int top = c.top + 46;
    const int height = c.bottom - c.top - 87;
    const int listWidth = m_nGroupBoxWidth >= 0 ? m_nGroupBoxWidth : c.right - 5 - (c.left + 5);
    const ui::RECT list{c.left + 5, top, c.left + 5 + listWidth, top + height};
    m_listGroup.MoveWindow(list);
    // The live picture (4:3, as wide as the template makes it when the
    // column has the room) closes the map-list column at its foot, under
    // the map list.
    const int liveWidth = std::max(0, std::min(kLivePanelWidth, listWidth - 16));
    const int liveHeight = liveWidth * 3 / 4;
    const ui::RECT live{list.left + 9, list.bottom - 7 - liveHeight, list.left + 9 + liveWidth, list.bottom - 7};
    m_live.MoveWindow(live);
    m_mapList.MoveWindow(ui::RECT{list.left + 7, list.top + 15, list.right - 7, std::max(list.top + 15, live.top - 7)});
    const ui::RECT view{list.right + 10, top, c.right - 10, top + height};
    m_viewGroup.MoveWindow(view);
    const ui::RECT strip{list.right + 20, view.bottom - 10 - kStripHeight, c.right - 20, view.bottom - 10};
    m_strip.MoveWindow(strip);
    m_area.MoveWindow(ui::RECT{strip.left, view.top + 15, strip.right, strip.top - 10});
    // The event log takes the band of the snapshot strip, which stays hidden.
    m_log.MoveWindow(strip);
    const int buttonTop = view.bottom + 9;
    int x = c.right - 120;
    m_close.MoveWindow(x, buttonTop, 110, 22);
    for (ui::CButton* b : {&m_delete, &m_edit, &m_add}) {
        x -= 113;
        b->MoveWindow(x, buttonTop, 110, 22);
    }
    m_selectAll.MoveWindow(list.left + 2, buttonTop, 120, 22);
    m_deleteList.MoveWindow(list.left + 126, buttonTop, 110, 22);
    m_resetImage.MoveWindow(list.left + 240, buttonTop, 110, 22);
    CalculateDrwLayout();
    for (int i = m_view.first; i < m_view.EndShown(); ++i) {
        CDrawingView& canvas = Canvas(i);
        if (!canvas.GetMap()) continue;
        canvas.SetZoom(1.0f);
        canvas.SetScroll(0, 0);
        RefreshStaticImages(canvas);
    }
}

void CHollinManagerDialog::OnOK() { CloseWindow(); }

void CHollinManagerDialog::FreeAll() {
    if (m_bClosed) return;
    KillTimer(HOLLIN_TIMER_BLINK);
    KillTimer(HOLLIN_TIMER_LIVE);
    if (m_pBlinkWnd) m_pBlinkWnd->ShowWindow(ui::SW_SHOW);
    m_pBlinkWnd = nullptr;
    m_bClosed = true;
}

void CHollinManagerDialog::CloseWindow() {
    if (m_bClosed) return;
    KillTimer(HOLLIN_TIMER_BLINK);
    if (m_pBlinkWnd) m_pBlinkWnd->ShowWindow(ui::SW_SHOW);
    m_pBlinkWnd = nullptr;
    m_nBlinkTicks = 0;
    HOLLIN_LAYOUT layout;
    layout.dwDivision = static_cast<uint32_t>(m_view.division);
    layout.nSelected = m_view.selected;
    for (int i = 0; i < kCanvasCount; ++i) layout.positions[static_cast<size_t>(i)] = Canvas(i).GetMapPosition();
    if (!m_config.Save(m_maps, m_settings, layout))
        ui::MessageBox(this,
                       Text(u"MESSAGE", u"ID_MSG_FILE_NOT_SAVED", u"The change could not be saved.") + "\n\n" +
                           QString::fromStdString(CHollinConfigFile::FullPath()),
                       GetWindowText(), ui::MB_OK | ui::MB_ICONWARNING);
    m_pictureBuffer.clear();
    m_pictureBuffer.shrink_to_fit();
    m_bReady = false;
    for (auto& canvas : m_canvases) {
        canvas->DestroyIconWindows();
        canvas->SetMap(nullptr, -1);
        canvas->DeletePicture();
    }
    m_mapList.ResetContent();
    m_maps.clear();
    m_tree.reset();
    CloseLiveMemory();
    KillTimer(HOLLIN_TIMER_LIVE);
    m_bClosed = true;
    win::PostMessage(m_hHost, WM_HOLLIN_CLOSED, 0, 0);
}

ui::BOOL CHollinManagerDialog::PreTranslateMessage(ui::MSG* msg) {
    if (msg->message == ui::WM_KEYDOWN && (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE))
        msg->wParam = 0;
    return ui::CDialog::PreTranslateMessage(msg);
}

void CHollinManagerDialog::OnSettings() {
    ResetAlarmCamera();
    CHollinSetting dialog(m_settings, &m_language, this);
    dialog.DoModal();
}

void CHollinManagerDialog::OnCanvasRightButton(CDrawingView&) { ResetAlarmCamera(); }

ui::LRESULT CHollinManagerDialog::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::POINT point{ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_HOLLIN_ALARM_IN: return OnAlarmIn(reinterpret_cast<S_HOLLIN_EVENT*>(wParam));
    case WM_HOLLIN_EVENT_MOTION: return OnEventMotion(reinterpret_cast<S_HOLLIN_EVENT*>(wParam));
    case WM_HOLLIN_VIDEO_LOSS: return OnVideoLoss(reinterpret_cast<S_HOLLIN_EVENT*>(wParam));
    case WM_HOLLIN_VIEW_UPDATE: OnViewUpdate(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case ui::WM_TIMER: OnTimer(wParam); return 0;
    case ui::WM_SIZE:
        if (wParam != ui::SIZE_MINIMIZED) Relayout();
        break;
    case ui::WM_ERASEBKGND: break;
    case ui::WM_CLOSE: CloseWindow(); return 0;
    case ui::WM_LBUTTONDOWN:
        if (wParam == HOLLIN_CANVAS_PRESS) OnCanvasPress(point);
        return 0;
    case ui::WM_LBUTTONDBLCLK:
        if (wParam == HOLLIN_CANVAS_PRESS) OnCanvasDoubleClick(point);
        return 0;
    case ui::WM_LBUTTONUP:
        if (m_bMapDrag) OnMapDrop(point);
        return 0;
    case ui::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const ui::NMHDR*>(lParam);
        if (header && header->idFrom == IDC_EVENT_LOG && header->code == ui::NM_CLICK) {
            int last = -1;
            for (int row = m_log.GetNextItem(-1, ui::LVNI_SELECTED); row >= 0;
                 row = m_log.GetNextItem(row, ui::LVNI_SELECTED))
                last = row;
            if (last >= 0) OnLogRowClick(last);
        }
        break;
    }
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        switch (id) {
        case ID_HOLLIN_DIVISION1:
        case ID_HOLLIN_DIVISION4:
        case ID_HOLLIN_DIVISION9:
        case ID_HOLLIN_DIVISION16: OnDivision(id); return 0;
        case ID_HOLLIN_SETTINGS: OnSettings(); return 0;
        case IDC_ADD: OnAddHollinLayout(); return 0;
        case IDC_EDIT: OnEditHollinLayout(); return 0;
        case IDC_DELETE: OnDeleteHollinLayout(); return 0;
        case IDC_SELECT_ALL: OnSelectAll(); return 0;
        case IDC_DELETE_LIST: OnDeleteList(); return 0;
        case IDC_RESET_IMAGE: OnResetImageList(); return 0;
        case IDC_CLOSE: CloseWindow(); return 0;
        case ID_HOLLIN_DELETE_LAYOUT:
            if (m_view.selected >= 0) OnDeleteHollinMulitLayout(m_view.selected);
            return 0;
        case ui::IDOK:
        case ui::IDCANCEL: return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

void CHollinManagerDialog::OnUpdateCmdUI(ui::CCmdUI* cmdUI) {
    if (cmdUI->m_nID >= ID_HOLLIN_DIVISION1 && cmdUI->m_nID <= ID_HOLLIN_DIVISION16)
        cmdUI->SetCheck(cmdUI->m_nID == m_view.command);
    else if (cmdUI->m_nID == ID_HOLLIN_SETTINGS) cmdUI->Enable(TRUE);
}

void CHollinManagerDialog::UpdateToolBar() {
    if (m_toolbar.GetSafeHwnd()) m_toolbar.UpdateButtons();
}

}  // namespace hollin
