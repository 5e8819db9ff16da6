#pragma once
// The e-map's maps as held in memory: a map (its name, picture path and
// type, the size of the editor canvas its icon positions refer to, its
// icons and its thumbnail) and an icon placed on it. The fields are those
// of the configuration file's records; the icon's window is held apart
// from them (the file keeps only whether the icon was placed).
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class CWnd;
}

namespace hollin {

constexpr int kMaxMaps = 16;
constexpr int kCanvasCount = 16;
// Characters of the texts' arrays.
constexpr size_t kMapNameChars = 260;
constexpr size_t kMapPathChars = 260;
constexpr size_t kMapTypeChars = 4;
constexpr size_t kIconNameChars = 32;
constexpr size_t kIconSiteChars = 32;

constexpr uint16_t HOLLIN_KIND_NONE = 0;
constexpr uint16_t HOLLIN_KIND_CAMERA = 1;
constexpr uint16_t HOLLIN_KIND_SENSOR = 2;

struct S_HOLLIN_ICON {
    std::u16string strName;  // the camera title, or "Sensor In" and the two-digit number
    std::u16string strSite;  // the name of the site it belongs to
    int32_t nX = 0;          // top-left corner in editor-canvas pixels at zoom 1.0
    int32_t nY = 0;
    uint32_t dwPlaced = 0;  // non-zero: the icon has a window on its map
    double dX = 0;          // drawing coordinates (for pictures the same as nX, nY)
    double dY = 0;
    float fZoom = 1.0f;   // editor zoom when it was placed
    uint8_t byOwned = 0;  // 1 in a map's list, 0 for an editor tree entry
    uint16_t wKind = HOLLIN_KIND_NONE;
    uint32_t dwCamera = 0;  // 0-based, cameras
    uint32_t dwSensor = 0;  // 0-based, sensors
    uint32_t dwSite = 0;    // index in the host's site store
    uint32_t dwGroup = 0;   // index of the site's group in the site tree
    uint8_t byMapped = 0;   // 1 when placed

    // Not stored: the icon's window on the canvas that shows the map.
    ui::CWnd* pWnd = nullptr;
};

struct S_HOLLIN_INFO {
    std::u16string strName;
    std::u16string strPath;  // full path of the picture on this machine
    std::u16string strType;  // "bmp" or "jpg" ("dxf" is read too)
    // The editor canvas the icon positions refer to, kept per map.
    uint32_t dwCanvasWidth = 0;
    uint32_t dwCanvasHeight = 0;
    std::vector<std::unique_ptr<S_HOLLIN_ICON>> icons;
    QImage thumbnail;  // null: none yet
};

using HollinMapList = std::vector<std::unique_ptr<S_HOLLIN_INFO>>;

// The division of the view, the selected layout canvas and, for each of
// the 16 layout canvases, the position of its map in the map list.
struct HOLLIN_LAYOUT {
    uint32_t dwDivision = 1;
    int32_t nSelected = -1;
    std::array<int32_t, kCanvasCount> positions = [] {
        std::array<int32_t, kCanvasCount> a{};
        a.fill(-1);
        return a;
    }();
};

}  // namespace hollin
