#pragma once
// CSetupRemoteDlg: the first-design remote-setup panel (template 204, in
// the left panel's container 1002): six setup pages for a QD-family site,
// five for a TK-family site, and the upload of "setup.cfg".
#include "orvik/ui/setup_remote_dlg_base.h"

namespace orvik {

class CSetupRemoteDlg : public CSetupRemotePanel {
public:
    static constexpr win::UINT kTemplateId = 204;
    explicit CSetupRemoteDlg(SetupPanelParts parts) : CSetupRemotePanel(kTemplateId, parts, 0) {}

    win::BOOL UploadSetup() override;
    // Sends "setup.cfg" of the current folder; TRUE when it went out.
    win::BOOL SendSetupFile(int site);
    int GetPage() const { return m_nPage; }

protected:
    std::vector<NavItem> NavItems() const override;
    void OnPageSelected(int index) override { m_nPage = index; }

private:
    int m_nPage = 0;
};

}  // namespace orvik
