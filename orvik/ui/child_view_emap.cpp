// The central view's hosting of the e-map: opening it over the frame's
// group list, the live picture of the camera it asks for, the alarm-input,
// motion and video-loss notices of the receive workers (they only post) and
// its closing.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "orvik/core/camera_name.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/user_file_notice.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/modal_service.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

// Builds a tree of groups, sites, cameras and sensors, gives it to the e-map object and from then
// on feeds its window with events. Opening, preview and closing change m_pHollin and the preview
// state; the Notify methods check SiteOnHollin and then post a heap-allocated event to
// m_hHollinPost. m_hollinLock keeps the object alive during that check, and the open flag and
// window handle say whether there is a receiver. A preview travels as the tile map's extra live
// request, which is changed before the facade is asked for the site's live video again.
constexpr int kEmapRight = 8;

// Cuts a long name to N - 1 characters so that the terminator fits: 20 characters into an array of
// 16 leave 15 and the zero.
template <size_t N>
void CopyName(char16_t (&to)[N], const std::u16string& from) {
    const size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n * sizeof(char16_t));
    to[n] = 0;
}

// The limit counts bytes, so a UTF-8 title with multi-byte characters keeps fewer than N - 1 of
// them.
template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
    const size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// Returns a one-based camera number, with 0 for no camera: mask 0x0C has bits 2 and 3 set and
// gives 3. Bits from HOLLIN_CAMERAS_USED upwards are ignored.
int LowestCamera(uint32_t mask) {
    for (int c = 0; c < HOLLIN_CAMERAS_USED; ++c)
        if (mask & (1u << c)) return c + 1;
    return 0;
}

}  // namespace

