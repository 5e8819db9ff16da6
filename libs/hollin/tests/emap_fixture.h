/*
 * Opens a complete e-map window for a test. The constructor writes the panel pictures, hands the
 * dialog its tree and memory name, and only then creates and shows it. A test adds maps through
 * AddMap, with icons made by Icon, and reads the outcome from the canvases' visibility and from
 * the messages the host recorded. File names are relative, so everything depends on the working
 * folder being set up first.
 */
#pragma once
// An e-map window on a host that records what it is posted, in a working
// folder of its own: a site tree of one site ("Lobby", site index 3, 24
// cameras "Cam 01".., 16 sensors "Sensor In 01".., sensor n showing camera
// n + 1), floor-plan pictures and the panel pictures in Image/.
#include "libs/hollin/hollin_manager_dialog.h"
#include "libs/hollin/hollin_tree.h"

#include "testing/support/recording_target.h"
#include "testing/support/scoped_export_root.h"
#include "testing/support/temp_folder.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <memory>

namespace hollin_test {

// Differs from the site's position in its group, which is 0, so code that mixes up index and
// position does not pass by luck.
constexpr int kSite = 3;

inline std::unique_ptr<_tagHollinTreeInfo> MakeTree() {
    auto tree = std::make_unique<_tagHollinTreeInfo>();
    tree->dwGroupCount = 1;
    HOLLIN_GROUP_ENTRY& group = tree->Group[0];
    std::u16string none = u"None";
    // No terminator is copied; the tree starts zero-filled, and the zeros after the text end it.
    std::copy(none.begin(), none.end(), group.szName);
    group.dwSiteCount = 1;
    HOLLIN_SITE_ENTRY& site = group.Site[0];
    std::u16string name = u"Lobby";
    std::copy(name.begin(), name.end(), site.szName);
    site.nSite = kSite;
    site.dwShown = 1;
    site.dwCameraCount = HOLLIN_CAMERAS_USED;
    site.dwSensorCount = HOLLIN_SENSORS_USED;
    for (int c = 0; c < HOLLIN_CAMERAS_USED; ++c) {
        // Titles count from 1 while dwCamera counts from 0: the first entry is "Cam 01" with
        // number 0.
        std::snprintf(site.Camera[c].szTitle, sizeof site.Camera[c].szTitle, "Cam %02d", c + 1);
        site.Camera[c].dwCamera = static_cast<uint32_t>(c);
        site.Camera[c].dwSite = kSite;
    }
    for (int s = 0; s < HOLLIN_SENSORS_USED; ++s) {
        std::snprintf(site.Sensor[s].szName, sizeof site.Sensor[s].szName, "Sensor In %02d", s + 1);
        site.Sensor[s].dwSensor = static_cast<uint32_t>(s);
        site.Sensor[s].dwSite = kSite;
        // Counts from 1, unlike dwSensor: the first sensor (s = 0) stores 2, meaning "Cam 02".
        site.Sensor[s].dwShowCamera = static_cast<uint32_t>(s + 2);
    }
    return tree;
}

// The index counts from 0 and goes into the camera or the sensor number according to the kind; the
// name shows it plus 1, as in MakeTree, so index 4 gives "Cam 05".
inline std::unique_ptr<hollin::S_HOLLIN_ICON> Icon(uint16_t kind, uint32_t index, int x, int y) {
    auto icon = std::make_unique<hollin::S_HOLLIN_ICON>();
    icon->wKind = kind;
    (kind == hollin::HOLLIN_KIND_CAMERA ? icon->dwCamera : icon->dwSensor) = index;
    char name[32];
    std::snprintf(name, sizeof name, kind == hollin::HOLLIN_KIND_CAMERA ? "Cam %02u" : "Sensor In %02u", index + 1);
    icon->strName = QString::fromLatin1(name).toStdU16String();
    icon->strSite = u"Lobby";
    icon->dwSite = kSite;
    icon->nX = x;
    icon->nY = y;
    icon->dwPlaced = 1;
    icon->byOwned = 1;
    return icon;
}

// Members are destroyed in reverse order, so the working folder, declared first, outlasts the host
// and the dialog that use it.
struct EmapFixture {
    testutil::WorkingFolder work;
    testutil::ScopedExportRoot exportRoot{work / "export"};
    testutil::RecordingTarget host;
    std::unique_ptr<hollin::CHollinManagerDialog> emap;

