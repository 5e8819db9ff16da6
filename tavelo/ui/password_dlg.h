#pragma once
// CPasswordDlg: the prompt of a protected export (template 11001). The file
// carries the MD5 digest of its password; the dialog ends with OK only when
// the digest of what the user types equals it. There is no limit on tries.
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

#include <cstdint>

namespace tavelo {

class CViewerTexts;

constexpr win::UINT IDD_PASSWORD = 11001;
constexpr int IDC_PASSWORD_EDIT = 11000;
constexpr int IDC_PASSWORD_PROMPT = 11003;

// Characters the edit takes, and the fewest accepted.
constexpr int kPasswordMaxChars = 12;
constexpr int kPasswordMinChars = 4;

class CPasswordDlg : public ui::CDialog {
public:
    CPasswordDlg(CViewerTexts& texts, ui::CWnd* parent);
    ~CPasswordDlg() override;

    void SetDigest(const uint8_t digest[16]);
    // The MD5 of the text's bytes up to its terminating zero equals the
    // stored digest (a zero digest matches nothing).
    win::BOOL MatchesDigest(const char text[16]) const;

    win::BOOL OnInitDialog() override;
    void OnOK() override;

    ui::CEdit& Edit() { return m_edit; }

private:
    CViewerTexts& m_texts;
    ui::CStatic m_prompt;
    ui::CEdit m_edit;
    ui::CButton m_ok, m_cancel;
    uint8_t m_digest[16] = {};
};

}  // namespace tavelo
