#pragma once
// Whether a camera can be driven from the PTZ page.
#include "orvik/core/site_records.h"

namespace orvik {

class CSiteInfo;
class IPanelHost;

// The site exists, the camera is 0..23 and has PTZ.
bool SiteCameraHasPtz(CSiteInfo& store, int site, int camera);

// The frame's current site and camera: a record, a camera, PTZ and no
// covert flag. The panel refuses the PTZ page otherwise.
bool CameraHasUsablePtz(IPanelHost& host);

}  // namespace orvik
