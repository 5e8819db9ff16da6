/*
 * Lets the user edit the notification switch and the host and port rows of the emergency block.
 * OnInitDialog creates the controls before it limits and fills them; ShowData reads the block into
 * the edits and SaveData writes them back. The two share m_shownPorts, which tells a port the user
 * changed from one left alone. UpdateEnabling follows the check box, both after loading and on
 * each click.
 */
#include "libs/ulmen/event_emergency_dlg.h"

#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

#include "platform/ui/modal_service.h"

#include <QCoreApplication>

namespace ulmen {

using namespace win;

namespace {

constexpr int kDialogWidth = 440;
constexpr int kDialogHeight = 392;
constexpr int kHostLimit = 50;
// Five digits are enough for 65535 but also let 99999 through, so SaveData still has to check the
// range.
constexpr int kPortLimit = 5;

constexpr int kLabelLeft = 16;
constexpr int kHostLeft = 140;
constexpr int kHostRight = 330;
constexpr int kPortLeft = 338;
constexpr int kPortRight = kDialogWidth - 16;
// Row i starts at 46 + 30 * i, so the ninth row covers 286 to 308 in a dialog 392 high.
constexpr int kRowTop = 46;
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;

constexpr const char16_t* kNetwork = u"SETUP_NETWORK";

bool Checked(const ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }

}  // namespace

CEventEmergencyDlg::CEventEmergencyDlg(CUlmenApp& app)
    : CBlockPopupDlg(IDD, app, kEmergencyBlockSize, WM_EMERGENCYCONF_CLOSED) {
    SetInitialSize(kDialogWidth, kDialogHeight);
    SetResizable(TRUE);
}

void CEventEmergencyDlg::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_notification.Create(QString(), child, RECT{kLabelLeft, 14, kPortRight, 34}, this, IDC_NOTIFICATION);
    // The ids come from parallel tables because they do not run evenly: host ids jump from 3274 to
    // 3278, and the first label is 3276 while the second is 3256.
    for (size_t i = 0; i < kEmergencyHostCount; ++i) {
        const int top = kRowTop + kRowStep * static_cast<int>(i);
        m_labels[i].Create(QString(), child | ui::SS_LEFT, RECT{kLabelLeft, top + 3, kHostLeft - 6, top + kRowHeight},
                           this, kLabelIds[i]);
        m_hosts[i].Create(child | ui::ES_AUTOHSCROLL, RECT{kHostLeft, top, kHostRight, top + kRowHeight}, this,
                          kHostIds[i]);
        m_ports[i].Create(child | ui::ES_AUTOHSCROLL | ui::ES_NUMBER,
                          RECT{kPortLeft, top, kPortRight, top + kRowHeight}, this, kPortIds[i]);
        // When the dialog is widened, the host edit stretches and the port edit moves along with
        // the right edge, so the two do not overlap.
        AddAnchor(kHostIds[i], ui::TOP_LEFT, ui::TOP_RIGHT);
        AddAnchor(kPortIds[i], ui::TOP_RIGHT);
    }
    CreateOkCancel(kDialogWidth, kDialogHeight, QString(), QString());
}

ui::BOOL CEventEmergencyDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CreateControls();
    for (size_t i = 0; i < kEmergencyHostCount; ++i) {
        m_hosts[i].SetLimitText(kHostLimit);
        m_hosts[i].SetImeEnabled(FALSE);
        m_ports[i].SetLimitText(kPortLimit);
    }
    ShowData();
    SetTexts();
    return TRUE;
}

void CEventEmergencyDlg::SetTexts() {
    SetWindowText(LangText(m_app, kNetwork, u"ID_NETWORK_EMER_CONFIG", u"Emergency Configuration"));
    m_notification.SetWindowText(LangText(m_app, kNetwork, u"ID_NETWORK_EMER_NOTI", u"Notification"));
    const QString row = LangText(m_app, kNetwork, u"ID_NETWORK_EMER_PORT", u"Host Name/Port");
    for (ui::CStatic& label : m_labels) label.SetWindowText(row);
    SetDlgItemText(ui::IDOK, LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_OK", u"OK"));
    SetDlgItemText(ui::IDCANCEL, LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_CANCEL", u"Cancel"));
}

void CEventEmergencyDlg::ShowData() {
    const CBlockView block = Block();
    m_notification.SetCheck(block.U32(kEmergencyNotifyAt) != 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    for (size_t i = 0; i < kEmergencyHostCount; ++i) {
        m_hosts[i].SetWindowText(QString::fromStdU16String(
            block.Text(kEmergencyHostAt + kEmergencyHostSize * i, kEmergencyHostSize, TextCoding::Ansi)));
        // The cast shows the stored number as signed: 0xFFFFFFFF appears as -1.
        m_ports[i].SetWindowText(QString::number(static_cast<int32_t>(block.U32(kEmergencyPortAt + 4 * i))));
        // Read back from the edit so that SaveData compares two texts from the same control.
        m_shownPorts[i] = m_ports[i].GetWindowText();
    }
    UpdateEnabling();
}

void CEventEmergencyDlg::UpdateEnabling() {
    const bool on = Checked(m_notification);
    for (size_t i = 0; i < kEmergencyHostCount; ++i) {
        // Read-only edits keep their text on view while notification is off, and SaveData still
        // stores the hosts in that state.
        m_hosts[i].SetReadOnly(!on);
        m_ports[i].SetReadOnly(!on);
    }
    Invalidate();
}

LRESULT CEventEmergencyDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_NOTIFICATION && HIWORD(wParam) == ui::BN_CLICKED) {
        UpdateEnabling();
        return 0;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

void CEventEmergencyDlg::SaveData() {
    CBlockView block = Block();
    block.StoreCheck(kEmergencyNotifyAt, Checked(m_notification));
    // Refusals are gathered here so that one bad port does not stop the loop: the other rows are
    // still stored.
    bool refused = false;
    for (size_t i = 0; i < kEmergencyHostCount; ++i) {
        block.StoreText(kEmergencyHostAt + kEmergencyHostSize * i, kEmergencyHostSize,
                        m_hosts[i].GetWindowText().toStdU16String(), TextCoding::Ansi);
        // A port edit left as shown keeps its stored port, whatever it is: an
        // empty row (port 0) is no error.
        const QString text = m_ports[i].GetWindowText();
        if (text == m_shownPorts[i]) continue;
        const uint32_t port = ParsePortText(text);
        // Both ends are allowed: 1025 is stored, 1024 is refused. A refused row skips SetU32,
        // which is what keeps its old port in the block.
        if (port >= kEmergencyMinPort && port <= kMaxPort) block.SetU32(kEmergencyPortAt + 4 * i, port);
        else refused = true;
    }
    if (refused) {
        std::u16string text;
        m_app.Lang().GetString(text, u"MESSAGE", u"ID_MSG_EMERPORT", u"");
        ui::MessageBox(this, QString::fromStdU16String(text), QCoreApplication::applicationName(), ui::MB_OK);
    }
}

}  // namespace ulmen
