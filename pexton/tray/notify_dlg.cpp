/*
 * Shows a short notice in a frameless window at the corner of the primary screen, driven by two
 * timers. A new text is first only stored; when the show timer fires, the window appears, the
 * label takes the text and the hide timer starts. A further notice stops both timers and begins
 * the same cycle again. The object must come from `new`, because it deletes itself once its window
 * is gone.
 */
#include "pexton/tray/notify_dlg.h"

#include "pexton/tray/pexton_ids.h"
#include "platform/ui/static_ctrl.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

namespace pexton {

namespace {

const QColor kBackground(234, 237, 204);

}  // namespace

CNotifyDlg::CNotifyDlg(win::HWND mainWindow) : ui::CDialog(IDD_NOTIFY), m_hMainWnd(mainWindow) {
    SetInitialSize(kWidth, kHeight);
    SetCaptionless(TRUE);
}

win::BOOL CNotifyDlg::Create(const QString& text) {
    // Stored before the window is made, because OnInitDialog builds the label from it. The window
    // is not shown here; the timer armed in OnInitDialog does that.
    m_strText = text;
    if (!ui::CDialog::Create(IDD_NOTIFY, nullptr)) return FALSE;
    PlaceAtWorkAreaCorner();
    BringWindowToTop();
    return TRUE;
}

win::BOOL CNotifyDlg::OnInitDialog() {
    QWidget* w = GetWidget();
    // A notice over other windows, without a task bar entry of its own.
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, kBackground);
    w->setPalette(palette);
    w->setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The label covers the whole window, and SS_NOTIFY makes it report clicks, which WindowProc
    // receives as STN_CLICKED.
    m_text.Create(m_strText, ui::SS_LEFT | ui::SS_NOTIFY | ui::SS_SUNKEN | ui::WS_VISIBLE,
                  ui::MakeRect(0, 0, kWidth, kHeight), this, IDC_NOTIFY_TEXT);
    if (auto* label = qobject_cast<QLabel*>(m_text.GetWidget())) {
        // Report texts come from the network: never taken as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        // A child widget paints its own background only when told to; without this the palette's
        // colour would not be filled in by the label.
        label->setAutoFillBackground(true);
        label->setPalette(palette);
    }
    SetTimer(kNotifyShowTimer, kNotifyShowDelayMs);
    return TRUE;
}

void CNotifyDlg::PlaceAtWorkAreaCorner() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. For an area 1920
    // wide starting at 0, right() is 1919 and the window starts at 1919 + 1 - 383 = 1537.
    MoveWindow(area.right() + 1 - kWidth, area.bottom() + 1 - kHeight, kWidth, kHeight);
}

win::BOOL CNotifyDlg::ShowText(const QString& text) {
    // A hide timer left from the previous notice would cut this one short: a notice arriving 5 s
    // into the old one would vanish after about 1 s.
    KillTimer(kNotifyHideTimer);
    KillTimer(kNotifyShowTimer);
    m_strText = text;
    SetTimer(kNotifyShowTimer, kNotifyShowDelayMs);
    return TRUE;
}

win::LRESULT CNotifyDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_TIMER:
        if (wParam == kNotifyShowTimer) {
            // Timers repeat until killed, so each is stopped on its first tick.
            KillTimer(kNotifyShowTimer);
            // Appears without taking the keyboard focus from the window the user is working in.
            ShowWindow(ui::SW_SHOWNOACTIVATE);
            SetDlgItemText(IDC_NOTIFY_TEXT, m_strText);
            SetTimer(kNotifyHideTimer, kNotifyShowMs);
        } else if (wParam == kNotifyHideTimer) {
            KillTimer(kNotifyHideTimer);
            ShowWindow(ui::SW_HIDE);
        }
        return 0;
    case win::WM_COMMAND:
        if (win::LOWORD(wParam) == IDC_NOTIFY_TEXT && win::HIWORD(wParam) == ui::STN_CLICKED) {
            // Posted rather than sent, so the click handler returns before the main window acts on
            // it.
            win::PostMessage(m_hMainWnd, win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0);
            return 0;
        }
        break;
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace pexton
