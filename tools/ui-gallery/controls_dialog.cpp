#include "controls_dialog.h"

#include <QPainter>

namespace gallery {

using namespace ui;

namespace {

enum : UINT {
    IDC_PLAY = 1100,
    IDC_CHECK,
    IDC_DISABLED,
    IDC_RADIO1,
    IDC_RADIO2,
    IDC_SLIDER_CAPTION,
    IDC_SLIDER,
    IDC_COMBO,
    IDC_COMBO_OFF,
    IDC_EDIT,
    IDC_READ_ONLY,
    IDC_GRID,
};

}  // namespace

QImage SkinStripPicture() {
    QImage strip(32 * 5, 32, QImage::Format_RGB32);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor faces[5] = {QColor(170, 170, 170), QColor(40, 90, 170), QColor(20, 50, 110), QColor(70, 130, 220),
                             QColor(40, 90, 170)};
    for (int k = 0; k < 5; ++k) {
        const QRect cell(32 * k, 0, 32, 32);
        p.fillRect(cell, QColor(212, 208, 200));
        p.setPen(k == 4 ? QPen(QColor(255, 200, 0), 2) : QPen(QColor(30, 30, 30), 1));
        p.setBrush(faces[k]);
        p.drawRoundedRect(cell.adjusted(2, 2, -3, -3), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(k == 0 ? QColor(220, 220, 220) : QColor(255, 255, 255));
        const QPoint c = cell.center() + QPoint(k == 2 ? 2 : 1, k == 2 ? 1 : 0);
        const QPoint tri[3] = {c + QPoint(-5, -8), c + QPoint(-5, 8), c + QPoint(8, 0)};
        p.drawPolygon(tri, 3);
    }
    return strip;
}

CControlsDialog::CControlsDialog() : CDialog(102), m_calendar(this, 1033) { SetInitialSize(560, 300); }

BOOL CControlsDialog::OnInitDialog() {
    SetWindowText("Shared dialog controls");
    const QString stripPath = m_dir.filePath("skin.bmp");
    SkinStripPicture().convertToFormat(QImage::Format_RGB888).save(stripPath, "BMP");
    m_strip.LoadFile(stripPath);
    const SKIN_STRIP skin{{0, 1, 2, 3, 4}, &m_strip, 0, 0, 32, 32};
    struct {
        CSkinButton* button;
        UINT id;
        int x;
        int style;
    } buttons[] = {{&m_play, IDC_PLAY, 10, SKIN_STYLE_PUSH},
                   {&m_check, IDC_CHECK, 50, SKIN_STYLE_CHECK},
                   {&m_disabled, IDC_DISABLED, 90, SKIN_STYLE_PUSH},
                   {&m_radio1, IDC_RADIO1, 150, SKIN_STYLE_RADIO},
                   {&m_radio2, IDC_RADIO2, 190, SKIN_STYLE_RADIO}};
    for (auto& b : buttons) {
        b.button->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{b.x, 10, b.x + 32, 42}, this, b.id);
        b.button->SetBitmaps(skin);
        b.button->SetCheckStyle(b.style);
    }
    m_radio1.SetRadioGroup({&m_radio1, &m_radio2});
    m_radio2.SetRadioGroup({&m_radio1, &m_radio2});
    m_check.SetCheck(1);
    m_radio2.SetCheck(1);
    m_disabled.EnableWindow(FALSE);

    m_sliderCaption.Create("One day, 00:00 to 23:59", SS_LEFT | WS_VISIBLE, RECT{240, 8, 550, 24}, this,
                           IDC_SLIDER_CAPTION);
    m_slider.Create(WS_VISIBLE, RECT{240, 22, 550, 62}, this, IDC_SLIDER);
    m_slider.SetRange(0, 1439, TRUE);
    m_slider.SetSelStart(360);
    m_slider.SetSelEnd(1080);
    m_slider.SetPos(720);

    m_combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{10, 60, 200, 260}, this, IDC_COMBO);
    for (const char* s : {"Camera 01", "Camera 02", "Camera 03"}) m_combo.AddString(s);
    m_combo.SetCurSel(0);
    m_comboOff.Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{10, 90, 200, 290}, this, IDC_COMBO_OFF);
    m_comboOff.AddString("Disabled list");
    m_comboOff.SetCurSel(0);
    m_comboOff.EnableWindow(FALSE);
    m_edit.Create(ES_AUTOHSCROLL | WS_VISIBLE, RECT{10, 122, 200, 144}, this, IDC_EDIT);
    m_edit.SetWindowText("Front door");
    m_readOnly.Create(ES_AUTOHSCROLL | ES_READONLY | WS_VISIBLE, RECT{10, 152, 200, 174}, this, IDC_READ_ONLY);
    m_readOnly.SetWindowText("Read-only: 192.168.0.10");

    m_grid.Create(WS_VISIBLE, RECT{240, 72, 550, 290}, this, IDC_GRID);
    m_grid.InitListStyle(18, 14, FALSE, 16);
    const tagGridColumn columns[] = {{u"No", 34, 1}, {u"Event", 110, 1}, {u"Time", 160, 1}};
    m_grid.AddColumn(columns, 3);
    const char* const events[] = {"Motion", "Alarm In", "Video Loss", "Motion", "Text In"};
    m_grid.SetRowCount(5);
    for (int r = 0; r < 5; ++r) {
        m_grid.SetCellText(QString::number(r + 1), 0, r, TRUE);
        m_grid.SetCellText(events[r], 1, r, TRUE);
        m_grid.SetCellText(QString("2024-01-17 08:%1").arg(10 + 7 * r), 2, r, TRUE);
    }
    for (int c = 0; c < 3; ++c) m_grid.SetCellTextColor(c, 3, RGB(0, 128, 0));
    m_grid.SelectionSet(1);
    return CDialog::OnInitDialog();
}

BOOL CControlsDialog::ShowCalendar() {
    RECT mine;
    GetWindowRect(&mine);
    m_calendar.SetPosition(mine.right + 10, mine.top, mine.right + 10 + CCalendar::kWidth,
                           mine.top + CCalendar::kHeight);
    m_calendar.SetDate(SYSTEMTIME{2024, 1, 3, 17, 8, 0, 0, 0});
    if (!m_calendar.Create(CCalendar::IDD, this)) return FALSE;
    tagMonthInfo info{};
    for (int d : {3, 4, 9, 16, 17, 22}) info.day[d] = 1;
    m_calendar.SetMonthInfo(info);
    m_calendar.Invalidate();
    return TRUE;
}

}  // namespace gallery
