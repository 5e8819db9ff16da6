#pragma once
// The export password dialog (template 2000): the password typed twice; on
// OK its form in the system's multibyte code page, NUL-terminated in 16
// bytes. A password whose multibyte form does not fit is refused.
#include <cstdint>

#include "imports/yarrik/config_file_io.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

namespace carvell {

class CExportPassword : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 2000,
        IDC_NEW_LABEL = 3258,
        IDC_CONFIRM_LABEL = 3259,
        IDC_PASSWORD = 2521,
        IDC_CONFIRM = 3256,
    };
    static constexpr int kPasswordChars = 12;
    static constexpr size_t kPasswordBytes = 16;

    // `texts` is the export dialog's language reader.
    CExportPassword(CConfigFileIO& texts, ui::CWnd* parent);
    ~CExportPassword() override;

    win::BOOL OnInitDialog() override;
    void OnOK() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The result after IDOK (zero otherwise); the caller copies and wipes it.
    uint8_t* GetPassword() { return m_password; }
    void WipePassword();

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    void Refuse(const char16_t* key, const char16_t* defaultText, ui::CEdit& focus);

    CConfigFileIO& m_texts;
    ui::CStatic m_newLabel, m_confirmLabel;
    ui::CEdit m_edit, m_confirm;
    ui::CButton m_ok, m_cancel;
    uint8_t m_password[kPasswordBytes] = {};
};

}  // namespace carvell
