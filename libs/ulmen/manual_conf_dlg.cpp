/*
 * Lets the user enter an IP camera's address, port and login, has the host verify them and keeps
 * what was accepted. SetRegistration comes before the window is created, because the driver is
 * taken from it. OnFieldChanged enables "Add" once all four fields are filled; OnAdd then posts
 * the request and locks the fields. The wait ends in OnVerifyReply, which is called from outside
 * this class, or in OnTimeout. The request buffer is one for the whole file, shared by all dialogs
 * of this class.
 */
#include "libs/ulmen/manual_conf_dlg.h"

#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/ulmen_app.h"

#include "common/setup_entry/setup_messages.h"
#include "common/setup_pages/field_text.h"
#include "common/setup_pages/ipcam_verify.h"
#include "platform/win/text_codec.h"

#include <cstring>

namespace ulmen {

using namespace win;

namespace {

constexpr int kDialogWidth = 360;
constexpr int kDialogHeight = 310;
constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 132;
constexpr int kEditRight = kDialogWidth - 16;
constexpr int kRowTop = 16;
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

// These limits count characters; the port's numeric range is held separately by HoldPortToRange.
constexpr int kAddressLimit = 50;
constexpr int kPortLimit = 5;
constexpr int kUserLimit = 50;
constexpr int kPasswordLimit = 30;

// The rows from top to bottom.
enum Row : int { ROW_ADDRESS, ROW_PORT, ROW_DRIVER, ROW_USER, ROW_PASSWORD, ROW_MODEL, ROW_MAC, ROW_VERIFY, ROW_COUNT };

// The label starts 3 below the top of its edit and both end together: in row 1 the label runs from
// 49 to 68 and the edit from 46 to 68.
constexpr RECT LabelRect(int row) {
    return RECT{kLabelLeft, kRowTop + kRowStep * row + 3, kEditLeft - 6, kRowTop + kRowStep * row + kRowHeight};
}
constexpr RECT EditRect(int row, int right = kEditRight) {
    return RECT{kEditLeft, kRowTop + kRowStep * row, right, kRowTop + kRowStep * row + kRowHeight};
}

// The request of the last "Add": the host reads it while it handles the
// posted message.
IPCAM_VERIFY_REQUEST g_verifyRequest;

}  // namespace

// An unknown driver gives an empty name, which leaves the driver edit blank.
QString IpCamDriverName(uint32_t driver) {
    switch (driver) {
    case IPCAM_DRIVER_ZRX: return QStringLiteral("ZRX");
    case IPCAM_DRIVER_AXIS: return QStringLiteral("AXIS");
    case IPCAM_DRIVER_ONVIF: return QStringLiteral("ONVIF");
    default: return QString();
    }
}

CManualConfDlg::CManualConfDlg(CUlmenApp& app, ui::CWnd* parent) : CPopupDlg(IDD, parent), m_app(app) {
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CManualConfDlg::~CManualConfDlg() {
    Wipe();
    std::memset(&m_registration, 0, sizeof m_registration);
    DestroyWindow();
}

// Runs when a wait ends and on destruction. m_registration is left alone, as the receiver may
// still fetch it.
void CManualConfDlg::Wipe() {
    // The request and the texts sent hold the camera's password in the clear.
    std::memset(&g_verifyRequest, 0, sizeof g_verifyRequest);
    // Overwritten in place, because clearing a string need not touch its characters.
    for (std::u16string& text : m_sent) std::fill(text.begin(), text.end(), u'\0');
}

void CManualConfDlg::SetRegistration(const IPCAM_REGISTRATION& registration) { m_registration = registration; }

// A null pointer is ignored. After an accepted verification the copy includes the password as
// plain text.
void CManualConfDlg::GetRegistration(IPCAM_REGISTRATION* registration) const {
    if (registration) *registration = m_registration;
}

void CManualConfDlg::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD edit = child | ui::ES_AUTOHSCROLL;
    // Listed in the order of Row, since the loop uses the row number for the id, the label and its
    // rectangle alike.
    const UINT labels[ROW_COUNT] = {IDC_ADDRESS_LABEL,  IDC_PORT_LABEL,  IDC_DRIVER_LABEL, IDC_USER_LABEL,
                                    IDC_PASSWORD_LABEL, IDC_MODEL_LABEL, IDC_MAC_LABEL,    IDC_VERIFY_LABEL};
    for (int row = 0; row < ROW_COUNT; ++row)
        m_labels[static_cast<size_t>(row)].Create(QString(), child | ui::SS_LEFT, LabelRect(row), this, labels[row]);
    m_fields[FIELD_ADDRESS].Create(edit, EditRect(ROW_ADDRESS), this, IDC_ADDRESS);
    m_fields[FIELD_PORT].Create(edit | ui::ES_NUMBER, EditRect(ROW_PORT, kEditLeft + 70), this, IDC_HTTP_PORT);
    m_driver.Create(edit, EditRect(ROW_DRIVER), this, IDC_DRIVER);
    m_fields[FIELD_USER].Create(edit, EditRect(ROW_USER), this, IDC_USER);
    m_fields[FIELD_PASSWORD].Create(edit | ui::ES_PASSWORD, EditRect(ROW_PASSWORD), this, IDC_PASSWORD);
    m_fields[FIELD_PASSWORD].SetPasswordChar(u'*');
    m_model.Create(edit, EditRect(ROW_MODEL), this, IDC_MODEL);
    m_mac.Create(edit, EditRect(ROW_MAC), this, IDC_MAC);
    m_result.Create(edit, EditRect(ROW_VERIFY, kEditLeft + 70), this, IDC_RESULT);
    // With 8 rows this is 16 + 240 + 6 = 262, so the buttons end at 288 of 310. From the right
    // edge at 344, "Close" starts at 256 and "Add" at 160.
    const int buttonTop = kRowTop + kRowStep * ROW_COUNT + 6;
    const int closeLeft = kEditRight - kButtonWidth;
    const int addLeft = closeLeft - 8 - kButtonWidth;
    m_add.Create(QString(), child | ui::BS_PUSHBUTTON,
                 RECT{addLeft, buttonTop, addLeft + kButtonWidth, buttonTop + kButtonHeight}, this, IDC_ADD);
    m_close.Create(QString(), child | ui::BS_PUSHBUTTON,
                   RECT{closeLeft, buttonTop, closeLeft + kButtonWidth, buttonTop + kButtonHeight}, this, IDC_CLOSE);
}

ui::BOOL CManualConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CreateControls();
    m_fields[FIELD_ADDRESS].SetLimitText(kAddressLimit);
    m_fields[FIELD_PORT].SetLimitText(kPortLimit);
    m_fields[FIELD_USER].SetLimitText(kUserLimit);
    m_fields[FIELD_PASSWORD].SetLimitText(kPasswordLimit);
    for (CExtFlatEdit& e : m_fields) e.SetImeEnabled(FALSE);
    for (CExtFlatEdit* e : {&m_driver, &m_model, &m_mac, &m_result}) e->SetImeEnabled(FALSE);

