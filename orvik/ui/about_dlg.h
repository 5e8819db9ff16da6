#pragma once
// The about box (dialog 100): the program's version and the note on the
// FFmpeg libraries its decoders use, texts from section INFORMATION of the
// language file.
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

inline constexpr char16_t kClientVersion[] = u"3.0.9.0080";

class CAboutDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 100, IDC_VERSION = 2548, IDC_LICENSE = 3281 };

    CAboutDlg(ui::CWnd* parent, CLanguageText& text);
    ui::BOOL OnInitDialog() override;

private:
    QString Text(const char16_t* key, const char16_t* defaultText);

    CLanguageText& m_text;
    ui::CStatic m_version, m_license;
    ui::CButton m_ok;
};

}  // namespace orvik
