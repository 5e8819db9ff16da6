// emap-host [--screenshot FILE] [--seconds N]
// Shows the e-map window as the main program's view hosts it, in the
// working folder: four floor plans (two bitmaps, two JPEGs) with camera and
// sensor icons are written there with the configuration that names them,
// the window gets a site tree of two sites, and once it has announced
// itself the host posts a motion, an alarm-input and a video-loss event.
// Each WM_HOLLIN_SHOW_CHANNEL starts a moving test picture in
// "HollinMemMap". Every message the window posts is printed. With
// --screenshot the host window is written as PNG after N seconds (default
// 3) and the program ends; without it, it runs until the window is closed.
#include "common/command_line/help_option.h"
#include "common/setup_entry/setup_messages.h"
#include "libs/hollin/hollin_config_file.h"
#include "libs/hollin/hollin_manager.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/shared_memory.h"
#include "testing/lib_host/host_frame.h"
#include "testing/lib_host/host_tool_options.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Command number that main posts as WM_COMMAND once the e-map window has announced itself.
constexpr win::UINT kFourDivisions = 2002;
constexpr int kWidth = 1180;
constexpr int kHeight = 760;
constexpr int kListWidth = 140;
// Size of the pictures CLiveFeed writes into the shared memory, at three bytes a pixel: 352 * 288
// * 3 = 304128 bytes after the header.
constexpr int kPictureWidth = 352;
constexpr int kPictureHeight = 288;

// Copies at most N - 1 characters and then writes the terminator, so a name that is too long is
// cut, not refused. With N = 16 a name of 20 characters keeps its first 15, and to[15] is 0.
template <size_t N>
void CopyName(char16_t (&to)[N], const std::u16string& from) {
    const size_t n = std::min(from.size(), N - 1);
    std::copy_n(from.begin(), n, to);
    to[n] = 0;
}

// Two sites: "Lobby" (site 0) outside any group, "Warehouse" (site 1) in
// the group "East wing"; eight cameras and four sensors each.
std::unique_ptr<_tagHollinTreeInfo> MakeTree() {
    // Each group holds exactly one site, so the loop index g serves as group index and as site
    // number. WriteMaps relies on this when it writes the same number into dwSite and dwGroup of
    // an icon.
    auto tree = std::make_unique<_tagHollinTreeInfo>();
    tree->dwGroupCount = 2;
    const char16_t* groups[] = {u"None", u"East wing"};
    const char16_t* sites[] = {u"Lobby", u"Warehouse"};
    const char* titles[2][8] = {
        {"Front door", "Reception", "Lifts", "Stairs", "Cafe", "Corridor", "Office", "Back door"},
        {"Dock 1", "Dock 2", "Racks", "Gate", "Yard", "Office", "Loading", "Roof"}};
    for (int g = 0; g < 2; ++g) {
        HOLLIN_GROUP_ENTRY& group = tree->Group[g];
        CopyName(group.szName, groups[g]);
        group.dwSiteCount = 1;
        HOLLIN_SITE_ENTRY& site = group.Site[0];
        CopyName(site.szName, sites[g]);
        site.nSite = g;
        site.dwShown = 1;
        site.dwCameraCount = 8;
        site.dwSensorCount = 4;
        for (int c = 0; c < 8; ++c) {
            std::snprintf(site.Camera[c].szTitle, sizeof site.Camera[c].szTitle, "%s", titles[g][c]);
            site.Camera[c].dwCamera = static_cast<uint32_t>(c);
            site.Camera[c].dwSite = static_cast<uint32_t>(g);
            site.Camera[c].dwGroup = static_cast<uint32_t>(g);
        }
        for (int s = 0; s < 4; ++s) {
            // The printed number starts at 1 while dwSensor starts at 0: sensor 0 is "Sensor In
            // 01". WriteMaps builds its icon names by the same rule, so both places must change
            // together.
            std::snprintf(site.Sensor[s].szName, sizeof site.Sensor[s].szName, "Sensor In %02d", s + 1);
            site.Sensor[s].dwSensor = static_cast<uint32_t>(s);
            site.Sensor[s].dwSite = static_cast<uint32_t>(g);
            site.Sensor[s].dwGroup = static_cast<uint32_t>(g);
            // Counts from 1, unlike dwSensor and dwCamera: sensor 0 gets 1 and sensor 3 gets 4.
            site.Sensor[s].dwShowCamera = static_cast<uint32_t>(s + 1);
        }
    }
    return tree;
}

