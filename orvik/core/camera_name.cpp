/*
 * Turns a camera's fixed-size name field into UTF-16, with the encoding chosen once per site from
 * its device capabilities.
 */
#include "orvik/core/camera_name.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/win/text_codec.h"

namespace orvik {

std::u16string DecodeCameraName(const char (&name)[32], bool utf8) {
    // The length is bounded because a name that fills all 32 bytes has no terminator.
    const std::string_view bytes(name, strnlen(name, sizeof name));
    return utf8 ? win::Utf8ToUtf16(bytes) : win::AnsiToUtf16(bytes);
}

bool HasUtf8CameraNames(const SITE_INFO& site) { return (site.Device.dwCapability & CAP_STATUS_SEEN) != 0; }

std::u16string SiteCameraName(const SITE_INFO& site, int camera) {
    if (camera < 0 || camera >= static_cast<int>(std::size(site.Camera))) return {};
    return DecodeCameraName(site.Camera[camera].szName, HasUtf8CameraNames(site));
}

}  // namespace orvik
