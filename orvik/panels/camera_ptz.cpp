/*
 * Answers both PTZ questions through one lookup of the camera's record, so a missing site or an
 * invalid camera number reads as no PTZ.
 */
#include "orvik/panels/camera_ptz.h"

#include "orvik/core/site_info.h"
#include "orvik/panels/panel_host.h"

namespace orvik {

namespace {
const CAMERA_INFO* FindCamera(CSiteInfo& store, int site, int camera) {
    // Must come before the indexing below: -1 or MAX_CAMERAS gives null here instead of an address
    // outside Camera.
    if (camera < 0 || camera >= MAX_CAMERAS) return nullptr;
    const SITE_INFO* record = store.GetSiteInfo(site);
    return record ? &record->Camera[camera] : nullptr;
}
}  // namespace

bool SiteCameraHasPtz(CSiteInfo& store, int site, int camera) {
    const CAMERA_INFO* info = FindCamera(store, site, camera);
    return info && CameraHasPtzByte(*info);
}

bool CameraHasUsablePtz(IPanelHost& host) {
    const CAMERA_INFO* info = FindCamera(host.GetSiteStore(), host.GetCurrentSite(), host.GetCurrentCamera());
    return info && CameraHasPtzByte(*info) && info->byCovert == 0;
}

}  // namespace orvik