// A floor plan of 640 x 480: rooms, a corridor and doors.
QImage FloorPlan(QColor ground, int variant) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 60, 70), 6));
    p.drawRect(12, 12, 616, 456);
    p.drawLine(12, 300, 628, 300);
    for (int i = 1; i <= 2 + variant; ++i)
        p.drawLine(i * 616 / (3 + variant) + 12, 12, i * 616 / (3 + variant) + 12, 300);
    // Doors are gaps made by drawing over the corridor wall in the ground colour. The pen is 8
    // wide against the wall's 6, so no edge of the wall shows through, and this must come after
    // the walls. The first door runs from x = 50 to 90.
    p.setPen(QPen(ground, 8));
    for (int i = 0; i < 3 + variant; ++i)
        p.drawLine(i * 616 / (3 + variant) + 50, 300, i * 616 / (3 + variant) + 90, 300);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 190, 120));
    p.drawEllipse(QPoint(500, 400), 50, 40);
    return image;
}

// One icon on a plan. The index is the camera or sensor number within the plan's site, counted
// from 0, and kind decides which of the two it is.
struct PlanIcon {
    uint16_t kind;
    uint32_t index;
    int x, y;
};

// The pictures and the configuration naming them, with the map list in
// four divisions on canvases 0 to 3.
bool WriteMaps() {
    struct Plan {
        const char16_t* name;
        const char* file;
        const char* format;
        QColor ground;
        int site;
        std::vector<PlanIcon> icons;
    };
    const Plan plans[] = {
        {u"Lobby ground floor",
         "emap-lobby.bmp",
         "BMP",
         QColor(236, 232, 220),
         0,
         {{hollin::HOLLIN_KIND_CAMERA, 0, 40, 40},
          {hollin::HOLLIN_KIND_CAMERA, 1, 220, 60},
          {hollin::HOLLIN_KIND_SENSOR, 0, 300, 220}}},
        {u"Lobby first floor",
         "emap-lobby-1.jpg",
         "JPG",
         QColor(220, 228, 236),
         0,
         {{hollin::HOLLIN_KIND_CAMERA, 2, 80, 200}, {hollin::HOLLIN_KIND_CAMERA, 3, 330, 90}}},
        {u"Warehouse",
         "emap-warehouse.bmp",
         "BMP",
         QColor(228, 236, 220),
         1,
         {{hollin::HOLLIN_KIND_CAMERA, 0, 60, 60},
          {hollin::HOLLIN_KIND_SENSOR, 1, 250, 160},
          {hollin::HOLLIN_KIND_CAMERA, 4, 330, 230}}},
        {u"Yard", "emap-yard.jpg", "JPG", QColor(236, 226, 226), 1, {{hollin::HOLLIN_KIND_CAMERA, 4, 200, 130}}},
    };
    const char16_t* siteNames[] = {u"Lobby", u"Warehouse"};
    hollin::HollinMapList maps;
    for (int i = 0; i < 4; ++i) {
        const Plan& plan = plans[i];
        // The format is passed explicitly, so it picks the encoder, not the file's extension.
        // Plans 0 and 2 get three upper rooms, plans 1 and 3 get four.
        if (!FloorPlan(plan.ground, i % 2).save(plan.file, plan.format)) return false;
        auto map = std::make_unique<hollin::S_HOLLIN_INFO>();
        map->strName = plan.name;
        // The path is made absolute from the current folder, the one the relative save above has
        // just written to.
        map->strPath = QDir::current().absoluteFilePath(plan.file).toStdU16String();
        map->strType = QString(plan.format).toLower().toStdU16String();
        // The same 4:3 shape as the 640 x 480 picture, only smaller. The icon positions in the
        // table stay inside 400 x 300; the farthest are x = 330 and y = 230.
        map->dwCanvasWidth = 400;
        map->dwCanvasHeight = 300;
        for (const PlanIcon& p : plan.icons) {
            auto icon = std::make_unique<hollin::S_HOLLIN_ICON>();
            // The kind selects which number is filled in: a camera icon sets dwCamera and leaves
            // dwSensor at its initial value, a sensor icon does the reverse.
            icon->wKind = p.kind;
            (p.kind == hollin::HOLLIN_KIND_CAMERA ? icon->dwCamera : icon->dwSensor) = p.index;
            icon->strSite = siteNames[plan.site];
            icon->dwSite = static_cast<uint32_t>(plan.site);
            icon->dwGroup = static_cast<uint32_t>(plan.site);
            icon->strName = p.kind == hollin::HOLLIN_KIND_CAMERA
                                ? u"Camera"
                                : QString::asprintf("Sensor In %02u", p.index + 1).toStdU16String();
            // Both pairs of coordinates start out equal, so the icon has one position whichever
            // pair is read.
            icon->nX = p.x;
            icon->nY = p.y;
            icon->dX = p.x;
            icon->dY = p.y;
            icon->dwPlaced = 1;
            icon->byOwned = 1;
            icon->byMapped = 1;
            map->icons.push_back(std::move(icon));
        }
        maps.push_back(std::move(map));
    }
    // Load requires a host to report to. Nothing is to be shown at this point, so its three
    // callbacks do nothing.
    struct NoHost : hollin::IHollinConfigHost {
        void AddLoadedMap(hollin::S_HOLLIN_INFO&, int) override {}
        void AttachLayoutToMultiView(int, int) override {}
        void ApplyLoadedLayout(uint32_t, int) override {}
    } noHost;
    // The file of an earlier run is removed before Load, so that its settings do not carry over
    // into the new one. Load gets the separate list "none", which keeps the maps built above out
    // of its reach; Save then writes those.
    QFile::remove(hollin::CHollinConfigFile::kFileName);
    hollin::CHollinConfigFile file;
    hollin::HollinMapList none;
    hollin::CHollinSettings settings;
    // The tree is only lent to Load. This copy ends with the function; main makes another for the
    // window.
    auto tree = MakeTree();
    file.Load(tree.get(), noHost, none, settings);
    settings.UpdateOperationTime(4);  // 10 s of blinking
    hollin::HOLLIN_LAYOUT layout;
    layout.dwDivision = 4;
    for (int i = 0; i < 4; ++i) layout.positions[static_cast<size_t>(i)] = i;
    return file.Save(maps, settings, layout) != 0;
}

