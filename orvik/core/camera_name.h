#pragma once
// The text of a camera's name as the recorder sent it: 32 bytes, read up to
// the first NUL or the end of the field; UTF-8 when the site's device
// information says so (capability bit 0x40), else single-byte text in the
// system code page (platform/win's ANSI code page). The site tree, the
// tiles' on-screen display and the printed picture all read names here.
// Invalid sequences show as replacement characters.
#include <string>

#include "orvik/core/site_records.h"

namespace orvik {

std::u16string DecodeCameraName(const char (&name)[32], bool utf8);
// The camera of the site; empty for a camera index outside the record.
std::u16string SiteCameraName(const SITE_INFO& site, int camera);
// Whether the site's camera names are UTF-8.
bool HasUtf8CameraNames(const SITE_INFO& site);

}  // namespace orvik
