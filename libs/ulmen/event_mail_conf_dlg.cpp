/*
 * Lets the user edit the mail settings of the dialog's block, with the sender and JPEG options
 * depending on the firmware. The constructor works out the two permissions, OnInitDialog creates
 * the controls, and ShowData fills them from the block and notes the text each plain text edit
 * showed. SaveData uses those notes to write back just the changed texts, while the port and the
 * password take paths of their own. Two switches decide what can be edited: the notification box
 * and whether a server is entered.
 */
#include "libs/ulmen/event_mail_conf_dlg.h"

#include "libs/ulmen/block_view.h"
#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

#include "platform/ui/modal_service.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace ulmen {

using namespace win;

namespace {

constexpr int kDialogWidth = 420;
constexpr int kDialogHeight = 380;
constexpr int kTextLimit = 50;
constexpr int kPasswordLimit = 30;
// Five digits still allow 99999, so SaveData checks the upper bound itself.
constexpr int kPortLimit = 5;

constexpr const char16_t* kNetwork = u"SETUP_NETWORK";

// Label and edit rows: the label at the left, the edit beside it.
constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 140;
constexpr int kEditRight = kDialogWidth - 16;
constexpr int kRowTop = 46;
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;

// Labels sit 3 units below the top of their edit and end 6 before it: row 1 gives a label from 79
// to 98 beside an edit from 76 to 98.
constexpr RECT LabelRect(int row) {
    return RECT{kLabelLeft, kRowTop + kRowStep * row + 3, kEditLeft - 6, kRowTop + kRowStep * row + kRowHeight};
}
// The port row passes a smaller right edge to leave room for the TLS box: the edit ends at 220 and
// the box starts at 250.
constexpr RECT EditRect(int row, int right = kEditRight) {
    return RECT{kEditLeft, kRowTop + kRowStep * row, right, kRowTop + kRowStep * row + kRowHeight};
}
// The order is the order on screen. The label ids in CreateControls follow it, and the address
// rows must stay consecutive because they are reached as ROW_ADDRESS1 + i.
enum Row : int { ROW_SERVER, ROW_PORT, ROW_USER, ROW_PASSWORD, ROW_ADDRESS1, ROW_ADDRESS2, ROW_ADDRESS3, ROW_SENDER };

int CheckOf(bool on) { return on ? ui::BST_CHECKED : ui::BST_UNCHECKED; }
bool Checked(const ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }

}  // namespace

CEventMailConfDlg::CEventMailConfDlg(CUlmenApp& app) : CBlockPopupDlg(IDD, app, kMailBlockSize, WM_MAILCONF_CLOSED) {
    const CLibraryContext& ctx = app.Context();
    // Both permissions need newerEx2555 and differ in the firmware: 3602 allows the sender but not
    // the JPEG attachment, 3604 allows both. They stay fixed while the dialog lives.
    m_bSenderAllowed = ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555;
    m_bJpegAllowed = ctx.firmware_version >= 3604 && ctx.recorder.newerEx2555;
    SetInitialSize(kDialogWidth, kDialogHeight);
    SetResizable(TRUE);
}

void CEventMailConfDlg::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD edit = child | ui::ES_AUTOHSCROLL;
    m_notification.Create(QString(), child, RECT{kLabelLeft, 14, kEditRight, 34}, this, IDC_NOTIFICATION);
    // Indexed by Row. A table is needed because the sender's label id, 3261, does not follow on
    // from the address labels, 3251 to 3253.
    const UINT labelIds[] = {IDC_SERVER_LABEL,
                             IDC_PORT_LABEL,
                             IDC_USER_LABEL,
                             IDC_PASSWORD_LABEL,
                             IDC_ADDRESS_LABEL_FIRST,
                             IDC_ADDRESS_LABEL_FIRST + 1,
                             IDC_ADDRESS_LABEL_FIRST + 2,
                             IDC_SENDER_LABEL};
    for (int row = 0; row < 8; ++row)
        m_labels[row].Create(QString(), child | ui::SS_LEFT, LabelRect(row), this, labelIds[row]);
    m_server.Create(edit, EditRect(ROW_SERVER), this, IDC_SERVER);
    m_port.Create(edit | ui::ES_NUMBER, EditRect(ROW_PORT, kEditLeft + 80), this, IDC_PORT);
    m_tls.Create(QString(), child,
                 RECT{kEditLeft + 110, EditRect(ROW_PORT).top + 2, kEditRight, EditRect(ROW_PORT).bottom}, this,
                 IDC_TLS);
    m_user.Create(edit, EditRect(ROW_USER), this, IDC_USER);
    m_passwordEdit.Create(edit | ui::ES_PASSWORD, EditRect(ROW_PASSWORD), this, IDC_PASSWORD);
    m_passwordEdit.SetPasswordChar(u'*');
    for (size_t i = 0; i < kMailAddressCount; ++i)
        m_addresses[i].Create(edit, EditRect(ROW_ADDRESS1 + static_cast<int>(i)), this,
                              IDC_ADDRESS_FIRST + static_cast<UINT>(i));
    m_sender.Create(edit, EditRect(ROW_SENDER), this, IDC_SENDER);
    // The check box takes the place of a ninth row, below the sender: 46 + 30 * 8 + 4 = 290.
    const int jpegTop = kRowTop + kRowStep * 8 + 4;
    m_jpeg.Create(QString(), child, RECT{kEditLeft, jpegTop, kEditRight, jpegTop + 20}, this, IDC_JPEG);
    CreateOkCancel(kDialogWidth, kDialogHeight, QString(), QString());

    // These edits stretch with the dialog. The port edit is left out, as it shares its row with
    // the TLS box.
    for (UINT id : {UINT{IDC_SERVER}, UINT{IDC_USER}, UINT{IDC_PASSWORD}, UINT{IDC_ADDRESS_FIRST},
                    UINT{IDC_ADDRESS_FIRST + 1}, UINT{IDC_ADDRESS_FIRST + 2}, UINT{IDC_SENDER}})
        AddAnchor(id, ui::TOP_LEFT, ui::TOP_RIGHT);
}

