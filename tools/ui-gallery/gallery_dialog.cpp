#include "gallery_dialog.h"

#include "platform/ui/cmd_ui.h"
#include "platform/ui/dc.h"
#include "platform/ui/modal_service.h"

#include <QCursor>

namespace gallery {

using namespace ui;

namespace {

enum : UINT {
    IDC_CAPTION = 1000,
    IDC_NAME,
    IDC_PASSWORD,
    IDC_PORT,
    IDC_GROUP,
    IDC_CHECK,
    IDC_RADIO1,
    IDC_RADIO2,
    IDC_MODE,
    IDC_LIST,
    IDC_SLIDER,
    IDC_SPIN,
    IDC_PROGRESS,
    IDC_TABS,
    IDC_PAINTED,
    IDC_MENU,
    IDC_BOX,
    IDC_SITES,
    IDC_TREE,
    IDC_DATE,
    IDC_VIEW_TEXT,
    IDC_VIEW_TIME,
    ID_VIEW_FULLSCREEN = 32771,
    ID_VIEW_SETUP = 32772,
    ID_LAYOUT_1 = 32780,
    ID_LAYOUT_4 = 32781,
    ID_FILE_EXIT = 2005,
    ID_OSD_CHANNEL = 2051,
    ID_OSD_SITE = 2052,
};

}  // namespace

LRESULT CPaintedArea::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    dc.FillSolidRect(rc, RGB(0, 0, 0));
    // A small picture stretched up, as a video tile would be.
    uint8_t pixels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        pixels[4 * i] = static_cast<uint8_t>(i * 16);
        pixels[4 * i + 1] = static_cast<uint8_t>(255 - i * 16);
        pixels[4 * i + 2] = 128;
        pixels[4 * i + 3] = 0;
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc.SetStretchBltMode(HALFTONE);
    dc.StretchDIBits(4, 4, rc.right / 2 - 8, rc.bottom - 8, 0, 0, 4, 4, pixels, &bmi, DIB_RGB_COLORS, SRCCOPY);
    CPen dotted(PS_DOT, 1, RGB(255, 255, 0));
    dc.SelectObject(&dotted);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(rc.right / 2 + 4, 4, rc.right - 4, rc.bottom - 4);
    CBrush red(RGB(200, 30, 30));
    dc.SelectObject(&red);
    dc.Ellipse(rc.right / 2 + 12, 12, rc.right / 2 + 52, 52);
    CFont font;
    font.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Tahoma");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    RECT text{rc.right / 2 + 4, 4, rc.right - 4, rc.bottom - 4};
    dc.SetTextColor(RGB(0, 0, 0));
    {
        RECT shadow{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
        dc.DrawText("Camera 01", &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText("Camera 01", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return 0;
}

QImage GalleryIconStrip() {
    QImage strip(16 * 3, 16, QImage::Format_RGB32);
    strip.fill(Qt::black);  // black is the mask colour
    const QColor colours[3] = {QColor(230, 180, 40), QColor(40, 120, 220), QColor(60, 170, 70)};
    for (int i = 0; i < 3; ++i)
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x) strip.setPixelColor(16 * i + x, y, colours[i]);
    return strip;
}

CGalleryDialog::CGalleryDialog() : CDialog(100) {
    SetInitialSize(820, 420);
    SetResizable(TRUE);
}

BOOL CGalleryDialog::OnInitDialog() {
    SetWindowText("Window layer gallery");
    m_toolBar.Create(this, RECT{0, 0, 820, 40}, 138);
    QImage strip(36 * 3, 32, QImage::Format_RGB32);
    strip.fill(qRgb(192, 192, 192));
    const QColor colours[3] = {QColor(30, 90, 200), QColor(40, 160, 60), QColor(200, 60, 40)};
    for (int i = 0; i < 3; ++i)
        for (int y = 8; y < 24; ++y)
            for (int x = 10; x < 26; ++x) strip.setPixelColor(36 * i + x, y, colours[i]);
    m_toolBar.LoadBitmapStrip(strip, 36, 32, RGB(192, 192, 192));
    const UINT buttons[] = {ID_VIEW_FULLSCREEN, ID_SEPARATOR, ID_LAYOUT_1, ID_LAYOUT_4};
    m_toolBar.SetButtons(buttons, 4);
    m_toolBar.SetButtonTip(ID_VIEW_FULLSCREEN, "Full screen");

    m_caption.Create("Name:", SS_LEFT, RECT{10, 52, 70, 70}, this, IDC_CAPTION);
    m_name.Create(ES_AUTOHSCROLL, RECT{75, 48, 270, 72}, this, IDC_NAME);
    m_name.SetWindowText("Front door");
    m_password.Create(ES_PASSWORD, RECT{75, 78, 270, 102}, this, IDC_PASSWORD);
    m_password.SetWindowText("secret");
    m_port.Create(ES_NUMBER, RECT{75, 108, 150, 132}, this, IDC_PORT);
    m_spin.Create(0, RECT{155, 108, 215, 132}, this, IDC_SPIN);
    m_spin.SetRange32(1, 65535);
    m_spin.SetBuddy(&m_port);
    m_spin.SetPos32(8016);

    m_group.Create("Options", BS_GROUPBOX, RECT{280, 44, 550, 140}, this, IDC_GROUP);
    m_check.Create("Audio", BS_AUTOCHECKBOX, RECT{290, 64, 400, 86}, this, IDC_CHECK);
    m_check.SetCheck(BST_CHECKED);
    m_radio1.Create("Live", BS_AUTORADIOBUTTON | WS_GROUP, RECT{290, 90, 380, 112}, this, IDC_RADIO1);
    m_radio2.Create("Playback", BS_AUTORADIOBUTTON, RECT{390, 90, 520, 112}, this, IDC_RADIO2);
    m_radio1.SetCheck(BST_CHECKED);
    m_mode.Create(CBS_DROPDOWNLIST, RECT{290, 114, 450, 300}, this, IDC_MODE);
    for (const char* s : {"1 x 1", "2 x 2", "4 x 4"}) m_mode.AddString(s);
    m_mode.SetCurSel(1);

    m_list.Create(LBS_NOTIFY, RECT{10, 140, 270, 230}, this, IDC_LIST);
    for (const char* s : {"Site 1", "Site 2", "Site 3", "Site 4"}) m_list.AddString(s);
    m_list.SetCurSel(0);
    m_slider.Create(TBS_HORZ, RECT{280, 150, 550, 180}, this, IDC_SLIDER);
    m_slider.SetRange(0, 100);
    m_slider.SetPos(40);
    m_progress.Create(0, RECT{280, 186, 550, 204}, this, IDC_PROGRESS);
    m_progress.SetPos(65);
    m_tabs.Create(0, RECT{280, 208, 550, 234}, this, IDC_TABS);
    m_tabs.InsertItem(0, "Camera");
    m_tabs.InsertItem(1, "Network");
    m_tabs.InsertItem(2, "Event");

    m_images.Create(GalleryIconStrip(), 16, 4, RGB(0, 0, 0));
    m_sites.Create(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE, RECT{560, 48, 810, 170}, this,
                   IDC_SITES);
    m_sites.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_sites.SetImageList(&m_images, LVSIL_SMALL);
    m_sites.InsertColumn(0, "Site Name", LVCFMT_LEFT, 110);
    m_sites.InsertColumn(1, "Model", LVCFMT_LEFT, 60);
    m_sites.InsertColumn(2, "Status", LVCFMT_LEFT, 70);
    const char* const sites[][3] = {
        {"Front door", "TK1581", "Ready"}, {"Car park", "TK6981", "Complete"}, {"Lobby", "TK8557", "Fail"}};
    for (int i = 0; i < 3; ++i) {
        m_sites.InsertItem(i, sites[i][0], i);
        m_sites.SetItemText(i, 1, sites[i][1]);
        m_sites.SetItemText(i, 2, sites[i][2]);
    }
    m_sites.SetCheck(0, TRUE);
    m_sites.SetCheck(1, TRUE);
    m_sites.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_VISIBLE,
                  RECT{560, 176, 810, 340}, this, IDC_TREE);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    const HTREEITEM group = m_tree.InsertItem("Head office", 0, 0);
    const HTREEITEM site = m_tree.InsertItem("Front door", 1, 1, group);
    const HTREEITEM cameras = m_tree.InsertItem("Cameras", 2, 2, site);
    for (const char* c : {"Camera 01", "Camera 02"}) m_tree.InsertItem(c, 2, 2, cameras);
    m_tree.InsertItem("Car park", 1, 1, group);
    m_tree.Expand(group, TVE_EXPAND);
    m_tree.Expand(site, TVE_EXPAND);
    m_tree.Expand(cameras, TVE_EXPAND);
    m_tree.SelectItem(site);

    m_date.Create(DTS_SHORTDATECENTURYFORMAT | WS_VISIBLE, RECT{560, 346, 810, 370}, this, IDC_DATE);
    m_date.SetFormat("yyyy'-'MM'-'dd HH':'mm':'ss");
    const SYSTEMTIME when{2009, 3, 6, 14, 13, 45, 30, 0};
    m_date.SetTime(&when);

    m_painted.Create(QString(), WS_CHILD | WS_VISIBLE, RECT{10, 240, 550, 370}, this, IDC_PAINTED);
    m_menuButton.Create("Menu...", BS_PUSHBUTTON, RECT{10, 380, 100, 408}, this, IDC_MENU);
    m_boxButton.Create("Message box...", BS_PUSHBUTTON, RECT{110, 380, 240, 408}, this, IDC_BOX);
    m_ok.Create("OK", BS_DEFPUSHBUTTON, RECT{640, 380, 720, 408}, this, IDOK);
    m_cancel.Create("Cancel", BS_PUSHBUTTON, RECT{730, 380, 810, 408}, this, IDCANCEL);

    m_menu.CreatePopupMenu();
    m_menu.AppendMenu(MF_STRING, ID_VIEW_FULLSCREEN, "&Full screen");
    m_menu.AppendMenu(MF_SEPARATOR);
    m_menu.AppendMenu(MF_STRING, ID_VIEW_SETUP, "&Setup");
    CMenu* layout = m_menu.AppendPopup("&Layout");
    layout->AppendMenu(MF_STRING, ID_LAYOUT_1, "1 x 1");
    layout->AppendMenu(MF_STRING, ID_LAYOUT_4, "2 x 2");
    m_menu.CheckMenuRadioItem(ID_LAYOUT_1, ID_LAYOUT_4, ID_LAYOUT_4, MF_BYCOMMAND);

    AddAnchor(IDC_NAME, TOP_LEFT, TOP_CENTER);
    AddAnchor(IDC_PASSWORD, TOP_LEFT, TOP_CENTER);
    AddAnchor(IDC_GROUP, TOP_CENTER, TOP_RIGHT);
    AddAnchor(IDC_CHECK, TOP_CENTER);
    AddAnchor(IDC_RADIO1, TOP_CENTER);
    AddAnchor(IDC_RADIO2, TOP_CENTER);
    AddAnchor(IDC_MODE, TOP_CENTER);
    AddAnchor(IDC_LIST, TOP_LEFT, TOP_CENTER);
    AddAnchor(IDC_SLIDER, TOP_CENTER, TOP_RIGHT);
    AddAnchor(IDC_PROGRESS, TOP_CENTER, TOP_RIGHT);
    AddAnchor(IDC_TABS, TOP_CENTER, TOP_RIGHT);
    AddAnchor(IDC_SITES, TOP_RIGHT);
    AddAnchor(IDC_TREE, TOP_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDC_DATE, BOTTOM_RIGHT);
    AddAnchor(IDC_PAINTED, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_MENU, BOTTOM_LEFT);
    AddAnchor(IDC_BOX, BOTTOM_LEFT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    m_toolBar.UpdateButtons();
    return CDialog::OnInitDialog();
}

LRESULT CGalleryDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_MENU: {
            const QPoint p = QCursor::pos();
            m_menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x(), p.y(), this);
            return 0;
        }
        case IDC_BOX:
            MessageBox(this, "The export is still running. Disconnect anyway?", "Gallery", MB_YESNO | MB_ICONQUESTION);
            return 0;
        case ID_VIEW_FULLSCREEN:
            m_bFullScreen = !m_bFullScreen;
            m_toolBar.UpdateButtons();
            return 0;
        case ID_LAYOUT_1:
        case ID_LAYOUT_4: m_menu.CheckMenuRadioItem(ID_LAYOUT_1, ID_LAYOUT_4, LOWORD(wParam), MF_BYCOMMAND); return 0;
        default: break;
        }
    }
    if (msg == WM_HSCROLL && static_cast<HWND>(lParam) == m_slider.m_hWnd) m_progress.SetPos(m_slider.GetPos());
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CGalleryDialog::OnUpdateCmdUI(CCmdUI* cmdUI) {
    if (cmdUI->m_nID == ID_VIEW_FULLSCREEN) cmdUI->SetCheck(m_bFullScreen ? 1 : 0);
    if (cmdUI->m_nID == ID_VIEW_SETUP) cmdUI->Enable(FALSE);
}

