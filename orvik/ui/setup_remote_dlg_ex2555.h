#pragma once
// CSetupRemoteDlgEx2555: the remote-setup panel of the series-Ex2555 setup
// pages (template 106, in the left panel's container 1003): six setup pages
// and the upload of "setup.cfg" and, when it changed too, "ipcamexsetup.dat".
#include "orvik/ui/setup_remote_dlg_base.h"

namespace orvik {

class CSetupRemoteDlgEx2555 : public CSetupRemotePanel {
public:
    static constexpr win::UINT kTemplateId = 106;
    explicit CSetupRemoteDlgEx2555(SetupPanelParts parts) : CSetupRemotePanel(kTemplateId, parts, 1) {}

    win::BOOL UploadSetup() override;
    // Sends the first `count` files (1 or 2); TRUE when they went out.
    win::BOOL SendSetupFiles(int site, int count);
    // 1 "setup.cfg", 2 with the IP-camera file, 0 nothing (set when the pages close).
    void SetUploadFiles(int count) { m_nUploadFiles = count; }

protected:
    std::vector<NavItem> NavItems() const override;

private:
    int m_nUploadFiles = 0;
};

}  // namespace orvik