    explicit EmapFixture(const std::string& memoryName = "HollinMemMapUnused") {
        QDir().mkpath("Image");
        for (const auto& [name, colour] :
             {std::pair{"logo.bmp", QColor(20, 40, 160)}, std::pair{"Loss.bmp", QColor(160, 20, 20)},
              std::pair{"NoSignal.bmp", QColor(90, 90, 90)}}) {
            QImage panel(320, 240, QImage::Format_RGB32);
            panel.fill(colour);
            panel.save(QString("Image/") + name, "BMP");
        }
        emap = std::make_unique<hollin::CHollinManagerDialog>(host.GetSafeHwnd(), u"");
        // Tree and memory name are set before Create, so they are in place when the window is
        // built.
        emap->SetHollinTreeInfo(MakeTree());
        emap->SetLiveMemoryName(memoryName);
        emap->Create(hollin::CHollinManagerDialog::IDD);
        emap->SetHollinGroupBoxWidth(140);
        emap->ShowWindow(ui::SW_SHOW);
    }
    ~EmapFixture() {
        // Closed and destroyed here in the body, while the host whose handle the dialog was given
        // still exists.
        emap->CloseWindow();
        emap.reset();
    }

    // A plan picture written as a file of the working folder.
    std::u16string Picture(const QString& name, QColor ground) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(ground);
        // Only a name ending in lower-case ".jpg" is written as JPEG; any other becomes a BMP
        // whatever its extension.
        image.save(name, name.endsWith(".jpg") ? "JPG" : "BMP");
        return QDir::current().absoluteFilePath(name).toStdU16String();
    }
    // A map of a 400 x 300 editor canvas joins the list and shows on `canvas`.
    hollin::S_HOLLIN_INFO& AddMap(const std::u16string& name, std::vector<std::unique_ptr<hollin::S_HOLLIN_ICON>> icons,
                                  int canvas) {
        auto map = std::make_unique<hollin::S_HOLLIN_INFO>();
        map->strName = name;
        map->strType = u"bmp";
        map->strPath = Picture(QString::fromStdU16String(name) + ".bmp", QColor(230, 226, 214));
        map->dwCanvasWidth = 400;
        map->dwCanvasHeight = 300;
        map->icons = std::move(icons);
        // Marks each icon's camera or sensor as mapped in the dialog's tree, so that tree and map
        // agree. The site is looked up by kSite and not by the icon's own dwSite.
        for (auto& icon : map->icons)
            if (HOLLIN_SITE_ENTRY* site = hollin::FindLastSiteByIndex(*emap->GetTree(), kSite))
                hollin::SetEntryMapped(*site, icon->wKind,
                                       icon->wKind == hollin::HOLLIN_KIND_CAMERA ? icon->dwCamera : icon->dwSensor, 1);
        // The local pointer is empty after the move, so the map is reached through the list from
        // here on.
        emap->Maps().push_back(std::move(map));
        const int position = static_cast<int>(emap->Maps().size()) - 1;
        emap->AddLoadedMap(*emap->Maps().back(), position);
        // A negative canvas leaves the map in the list without showing it.
        if (canvas >= 0) emap->AttachLayoutToMultiView(canvas, position);
        // Refers to the map object and not to its slot in the list, so it stays valid when further
        // maps are added.
        return *emap->Maps().back();
    }
    // In screen coordinates, since that is what GetWindowRect gives.
    ui::POINT CanvasCentre(int canvas) {
        ui::RECT r{};
        emap->Canvas(canvas).GetWindowRect(&r);
        return ui::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::vector<int> ShownCanvases() {
        std::vector<int> shown;
        for (int i = 0; i < hollin::kCanvasCount; ++i)
            if (emap->Canvas(i).IsWindowVisible()) shown.push_back(i);
        return shown;
    }
    // The camera numbers of the first `count` WM_HOLLIN_SHOW_CHANNEL posts.
    std::vector<int> ShownChannels(size_t count) {
        // The result of the wait is not checked, and the list is not cut at `count`: too few posts
        // give a shorter list and extra ones a longer, so a test should compare the whole list.
        host.WaitFor(hollin::WM_HOLLIN_SHOW_CHANNEL, count);
        std::vector<int> out;
        for (const auto& m : host.Of(hollin::WM_HOLLIN_SHOW_CHANNEL)) out.push_back(static_cast<int>(m.wParam));
        return out;
    }
    // Allocated with new and not freed here, so whoever receives the pointer has to take
    // ownership.
    static S_HOLLIN_EVENT* Event(int site, uint32_t value) { return new S_HOLLIN_EVENT{site, 1700000000, value}; }
};

}  // namespace hollin_test
