#pragma once
// The left panel in a view over one site of a simulated recorder that runs
// in the same process, reached through the real TK client; the receive
// side's replies reach the panel's search pages through the reply router,
// and month records the page whose calendar waits for one, as the central
// view routes them. The panel tests and panel-demo use it. GUI thread.
//
//   clienthost::CPanelOnRecorder bench(scenario);
//   bench.Open(view, &error);   // logs in, makes the panel, search mode
//   bench.panel.m_wndTabSearch.ClickTab(1);
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tk_reply_table.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/search_reply_router.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "platform/ui/gui_thread.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/client_host/recording_panel_host.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace clienthost {

// The view's part in month records: the first search page whose calendar
// waits gets it, on the GUI thread.
class CMonthRoutingViewHost : public CRecordingViewHost {
public:
    std::function<orvik::CTabDlg*()> panel;
    void DispatchMonthInfo(const tagMonthInfo& month) override {
        CRecordingViewHost::DispatchMonthInfo(month);
        ui::RunOnGuiThread([this, month] {
            orvik::CTabDlg* p = panel ? panel() : nullptr;
            if (!p) return;
            orvik::ISearchDatePage* const pages[] = {p->GetEventTab(), p->GetAtmposTab(), p->GetLogTab(),
                                                     p->GetSmartTab()};
            for (orvik::ISearchDatePage* page : pages)
                if (page && page->IsCalendarBusy()) return page->OnMonthInfo(month);
        });
    }
};

class CPanelOnRecorder {
public:
    // The scenario's port is replaced by a free one; the site's user level
    // and model index are set after the log-in.
    explicit CPanelOnRecorder(tk_recorder::TkScenario s, int userLevel = 3, int model = 5)
        : recorder(Prepare(std::move(s))),
          started(recorder.Start(&startError)),
          siteAdded(AddSite()),
          router([this]() -> orvik::CTabDlg* { return panel.IsWindow() ? &panel : nullptr; }),
          control(store, flags, std::make_unique<CRecordingQdClient>(),
                  orvik::ServerControlHosts{.view = &viewHost, .tabs = &router}),
          host(store, control),
          m_level(userLevel),
          m_model(model) {
        viewHost.panel = [this]() -> orvik::CTabDlg* { return panel.IsWindow() ? &panel : nullptr; };
    }
    ~CPanelOnRecorder() {
        control.GetTkClient().StopNetwork();
        recorder.Stop();
    }
    CPanelOnRecorder(const CPanelOnRecorder&) = delete;
    CPanelOnRecorder& operator=(const CPanelOnRecorder&) = delete;

    // Logs in to site 0, makes the panel in `view` for a panel height and
    // enters search mode; false with a reason.
    bool Open(ui::CWnd& view, int height, std::string* error) {
        if (!started) return Fail(error, "the recorder did not start: " + startError);
        flags.m_hView = host.view.GetSafeHwnd();
        // The log-in ends at "110"; the start-up chain is left out.
        control.GetTkClient().GetReplyTable().Set(orvik::TK_LOGIN_ACCEPTED, [](const orvik::TK_REPLY& r) {
            r.owner->GetSiteStore().SetLoginStage(r.site, orvik::LOGIN_DONE);
        });
        control.StartNetwork();
        if (control.Login("admin", "", 0, 3) != 1) return Fail(error, "the log-in failed");
        store.SetConnectState(0, 3);
        store.SetCurrentSite(0);
        store.SetUserLevel(0, m_level);
        orvik::SITE_INFO* info = store.GetSiteInfo(0);
        info->Device.dwModelIndex = static_cast<uint32_t>(m_model);
        // The IP-channel bit decides the smart-search kind of a model-3 recorder.
        info->Device.dwCapability |= recorder.Scenario().capabilities & orvik::CAP_IP_CHANNELS;
        info->Device.wChannelCount = static_cast<uint16_t>(recorder.Scenario().cameras);
        info->byStatus[0] = recorder.Scenario().LittleEndian() ? 1 : 0;
        for (int c = 0; c < recorder.Scenario().cameras; ++c) {
            std::snprintf(info->Camera[c].szName, sizeof info->Camera[c].szName, "CAM %d", c + 1);
            store.GetTileMap().AssignCameraToTile(c, c, 0);
        }
        host.currentSite = 0;
        host.mainMode = orvik::MAIN_MODE_SEARCH;
        if (!panel.Create(orvik::IDD_TAB_DIALOG, &view)) return Fail(error, "the panel could not be made");
        panel.ResizePanels(height, 0);
        recorder.ClearReceived();
        return true;
    }

    orvik::CTabEventDlgEx& Event() { return *dynamic_cast<orvik::CTabEventDlgEx*>(panel.GetPage(orvik::TAB_EVENT)); }
    orvik::CTabBookMarkDlg& Bookmark() {
        return *dynamic_cast<orvik::CTabBookMarkDlg*>(panel.GetPage(orvik::TAB_BOOKMARK));
    }
    orvik::CTabLogDlgEx& Log() { return *dynamic_cast<orvik::CTabLogDlgEx*>(panel.GetPage(orvik::TAB_LOG)); }
    orvik::CTabAtmposDlgEx& AtmPos() {
        return *dynamic_cast<orvik::CTabAtmposDlgEx*>(panel.GetPage(orvik::TAB_ATMPOS));
    }
    orvik::CTabSmartDlgEx& Smart() { return *dynamic_cast<orvik::CTabSmartDlgEx*>(panel.GetPage(orvik::TAB_SMART)); }

    tk_recorder::CTkRecorder recorder;
    std::string startError;
    bool started;
    orvik::CFrameFlags flags;
    orvik::CSiteInfo store;
    bool siteAdded;
    CMonthRoutingViewHost viewHost;
    orvik::CSearchReplyRouter router;
    orvik::CServerControl control;
    CRecordingPanelHost host;
    orvik::CTabDlg panel{host};

private:
    static tk_recorder::TkScenario Prepare(tk_recorder::TkScenario s) {
        s.port = 0;
        s.quiet = true;
        s.ignore.insert("221");  // no live pictures: the panel plays nothing
        return s;
    }
    static bool Fail(std::string* error, const std::string& why) {
        if (error) *error = why;
        return false;
    }
    bool AddSite() {
        orvik::CONNECT_ENTRY e{};
        const std::u16string name = u"Demo recorder";
        std::memcpy(e.szName, name.data(), name.size() * sizeof(char16_t));
        std::strncpy(e.szAddress, "127.0.0.1", sizeof e.szAddress - 1);
        std::snprintf(e.szPort, sizeof e.szPort, "%d", recorder.Port());
        store.GetConnectList().push_back(e);
        store.MergeSiteList();
        return true;
    }

    int m_level;
    int m_model;
};

}  // namespace clienthost
