// panel-demo [--screenshots DIR]: the left panel of the main view over a
// simulated recorder in the same process, with scripted events, bookmarks,
// protected ranges and ATM/POS texts on 10 March 2024 and four PTZ
// cameras. With --screenshots it opens the PTZ page of the live container
// and writes DIR/panel_live_ptz.png (the panel beside the page's pad) and
// DIR/panel_search.png (the search container), then searches on the event,
// bookmark, ATM/POS and smart pages and writes DIR/panel_search_event.png,
// DIR/panel_search_bookmark.png, DIR/panel_search_atmpos.png (a text's
// detail shown) and DIR/panel_search_smart.png, then searches the system log
// on the log page and writes
// DIR/panel_live_log.png and DIR/log_export.png (its export dialog), then
// writes two backup sets (recorder stores) under demo-backup/ of the working
// folder, opens the first through the backup list (DIR/backup_list.png, and
// DIR/backup_set.png: the set dialog of Edit) and shows its tree in backup
// playback (DIR/panel_backup_tree.png), then ends.
// Run it in a working folder prepared from data/ (scripts/run panel-demo).
#include "common/command_line/help_option.h"
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <functional>
#include <string>

#include "orvik/core/view_messages.h"
#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/b_search_info_setup.h"
#include "orvik/panels/backup_db.h"
#include "orvik/panels/bs_worker.h"
#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/log_export.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/panels/tab_tree_dlg.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "testing/client_host/panel_on_recorder.h"
#include "testing/store/store_writer.h"
#include "testing/support/screenshots_option.h"

