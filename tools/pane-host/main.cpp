// pane-host [--screenshots DIR]
// Runs the playback control pane on its own, as the main program's central
// view would: a synthetic play table (a day of coloured minutes with a
// repeated daylight-saving hour on channel 0), a camera that plays, the
// month records the calendar asks for, and a log of every message on
// standard output. With --screenshots the host opens the calendar, writes
// pane.png, calendar.png and screen.png into DIR and ends; without it the
// pane stays until its window is closed.
#include "common/command_line/help_option.h"
#include "libs/playback/playback.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/wnd_widget.h"
#include "platform/win/win_time.h"
#include "testing/lib_host/lib_host_window.h"
#include "testing/lib_host/message_log.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Control ids of the pane that the host presses.
constexpr win::WORD kDateButton = 3203;
constexpr win::WORD kCalendarClose = 1030;
constexpr int kPaneWidth = 726;
constexpr int kPaneHeight = 128;

lib_host::CMessageLog::Names PaneMessageNames() {
    return {
        {WM_PANE_SET_TIME, "WM_PANE_SET_TIME"},
        {WM_PANE_CREATED, "WM_PANE_CREATED"},
        {WM_PANE_DATE_CHANGED, "WM_PANE_DATE_CHANGED"},
        {WM_PANE_MONTH_REQUEST, "WM_PANE_MONTH_REQUEST"},
        {WM_PANE_COMMAND, "WM_PANE_COMMAND"},
        {WM_PANE_REFRESH, "WM_PANE_REFRESH"},
        {WM_PANE_ENABLE_STATE, "WM_PANE_ENABLE_STATE"},
        {WM_PANE_TILE_STATE, "WM_PANE_TILE_STATE"},
        {WM_PANE_SPLIT, "WM_PANE_SPLIT"},
        {WM_PANE_MONTH_INFO, "WM_PANE_MONTH_INFO"},
        {WM_PANE_SET_TIME_INDICATOR, "WM_PANE_SET_TIME_INDICATOR"},
        {WM_PANE_RESET_PLAY_STATE, "WM_PANE_RESET_PLAY_STATE"},
        {WM_PANE_CAMERA_INFO, "WM_PANE_CAMERA_INFO"},
        {WM_PANE_SET_SEARCH_KIND, "WM_PANE_SET_SEARCH_KIND"},
        {WM_PANE_SET_DATE, "WM_PANE_SET_DATE"},
        {WM_PANE_SET_MODE, "WM_PANE_SET_MODE"},
        {WM_PANE_PAGE_INFO, "WM_PANE_PAGE_INFO"},
        {WM_PANE_SMART_DONE, "WM_PANE_SMART_DONE"},
        {WM_PANE_SET_TOGGLE1, "WM_PANE_SET_TOGGLE1"},
        {WM_PANE_SET_TOGGLE2, "WM_PANE_SET_TOGGLE2"},
        {WM_PANE_SET_PLAY_BUTTON, "WM_PANE_SET_PLAY_BUTTON"},
        {WM_PANE_BUSY, "WM_PANE_BUSY"},
    };
}

int32_t LocalSeconds(const win::SYSTEMTIME& local) {
    win::FILETIME wall{}, utc{};
    win::SystemTimeToFileTime(&local, &wall);
    win::LocalFileTimeToFileTime(&wall, &utc);
    return static_cast<int32_t>(win::FileTimeToUnixSeconds(utc));
}

void Mark(CHANNEL_PLAY_INFO& c, int fromMinute, int toMinute, uint8_t flags) {
    for (int m = fromMinute; m < toMinute && m < PLAY_MINUTES_PER_DAY; ++m) c.minuteFlags[m] |= flags;
}

// A day of each kind of recording, and the hour 02:00 that the end of
// daylight time repeats, with an event in its second run.
void FillTable(CHANNEL_PLAY_BLOCK& block, const win::SYSTEMTIME& day) {
    std::memset(&block, 0, sizeof(block));
    for (int channel = 0; channel < 4; ++channel) {
        CHANNEL_PLAY_INFO& c = block.table.channel[channel];
        Mark(c, 0, 360, 0x02);
        Mark(c, 360, 570, 0x08);
        Mark(c, 570 + channel * 10, 640, 0x04);
        Mark(c, 720, 780, 0x10);
        Mark(c, 840, 930, 0x08 | 0x20);
        Mark(c, 1080, 1260, 0x02);
        Mark(c, 1300, 1320, 0x04 | 0x20);
        c.hasRepeatHour = 1;
        c.repeatHour = 102;
        for (int m = 0; m < 60; ++m) c.repeatFlags[m] = m >= 20 && m < 40 ? 0x04 : 0x02;
        win::SYSTEMTIME first = day;
        first.wHour = 0;
        first.wMinute = 0;
        first.wSecond = 5;
        win::SYSTEMTIME last = day;
        last.wHour = 21;
        last.wMinute = 59;
        last.wSecond = 30;
        c.firstTime = LocalSeconds(first);
        c.lastTime = LocalSeconds(last);
        c.hasData = 1;
    }
    block.table.count = 4;
}

