/*
 * Edits the recorder's mail settings in a form and moves them between its controls and the setup
 * block. OnInitDialog creates every control before LoadData fills them, and loading ends by
 * working out from the notification check box which boxes take input. A click on that check box
 * repeats this step alone. SaveData, reached through OnOK, writes into the block field by field,
 * and both directions find the block through MailBlock.
 */
#include "libs/sallow/event_mail_conf_dlg.h"

#include "common/recorder_model/recorder_model.h"
#include "common/setup_pages/field_text.h"

#include "common/setup_pages/text_limits.h"
#include "platform/ui/modal_service.h"

#include <cstddef>

namespace sallow {

using win::RECT;
using win::UINT;

namespace {

constexpr const char16_t* kNetwork = u"SETUP_NETWORK";
constexpr int kWidth = 416, kHeight = 344;
// Five characters hold the largest port, 65535, but also 99999, so SaveData still has to check the
// range.
constexpr int kTextLimit = 30, kPortLimit = 5;
// The password field holds 66 characters; the recorder takes 63.
constexpr size_t kPasswordStored = 63;

// Rows are 30 pixels apart: the label of row 5 spans y 200 to 220 and its edit box 198 to 220. The
// last row, 7, ends at 280, above the buttons that start at 304.
constexpr RECT LabelRect(int row) { return RECT{16, 50 + 30 * row, 146, 70 + 30 * row}; }
constexpr RECT EditRect(int row) { return RECT{150, 48 + 30 * row, kWidth - 16, 70 + 30 * row}; }

struct LabelRow {
    UINT id;
    const char16_t* key;
    const char16_t* defaultText;
    int row;
};
// The row number ties a label to the edit box made with the same EditRect row. OnInitDialog
// indexes m_labels by the position here, so that array needs at least as many elements as this
// table.
constexpr LabelRow kLabels[] = {
    {3247, u"ID_NETWORK_MAIL_SMTP", u"SMTP Server", 0},
    {3248, u"ID_NETWORK_MAIL_SMTPPORT", u"SMTP Port", 1},
    {3249, u"ID_NETWORK_MAIL_USERNAME", u"User Name", 2},
    {3250, u"ID_NETWORK_MAIL_PASSWORD", u"Password", 3},
    {3263, u"ID_NETWORK_MAIL_FROM", u"Sender", 4},
    {3251, u"ID_NETWORK_MAIL_ADDRESS1", u"Mail Address1", 5},
    {3252, u"ID_NETWORK_MAIL_ADDRESS2", u"Mail Address 2", 6},
    {3253, u"ID_NETWORK_MAIL_ADDRESS3", u"Mail Address 3", 7},
};

QString Text(const char16_t* field, size_t capacity) {
    return QString::fromStdU16String(setup_pages::ReadWideFieldText(field, capacity));
}
// Deduces the capacity from the array type, so a caller cannot pass a length that does not belong
// to the field.
template <size_t N>
QString Text(const char16_t (&field)[N]) {
    return Text(field, N);
}
template <size_t N>
void Store(char16_t (&field)[N], const CExtFlatEdit& edit, size_t stored = N - 1) {
    // Kept in a named variable because the view cut from it below must refer to living characters
    // until the write is done.
    const std::u16string text = edit.GetWindowText().toStdU16String();
    setup_pages::WriteWideFieldText(field, std::u16string_view(text).substr(0, stored));
}

bool Checked(const ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }

}  // namespace

CEventMailConfDlg::CEventMailConfDlg(ui::CWnd* parent) : CTindraPage(IDD, parent) { SetInitialSize(kWidth, kHeight); }

// Destroys the window while the member controls still exist, since members are destroyed after
// this body.
CEventMailConfDlg::~CEventMailConfDlg() { DestroyWindow(); }

QD_SETUP_DATA* CEventMailConfDlg::MailBlock() const {
    // Tested before the subtraction, which would turn a null pointer into a non-null address.
    if (!aux) return nullptr;
    return reinterpret_cast<QD_SETUP_DATA*>(static_cast<uint8_t*>(aux) - offsetof(QD_SETUP_DATA, mailOn));
}

ui::BOOL CEventMailConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetWindowText(LangText(kNetwork, u"ID_NETWORK_MAIL_CONFIG", u"Mail Configuration"));
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_notification.Create(LangText(kNetwork, u"ID_NETWORK_MAIL_NOTI", u"Notification"), child, RECT{16, 16, 200, 36},
                          this, IDC_NOTIFICATION);
    m_tls.Create(LangText(kNetwork, u"ID_NETWORK_MAIL_TSL", u"TLS"), child, RECT{216, 16, kWidth - 16, 36}, this,
                 IDC_TLS);
    for (size_t i = 0; i < std::size(kLabels); ++i)
        m_labels[i].Create(LangText(kNetwork, kLabels[i].key, kLabels[i].defaultText), child | ui::SS_LEFT,
                           LabelRect(kLabels[i].row), this, kLabels[i].id);
    const win::DWORD edit = child | ui::ES_AUTOHSCROLL;
    m_server.Create(edit, EditRect(0), this, IDC_SERVER);
    m_port.Create(edit | ui::ES_NUMBER, EditRect(1), this, IDC_PORT);
    m_user.Create(edit, EditRect(2), this, IDC_USER);
    m_password.Create(edit | ui::ES_PASSWORD, EditRect(3), this, IDC_PASSWORD);
    m_password.SetPasswordChar(u'*');
    m_sender.Create(edit, EditRect(4), this, IDC_SENDER);
    // Recipients take rows 5 to 7, beside their three labels, and consecutive ids from
    // IDC_RECIPIENT_FIRST on.
    for (int i = 0; i < kRecipients; ++i)
        m_recipients[i].Create(edit, EditRect(5 + i), this, IDC_RECIPIENT_FIRST + static_cast<UINT>(i));
    for (CExtFlatEdit* box :
         {&m_server, &m_port, &m_user, &m_password, &m_sender, &m_recipients[0], &m_recipients[1], &m_recipients[2]}) {
        box->SetLimitText(box == &m_port ? kPortLimit : kTextLimit);
        box->SetImeEnabled(FALSE);
    }
    const int top = kHeight - 40;
    m_ok.Create(LangText(u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_OK", u"OK"), child | ui::BS_DEFPUSHBUTTON,
                RECT{kWidth - 212, top, kWidth - 116, top + 26}, this, ui::IDOK);
    m_cancel.Create(LangText(u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_CANCEL", u"Cancel"), child | ui::BS_PUSHBUTTON,
                    RECT{kWidth - 108, top, kWidth - 12, top + 26}, this, ui::IDCANCEL);
    if (aux) LoadData();
    m_bInitialized = true;
    return TRUE;
}

void CEventMailConfDlg::LoadData() {
    const QD_SETUP_DATA* mail = MailBlock();
    if (!mail) return;
    // Replaces the translated "TLS" caption on models that call the option SSL; the stored flag is
    // the same useSsl.
    if (Model().mailSslLabel) m_tls.SetWindowText("SSL");
    m_notification.SetCheck(mail->mailOn ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    m_tls.SetCheck(mail->useSsl ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    m_server.SetWindowText(Text(mail->smtpServer));
    m_port.SetWindowText(QString::number(static_cast<int32_t>(mail->smtpPort)));
    m_user.SetWindowText(Text(mail->smtpUser));
    m_password.SetWindowText(Text(mail->smtpPassword));
    m_sender.SetWindowText(Text(mail->mailFrom));
    m_recipients[0].SetWindowText(Text(mail->mailTo1));
    m_recipients[1].SetWindowText(Text(mail->mailTo2));
    m_recipients[2].SetWindowText(Text(mail->mailTo3));
    UpdateEnabling();
}

void CEventMailConfDlg::UpdateEnabling() {
    const bool on = Checked(m_notification);
    // On a compact-setup model the box stays disabled even with notification on, yet SaveData
    // still writes its check state.
    m_tls.EnableWindow(on && !Model().compactSetup);
    for (CExtFlatEdit* box : {&m_server, &m_port, &m_user, &m_password, &m_sender, &m_recipients[0]})
        box->SetReadOnly(!on);
    // These two are still loaded and saved, so stored recipients pass through the dialog unedited.
    m_recipients[1].SetReadOnly(TRUE);
    m_recipients[2].SetReadOnly(TRUE);
    Invalidate();
}

void CEventMailConfDlg::SaveData() {
    QD_SETUP_DATA* mail = MailBlock();
    if (!mail) return;
    // Switching notification off clears no other field; the server, user and recipients are stored
    // all the same.
    mail->mailOn = Checked(m_notification) ? 1 : 0;
    mail->useSsl = Checked(m_tls) ? 1 : 0;
    Store(mail->smtpServer, m_server);
    const uint32_t port = setup_pages::ParsePortText(m_port.GetWindowText().toStdU16String());
    // A refused port stops neither the fields below nor OnOK: with 70000 typed, the message
    // appears, the old port stays and the rest is saved.
    if (setup_pages::PortInRange(port)) mail->smtpPort = port;
    else ui::AfxMessageBox(LangText(u"MESSAGE", u"ID_MSG_SMTPPORT", u""), ui::MB_OK);
    Store(mail->smtpUser, m_user);
    Store(mail->smtpPassword, m_password, kPasswordStored);
    Store(mail->mailFrom, m_sender);
    Store(mail->mailTo1, m_recipients[0]);
    Store(mail->mailTo2, m_recipients[1]);
    Store(mail->mailTo3, m_recipients[2]);
}

void CEventMailConfDlg::OnOK() {
    // Reads the controls, so it comes before the base handler.
    SaveData();
    CTindraPage::OnOK();
}

bool CEventMailConfDlg::OnControlCommand(UINT id, win::WORD code) {
    // Other commands return false, which leaves them to the caller.
    if (id != IDC_NOTIFICATION || code != ui::BN_CLICKED) return false;
    UpdateEnabling();
    return true;
}

}  // namespace sallow