namespace {

constexpr uint32_t kNoon = 1710072000;  // 2024-03-10 12:00 UTC

tk_recorder::TkScenario DemoScenario() {
    tk_recorder::TkScenario s;
    s.cameras = 4;
    s.searchPageSize = 12;
    for (uint32_t i = 0; i < 16; ++i) s.events.push_back({kNoon + 95 * i, 0, i % 4, i % 3 == 0 ? 2u : 1u});
    for (uint32_t i = 0; i < 6; ++i) s.bookmarks.push_back({kNoon + 600 * i, 1u << (i % 4)});
    for (uint32_t i = 0; i < 4; ++i)
        s.protectedRanges.push_back({kNoon + 3600 * i, 0, kNoon + 3600 * i + 900, 0, i + 1});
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

// A record time in the date fields' local time, so that the searches find
// the records whatever the computer's zone.
win::SYSTEMTIME Local(uint32_t time) {
    win::SYSTEMTIME t{};
    orvik::RecordTimeToSystemTime(time, &t);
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
    events.GetDateRange().SetRange(Local(kNoon - 3600), Local(kNoon + 3 * 3600));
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
    atm.GetDateRange().SetRange(Local(kNoon - 3600), Local(kNoon + 3 * 3600));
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
    // Ten minutes from noon UTC.
    smart.GetDateRange().SetRange(Local(kNoon), Local(kNoon + 600));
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
    log.GetDateRange().SetRange(Local(kNoon - 2 * 3600), Local(kNoon + 2 * 3600));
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

// The site tree of the tree tabs: a plain tree with the recorder's site.
class DemoSiteTree : public orvik::ISiteTree {
public:
    ui::CTreeCtrl& GetTreeCtrl() override { return tree; }
    void InitImageList() override {}
    void SelectTileItem(int) override {}
    ui::CTreeCtrl tree;
};

// A recorder store with ten minutes of one camera at noon.
bool WriteDemoStore(const std::string& root, const std::string& model) {
    store_writer::Scene s;
    s.model = model;
    store_writer::Box box;
    box.fileNumber = 1;
    box.frames = store_writer::Run(kNoon, 20, 500000, {0});
    s.continuous.ring = {box};
    s.hasEvent = true;
    s.event.ring = {box};
    store_writer::TimeTables tables;
    tables.Mark(0, kNoon, kNoon + 600, 0);
    return store_writer::WriteStore({root}, s) && tables.Write(root, false);
}

// Two backup sets in backup.ini; the list dialog is grabbed and the first
// set opened, then the tree tab shows its tree in backup playback.
bool BackupAndGrab(clienthost::CPanelOnRecorder& bench, ui::CWnd& view, const QDir& shots) {
    const std::string discA = QDir::current().absoluteFilePath("demo-backup/disc-a").toStdString();
    const std::string discB = QDir::current().absoluteFilePath("demo-backup/disc-b").toStdString();
    if (!WriteDemoStore(discA, "TK9881D") || !WriteDemoStore(discB, "TPS4815")) return false;
    const std::u16string ini = u"[backup]\r\nnumber=2\r\nname1=Shop floor\r\npath1=" + win::Utf8ToUtf16(discA) +
                               u"\r\nname2=Car park\r\npath2=" + win::Utf8ToUtf16(discB) + u"\r\n";
    if (!win::ReplaceProfileFile("backup.ini", std::string("\xFF\xFE", 2) + win::Utf16ToLeBytes(ini))) return false;

    orvik::BswPorts ports;
    ports.host = &bench.host;
    orvik::CBSWorker worker(bench.control.GetTkClient(), ports);
    if (!worker.CreateThread()) return false;
    bench.host.backupWorker = &worker;
    orvik::CTabDlg& panel = bench.panel;
    orvik::CBackupDB backup(bench.host);
    // The frame's part of the mode change: the view mode and the tree tab.
    bench.host.onSwitchMode = [&](int mode) {
        bench.store.GetTileMap().SetViewMode(mode == orvik::MAIN_MODE_BACKUP ? 3 : 1, 0);
        panel.GetSearchTreeTab()->SendMessage(orvik::WM_TREETAB_SET_MODE, static_cast<ui::WPARAM>(mode), 0);
    };
    ui::CTestModalService dialogs;
    bool grabbed = false;
    bool setGrabbed = false;
    dialogs.onDialog = [&](ui::CDialog& dialog) {
        dialog.ShowWindow(ui::SW_SHOW);
        QApplication::processEvents();
        if (dialog.GetTemplateId() == orvik::CBSearchInfoSetup::IDD) {
            // The set dialog of Edit, grabbed and cancelled.
            setGrabbed = ui::Grab(dialog.m_hWnd, shots.filePath("backup_set.png"));
            return int(ui::IDCANCEL);
        }
        auto& list = static_cast<orvik::CBSearchInfoList&>(dialog);
        list.GetGrid().SelectionSet(0);
        Click(list, orvik::CBSearchInfoList::IDC_EDIT);
        QApplication::processEvents();
        grabbed = ui::Grab(dialog.m_hWnd, shots.filePath("backup_list.png"));
        Click(list, ui::IDOK);
        return int(ui::IDCANCEL);
    };
    panel.m_wndTabSearch.ClickTab(0);
    backup.OpenBackupSet();
    bool ok = grabbed && setGrabbed && backup.GetState() == orvik::CBackupDB::STATE_OPEN;
    if (ok) {
        // The frame shows the search container in backup playback.
        panel.ResizePanels(760, 0);
        panel.m_wndTabLive.ShowWindow(ui::SW_HIDE);
        panel.m_wndTabSearch.ShowWindow(ui::SW_SHOW);
        panel.m_wndTabSearch.ClickTab(0);
        auto& tab = dynamic_cast<orvik::CTabTreeDlg&>(*panel.GetSearchTreeTab());
        tab.GetBackupTree().SelectItem(tab.GetBackupTree().FindChannelItem(bench.store.GetBackupSiteIndex(), 2));
        QApplication::processEvents();
        ok = ui::Grab(view.m_hWnd, shots.filePath("panel_backup_tree.png"));
    }
    orvik::LeaveBackupMode(bench.host);
    backup.CloseDB();
    bench.host.onSwitchMode = nullptr;
    bench.host.backupWorker = nullptr;
    worker.QuitAndJoin(10000);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, "usage: panel-demo [--screenshots DIR]\n")) return 0;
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
        DemoSiteTree liveTree, searchTree;
        bench.panel.SetPage(orvik::TAB_LIVE_TREE, std::make_unique<orvik::CTabTreeDlg>(bench.host, liveTree));
        bench.panel.SetPage(orvik::TAB_SEARCH_TREE, std::make_unique<orvik::CTabTreeDlg>(bench.host, searchTree));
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
            bool ok =
                panel.m_wndTabLive.PageSelectionGet() == 1 && ui::Grab(view.m_hWnd, dir.filePath("panel_live_ptz.png"));
            bench.host.mainMode = orvik::MAIN_MODE_SEARCH;
            panel.ResizePanels(760, 0);
            QApplication::processEvents();
            ok = ok && ui::Grab(view.m_hWnd, dir.filePath("panel_search.png"));
            ok = ok && SearchAndGrab(bench, view, dir);
            ok = ok && LogAndGrab(bench, view, dir);
            ok = ok && BackupAndGrab(bench, view, dir);
            if (!ok) {
                std::fprintf(stderr, "panel-demo: the screenshots could not be written\n");
                rc = 1;
            }
        }
    }
    return rc;
}
