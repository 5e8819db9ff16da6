// The central view's hosting of the remote-setup pages: which library serves
// the current site, creating its pages inside the display area, showing and
// switching them, closing them with or without upload, and the preview a
// page asks for.
#include <cstring>
#include <mutex>
#include <vector>

#include "common/recorder_model/recorder_model.h"
#include "common/setup_entry/setup_messages.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/modal_service.h"

namespace orvik {

namespace {

constexpr char kAdministrator[] = "ADMINISTRATOR";

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Answers for the site and setup model selected now, which can differ from the library already
// open; that one is kept in m_nOpenSetupKind. Without a facade or a site entry the answer is
// SETUP_KIND_NONE, so a caller that gets another kind can use m_pFacade without testing it, as
// CreateSetupLibrary does.
int CChildView::CurrentSetupKind() const {
    const int site = m_store.GetCurrentSite();
    if (!m_pFacade || !m_store.GetSiteInfo(site)) return SETUP_KIND_NONE;
    return m_pFacade->GetQuorraKind(site, m_flags.m_nSetupModel.load());
}

// Fills the members whose contents CreateSetupLibrary hands to the library, so it must run before
// a create entry is called. The site must have an entry, since info is used without a null test.
// The table lock is held through the whole copy so that the fields belong together.
void CChildView::CopySiteForSetup(int site) {
    std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
    const SITE_INFO* info = m_store.GetSiteInfo(site);
    m_SetupDevice = info->Device;
    m_SetupUser = info->SetupUser;
    // For a model above the first group the user record goes out blank unless the device has
    // CAP_KEEP_SETUP_USER; other models keep the copy made just above.
    if (zr_model::Traits(info->Device.dwModelIndex).AboveFirstGroup()) {
        m_SetupUser = SETUP_USER_INFO{};
        if (info->Device.dwCapability & CAP_KEEP_SETUP_USER) m_SetupUser = info->SetupUser;
    }
    // The user-class text is the 32-byte log-in name; it need not end in a NUL.
    const size_t length = strnlen(info->LoginUserID, sizeof info->LoginUserID);
    // The lengths are compared first, so the whole name must match: "ADMIN" gives 5 against 13 and
    // fails before memcmp, and a longer name fails too. Case matters.
    m_bAdminUser = length == sizeof kAdministrator - 1 && std::memcmp(info->LoginUserID, kAdministrator, length) == 0;
}

win::BOOL CChildView::CreateSetupLibrary() {
    const int site = m_store.GetCurrentSite();
    if (!m_store.GetSiteInfo(site)) return FALSE;
    win::RECT rc{};
    m_stcDisplay.GetClientRect(&rc);
    const win::HWND parent = m_stcDisplay.GetSafeHwnd();
    const win::HWND notify = GetSafeHwnd();
    CopySiteForSetup(site);
    const int32_t lang = m_main.GetLangId();
    const SetupEntryPoints& entries = m_app.GetSetupEntries();
    const int kind = CurrentSetupKind();
    int32_t created = 0;
    switch (kind) {
    case SETUP_KIND_EX2555:
        m_bSeriesSetup = 1;
        if (entries.ulmen.create)
            created = entries.ulmen.create(rc.left, rc.top, rc.right, rc.bottom, parent, notify, &m_SetupDevice, lang,
                                           m_flags.m_nSetupModel.load(), &m_SetupUser);
        break;
    case SETUP_KIND_MEMORY: {
        if (!entries.sallow.create) break;
        std::vector<uint8_t> block(kQdSetupDataSize, 0);
        // The site's block is fetched first and the header is then copied over its start; in the
        // other order the fetch could overwrite the header.
        m_pFacade->GetQdSetupBlock(site, block.data());
        SETUP_CALL_HEADER header{};
        std::memcpy(header.rect, &rc, sizeof header.rect);
        header.parentWnd = parent;
        header.notifyWnd = notify;
        header.modelCode = m_SetupDevice.dwModelIndex;
        header.langId = static_cast<uint32_t>(lang);
        header.deviceWord = m_SetupDevice.wVideoSystem;
        std::memcpy(block.data(), &header, sizeof header);
        created = entries.sallow.create(block.data());
        break;
    }
    case SETUP_KIND_FIRST:
    case SETUP_KIND_TINDRA: {
        const BaseSetupEntries& base = kind == SETUP_KIND_FIRST ? entries.quorra : entries.tindra;
        if (base.create)
            created =
                base.create(rc.left, rc.top, rc.right, rc.bottom, parent, notify, &m_SetupDevice, lang, &m_SetupUser);
        break;
    }
    default: break;
    }
    if (!created) return FALSE;
    // Recorded only after a successful create. Showing, switching and closing go by the recorded
    // kind, because the current site or model may have changed by then.
    m_nOpenSetupKind = kind;
    m_nOpenSetupSite = site;
    return TRUE;
}

void CChildView::ShowSetupLibrary() {
    const auto& ulmen = m_app.GetSetupEntries().ulmen;
    if (m_nOpenSetupKind == SETUP_KIND_EX2555 && ulmen.show) ulmen.show();
}

// A non-zero pageOnly passes the switch to the library but leaves the remembered m_nRemotePage
// alone. The result is 1 even when no library is open or its entry did not bind.
int CChildView::SwitchRemotePage(int page, int pageOnly) {
    if (!pageOnly) m_nRemotePage = page;
    const SetupEntryPoints& entries = m_app.GetSetupEntries();
    // The four switch entries take and return the same words.
    PFN_DLL_QuorraSwitch switchPage = nullptr;
    switch (m_nOpenSetupKind) {
    case SETUP_KIND_FIRST: switchPage = entries.quorra.switchPage; break;
    case SETUP_KIND_TINDRA: switchPage = entries.tindra.switchPage; break;
    case SETUP_KIND_EX2555: switchPage = entries.ulmen.switchPage; break;
    case SETUP_KIND_MEMORY: switchPage = entries.sallow.switchPage; break;
    default: break;
    }
    if (switchPage) switchPage(page, pageOnly);
    return 1;
}

win::BOOL CChildView::CloseSetupLibrary() {
    const int kind = m_nOpenSetupKind;
    const int site = m_nOpenSetupSite;
    if (kind == SETUP_KIND_NONE) return FALSE;
    // The open state is cleared before the message box and the destroy entries run, so a close
    // re-entered from them finds SETUP_KIND_NONE and returns FALSE, and OnSetupPreviewChannel no
    // longer posts to the page window. The locals keep the values needed below.
    m_nOpenSetupKind = SETUP_KIND_NONE;
    m_nOpenSetupSite = -1;
    m_hSetupWnd = 0;
    const int connected = m_store.GetConnectState(site) != 0 ? 1 : 0;
    const SetupEntryPoints& entries = m_app.GetSetupEntries();
    if (kind == SETUP_KIND_MEMORY) {
        if (!entries.sallow.destroy) return FALSE;
        std::vector<uint8_t> block(kQdSetupDataSize, 0);
        // A non-zero result is what sends the block: it is handed to the facade first, then
        // uploaded to the site the page was opened for, which need not be the current one. On zero
        // the block is dropped and the close still returns TRUE.
        if (entries.sallow.destroy(block.data(), connected) && m_pFacade) {
            m_pFacade->PutQdSetupBlock(site, block.data());
            m_pFacade->UploadQdSetup(site);
        }
        return TRUE;
    }
    if (!connected) ui::MessageBox(this, ToQString(m_main.GetText(u"MESSAGE", u"ID_MSG_DISCONN", u"")), QString());
    if (kind == SETUP_KIND_EX2555) {
        if (!entries.ulmen.destroy) return FALSE;
        const int32_t result = entries.ulmen.destroy(connected);
        // Just these two results are kept in the member; any other stores 0. A failed write alone
        // makes this branch return FALSE once destroy has run.
        m_nSetupUploadCount = result == SETUP_DELETE_SETUP_CFG || result == SETUP_DELETE_SETUP_AND_IPCAM ? result : 0;
        return result != SETUP_DELETE_WRITE_FAILED;
    }
    const BaseSetupEntries& base = kind == SETUP_KIND_FIRST ? entries.quorra : entries.tindra;
    return base.destroy && base.destroy(connected) ? TRUE : FALSE;
}

void CChildView::OnSetupPreviewChannel(uint32_t cameraMask) {
    const int site = m_store.GetCurrentSite();
    if (!m_store.GetSiteInfo(site) || !m_pFacade) return;
    if (cameraMask == 0) {
        m_pFacade->RequestLiveVideoMask(site, 0);
        return;
    }
    const int cameras = std::min(m_store.GetCameraCount(site), MAX_CAMERAS);
    int camera = 0;
    // Turns a single-bit mask into a camera index: 0x4 gives 2. A mask with several bits, such as
    // 0x6, or a bit beyond the site's cameras matches nothing and leaves camera 0, while the
    // request below still carries the full mask.
    for (int c = 0; c < cameras; ++c) {
        if ((1u << c) == cameraMask) {
            camera = c;
            break;
        }
    }
    m_pFacade->RequestLiveVideoMask(site, cameraMask);
    if (m_pViewFrame) m_pViewFrame->ResetSetupMemory();
    m_main.SetSetupPreviewChannel(camera);
    // The page expects the picture of a camera it asks for; only a camera
    // known to give none is reported at once (its video coming back is
    // reported by the receive side).
    bool noVideo = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        if (const SITE_INFO* info = m_store.GetSiteInfo(site)) noVideo = info->Camera[camera].byCameraOff != 0;
    }
    if (const win::HWND frame = m_hSetupWnd.load(); noVideo && frame)
        win::PostMessage(frame, WM_SETUP_PREVIEW_READY, static_cast<win::WPARAM>(camera), SETUP_PREVIEW_NO_VIDEO);
}

}  // namespace orvik
