#pragma once
// "About Pexton": the program's picture, its version line and the notice.
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace pexton {

class CTrayCore;

class CPextonAboutDlg : public ui::CDialog {
public:
    explicit CPextonAboutDlg(CTrayCore& core);
    win::BOOL OnInitDialog() override;

    // "<ABOUT/PEXTON_VERSION> : 3.0.9.0077 \n"
    static QString VersionLabel(const QString& versionText);

private:
    CTrayCore& m_core;
    ui::CStatic m_picture;
    ui::CStatic m_version;
    ui::CStatic m_notice;
    ui::CButton m_ok;
};

}  // namespace pexton