// Recorded days of any month: all but every third day.
tagMonthInfo RecordedDays() {
    tagMonthInfo info{};
    for (int d = 1; d <= 31; ++d) info.day[d] = d % 3 != 0 ? 1 : 0;
    return info;
}

bool SaveWindow(win::HWND hwnd, const QString& path) { return ui::Grab(hwnd, path) != 0; }

bool SaveScreen(const QString& path) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: pane-host [--screenshots DIR]\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    ui::InitGuiThread();
    const QStringList args = app.arguments();
    QString shots;
    if (args.size() == 3 && args[1] == "--screenshots") {
        shots = args[2];
        if (!QDir().mkpath(shots)) {
            std::fprintf(stderr, "pane-host: cannot make %s\n", qPrintable(shots));
            return 1;
        }
    } else if (args.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    win::SYSTEMTIME day;
    win::GetLocalTime(&day);
    day.wHour = 10;
    day.wMinute = 30;
    day.wSecond = 0;
    day.wMilliseconds = 0;
    auto block = std::make_unique<CHANNEL_PLAY_BLOCK>();
    FillTable(*block, day);

    lib_host::CLibHostWindow host("Playback pane host", kPaneWidth + 20, kPaneHeight + 20,
                                  win::RECT{10, 10, 10 + kPaneWidth, 10 + kPaneHeight});
    if (!host.Open()) {
        std::fprintf(stderr, "pane-host: no host window\n");
        return 1;
    }
    host.MoveTo(200, 260);  // room above and left for the calendar

    lib_host::CMessageLog log(PaneMessageNames(), stdout);
    win::HWND pane = 0;
    tagPaneCameraInfo camera{};
    const char16_t site[] = u"Depot North";
    std::memcpy(camera.siteName, site, sizeof(site));
    camera.camera = 0;
    camera.channel = 0;
    camera.connection = 2;
    camera.siteType = 5;
    camera.covert = 0;
    camera.audioChannel = 1;

    log.onMessage = [&](win::UINT msg, win::WPARAM, win::LPARAM lParam) -> win::LRESULT {
        if (msg == WM_PANE_CREATED) {
            pane = static_cast<win::HWND>(lParam);
            log.PostLogged(pane, WM_PANE_SPLIT, 1, 0);
            log.PostLogged(pane, WM_PANE_CAMERA_INFO, reinterpret_cast<win::WPARAM>(&camera), 0);
            log.PostLogged(pane, WM_PANE_TILE_STATE, 0, 0);
            log.PostLogged(pane, WM_PANE_PAGE_INFO, 1, 16);
        } else if (msg == WM_PANE_MONTH_REQUEST) {
            block->monthInfo = RecordedDays();
            log.PostLogged(pane, WM_PANE_MONTH_INFO, 0, 0);
        }
        return 0;
    };

    if (!DLL_CreateControlPane(tagPaneCreateInfo{win::RECT{0, 0, kPaneWidth, kPaneHeight}, host.Area().GetSafeHwnd(),
                                                 log.GetSafeHwnd(), &block->table, 1033})) {
        std::fprintf(stderr, "pane-host: the pane was not created\n");
        return 1;
    }
    DLL_SetFrameTime(day);

    int rc = 0;
    if (!shots.isEmpty()) {
        const QDir dir(shots);
        // Once the pane shows its data: a picture of the pane, then a click on
        // the Date button, whose calendar runs modally; inside it the
        // pictures of the calendar and the screen are taken, and its Close
        // button ends it and the run.
        QTimer::singleShot(500, [&] {
            if (!SaveWindow(host.GetSafeHwnd(), dir.filePath("pane.png"))) rc = 1;
            QTimer::singleShot(700, [&] {
                QWidget* popup = QApplication::activeModalWidget();
                ui::CWnd* calendar = popup ? ui::WindowOfWidget(popup) : nullptr;
                if (!calendar) {
                    std::fprintf(stderr, "pane-host: the calendar did not open\n");
                    rc = 1;
                } else {
                    if (!SaveWindow(calendar->GetSafeHwnd(), dir.filePath("calendar.png"))) rc = 1;
                    if (!SaveScreen(dir.filePath("screen.png"))) rc = 1;
                    log.Note("closing the calendar");
                    calendar->PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kCalendarClose, ui::BN_CLICKED), 0);
                }
                QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
            });
            win::PostMessage(pane, ui::WM_COMMAND, ui::MAKEWPARAM(kDateButton, ui::BN_CLICKED), 0);
        });
    }
    const int result = app.exec();
    DLL_DeleteControlPane();
    ui::ShutdownGuiThread();
    return rc ? rc : result;
}
