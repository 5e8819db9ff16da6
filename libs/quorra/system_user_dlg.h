#pragma once
// CSystemUserDlg: "User Setting" (template 214), the modal dialog in which
// the System page adds or edits a user account: ID, password twice (both
// masked) and level. OK ends the dialog only once the ID is given, the
// password is 4 or more characters without any of the refused ones, and the
// confirmation equals it. The built-in administrator (its ID is the upper-
// case administrator level text) keeps its ID and level.
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorra {

class CQuorraApp;

// The level texts: administrator, power user, normal user.
QStringList UserLevelTexts(CQuorraApp& app);

// The characters a user password may not hold.
constexpr std::u16string_view kRefusedPasswordCharacters = u"`\"~!#$%^&*()=+|{}[];'<>,?";

class CSystemUserDlg : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 214,
        IDC_ID_LABEL = 2140,
        IDC_ID,
        IDC_PASSWORD_LABEL,
        IDC_PASSWORD,
        IDC_CONFIRM_LABEL,
        IDC_CONFIRM,
        IDC_LEVEL_LABEL,
        IDC_LEVEL,
    };
    static constexpr int kIdLimit = 23;
    static constexpr int kPasswordLimit = 8;
    static constexpr int kMinPassword = 4;

    CSystemUserDlg(CQuorraApp& app, ui::CWnd* parent);
    ~CSystemUserDlg() override;

    // What the dialog opens with (a new user: empty, normal user), and, after
    // IDOK, what was entered.
    void SetUser(std::u16string_view id, std::u16string_view password, uint32_t level);
    const std::u16string& Id() const { return m_id; }
    const std::u16string& Password() const { return m_password; }
    uint32_t Level() const { return m_nLevel; }

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    CExtFlatEdit& IdEdit() { return m_idEdit; }
    CExtFlatEdit& PasswordEdit() { return m_passwordEdit; }
    CExtFlatEdit& ConfirmEdit() { return m_confirmEdit; }
    CExtFComboBox& LevelList() { return m_levelList; }

private:
    // The message of a failed check; the edits named are emptied.
    void Refuse(const char16_t* key, bool id, bool passwords);

    CQuorraApp& m_app;
    std::u16string m_id;
    std::u16string m_password;
    uint32_t m_nLevel = 2;

    std::array<ui::CStatic, 4> m_labels;
    CExtFlatEdit m_idEdit, m_passwordEdit, m_confirmEdit;
    CExtFComboBox m_levelList;
    ui::CButton m_ok, m_cancel;
};

}  // namespace quorra
