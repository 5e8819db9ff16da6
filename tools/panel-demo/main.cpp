// panel-demo [--screenshots DIR]: the left panel of the main view on a fake
// host, with one site whose first cameras have PTZ. With --screenshots it
// opens the PTZ page of the live container and writes DIR/panel_live_ptz.png
// (the panel beside the page's pad) and DIR/panel_search.png (the search
// container), then ends. Run it in a working folder prepared from data/
// (scripts/run panel-demo).
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/client_host/recording_panel_host.h"

namespace {

// One site of model index 5 (pad kind 2) with four PTZ cameras, camera 0 in
// tile 0, selected.
void FillDemoSite(orvik::CSiteInfo& store) {
    orvik::CONNECT_ENTRY entry{};
    const std::u16string name = u"Demo recorder";
    std::memcpy(entry.szName, name.data(), name.size() * sizeof(char16_t));
    std::strncpy(entry.szAddress, "127.0.0.1", sizeof entry.szAddress - 1);
    std::strncpy(entry.szPort, "9001", sizeof entry.szPort - 1);
    store.GetConnectList().push_back(entry);
    store.MergeSiteList();
    orvik::SITE_INFO* info = store.GetSiteInfo(0);
    info->Device.dwModelIndex = 5;
    info->Device.wChannelCount = 16;
    for (int c = 0; c < 4; ++c) {
        std::snprintf(info->Camera[c].szName, sizeof info->Camera[c].szName, "PTZ %d", c + 1);
        info->Camera[c].bySecondDisplay = 1;
    }
    store.GetTileMap().AssignCameraToTile(0, 0, 0);
    store.GetTileMap().SelectTile(0);
}

// The view the panel lives in.
class DemoView : public ui::CDialog {
public:
    DemoView() : ui::CDialog(101) { SetInitialSize(300, 760); }
};

}  // namespace

int main(int argc, char** argv) {
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("panel-demo");
    ui::InitGuiThread();
    QString shots;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshots" && i + 1 < args.size()) {
            shots = args[++i];
        } else {
            std::fprintf(stderr, "usage: panel-demo [--screenshots DIR]\n");
            return 2;
        }
    }
    int rc = 0;
    {
        orvik::CSiteInfo store;
        FillDemoSite(store);
        orvik::CFrameFlags flags;
        orvik::CServerControl control(store, flags, std::make_unique<clienthost::CRecordingQdClient>());
        clienthost::CRecordingPanelHost host(store, control);
        host.texts.m_strFileName = u"Language\\English.ini";
        host.currentSite = 0;
        host.currentCamera = 0;
        DemoView view;
        orvik::CTabDlg panel(host);
        if (!view.Create(101, nullptr) || !panel.Create(orvik::IDD_TAB_DIALOG, &view)) {
            std::fprintf(stderr, "panel-demo: the panel could not be made\n");
            return 1;
        }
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
            bool ok = panel.m_wndTabLive.PageSelectionGet() == 1 &&
                      ui::Grab(view.m_hWnd, QDir(shots).filePath("panel_live_ptz.png"));
            host.mainMode = orvik::MAIN_MODE_SEARCH;
            panel.ResizePanels(760, 0);
            QApplication::processEvents();
            ok = ok && ui::Grab(view.m_hWnd, QDir(shots).filePath("panel_search.png"));
            if (!ok) {
                std::fprintf(stderr, "panel-demo: the screenshots could not be written\n");
                rc = 1;
            }
        }
    }
    return rc;
}