// The live picture the host feeds: colour bars that move, and a clock.
class CLiveFeed {
public:
    bool Open() {
        m_hMemory = win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0,
                                           static_cast<win::DWORD>(kSharedFrameMemorySize), kHollinMemMapName);
        if (!m_hMemory) return false;
        // A length of 0 maps the whole section.
        m_pView = static_cast<uint8_t*>(win::MapViewOfFile(m_hMemory, win::FILE_MAP_ALL_ACCESS, 0, 0, 0));
        return m_pView != nullptr;
    }
    // The view is released before the handle of its mapping. Either may be null after a failed
    // Open, hence the two tests.
    ~CLiveFeed() {
        if (m_pView) win::UnmapViewOfFile(m_pView);
        if (m_hMemory) win::CloseHandle(m_hMemory);
    }
    void Switch(int camera) {
        m_nCamera = camera;
        // Clearing the header withdraws the previous camera's picture at once; the next Tick
        // writes a full header again. With camera 0 or below no Tick follows up, so the header
        // stays zero.
        if (m_pView) std::memset(m_pView, 0, sizeof(tagSharedFrameHeader));
    }
    void Tick() {
        if (!m_pView || m_nCamera <= 0) return;
        ++m_nFrame;
        QImage picture(kPictureWidth, kPictureHeight, QImage::Format_BGR888);
        QPainter p(&picture);
        const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
        // 352 / 7 gives bars 50 wide. An eighth bar is drawn because one may be partly off the
        // edge, and it repeats the first one's colour. Positions wrap at 402 and are shifted left
        // by 50: bar 7 starts at 300 in frame 0 and reaches -50 in frame 13, where it comes in
        // again from the left. The camera number shifts the colours, so camera 1 begins with
        // yellow.
        const int w = kPictureWidth / 7;
        for (int i = 0; i < 8; ++i)
            p.fillRect(((i * w + m_nFrame * 4) % (kPictureWidth + w)) - w, 0, w, kPictureHeight,
                       bars[(i + m_nCamera) % 7]);
        p.setPen(Qt::black);
        p.setFont(QFont("DejaVu Sans", 18, QFont::Bold));
        p.drawText(QRect(0, kPictureHeight - 60, kPictureWidth, 30), Qt::AlignCenter,
                   QString("camera %1  frame %2").arg(m_nCamera).arg(m_nFrame));
        // Painting has to be finished before the pixels are read out below.
        p.end();
        // The header is filled in after the pixels, so after a Switch it stays zero until the
        // first picture has been copied. The height is stored as -288 while the rows lie top row
        // first.
        auto* head = reinterpret_cast<tagSharedFrameHeader*>(m_pView);
        // Copied row by row because QImage pads its rows to a multiple of 4 bytes and the shared
        // picture has no padding. At 352 pixels both come to 1056 bytes, but another width could
        // differ.
        for (int y = 0; y < kPictureHeight; ++y)
            std::memcpy(m_pView + sizeof *head + static_cast<size_t>(y) * kPictureWidth * 3, picture.constScanLine(y),
                        kPictureWidth * 3);
        *head = tagSharedFrameHeader{kPictureWidth * kPictureHeight * 3, kPictureWidth, -kPictureHeight, 0};
    }

private:
    win::HANDLE m_hMemory = nullptr;
    uint8_t* m_pView = nullptr;
    int m_nCamera = 0;
    int m_nFrame = 0;
};

