/*
 * Runs the dialog that replaces the client password held by the site store. Three masked fields
 * take the old password, the new one and its confirmation; OnOK checks the old one first, then the
 * new pair, and has the store save the new one. A refusal or a failed save empties the fields and
 * leaves the dialog open, and only a stored change goes on to close it with OK. The strings read
 * from the fields are wiped as soon as they have been compared or stored.
 */
#include "orvik/ui/client_password_dlg.h"

#include "orvik/core/site_info.h"
#include "orvik/ui/password_dlg.h"
#include "orvik/panels/user_file_notice.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

CClientPassword::CClientPassword(CWnd* parent, CSiteInfo& store, CLanguageText& text)
    : CDialog(IDD, parent), m_store(store), m_text(text) {
    SetInitialSize(300, 156);
}

QString CClientPassword::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_text.Text(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

BOOL CClientPassword::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"PASSWORD", u"ID_PWSETUP_TITLE", u"Client Password Setup"));
    struct Row {
        ui::CStatic& label;
        CExtFlatEdit& edit;
        UINT labelId, editId;
        const char16_t* key;
        const char16_t* defaultText;
    };
    const Row rows[] = {
        {m_oldLabel, m_old, IDC_OLD_LABEL, IDC_OLD, u"ID_PWSETUP_OLDPW", u"Old password"},
        {m_newLabel, m_new, IDC_NEW_LABEL, IDC_NEW, u"ID_PWSETUP_NEWPW", u"New password"},
        {m_confirmLabel, m_confirm, IDC_CONFIRM_LABEL, IDC_CONFIRM, u"ID_PWSETUP_CONFIRM", u"Confirm"},
    };
    // The rows start at 12, 42 and 72, so the last field ends at 94, clear of the buttons at 114.
    // A fourth row would end at 124 and overlap them.
    int top = 12;
    for (const Row& r : rows) {
        r.label.Create(Text(u"PASSWORD", r.key, r.defaultText), SS_LEFT | WS_VISIBLE, RECT{12, top + 4, 130, top + 22},
                       this, r.labelId);
        r.edit.Create(ES_AUTOHSCROLL | ES_PASSWORD | WS_VISIBLE, RECT{135, top, 288, top + 22}, this, r.editId);
        r.edit.SetPasswordChar(u'*');
        r.edit.LimitText(kMaxTyped);
        r.edit.SetWindowText(QString());
        top += 30;
    }
    m_ok.Create(Text(u"CONNECTION", u"ID_CONN_OK", u""), BS_DEFPUSHBUTTON | WS_VISIBLE, RECT{128, 114, 204, 142}, this,
                IDOK);
    m_cancel.Create(Text(u"CONNECTION", u"ID_CONN_CANCEL", u""), BS_PUSHBUTTON | WS_VISIBLE, RECT{212, 114, 288, 142},
                    this, IDCANCEL);
    m_old.SetFocus();
    return FALSE;  // the focus is set
}

// Returns at most kMaxRead characters and wipes its local QString. The returned copy is the
// caller's to wipe, and the field itself keeps its text until it is set empty.
std::u16string CClientPassword::Typed(CExtFlatEdit& edit) {
    QString text = edit.GetWindowText();
    std::u16string typed = text.left(kMaxRead).toStdU16String();
    WipeTypedText(text);
    return typed;
}

void CClientPassword::Refuse(const QString& message) {
    MessageBox(this, message, GetWindowText(), MB_OK | MB_ICONWARNING);
    for (CExtFlatEdit* e : {&m_old, &m_new, &m_confirm}) e->SetWindowText(QString());
    m_old.SetFocus();
}

void CClientPassword::OnOK() {
    const QString incorrect = Text(u"MESSAGE", u"ID_MSG_PASS_INCORRECT", u"The password you typed is incorrected.");
    std::u16string old = Typed(m_old);
    const bool oldRight = m_store.CheckClientPassword(old) == 1;
    WipeTypedText(old);
    if (!oldRight) return Refuse(incorrect);

    std::u16string next = Typed(m_new), confirm = Typed(m_confirm);
    const bool same = next == confirm;
    const bool longEnough = next.size() >= size_t(kMinLength);
    // Stored at once; when config.ini cannot be written the old password
    // stays in force and stored, and the user is told.
    win::UserFileError error;
    // The order of the && terms keeps ChangeClientPassword from being called for a pair that
    // differs or is too short. The outcome is held in flags so that both strings can be wiped
    // before a message is shown.
    const bool stored = same && longEnough && m_store.ChangeClientPassword(next, &error);
    WipeTypedText(next);
    WipeTypedText(confirm);
    // A mismatch is reported before the length, so "abc" with "abd" gets the same text as a wrong
    // old password.
    if (!same) return Refuse(incorrect);
    if (!longEnough) return Refuse(Text(u"MESSAGE", u"ID_MSG_PASS_MAXCHAR", u"Password must be at least six."));
    if (!stored) {
        ShowSaveFailure(this, m_text, error);
        for (CExtFlatEdit* e : {&m_old, &m_new, &m_confirm}) e->SetWindowText(QString());
        m_old.SetFocus();
        return;
    }
    for (CExtFlatEdit* e : {&m_old, &m_new, &m_confirm}) e->SetWindowText(QString());
    CDialog::OnOK();
}

}  // namespace orvik