    const uint32_t driver = m_registration.dwDriver;
    // The request carries another number for ONVIF than the registration does; the name shown
    // still comes from the registration's own number.
    m_nRequestDriver = driver == IPCAM_DRIVER_ONVIF ? kIpCamStoredOnvif : driver;
    m_driver.SetWindowText(IpCamDriverName(driver));
    for (CExtFlatEdit& e : m_fields) e.SetWindowText(QString());
    for (CExtFlatEdit* e : {&m_model, &m_mac, &m_result}) e->SetWindowText(QString());
    for (CExtFlatEdit* e : {&m_driver, &m_model, &m_mac, &m_result}) e->SetReadOnly(TRUE);
    // Reset after the edits are emptied, so the flags match them whatever change notices those
    // calls raised.
    m_filled.fill(false);
    m_lastValidPort.clear();
    SetTexts();
    SetState(STATE_EDITABLE);
    return TRUE;
}

void CManualConfDlg::SetTexts() {
    SetWindowText(LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_REGISTRATION", u"Registration"));
    const LangCaption captions[] = {
        {IDC_ADDRESS_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_IPADDRESS", u"IP Address"},
        {IDC_PORT_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_PORT_HTTP", u"Http Port"},
        {IDC_DRIVER_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_DRIVER", u"Driver"},
        {IDC_USER_LABEL, u"SETUP_USER", u"ID_USER_USER_NAME", u"User Name"},
        {IDC_PASSWORD_LABEL, u"SETUP_USER", u"ID_USER_PASSWORD", u"Password"},
        {IDC_MODEL_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_MODELNAME", u"Model Name"},
        {IDC_VERIFY_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_VERIFY", u"Verify"},
        {IDC_ADD, u"CONNECTION", u"ID_CONN_ADD", u"Add"},
        {IDC_CLOSE, u"HOLLIN", u"ID_HOLLIN_CLOSE", u"Close"},
    };
    SetLangCaptions(*this, m_app, captions);
    SetDlgItemText(IDC_MAC_LABEL, QStringLiteral("MAC"));
}

// Entering the state already held changes nothing, not even the "Add" button.
void CManualConfDlg::SetState(int state) {
    if (state == m_nState) return;
    m_nState = state;
    const BOOL readOnly = state == STATE_WAITING ? TRUE : FALSE;
    for (CExtFlatEdit& e : m_fields) e.SetReadOnly(readOnly);
    // After a failure or a time-out the same values may be sent again at once. After an acceptance
    // "Add" stays off until OnFieldChanged sees an edit.
    m_add.EnableWindow(state == STATE_RETRY ? TRUE : FALSE);
    Invalidate();
}

// Remembers each port text within range and puts the last one back when a change goes beyond it,
// so one keystroke too many is undone and the rest stays.
void CManualConfDlg::HoldPortToRange() {
    CExtFlatEdit& port = m_fields[FIELD_PORT];
    const QString text = port.GetWindowText();
    if (ParsePortText(text) <= kMaxPort) {
        m_lastValidPort = text;
        return;
    }
    // Setting the text can raise a change notice while this call is still running; the flag makes
    // OnFieldChanged ignore it.
    m_bRestoringPort = true;
    port.SetWindowText(m_lastValidPort);
    m_bRestoringPort = false;
    // The caret goes to the end so that typing can continue there.
    port.SetSel(static_cast<int>(m_lastValidPort.size()), static_cast<int>(m_lastValidPort.size()));
}

void CManualConfDlg::OnFieldChanged(Field field) {
    if (m_bRestoringPort) return;
    if (field == FIELD_PORT) HoldPortToRange();
    // Read after the port has been held to its range, because that may have put back an empty
    // text.
    m_filled[field] = !m_fields[field].GetWindowText().isEmpty();
    const bool all =
        m_filled[FIELD_ADDRESS] && m_filled[FIELD_PORT] && m_filled[FIELD_USER] && m_filled[FIELD_PASSWORD];
    if ((m_add.IsWindowEnabled() != FALSE) != all) m_add.EnableWindow(all ? TRUE : FALSE);
    // An edit after an acceptance withdraws it: the mark disappears and closing reports 0.
    // m_registration still holds the accepted values, so the receiver has to go by the reported
    // number.
    if (m_bAccepted) {
        m_bAccepted = false;
        m_result.SetWindowText(QString());
    }
}

void CManualConfDlg::OnAdd() {
    if (m_nState == STATE_WAITING || !m_add.IsWindowEnabled()) return;
    std::array<std::string, FIELD_COUNT> ansi;
    for (size_t i = 0; i < FIELD_COUNT; ++i) {
        // Kept until the reply, when an accepted request is stored from these texts.
        m_sent[i] = m_fields[i].GetWindowText().toStdU16String();
        ansi[i] = win::Utf16ToAnsi(m_sent[i]);
    }
    const setup_pages::IpCamVerifyFields fields{static_cast<int>(m_nRequestDriver), ansi[FIELD_ADDRESS],
                                                ansi[FIELD_PORT], ansi[FIELD_USER], ansi[FIELD_PASSWORD]};
    const bool built = setup_pages::BuildIpCamVerifyRequest(fields, &g_verifyRequest);
    for (std::string& text : ansi) std::fill(text.begin(), text.end(), '\0');
    // A value that would make a line of its own is never sent.
    if (!built) return;
    // Only the address and size are posted, so the buffer has to outlive this call and keep its
    // content until the host has read it.
    win::PostMessage(m_app.Context().notify, WM_SETUP_IPCAM_VERIFY, reinterpret_cast<WPARAM>(&g_verifyRequest),
                     static_cast<LPARAM>(sizeof g_verifyRequest));
    // Waiting locks the fields and turns "Add" off, so no second request can overwrite the buffer
    // meanwhile.
    SetState(STATE_WAITING);
    SetTimer(kVerifyTimer, kVerifyTimeoutMs);
}

int CManualConfDlg::OnVerifyReply(WPARAM block) {
    // Late answers (after the time-out) and answers nobody asked for change nothing.
    if (m_nState != STATE_WAITING) return 0;
    KillTimer(kVerifyTimer);
    std::string text;
    setup_pages::ReadIpCamVerifyReply(reinterpret_cast<const void*>(block), &text);
    IPCAM_EX_RECORD camera;
    const uint32_t code = ParseIpCamVerifyText(text, &camera);
    if (code == 1) {
        m_registration.camera = camera;
        m_model.SetWindowText(QString::fromStdU16String(setup_pages::ReadFieldText(
            reinterpret_cast<const uint8_t*>(camera.szModel), sizeof camera.szModel, TextCoding::Ansi)));
        m_mac.SetWindowText(QString::fromStdU16String(setup_pages::ReadFieldText(
            reinterpret_cast<const uint8_t*>(camera.szMac), sizeof camera.szMac, TextCoding::Ansi)));
        m_result.SetWindowText(QStringLiteral("O"));
        // What the recorder verified, whatever the edits hold by now.
        setup_pages::WriteWideFieldText(m_registration.szAddress, m_sent[FIELD_ADDRESS]);
        setup_pages::WriteWideFieldText(m_registration.szHttpPort, m_sent[FIELD_PORT]);
        setup_pages::WriteWideFieldText(m_registration.szUser, m_sent[FIELD_USER]);
        setup_pages::WriteWideFieldText(m_registration.szPassword, m_sent[FIELD_PASSWORD]);
        m_bAccepted = true;
        SetState(STATE_EDITABLE);
    } else {
        // A reply without a result code parses as 0 and shows "XX" like any other failure; "X" is
        // kept for a refused login.
        m_result.SetWindowText(code == 3 ? QStringLiteral("X") : QStringLiteral("XX"));
        m_model.SetWindowText(QString());
        m_mac.SetWindowText(QString());
        m_bAccepted = false;
        SetState(STATE_RETRY);
    }
    std::memset(&camera, 0, sizeof camera);
    // Has to follow the branches above, since the accepted one still copies from m_sent.
    Wipe();
    return 0;
}

// The timer would fire again if it were not stopped. The state is checked as well, because a timer
// message already queued can still arrive after the reply has stopped the timer.
void CManualConfDlg::OnTimeout() {
    KillTimer(kVerifyTimer);
    if (m_nState != STATE_WAITING) return;
    Wipe();
    SetState(STATE_RETRY);
}

// Serves the "Close" button too. It reports 1 only if the last verification was accepted and no
// field has changed since; closing during a wait reports 0.
void CManualConfDlg::OnCancel() {
    KillTimer(kVerifyTimer);
    Close(WM_IPCAM_REGISTRATION_DONE, m_bAccepted ? 1 : 0, true);
}

LRESULT CManualConfDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kVerifyTimer) {
        OnTimeout();
        return 0;
    }
    if (msg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (code == ui::EN_CHANGE) {
            // Only the four input fields are matched. Change notices from the driver, model, MAC
            // and result edits go on to the base class, so filling those in does not count as user
            // input.
            for (size_t i = 0; i < FIELD_COUNT; ++i)
                if (static_cast<int>(id) == m_fields[i].GetDlgCtrlID()) {
                    OnFieldChanged(static_cast<Field>(i));
                    return 0;
                }
        } else if (code == ui::BN_CLICKED && id == IDC_ADD) {
            OnAdd();
            return 0;
        } else if (code == ui::BN_CLICKED && id == IDC_CLOSE) {
            OnCancel();
            return 0;
        }
    }
    return CPopupDlg::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