void CChildView::OpenHollin() {
    if (m_pHollin || !m_pViewFrame) return;
    {
        // The workers read this pointer in SiteOnHollin, so its assignment needs the lock.
        std::lock_guard<std::mutex> guard(m_hollinLock);
        m_pHollin = std::make_unique<CHollinManager>(this, m_pViewFrame->GetLanguageFilePath());
    }
    auto tree = std::make_unique<_tagHollinTreeInfo>();
    const std::vector<ViewSiteGroup> groups = m_pViewFrame->GetSiteGroups();
    const std::string sensorLabel = win::Utf16ToAnsi(m_main.GetText(u"EMAP", u"ID_EMAP_SENSOR_IN", u"Sensor In"));
    // The tree has fixed arrays: groups, and below them sites, beyond the limits are left out.
    tree->dwGroupCount = static_cast<uint32_t>(std::min<size_t>(groups.size(), HOLLIN_MAX_GROUPS));
    for (uint32_t g = 0; g < tree->dwGroupCount; ++g) {
        HOLLIN_GROUP_ENTRY& group = tree->Group[g];
        CopyName(group.szName, groups[g].name);
        group.dwSiteCount = static_cast<uint32_t>(std::min<size_t>(groups[g].sites.size(), HOLLIN_MAX_SITES));
        for (uint32_t s = 0; s < group.dwSiteCount; ++s) {
            HOLLIN_SITE_ENTRY& entry = group.Site[s];
            CopyName(entry.szName, groups[g].sites[s]);
            const int site = m_store.FindSiteByName(groups[g].sites[s]);
            entry.nSite = site;
            // The tests run left to right, so the user right is asked only for a known, ready
            // site. A site that fails keeps its name and number in the tree, but gets no dwShown,
            // cameras or sensors.
            const bool shown = m_store.GetSiteInfo(site) && m_store.GetReadyFlag(site) && m_pFacade &&
                               m_pFacade->HasUserRight(site, kEmapRight, 0);
            if (!shown) continue;
            // Held to the end of this site's pass, since info and links point into the store's
            // table while the entries are filled from them.
            std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
            const SITE_INFO* info = m_store.GetSiteInfo(site);
            const SITE_STATUS_BLOCK* links = m_store.GetStatusBlock(site);
            entry.dwShown = 1;
            entry.dwCameraCount =
                static_cast<uint32_t>(std::clamp(m_store.GetCameraCount(site), 0, HOLLIN_CAMERAS_USED));
            entry.dwSensorCount = std::min<uint32_t>(info->Device.byInputCount, HOLLIN_SENSORS_USED);
            for (uint32_t c = 0; c < entry.dwCameraCount; ++c) {
                HOLLIN_CAMERA_ENTRY& camera = entry.Camera[c];
                CopyText(camera.szTitle, win::Utf16ToUtf8(SiteCameraName(*info, static_cast<int>(c))));
                camera.dwCamera = c;
                camera.dwSite = static_cast<uint32_t>(site);
                camera.dwGroup = g;
            }
            for (uint32_t i = 0; i < entry.dwSensorCount; ++i) {
                HOLLIN_SENSOR_ENTRY& sensor = entry.Sensor[i];
                char number[16];
                // Sensor numbers are shown from 01 while dwSensor stays zero-based: i = 0 gives
                // "Sensor In 01" with the default label.
                std::snprintf(number, sizeof number, " %02u", i + 1);
                CopyText(sensor.szName, sensorLabel + number);
                sensor.dwSensor = i;
                sensor.dwSite = static_cast<uint32_t>(site);
                sensor.dwGroup = g;
                // Unlike dwCamera, this number is one-based; 0 means the input has no linked
                // camera, or no link record exists for it.
                sensor.dwShowCamera = links && i < MAX_INPUT_LINKS
                                          ? static_cast<uint32_t>(LowestCamera(links->Links[i].dwCameraMask))
                                          : 0;
            }
        }
    }
    m_pViewFrame->SetEmapFlag(true);
    // Ownership of the tree passes to the e-map here; it must not be used afterwards.
    m_pHollin->SetHollinTreeInfo(std::move(tree));
    if (!m_pHollin->Create(IDD_HOLLIN, this)) {
        // The rest of the program goes on without the e-map.
        OnHollinClosed();
        ui::AfxMessageBox(QString::fromStdU16String(
            m_main.GetText(u"MESSAGE", u"ID_MSG_EMAP_OPEN", u"The e-map could not be opened.")));
        return;
    }
    // The map list keeps the width of the view's left panel, which it
    // stands over; the map view, the event log and the live picture share
    // the rest.
    win::RECT panel{0, 0, CTabDlg::kPanelWidth, 0};
    // Without a panel window the preset kPanelWidth stands.
    if (m_pTabDlg && m_pTabDlg->GetSafeHwnd()) m_pTabDlg->GetClientRect(&panel);
    m_pHollin->SetHollinGroupBoxWidth(panel.right - panel.left);
    // Set only once the window exists: until then SiteOnHollin answers false and the workers post
    // nothing.
    m_bHollinOpen = 1;
    // An e-map file found cut short as the e-map loaded.
    ShowDamagedFileNotices(this, [this](std::u16string_view key, std::u16string_view english) {
        return m_main.GetText(u"MESSAGE", key, english);
    });
}

// The camera is one-based here and zero-based in the request and flags: camera 3 becomes mask 1 <<
// 2 = 4 and index 2. Zero or less ends the preview, and a number above MAX_CAMERAS leaves the
// present one as it is.
void CChildView::OnHollinShowChannel(int camera, int site) {
    if (!m_store.GetSiteInfo(site)) return;
    CTileMap& tiles = m_store.GetTileMap();
    if (camera <= 0) {
        tiles.ClearExtraLiveRequest();
        m_flags.m_bHollinPreview = 0;
        if (m_pFacade) m_pFacade->RequestLiveVideo(site);
        return;
    }
    if (camera > MAX_CAMERAS) return;
    const ExtraLiveRequest extra = tiles.GetExtraLiveRequest();
    // When the preview moves to another site, the old site's live video is requested again after
    // the extra camera is cleared, so that the new request no longer includes it.
    if (extra.active && extra.site != site) {
        tiles.ClearExtraLiveRequest();
        if (m_pFacade) m_pFacade->RequestLiveVideo(extra.site);
    }
    tiles.SetExtraLiveRequest(site, 1u << (camera - 1), camera - 1);
    m_flags.m_nHollinSite = site;
    m_flags.m_nHollinCamera = camera - 1;
    m_flags.m_bHollinKeySeen = 0;
    // Raised after the site, camera and key-seen values that belong to this preview are in place.
    m_flags.m_bHollinPreview = 1;
    if (m_pFacade) m_pFacade->RequestLiveVideo(site);
    // A camera without a picture (its status, as its tile shows it) gets
    // the video-loss picture; its recording mode has nothing to do with it.
    uint8_t status = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        if (const SITE_INFO* info = m_store.GetSiteInfo(site)) status = info->Camera[camera - 1].byCameraOff;
    }
    if (status && m_bHollinOpen.load() && m_hHollinWnd)
        win::PostMessage(m_hHollinWnd, WM_HOLLIN_VIEW_UPDATE, static_cast<win::WPARAM>(camera - 1), 1);
    if (m_pViewFrame) m_pViewFrame->ResetHollinMemory();
}