// The event is made on the heap because PostMessage returns before the window has read it. The
// pointer travels in wParam, and this side keeps none to free it by.
void PostEvent(win::HWND emap, win::UINT msg, int site, uint32_t value) {
    win::PostMessage(
        emap, msg,
        reinterpret_cast<win::WPARAM>(new S_HOLLIN_EVENT{site, static_cast<int32_t>(std::time(nullptr)), value}), 0);
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: emap-host [--screenshot FILE] [--seconds N]\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    // Line buffering makes each printed message appear at once even when the output goes to a pipe
    // or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    libhost::HostToolOptions options;
    // The shared parser also knows a language option, which this tool does not take, so it is
    // answered with the usage text. Wrong arguments end with 2, later failures with 1.
    if (!libhost::ParseHostToolOptions(app.arguments(), &options) || !options.language.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ui::InitGuiThread();
    int rc = 0;
    if (!WriteMaps()) {
        std::fprintf(stderr, "emap-host: cannot write the maps into the working folder\n");
        ui::ShutdownGuiThread();
        return 1;
    }
    {
        // The enclosing braces end the lives of the feed, the frame and the e-map before
        // ShutdownGuiThread is called below them.
        CLiveFeed feed;
        if (!feed.Open()) std::fprintf(stderr, "emap-host: no HollinMemMap; the live panel stays empty\n");
        libhost::CHostFrame frame;
        frame.printMessages = true;
        if (!frame.Create("E-map host", kWidth, kHeight)) {
            std::fprintf(stderr, "emap-host: cannot make the host window\n");
            ui::ShutdownGuiThread();
            return 1;
        }
        ui::CWnd* container = frame.AddContainer(win::RECT{0, 0, kWidth, kHeight});
        frame.ShowWindow(ui::SW_SHOW);
        CHollinManager emap(&frame, u"Language\\English.ini");
        bool closed = false;
        // Set before emap.Create, so that the window's announcement of itself is not missed. The
        // handler uses feed and closed by reference.
        frame.onMessage = [&](const libhost::CHostFrame::Message& m) -> win::LRESULT {
            if (m.msg == hollin::WM_HOLLIN_CREATED) {
                const win::HWND window = static_cast<win::HWND>(m.wParam);
                // Posted messages keep their order, so the window changes to four divisions before
                // it gets the first event.
                win::PostMessage(window, ui::WM_COMMAND, kFourDivisions, 0);
                // Motion and video loss pass a single shifted bit, the alarm input a plain 1. Bits
                // 0 and 1 for site 0 and bit 4 for site 1 match numbers of cameras that WriteMaps
                // places on those sites' plans.
                PostEvent(window, WM_HOLLIN_EVENT_MOTION, 0, 1u << 0);
                PostEvent(window, WM_HOLLIN_ALARM_IN, 1, 1);
                PostEvent(window, WM_HOLLIN_VIDEO_LOSS, 1, 1u << 4);
                PostEvent(window, WM_HOLLIN_EVENT_MOTION, 0, 1u << 1);
            } else if (m.msg == hollin::WM_HOLLIN_SHOW_CHANNEL) {
                feed.Switch(static_cast<int>(m.wParam));
            } else if (m.msg == hollin::WM_HOLLIN_CLOSED) {
                closed = true;
                QCoreApplication::exit(0);
            }
            return 0;
        };
        // The tree is handed over before Create, so the window has its sites from the start.
        emap.SetHollinTreeInfo(MakeTree());
        if (!container || !emap.Create(IDD_HOLLIN, container)) {
            std::fprintf(stderr, "emap-host: the e-map window was not created\n");
            ui::ShutdownGuiThread();
            return 1;
        }
        emap.SetHollinGroupBoxWidth(kListWidth);
        QTimer feedTimer;
        QObject::connect(&feedTimer, &QTimer::timeout, [&] { feed.Tick(); });
        // Ten pictures a second. The timer fires inside app.exec on this thread, and Tick returns
        // at once while no camera is chosen.
        feedTimer.start(100);
        if (!options.screenshot.isEmpty()) {
            // The time counts from here, after the window has been created; 3 seconds become 3000
            // ms. A failed grab only sets rc, so the loop still ends and the normal clean-up runs.
            QTimer::singleShot(options.seconds * 1000, [&] {
                if (!ui::Grab(frame.GetSafeHwnd(), options.screenshot)) {
                    std::fprintf(stderr, "emap-host: cannot write %s\n", qPrintable(options.screenshot));
                    rc = 1;
                }
                QCoreApplication::exit(0);
            });
        }
        app.exec();
        (void)closed;
        // The e-map window is destroyed while its parent frame and the message handler still
        // exist.
        emap.DestroyWindow();
    }
    ui::ShutdownGuiThread();
    return rc;
}