ui::BOOL CEventMailConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CreateControls();
    for (CExtFlatEdit* e : {&m_server, &m_user, &m_addresses[0], &m_addresses[1], &m_addresses[2], &m_sender})
        e->SetLimitText(kTextLimit);
    m_passwordEdit.SetLimitText(kPasswordLimit);
    m_port.SetLimitText(kPortLimit);
    for (CExtFlatEdit* e :
         {&m_server, &m_port, &m_user, &m_passwordEdit, &m_addresses[0], &m_addresses[1], &m_addresses[2], &m_sender})
        e->SetImeEnabled(FALSE);
    ShowData();
    SetTexts();
    return TRUE;
}

void CEventMailConfDlg::SetTexts() {
    SetWindowText(LangText(m_app, kNetwork, u"ID_NETWORK_MAIL_CONFIG", u"Mail Configuration"));
    const LangCaption captions[] = {
        {IDC_NOTIFICATION, kNetwork, u"ID_NETWORK_MAIL_NOTI", u"Notification"},
        {IDC_SERVER_LABEL, kNetwork, u"ID_NETWORK_MAIL_SMTP", u"SMTP Server"},
        {IDC_PORT_LABEL, kNetwork, u"ID_NETWORK_MAIL_SMTPPORT", u"SMTP Port"},
        {IDC_USER_LABEL, kNetwork, u"ID_NETWORK_MAIL_USERNAME", u"User Name"},
        {IDC_PASSWORD_LABEL, kNetwork, u"ID_NETWORK_MAIL_PASSWORD", u"Password"},
        {IDC_TLS, kNetwork, u"ID_NETWORK_MAIL_TSL", u"TLS"},
        {IDC_ADDRESS_LABEL_FIRST, kNetwork, u"ID_NETWORK_MAIL_ADDRESS1", u"Mail Address1"},
        {IDC_ADDRESS_LABEL_FIRST + 1, kNetwork, u"ID_NETWORK_MAIL_ADDRESS2", u"Mail Address1"},
        {IDC_ADDRESS_LABEL_FIRST + 2, kNetwork, u"ID_NETWORK_MAIL_ADDRESS3", u"Mail Address1"},
        {IDC_SENDER_LABEL, kNetwork, u"ID_NETWORK_MAIL_SENDER", u"Sender"},
        {IDC_JPEG, kNetwork, u"ID_NETWORK_MAIL_JPEG", u"JPEG Attachment"},
    };
    SetLangCaptions(*this, m_app, captions);
    SetDlgItemText(ui::IDOK, LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_OK", u"OK"));
    SetDlgItemText(ui::IDCANCEL, LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_CANCEL", u"Cancel"));
}

void CEventMailConfDlg::ShowData() {
    CBlockView block = Block();
    m_notification.SetCheck(CheckOf(block.U32(kMailNotifyEnableAt) != 0));
    m_tls.SetCheck(CheckOf(block.U32(kMailTlsEnableAt) != 0));

    // Fills an edit and keeps the text as the edit returns it, so that StoreText later compares
    // like with like and an untouched field is recognised.
    auto show = [&block](CExtFlatEdit& edit, size_t offset, std::u16string& shown) {
        edit.SetWindowText(QString::fromStdU16String(block.Text(offset, kMailTextSize, TextCoding::Ansi)));
        shown = edit.GetWindowText().toStdU16String();
    };
    show(m_server, kMailSmtpServerAt, m_shownServer);
    // No shown text is kept for the port, so SaveData checks it again even when the user did not
    // touch it.
    m_port.SetWindowText(QString::number(static_cast<int32_t>(block.U32(kMailSmtpPortAt))));
    show(m_user, kMailSmtpUserAt, m_shownUser);
    // The password object gets the whole field along with the stored length. The same object takes
    // the edited text in SaveData, so it must live as long as the dialog.
    const std::u16string password = m_password.Reveal(block.At(kMailSmtpPasswordAt, kMailPasswordSize),
                                                      kMailPasswordSize, block.U32(kMailSmtpPasswordLengthAt));
    m_passwordEdit.SetWindowText(QString::fromStdU16String(password));
    for (size_t i = 0; i < kMailAddressCount; ++i)
        show(m_addresses[i], kMailAddressAt + kMailTextSize * i, m_shownAddresses[i]);

    // Without permission the sender is shown empty and locked, and SaveData skips its field, so
    // this empty text does not replace what the block holds.
    m_sender.SetReadOnly(!m_bSenderAllowed);
    if (m_bSenderAllowed) show(m_sender, kMailSenderAt, m_shownSender);
    else m_sender.SetWindowText(QString());

    m_jpeg.EnableWindow(m_bJpegAllowed);
    m_jpeg.SetCheck(CheckOf(m_bJpegAllowed && block.U32(kMailJpegAttachAt) != 0));
    // Comes last because it reads the notification box and the server text set above.
    UpdateEnabling();
}

void CEventMailConfDlg::UpdateEnabling() {
    const bool notify = Checked(m_notification);
    for (CExtFlatEdit* e : {&m_server, &m_addresses[0], &m_addresses[1], &m_addresses[2]}) e->SetReadOnly(!notify);
    // The test matters: without it, ticking the notification box would unlock the sender on
    // firmware that does not allow it.
    if (m_bSenderAllowed) m_sender.SetReadOnly(!notify);
    UpdateServerEnabling();
    Invalidate();
}

void CEventMailConfDlg::UpdateServerEnabling() {
    // The rule looks at the server alone, whatever the notification box says.
    const bool server = !m_server.GetWindowText().left(kTextLimit).isEmpty();
    for (CExtFlatEdit* e : {&m_port, &m_user, &m_passwordEdit}) e->SetReadOnly(!server);
    m_tls.EnableWindow(server);
    // Two conditions have to hold here, so entering a server does not enable the attachment on
    // older firmware.
    m_jpeg.EnableWindow(server && m_bJpegAllowed);
    // Remembered for WindowProc, which uses it to notice when the server edit turns empty or stops
    // being empty.
    m_bServerPresent = server;
}

LRESULT CEventMailConfDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IDC_NOTIFICATION && code == ui::BN_CLICKED) {
            UpdateEnabling();
            return 0;
        }
        if (id == IDC_SERVER && code == ui::EN_CHANGE) {
            // True just when the state flips. With a server present, clearing the edit gives true
            // == true and updates; typing one more letter gives false == true and skips the update
            // and its repaint.
            if (m_server.GetWindowText().isEmpty() == m_bServerPresent) {
                UpdateServerEnabling();
                Invalidate();
            }
            return 0;
        }
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

void CEventMailConfDlg::StoreText(const CExtFlatEdit& edit, const std::u16string& shown, size_t offset) {
    const std::u16string text = edit.GetWindowText().toStdU16String();
    // Skipping equal text leaves the stored bytes as they are, which also spares them a trip
    // through the ANSI conversion.
    if (text == shown) return;
    Block().SetText(offset, kMailTextSize, text, TextCoding::Ansi);
}

void CEventMailConfDlg::SaveData() {
    CBlockView block = Block();
    block.StoreCheck(kMailNotifyEnableAt, Checked(m_notification));
    block.StoreCheck(kMailTlsEnableAt, Checked(m_tls));
    // Without permission the box is forced to unchecked, so storing it would clear a flag the user
    // could not see or change.
    if (m_bJpegAllowed) block.StoreCheck(kMailJpegAttachAt, Checked(m_jpeg));
    StoreText(m_server, m_shownServer, kMailSmtpServerAt);

    const uint32_t port = ParsePortText(m_port.GetWindowText());
    // Accepts 1 to kMaxPort. A refused port brings up the message and leaves the stored one in
    // place, but saving goes on with the remaining fields.
    if (port == 0 || port > kMaxPort) {
        std::u16string text;
        m_app.Lang().GetString(text, u"MESSAGE", u"ID_MSG_SMTPPORT", u"");
        ui::MessageBox(this, QString::fromStdU16String(text), QCoreApplication::applicationName(), ui::MB_OK);
    } else {
        block.SetU32(kMailSmtpPortAt, port);
    }

    StoreText(m_user, m_shownUser, kMailSmtpUserAt);
    // Goes in as the stored length and may be changed by Store through the pointer. It is written
    // back afterwards so that length and password bytes stay in step.
    uint32_t length = block.U32(kMailSmtpPasswordLengthAt);
    m_password.Store(m_passwordEdit.GetWindowText().toStdU16String(), block.At(kMailSmtpPasswordAt, kMailPasswordSize),
                     kMailPasswordSize, &length);
    block.SetU32(kMailSmtpPasswordLengthAt, length);
    for (size_t i = 0; i < kMailAddressCount; ++i)
        StoreText(m_addresses[i], m_shownAddresses[i], kMailAddressAt + kMailTextSize * i);
    if (m_bSenderAllowed) StoreText(m_sender, m_shownSender, kMailSenderAt);
}

}  // namespace ulmen