bool CChildView::SiteOnHollin(int site) const {
    // Read on the receive workers: the object lives until the e-map closes on the GUI thread.
    std::lock_guard<std::mutex> guard(m_hollinLock);
    return m_bHollinOpen.load() && m_pHollin && m_hHollinPost.load() && m_pHollin->IsHollinSite(site) == 1;
}

// The handle is read once, so the test and the post use the same window even if the e-map closes
// in between.
void CChildView::PostHollinEvent(win::UINT msg, int site, uint32_t time, uint32_t value) {
    const win::HWND target = m_hHollinPost.load();
    if (!target) return;
    auto event = std::make_unique<S_HOLLIN_EVENT>(S_HOLLIN_EVENT{site, static_cast<int32_t>(time), value});
    // The e-map frees what it takes; a post that fails leaves it ours.
    if (win::PostMessage(target, msg, reinterpret_cast<win::WPARAM>(event.get()), 0)) event.release();
}

void CChildView::NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value) {
    if (SiteOnHollin(site)) PostHollinEvent(WM_HOLLIN_ALARM_IN, site, time, value);
}

// Reports only bits that went from 0 to 1: with 0x05 before and 0x06 now, rose is 0x02. The new
// bits are stored before the other checks, so changes are followed while the e-map is closed too,
// and a bit already on when it opens is not reported until it drops and rises again.
void CChildView::NotifyHollinBits(win::UINT msg, std::array<std::atomic<uint32_t>, kViewSites>& last, int site,
                                  uint32_t time, uint32_t bits) {
    if (site < 0 || site >= kViewSites) return;
    const uint32_t before = last[static_cast<size_t>(site)].exchange(bits);
    const uint32_t rose = bits & ~before;
    if (rose && m_store.GetReadyFlag(site) && SiteOnHollin(site)) PostHollinEvent(msg, site, time, rose);
}

void CChildView::NotifyHollinMotion(int site, uint32_t time, uint32_t bits) {
    NotifyHollinBits(WM_HOLLIN_EVENT_MOTION, m_dwLastMotion, site, time, bits);
}

void CChildView::NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits) {
    NotifyHollinBits(WM_HOLLIN_VIDEO_LOSS, m_dwLastVideoLoss, site, time, bits);
}

// Also serves as the clean-up of a failed open. The flag and handles are cleared first, so that
// workers stop posting before the window goes; the lock then makes the release wait for a worker
// still inside SiteOnHollin.
void CChildView::OnHollinClosed() {
    m_bHollinOpen = 0;
    m_hHollinPost = 0;
    m_hHollinWnd = 0;
    m_store.GetTileMap().ClearExtraLiveRequest();
    m_flags.m_bHollinPreview = 0;
    if (m_pViewFrame) m_pViewFrame->SetEmapFlag(false);
    if (m_pHollin) m_pHollin->DestroyWindow();
    std::lock_guard<std::mutex> guard(m_hollinLock);
    m_pHollin.reset();
}

}  // namespace orvik
