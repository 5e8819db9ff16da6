/*
 * Supplies the panel's six navigation items and the send step that RunUpload runs for a connected
 * site. The files are read and the connection is checked before the message is built, so a failed
 * read sends nothing.
 */
#include "orvik/ui/setup_remote_dlg_ex2555.h"

#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/setup_remote_dlg_upload.h"

namespace orvik {

std::vector<CSetupRemotePanel::NavItem> CSetupRemoteDlgEx2555::NavItems() const {
    return {
        {u"SETUP_SYSTEM", u"ID_SETUP_SYSTEM", 215, false},   {u"SETUP_DEVICE", u"ID_DEVICE_DEVICE", 211, false},
        {u"SETUP_DISPLAY", u"ID_SETUP_DISPLAY", 212, false}, {u"SETUP_SCHEDULE", u"ID_SCHEDULE_RECORD", 214, false},
        {u"SETUP_EVENT", u"ID_SETUP_EVENT", 213, false},     {u"SETUP_USER", u"ID_USER_USER", 210, false},
    };
}

win::BOOL CSetupRemoteDlgEx2555::UploadSetup() {
    // The view counts what its closed pages wrote.
    const int files = m_parts.view ? m_parts.view->GetSetupUploadCount() : m_nUploadFiles;
    return RunUpload([this, files](int site) {
        if (files != 0) SendSetupFiles(site, files);
    });
}

win::BOOL CSetupRemoteDlgEx2555::SendSetupFiles(int site, int count) {
    const auto setupCfg = ReadSetupFile(kSetupFileName, kSetupUploadBufferEx);
    if (!setupCfg) return FALSE;
    std::optional<std::vector<uint8_t>> ipCam;
    // Count 2 makes the IP-camera file mandatory: if it cannot be read, setup.cfg is not sent
    // either.
    if (count == 2) {
        ipCam = ReadSetupFile(kIpCamFileName, kSetupUploadBufferEx);
        if (!ipCam) return FALSE;
    }
    if (m_parts.store.GetConnectHandle(site) == 0) return FALSE;
    // Stays 0, with an empty message, when the files pass the read limit but do not fit the buffer
    // together with their headers.
    int total = 0;
    std::vector<uint8_t> message = BuildSetupUploadEx(*setupCfg, ipCam ? &*ipCam : nullptr, &total);
    return SendUpload(site, message, total);
}

}  // namespace orvik
