/*
 * Runs the dialog that edits the operation time. The combo box is filled from the settings' own
 * table in table order, so a list index is also a table index, and OnOK hands that index back
 * without parsing the text. The settings are written in OnOK alone.
 */
#include "libs/hollin/hollin_setting.h"

#include "imports/yarrik/config_file_io.h"

namespace hollin {

CHollinSetting::CHollinSetting(CHollinSettings& settings, CConfigFileIO* language, ui::CWnd* parent)
    : ui::CDialog(IDD, parent), m_settings(settings), m_pLanguage(language) {
    // 176 x 60 dialog units of Tahoma 8.
    SetInitialSize(264, 98);
    SetResizable(TRUE);
    // The OK button has its own id instead of IDOK, so it is named as the default here and its
    // click is routed to OnOK in WindowProc.
    SetDefID(IDC_SETTING_OK);
}

// The body runs before the members are destroyed, so the window is closed while its control
// objects still exist. The language file is not deleted here.
CHollinSetting::~CHollinSetting() { DestroyWindow(); }

QString CHollinSetting::Text(const char16_t* key, const char16_t* defaultText) const {
    if (!m_pLanguage) return QString::fromUtf16(defaultText);
    return QString::fromStdU16String(m_pLanguage->IniFileReadStringEx(u"HOLLIN", key, defaultText));
}

ui::BOOL CHollinSetting::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using namespace ui;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_timeLabel.Create(QString(), child | SS_RIGHT, RECT{10, 20, 104, 38}, this, IDC_OPERATION_TIME_LABEL);
    m_time.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{110, 16, 180, 38}, this, IDC_OPERATION_TIME);
    m_secLabel.Create(QString(), child | SS_LEFT, RECT{186, 20, 254, 38}, this, IDC_OPERATION_TIME_SEC);
    m_ok.Create(QString(), child | WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{92, 62, 172, 86}, this, IDC_SETTING_OK);
    m_cancel.Create(QString(), child | WS_TABSTOP, RECT{176, 62, 256, 86}, this, IDCANCEL);

    SetWindowText(Text(u"ID_HOLLIN_HOLLINSETTINGS", u"E-Map Setting"));
    m_timeLabel.SetWindowText(Text(u"ID_HOLLIN_OPERATIONTIME", u"Operation Time"));
    m_secLabel.SetWindowText(Text(u"ID_HOLLIN_OPERATION_SEC", u"Sec"));
    m_ok.SetWindowText(Text(u"ID_HOLLIN_OK", u"OK"));
    m_cancel.SetWindowText(Text(u"ID_HOLLIN_CANCEL", u"Cancel"));

    // A stored time of 7 matches no entry and leaves -1, so nothing is selected; OK would then
    // pass -1 on, which stores 1 second.
    int current = -1;
    for (int i = 0; i < static_cast<int>(std::size(CHollinSettings::kOperationTimes)); ++i) {
        m_time.AddString(QString::number(CHollinSettings::kOperationTimes[i]));
        if (CHollinSettings::kOperationTimes[i] == m_settings.GetOperationTime()) current = i;
    }
    m_time.SetCurSel(current);

    AddAnchor(IDC_SETTING_OK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    return TRUE;
}

void CHollinSetting::OnOK() {
    // The selection is read before the dialog is ended.
    m_settings.UpdateOperationTime(m_time.GetCurSel());
    EndDialog(ui::IDOK);
}

ui::LRESULT CHollinSetting::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Other notifications of the button, and the Cancel button with its standard id, go on to the
    // base class.
    if (msg == ui::WM_COMMAND && ui::LOWORD(wParam) == IDC_SETTING_OK && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        OnOK();
        return 0;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace hollin
