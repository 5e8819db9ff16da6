// panel-demo [--screenshots DIR]: the left panel of the main view over a
// simulated recorder in the same process, with scripted events, bookmarks,
// protected ranges and ATM/POS texts on 10 March 2024 and four PTZ
// cameras. With --screenshots it opens the PTZ page of the live container
// and writes DIR/panel_live_ptz.png (the panel beside the page's pad) and
// DIR/panel_search.png (the search container), then searches on the event,
// bookmark, ATM/POS and smart pages and writes DIR/panel_search_event.png,
// DIR/panel_search_bookmark.png, DIR/panel_search_atmpos.png (a text's
// detail shown) and DIR/panel_search_smart.png, then searches the system log on the log page and writes
// DIR/panel_live_log.png and DIR/log_export.png (its export dialog), then
// ends. Run it in a working folder prepared from data/
// (scripts/run panel-demo).
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <functional>
#include <string>

#include "orvik/panels/log_export.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/panel_on_recorder.h"
#include "testing/support/screenshots_option.h"

namespace {

constexpr uint32_t kNoon = 1710072000;  // 2024-03-10 12:00 UTC

tk_recorder::TkScenario DemoScenario() {
    tk_recorder::TkScenario s;
    s.cameras = 4;
    s.searchPageSize = 12;
    for (uint32_t i = 0; i < 16; ++i) s.events.push_back({kNoon + 95 * i, 0, i % 4, i % 3 == 0 ? 2u : 1u});
    for (uint32_t i = 0; i < 6; ++i) s.bookmarks.push_back({kNoon + 600 * i, 1u << (i % 4)});
    for (uint32_t i = 0; i < 4; ++i) s.protectedRanges.push_back({kNoon + 3600 * i, 0, kNoon + 3600 * i + 900, 0, i + 1});
    const char* const items[] = {"COFFEE 2.50\r\nTOTAL 2.50", "WITHDRAWAL 200.00\r\nCARD ****1234",
                                 "SANDWICH 4.20\r\nWATER 1.10\r\nTOTAL 5.30", "BALANCE ENQUIRY"};
    for (uint32_t i = 0; i < 10; ++i) s.atmPos.push_back({kNoon + 240 * i, 0, i % 4, items[i % 4]});
    for (uint32_t i = 0; i < 9; ++i) s.smartHits.push_back(kNoon + 47 + 61 * i);
    // Power on, a log-on, a configuration change, a backup, a video loss and a disk added.
    const uint32_t codes[] = {0x00010000, 0x01050A13, 0x030C0000, 0x04040100, 0x09110002, 0x08160601};
    const char* const details[] = {"", "admin", "by admin", "CH 1-4", "", "bay 2"};
    for (uint32_t i = 0; i < 14; ++i) s.logs.push_back({codes[i % 6], kNoon - 7200 + 410 * i, details[i % 6]});
    return s;
}

win::SYSTEMTIME At(int hour, int minute, int second = 0) {
    win::SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 10;
    t.wHour = static_cast<win::WORD>(hour);
    t.wMinute = static_cast<win::WORD>(minute);
    t.wSecond = static_cast<win::WORD>(second);
    return t;
}

// The view the panel lives in.
class DemoView : public ui::CDialog {
public:
    DemoView() : ui::CDialog(101) { SetInitialSize(300, 760); }
};

void Click(ui::CWnd& page, ui::UINT id) {
    page.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED), 0);
}

bool Until(const std::function<bool()>& done) { return win::PumpWaitFor(done, 10000) != 0; }

// The search pages with their results, each grabbed into `shots`.
bool SearchAndGrab(clienthost::CPanelOnRecorder& bench, ui::CWnd& view, const QDir& shots) {
    orvik::CTabDlg& panel = bench.panel;
    panel.m_wndTabSearch.ClickTab(1);
    orvik::CTabEventDlgEx& events = bench.Event();
    events.GetDateRange().SetRange(At(11, 0), At(23, 59, 59));
    Click(events, orvik::IDC_EVENT_SEARCH);
    bool ok = Until([&] { return events.GetShownRows() == 12; }) &&
              ui::Grab(view.m_hWnd, shots.filePath("panel_search_event.png"));

    panel.m_wndTabSearch.ClickTab(2);
    orvik::CTabBookMarkDlg& bookmarks = bench.Bookmark();
    Click(bookmarks, orvik::IDC_BOOKMARK_SEARCH);
    ok = ok && Until([&] { return bookmarks.GetList().RowCountGet() == 6; }) &&
         ui::Grab(view.m_hWnd, shots.filePath("panel_search_bookmark.png"));

    panel.m_wndTabSearch.ClickTab(4);
    orvik::CTabAtmposDlgEx& atm = bench.AtmPos();
    atm.GetDateRange().SetRange(At(11, 0), At(23, 59, 59));
    Click(atm, orvik::IDC_ATMPOS_SEARCH);
    ok = ok && Until([&] { return atm.GetShownRows() == 10; });
    if (ok) {
        atm.GetList().SelectionSet(2);
        atm.SendMessage(WM_GRID_LIST_CLICK, 0, 0);
        ok = Until([&] { return !atm.GetDetailEdit().GetWindowText().isEmpty(); });
    }
    QApplication::processEvents();
    ok = ok && ui::Grab(view.m_hWnd, shots.filePath("panel_search_atmpos.png"));

    panel.m_wndTabSearch.ClickTab(3);
    orvik::CTabSmartDlgEx& smart = bench.Smart();
    // Ten minutes from noon UTC, in the fields' local time.
    win::SYSTEMTIME from{}, to{};
    orvik::RecordTimeToSystemTime(kNoon, &from);
    orvik::RecordTimeToSystemTime(kNoon + 600, &to);
    smart.GetDateRange().SetRange(from, to);
    bench.host.SelectWholeSmartArea(1);  // the area the user marks on the picture
    smart.EnterAreaEditState();
    Click(smart, orvik::IDC_SMART_SEARCH);
    ok = ok && Until([&] { return !smart.IsRunning() && smart.GetShownRows() == 9; });
    QApplication::processEvents();
    return ok && ui::Grab(view.m_hWnd, shots.filePath("panel_search_smart.png"));
}

