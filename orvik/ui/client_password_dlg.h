#pragma once
// Changing the client password (dialog 104, the File menu's command 40054):
// the old password is checked through the site store, a new one of 6 to 8
// characters is stored there as a hash and config.ini is written at once;
// when that write fails the dialog says so and the old password stays.
// Typed texts are wiped after the checks.
#include "common/controls/flat_edit.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CSiteInfo;

class CClientPassword : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 104,
        IDC_OLD = 2515,
        IDC_NEW = 2521,
        IDC_CONFIRM = 3256,
        IDC_OLD_LABEL = 3257,
        IDC_NEW_LABEL = 3258,
        IDC_CONFIRM_LABEL = 3259,
    };
    static constexpr int kMaxTyped = 8;
    static constexpr int kMaxRead = 15;
    static constexpr int kMinLength = 6;

    CClientPassword(ui::CWnd* parent, CSiteInfo& store, CLanguageText& text);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    // The edit's text (at most kMaxRead characters); the edit keeps it.
    std::u16string Typed(CExtFlatEdit& edit);
    void Refuse(const QString& message);

    CSiteInfo& m_store;
    CLanguageText& m_text;
    ui::CStatic m_oldLabel, m_newLabel, m_confirmLabel;
    CExtFlatEdit m_old, m_new, m_confirm;
    ui::CButton m_ok, m_cancel;
};

}  // namespace orvik
