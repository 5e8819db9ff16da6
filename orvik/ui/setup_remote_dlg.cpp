/*
 * Supplies the page list of one remote-setup panel and sends its setup file to the recorder. The
 * base class decides whether an upload is due and calls back into SendSetupFile, which reads the
 * file, builds the message and hands it to SendUpload.
 */
#include "orvik/ui/setup_remote_dlg.h"

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/setup_remote_dlg_upload.h"

namespace orvik {

// The last field marks entries shown only for QD sites. Dropping one shifts those after it: index
// 4 is the user entry for a QD site but the system entry for a TK site.
std::vector<CSetupRemotePanel::NavItem> CSetupRemoteDlg::NavItems() const {
    return {
        {u"SETUP_CAMERA", u"ID_SETUP_CAMERA", 198, false}, {u"SETUP_SCHEDULE", u"ID_SETUP_SCHEDULE", 194, false},
        {u"SETUP_EVENT", u"ID_SETUP_EVENT", 196, false},   {u"SETUP_NETWORK", u"ID_SETUP_NETWORK", 195, false},
        {u"SETUP_USER", u"ID_USER_USER", 210, true},       {u"SETUP_SYSTEM", u"ID_SETUP_SYSTEM", 197, false},
    };
}

win::BOOL CSetupRemoteDlg::UploadSetup() {
    return RunUpload([this](int site) { SendSetupFile(site); });
}

win::BOOL CSetupRemoteDlg::SendSetupFile(int site) {
    const size_t limit = m_parts.flags.m_nSetupModel.load() > 0 ? kSetupFileLimitModel : kSetupFileLimit;
    const auto file = ReadSetupFile(kSetupFileName, limit);
    if (!file || m_parts.store.GetConnectHandle(site) == 0) return FALSE;
    // Sent whether or not the pages changed it: the recorder takes the
    // first design's setup back after every setup session.
    int total = 0;
    std::vector<uint8_t> message = BuildSetupUpload(*file, &total);
    return SendUpload(site, message, total);
}

}  // namespace orvik
