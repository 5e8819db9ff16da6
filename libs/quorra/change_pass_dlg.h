#pragma once
// CChangePassDlg: "Password Confirm" (template 221), the modal prompt that
// guards the first user of the System page: it ends with IDOK only when the
// typed (masked) text equals the user's password. A user without a stored
// password can never be confirmed.
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

#include <string>
#include <string_view>

namespace quorra {

class CQuorraApp;

class CChangePassDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 221, IDC_PASSWORD_LABEL = 2210, IDC_PASSWORD };
    static constexpr int kPasswordLimit = 8;

    CChangePassDlg(CQuorraApp& app, ui::CWnd* parent, std::u16string_view expected);
    ~CChangePassDlg() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    CExtFlatEdit& PasswordEdit() { return m_passwordEdit; }

private:
    CQuorraApp& m_app;
    std::u16string m_expected;
    ui::CStatic m_label;
    CExtFlatEdit m_passwordEdit;
    ui::CButton m_ok;
};

}  // namespace quorra