// The log page of the live container with its results, and its export
// dialog, grabbed into `shots`.
bool LogAndGrab(clienthost::CPanelOnRecorder& bench, ui::CWnd& view, const QDir& shots) {
    orvik::CTabDlg& panel = bench.panel;
    bench.host.mainMode = orvik::MAIN_MODE_LIVE;
    panel.ResizePanels(760, 0);
    panel.m_wndTabLive.ClickTab(orvik::TAB_LOG);
    orvik::CTabLogDlgEx& log = bench.Log();
    log.GetDateRange().SetRange(At(0, 0), At(23, 59, 59));
    Click(log, orvik::IDC_LOG_SEARCH);  // the page waits for the recorder's blocks
    bool ok = log.GetRowsOnPage() == 10;
    QApplication::processEvents();
    ok = ok && ui::Grab(view.m_hWnd, shots.filePath("panel_live_log.png"));
    // The export dialog runs modally: it is grabbed while it runs, then cancelled.
    ui::CTestModalService dialogs;
    bool grabbed = false;
    dialogs.onDialog = [&](ui::CDialog& dialog) {
        dialog.ShowWindow(ui::SW_SHOW);
        QApplication::processEvents();
        grabbed = ui::Grab(dialog.m_hWnd, shots.filePath("log_export.png"));
        return int(ui::IDCANCEL);
    };
    Click(log, orvik::IDC_LOG_EXPORT);
    return ok && grabbed;
}

}  // namespace

int main(int argc, char** argv) {
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("panel-demo");
    ui::InitGuiThread();
    QString shots;
    if (!testutil::ParseScreenshotsOption(app.arguments(), "panel-demo", &shots)) return 2;
    int rc = 0;
    {
        clienthost::CPanelOnRecorder bench(DemoScenario());
        bench.host.texts.m_strFileName = u"Language\\English.ini";
        DemoView view;
        std::string error;
        if (!view.Create(101, nullptr) || !bench.Open(view, 760, &error)) {
            std::fprintf(stderr, "panel-demo: the panel could not be made: %s\n", error.c_str());
            return 1;
        }
        // Camera 0 in tile 0, selected, and every camera with PTZ (pad kind 2
        // of model index 5).
        orvik::SITE_INFO* info = bench.store.GetSiteInfo(0);
        for (int c = 0; c < 4; ++c) info->Camera[c].bySecondDisplay = 1;
        bench.store.GetTileMap().SelectTile(0);
        bench.host.currentCamera = 0;
        bench.host.mainMode = orvik::MAIN_MODE_LIVE;
        orvik::CTabDlg& panel = bench.panel;
        panel.ResizePanels(760, 0);
        view.ShowWindow(ui::SW_SHOW);
        panel.m_wndTabLive.ClickTab(1);  // the PTZ page, as a user's click
        if (shots.isEmpty()) {
            rc = app.exec();
        } else {
            if (!QDir().mkpath(shots)) {
                std::fprintf(stderr, "panel-demo: cannot make %s\n", qPrintable(shots));
                return 1;
            }
            QApplication::processEvents();
            const QDir dir(shots);
            bool ok = panel.m_wndTabLive.PageSelectionGet() == 1 &&
                      ui::Grab(view.m_hWnd, dir.filePath("panel_live_ptz.png"));
            bench.host.mainMode = orvik::MAIN_MODE_SEARCH;
            panel.ResizePanels(760, 0);
            QApplication::processEvents();
            ok = ok && ui::Grab(view.m_hWnd, dir.filePath("panel_search.png"));
            ok = ok && SearchAndGrab(bench, view, dir);
            ok = ok && LogAndGrab(bench, view, dir);
            if (!ok) {
                std::fprintf(stderr, "panel-demo: the screenshots could not be written\n");
                rc = 1;
            }
        }
    }
    return rc;
}
