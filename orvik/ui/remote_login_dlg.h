#pragma once
// The remote login dialog (130): the user ID and password for one
// connection to a site. Nothing is stored by the dialog itself.
//
//   CRemoteLoginDlg dlg(siteName, protocol, this, text);
//   if (dlg.DoModal() == IDOK) use(dlg.m_szUserID, dlg.m_szPassword);
#include "common/controls/flat_edit.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CRemoteLoginDlg : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 130,
        IDC_SITE = 1021,
        IDC_USER = 1001,
        IDC_PASSWORD = 1002,
        IDC_SITE_LABEL = 1138,
        IDC_USER_LABEL = 1141,
        IDC_PASSWORD_LABEL = 1142,
    };
    static constexpr int kMaxUserID = 23;
    static constexpr int kMaxPassword = 12;

    // protocol: the site's family, 0 TK (a password is required), 1 QD.
    CRemoteLoginDlg(const QString& siteName, int protocol, ui::CWnd* parent, CLanguageText& text);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    // After OK: the typed texts, zero-terminated.
    char16_t m_szUserID[32] = {};
    char16_t m_szPassword[32] = {};

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QString m_strSiteName;
    int m_nProtocol;
    CLanguageText& m_text;
    ui::CStatic m_siteLabel, m_userLabel, m_passwordLabel, m_site;
    CExtFlatEdit m_user, m_password;
    ui::CButton m_ok, m_cancel;
};

}  // namespace orvik
