/*
 * Builds the whole dialog in code: OnInitDialog creates the picture, two text lines and the OK
 * button at fixed pixel rectangles, with the caption and version label taken from the core's
 * texts. The core is held by reference, so it must outlive the dialog.
 */
#include "pexton/tray/about_dlg.h"

#include "pexton/tray/pexton_icons.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tray_core.h"
#include "platform/ui/gdi_objects.h"

#include <QPainter>
#include <QPalette>

namespace pexton {

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 104;
constexpr win::UINT kPictureId = 1078;
constexpr win::UINT kNoticeId = 1079;

}  // namespace

CPextonAboutDlg::CPextonAboutDlg(CTrayCore& core) : ui::CDialog(IDD_ABOUTBOX), m_core(core) {
    SetInitialSize(kWidth, kHeight);
}

QString CPextonAboutDlg::VersionLabel(const QString& versionText) {
    // The two-argument arg fills both markers in one pass, so a "%2" inside the translated text
    // would stay as it is.
    return QStringLiteral("%1 : %2 \n").arg(versionText, QString::fromLatin1(kPextonVersion));
}

win::BOOL CPextonAboutDlg::OnInitDialog() {
    m_picture.Create(QString(), ui::SS_BITMAP | ui::WS_VISIBLE, ui::MakeRect(16, 16, 64, 64), this, kPictureId);
    // The icon's transparent corners take the dialog's colour.
    const QImage icon = LoadPextonIcon(IDI_ABOUT);
    // RGB32 has no transparency, so the background must be filled before the icon is drawn over
    // it.
    QImage picture(icon.size(), QImage::Format_RGB32);
    picture.fill(GetWidget()->palette().color(QPalette::Window));
    // The temporary painter ends with this statement, so the drawing is complete before the
    // picture is converted.
    QPainter(&picture).drawImage(0, 0, icon);
    ui::CBitmap bitmap;
    if (bitmap.FromImage(picture)) m_picture.SetBitmap(&bitmap);
    m_version.Create(VersionLabel(m_core.Text("ABOUT", "PEXTON_VERSION")), ui::SS_LEFT | ui::WS_VISIBLE,
                     ui::MakeRect(80, 18, 260, 36), this, IDC_ABOUT_VERSION);
    m_notice.Create(QStringLiteral("Copyright (C) 2026. All rights reserved."), ui::SS_LEFT | ui::WS_VISIBLE,
                    ui::MakeRect(80, 42, 330, 58), this, kNoticeId);
    m_ok.Create(QStringLiteral("OK"), ui::BS_DEFPUSHBUTTON | ui::WS_VISIBLE, ui::MakeRect(266, 70, 336, 94), this,
                ui::IDOK);
    SetWindowText(m_core.Text("ABOUT", "TITLE"));
    return TRUE;
}

}  // namespace pexton
