#pragma once
// CAboutDlg: the viewer's About box (template 100): its version line, the
// company line, the licence notice and OK.
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace tavelo {

class CViewerTexts;

inline constexpr char kViewerVersion[] = "3.0.9.0077";

class CAboutDlg : public ui::CDialog {
public:
    CAboutDlg(CViewerTexts& texts, ui::CWnd* parent = nullptr);
    win::BOOL OnInitDialog() override;

private:
    CViewerTexts& m_texts;
    ui::CStatic m_version, m_company, m_license;
    ui::CButton m_ok;
};

}  // namespace tavelo
