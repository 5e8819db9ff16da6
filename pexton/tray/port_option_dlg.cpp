/*
 * Builds the port dialog's controls in code, shows the core's current port and checks a typed one
 * before handing it back. OnInitDialog loads the port into m_nPort and the edit; OnOK sends the
 * edit's text through ParseWholeNumber and then a range test, and an entry that passes both goes
 * to m_nPort and SetPort. Both methods reach the core through the owner window, which therefore
 * has to outlive the dialog.
 */
#include "pexton/tray/port_option_dlg.h"

#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tray_core.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/static_ctrl.h"

#include <climits>

namespace pexton {

namespace {

constexpr int kWidth = 292;
constexpr int kHeight = 134;
const QString kNotANumber = QStringLiteral("Please enter an integer.");
const QString kOutOfRange = QStringLiteral("Please enter a port from 1025 to 65535.");

}  // namespace

CPortOptionDlg::CPortOptionDlg(CMessageListDlg* owner) : ui::CDialog(IDD_PORT_OPTION, owner), m_pOwner(owner) {
    SetInitialSize(kWidth, kHeight);
}

std::optional<int> CPortOptionDlg::ParseWholeNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == QLatin1Char('-');
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    // Nothing is left after trimming and the optional sign: an empty or blank text, or a lone "-"
    // or "+".
    if (i == t.size()) return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (t[i].unicode() - '0');
        // Tested after each digit, so value cannot overflow long long however long the text is.
        // The bound is one above INT_MAX to let -2147483648 through; +2147483648 gets past here
        // too and is refused once the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

win::BOOL CPortOptionDlg::OnInitDialog() {
    CTrayCore& core = m_pOwner->GetCore();
    m_nPort = static_cast<int>(core.GetPort());
    SetWindowText(core.Text("SETDLG", "TITLE"));

    m_group.Create(core.Text("SETDLG", "PORTSET"), ui::BS_GROUPBOX | ui::WS_VISIBLE, ui::MakeRect(10, 6, 282, 88), this,
                   IDC_PORT_GROUP);
    m_label.Create(core.Text("SETDLG", "PORTTEXT"), ui::SS_LEFT | ui::WS_VISIBLE, ui::MakeRect(22, 32, 178, 52), this,
                   IDC_PORT_LABEL);
    m_edit.Create(ui::ES_LEFT | ui::ES_AUTOHSCROLL | ui::WS_VISIBLE | ui::WS_BORDER | ui::WS_TABSTOP,
                  ui::MakeRect(180, 28, 262, 52), this, IDC_PORT_EDIT);
    m_range.Create(QStringLiteral("(1025 ~ 65535)"), ui::SS_LEFT | ui::WS_VISIBLE, ui::MakeRect(180, 58, 276, 76),
                   this);
    m_ok.Create(core.Text("SETDLG", "OK"), ui::BS_DEFPUSHBUTTON | ui::WS_VISIBLE | ui::WS_TABSTOP,
                ui::MakeRect(110, 100, 190, 126), this, ui::IDOK);
    m_cancel.Create(core.Text("SETDLG", "CANCEL"), ui::BS_PUSHBUTTON | ui::WS_VISIBLE | ui::WS_TABSTOP,
                    ui::MakeRect(200, 100, 280, 126), this, ui::IDCANCEL);
    SetDlgItemInt(IDC_PORT_EDIT, static_cast<win::UINT>(m_nPort), TRUE);
    m_edit.SetFocus();
    return TRUE;
}

void CPortOptionDlg::OnOK() {
    // A refused entry is told and leaves the port as it was.
    const std::optional<int> entered = ParseWholeNumber(GetDlgItemText(IDC_PORT_EDIT));
    if (!entered) {
        ui::AfxMessageBox(kNotANumber, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    } else if (*entered < static_cast<int>(kMinPort) || *entered > static_cast<int>(kMaxPort)) {
        // Both limits are themselves accepted: 1025 and 65535 pass, 1024 and 65536 do not. "-5"
        // parses as a number, so it gets this message.
        ui::AfxMessageBox(kOutOfRange, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    } else {
        m_nPort = *entered;
        m_pOwner->GetCore().SetPort(static_cast<uint32_t>(m_nPort));
    }
    // Reached after a refusal as well: the dialog closes with IDOK once the message is answered.
    EndDialog(ui::IDOK);
}

}  // namespace pexton