BOOL CGalleryView::OnInitDialog() {
    m_text.Create("The central view: a form view in the frame's client area.", SS_LEFT, RECT{10, 10, 400, 30}, this,
                  IDC_VIEW_TEXT);
    m_time.Create(DTS_TIMEFORMAT | WS_VISIBLE, RECT{10, 40, 160, 64}, this, IDC_VIEW_TIME);
    const SYSTEMTIME noon{2009, 3, 6, 14, 12, 0, 0, 0};
    m_time.SetTime(&noon);
    return CFormView::OnInitDialog();
}

BOOL CGalleryFrame::Build() {
    m_menu.CreateMenu();
    CMenu* file = m_menu.AppendPopup("&File");
    file->AppendMenu(MF_STRING, ID_FILE_EXIT, "E&xit");
    CMenu* view = m_menu.AppendPopup("&View");
    CMenu* osd = view->AppendPopup("&OSD");
    osd->AppendMenu(MF_STRING, ID_OSD_CHANNEL, "Channel");
    osd->AppendMenu(MF_STRING, ID_OSD_SITE, "Site");
    view->AppendMenu(MF_STRING, ID_VIEW_FULLSCREEN, "&Full screen");
    if (!Create("Frame with a menu bar", WS_OVERLAPPEDWINDOW, RECT{0, 0, 480, 240}, nullptr, &m_menu)) return FALSE;
    m_toolBar.Create(this, RECT{0, 0, 480, 40}, 138);
    QImage strip(36 * 2, 32, QImage::Format_RGB32);
    strip.fill(qRgb(192, 192, 192));
    for (int i = 0; i < 2; ++i)
        for (int y = 8; y < 24; ++y)
            for (int x = 10; x < 26; ++x)
                strip.setPixelColor(36 * i + x, y, i ? QColor(200, 60, 40) : QColor(30, 90, 200));
    m_toolBar.LoadBitmapStrip(strip, 36, 32, RGB(192, 192, 192));
    const UINT buttons[] = {ID_VIEW_FULLSCREEN, ID_OSD_CHANNEL};
    m_toolBar.SetButtons(buttons, 2);
    if (!m_view.CreateChild(this, RECT{0, 0, 10, 10}, AFX_IDW_PANE_FIRST)) return FALSE;
    SetActiveView(&m_view);
    m_toolBar.UpdateButtons();
    return TRUE;
}

LRESULT CGalleryFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case ID_FILE_EXIT: PostMessage(WM_CLOSE); return 0;
        case ID_OSD_CHANNEL:
            m_bChannel = !m_bChannel;
            m_toolBar.UpdateButtons();
            return 0;
        default: break;
        }
    }
    return CFrameWnd::WindowProc(msg, wParam, lParam);
}

void CGalleryFrame::OnUpdateCmdUI(CCmdUI* cmdUI) {
    if (cmdUI->m_nID == ID_OSD_CHANNEL) cmdUI->SetCheck(m_bChannel ? 1 : 0);
    if (cmdUI->m_nID == ID_OSD_SITE) cmdUI->Enable(FALSE);
    CFrameWnd::OnUpdateCmdUI(cmdUI);
}

}  // namespace gallery
