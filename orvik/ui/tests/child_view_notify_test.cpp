// The central view's notifications and its hosting of the export dialog,
// the e-map and the still print: event codes in order, log-in failures,
// disk notices, favourite call-ups, export starts and chunks, e-map notices,
// and the printed page read back from its PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_thread.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "common/media/frame_pool.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/export_chunk_feeder.h"
#include "orvik/ui/tests/fake_view_frame.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/fake_client_app.h"
#include "testing/client_host/fake_main_window.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/client_host/recording_panel_host.h"
#include "testing/client_host/control_pane_double.h"
#include "testing/client_host/export_dlg_double.h"
#include "testing/client_host/hollin_double.h"
#include "testing/client_host/jaskin_double.h"
#include "orvik/ui/display_wnd.h"
#include "testing/client_host/status_page_double.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace orvik;

// The condition never becomes true, so the queue is pumped for the full 30 ms. Tests call this
// before they look at messages that were posted rather than sent.
void Pump() {
    win::PumpWaitFor([] { return false; }, 30);
}

// The view over a store with a TK site (0) and a QD site (1), a fake frame
// and the recording stand-ins of the hosted libraries.
class ViewNotify : public testing::Test {
protected:
    ViewNotify() : store(nettest::MakeStore({{"127.0.0.1", "1"}, {"10.9.8.1", "9001"}})) {
        store->GetSiteInfo(1)->dwSystemType = 1;
        hosted_doubles::ResetExportDlg();
        hosted_doubles::ResetHollin();
        auto qd = std::make_unique<clienthost::CRecordingQdClient>();
        // The facade is built on the store, and the panel host on both, so this order is fixed.
        // The view receives plain pointers to them, and the destructor therefore destroys the view
        // before it resets the facade.
        facade = std::make_unique<CServerControl>(*store, flags, std::move(qd),
                                                  ServerControlHosts{&viewHost, &windows, &windows, &audio});
        panelHost = std::make_unique<clienthost::CRecordingPanelHost>(*store, *facade);
        ChildViewParts parts{main, app, *store, flags, facade.get(), panelHost.get(), {}};
        parts.viewFrame = &frame;
        view = std::make_unique<CChildView>(std::move(parts));
    }
    void SetUp() override {
        ASSERT_TRUE(view->Create(CChildView::kTemplateId));
        // The update and the pump let whatever creation posted run out before a test begins to
        // count calls.
        view->OnInitialUpdate();
        Pump();
    }
    ~ViewNotify() override {
        view->DestroyWindow();
        view.reset();
        facade.reset();
        hosted_doubles::ControlPane().Reset();
        hosted_doubles::StatusPage().Reset();
    }
    // Site 0 logged in with the level as the current site.
    void Online(int level = 3) {
        store->SetConnectState(0, 3);
        store->SetUserLevel(0, level);
        store->SetCurrentSite(0);
    }
    win::LRESULT Send(win::UINT msg, win::WPARAM w, win::LPARAM l) { return view->SendMessage(msg, w, l); }
    std::vector<QString> Boxes() const {
        std::vector<QString> out;
        for (const auto& b : boxes.boxes) out.push_back(b.text);
        return out;
    }

    // Members are destroyed in reverse order, so the temporary folder and the switch into it,
    // declared first, outlast the store, the facade and the view.
    testutil::TempFolder work{"view-notify"};
    testutil::ScopedWorkingFolder inWork{work.path()};
    ui::CTestModalService boxes;
    std::unique_ptr<CSiteInfo> store;
    CFrameFlags flags;
    testutil::CFakeMainWindow main;
    testutil::CFakeClientApp app;
    testutil::CFakeViewFrame frame;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingAudioLink audio;
    std::unique_ptr<CServerControl> facade;
    std::unique_ptr<clienthost::CRecordingPanelHost> panelHost;
    std::unique_ptr<CChildView> view;
};

// The store holds two sites, so 250 is far out of range. The same code bits sent for site 0 do
// reach the tree, as the next test shows, so the empty list proves that the site is checked first.
TEST_F(ViewNotify, NopAnswersOneAndUnknownSitesAreIgnored) {
    EXPECT_EQ(Send(WM_VIEW_NOP, 0, 0), 1);
    Send(WM_SERVER_EVENT, 0x4000 | 0x80000, 250);
    EXPECT_TRUE(frame.treeOrder.empty());
}

TEST_F(ViewNotify, ServerEventTestsRunInOrder) {
    struct Case {
        uint32_t code;
        std::vector<std::string> tree;
        std::vector<testutil::CFakeViewFrame::TreeUpdate> updates;
        size_t boxes;
    };
    // The second row sets several bits at once and expects the tree calls in the order update,
    // inputs, outputs. It carries 0x10000000 and its update has a true third field; the row with
    // 0x4008 lacks that bit, has false there and 16 in the last field. The last row is a code that
    // must leave the tree alone and open no box.
    const Case cases[] = {
        {0x1001, {"logoff"}, {}, 1},  // then the log-in failure 40
        {0x4000 | 0x10000000 | 0x80000 | 0x100000, {"update", "inputs", "outputs"}, {{0, 0, true, 0}}, 0},
        {0x4008, {"update"}, {{0, 0, false, 16}}, 0},
        {0x100000, {"outputs"}, {}, 0},
        {0x800003, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The recorders are emptied for each row, so a call left over from the row before cannot
        // satisfy the next one.
        frame.treeOrder.clear();
        frame.treeUpdates.clear();
        boxes.boxes.clear();
        Send(WM_SERVER_EVENT, c.code, 0);
        EXPECT_EQ(frame.treeOrder, c.tree);
        EXPECT_EQ(frame.treeUpdates, c.updates);
        EXPECT_EQ(boxes.boxes.size(), c.boxes);
    }
    // The search tree in search mode.
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    Send(WM_SERVER_EVENT, 0x80000, 0);
    EXPECT_EQ(frame.inputPosts.back(), std::make_pair(int{SCREEN_PLAYBACK}, 0));
}

TEST_F(ViewNotify, PaneAudioTogglesAndQdRecordTables) {
    auto& pane = hosted_doubles::ControlPane();
    struct Case {
        uint32_t code;
        size_t toggle1, toggle2;
    };
    // The low digits pick the pane's audio toggle: 1 reaches the first, 2 the second, and 0xFFF
    // both, with one message apiece.
    for (const Case& c : {Case{0x400001, 1, 0}, Case{0x400002, 0, 1}, Case{0x400FFF, 1, 1}}) {
        SCOPED_TRACE(c.code);
        pane.ClearMessages();
        Send(WM_SERVER_EVENT, c.code, 0);
        Pump();
        EXPECT_EQ(pane.Of(WM_PANE_SET_TOGGLE1).size(), c.toggle1);
        EXPECT_EQ(pane.Of(WM_PANE_SET_TOGGLE2).size(), c.toggle2);
    }
    // A QD site's recorded days reach the pane as a month record.
    pane.ClearMessages();
    Send(WM_SERVER_EVENT, 0x1000001, 1);
    Pump();
    EXPECT_EQ(pane.Of(WM_PANE_MONTH_INFO).size(), 1u);
}

TEST_F(ViewNotify, LoginFailuresShowTheirTexts) {
    struct Case {
        int code, kind;
        bool automatic;
        std::vector<QString> texts;
        QString caption;
    };
    // Code and kind together decide the text: 31 gives a box with kind 5 but none with kind 4, and
    // none while the automatic connection runs. Code 7 has no text even with kind 5. An empty
    // caption in a row means that the caption is not compared.
    const Case cases[] = {
        {31, 5, false, {"During this time access to DVR server is restricted."}, ""},
        {41, 5, false, {"Multiple access denied."}, ""},
        {7, 5, false, {}, ""},
        {2, 6, false, {"Another user is already using"}, "warning"},
        {31, 5, true, {}, ""},
        {31, 4, false, {}, ""},
    };
    for (const Case& c : cases) {
        // The trace number joins both values, so code 31 with kind 5 prints 315. Two rows share
        // that number; they differ in the automatic flag.
        SCOPED_TRACE(c.code * 10 + c.kind);
        boxes.boxes.clear();
        frame.autoConnecting = c.automatic;
        Send(WM_LOGIN_FAILED, c.code, c.kind);
        EXPECT_EQ(Boxes(), c.texts);
        if (!c.texts.empty() && !c.caption.isEmpty()) {
            EXPECT_EQ(boxes.boxes[0].caption, c.caption);
        }
    }
}

TEST_F(ViewNotify, DamagedDisksListTheirDrivesAndOneBoxAtATime) {
    // The callback runs inside the first box, so the second notice arrives while the first is
    // still being handled. Without the view's guard, each box would send another notice and the
    // calls would nest without end.
    boxes.onMessageBox = [this](const ui::CTestModalService::Box&) {
        // A second notice while the box is up is dropped.
        Send(WM_HDD_DAMAGED, 0, 0x1);
        return ui::IDOK;
    };
    // The mask 0x101 has bits 0 and 8 set: bit 0 is listed as internal disk 1 and bit 8 as
    // external disk 1. No other bit is set, so HDD2 must not appear.
    Send(WM_HDD_DAMAGED, 0, 0x101);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const QString text = boxes.boxes[0].text;
    EXPECT_TRUE(text.startsWith("Site Name : Site A\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Internal HDD1\n"));
    EXPECT_TRUE(text.contains("External HDD1\n"));
    EXPECT_FALSE(text.contains("HDD2"));
    // The guard is released: the next notice shows; a negative site shows nothing.
    boxes.onMessageBox = nullptr;
    Send(WM_HDD_CONFIG_CHANGED, 0, 0);
    Send(WM_HDD_CONFIG_CHANGED, static_cast<win::WPARAM>(-1), 0);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.endsWith("HDD configuration has been changed."));
}

// Packs one value per byte, from the top: state, region, area, address. Callup(1, 1, 2, 3) gives
// 0x01010203. Nothing is masked, so each argument must lie between 0 and 255.
win::WPARAM Callup(int state, int region, int area, int address) {
    return static_cast<win::WPARAM>((uint32_t(state) << 24) | (uint32_t(region) << 16) | (uint32_t(area) << 8) |
                                    uint32_t(address));
}

TEST_F(ViewNotify, CallupsFindTheLastFavouriteAndLogEveryNotice) {
    Online();
    // A favourite matches when its name contains region, area and address as two digits each, here
    // 010203. Entries 0 and 2 both do, and the later one is expected to win.
    frame.favorites = {u"Lobby 010203", u"Gate", u"Yard 010203 west"};
    Send(WM_FAVORITE_CALLUP, Callup(1, 100, 2, 3), 0);  // region 100: ignored
    EXPECT_TRUE(frame.shownFavorites.empty());
    Send(WM_FAVORITE_CALLUP, Callup(1, 1, 2, 3), 0);
    EXPECT_EQ(frame.shownFavorites, std::vector<int>{2});
    EXPECT_EQ(view->GetCallupState(), 1);
    EXPECT_EQ(view->GetTabDlg()->m_wndTabLive.PageSelectionGet(), 3);
    // Two entries, although the first notice showed nothing: a notice with an ignored region is
    // still logged.
    ASSERT_EQ(frame.log.size(), 2u);
    EXPECT_EQ(frame.log[1], u"DVR: 127.0.0.1 EMC ON   Region : 1, Area : 2, Address : 3 \r\n");
    Send(WM_FAVORITE_CALLUP, Callup(0, 1, 2, 3), 0);
    EXPECT_EQ(view->GetCallupState(), 0);
    EXPECT_EQ(frame.log.back(), u"DVR: 127.0.0.1 EMC OFF  Region : 1, Area : 2, Address : 3 \r\n");
}

// The state byte is 0, an end, but no callup came before it. The notice must be logged without
// changing the mode or starting a sequence that no callup had stopped.
TEST_F(ViewNotify, EndingWithoutACallupOnlyLogs) {
    Online();
    Send(WM_FAVORITE_CALLUP, Callup(0, 1, 2, 3), 0);
    EXPECT_EQ(frame.log.size(), 1u);
    EXPECT_TRUE(frame.modes.empty());
    EXPECT_EQ(frame.sequenceStarts, 0);
}

TEST_F(ViewNotify, ACallupStopsTheSiteSequenceAndItsEndRestartsIt) {
    Online();
    frame.favorites = {u"010203"};
    frame.sequenceRunning = true;
    frame.sequenceTimer = true;
    Send(WM_FAVORITE_CALLUP, Callup(1, 1, 2, 3), 0);
    // State 2 instead of the 1 seen without a sequence: the view remembers that it stopped a
    // running one. This is what makes the end notice start the sequence again, once, and return
    // the live tab to page 0.
    EXPECT_EQ(view->GetCallupState(), 2);
    EXPECT_FALSE(frame.sequenceRunning);
    EXPECT_FALSE(frame.sequenceTimer);
    Send(WM_FAVORITE_CALLUP, Callup(0, 1, 2, 3), 0);
    EXPECT_TRUE(frame.sequenceRunning);
    EXPECT_EQ(frame.sequenceStarts, 1);
    EXPECT_EQ(view->GetTabDlg()->m_wndTabLive.PageSelectionGet(), 0);
    EXPECT_EQ(view->GetCallupState(), 0);
}

TEST_F(ViewNotify, CallupNeedsAConnectedSiteWithAUserLevel) {
    frame.favorites = {u"010203"};
    Send(WM_FAVORITE_CALLUP, Callup(1, 1, 2, 3), 0);  // not connected
    // Now the site is connected, so the user level of 1 is the one thing left that can refuse the
    // second callup.
    Online(1);
    Send(WM_FAVORITE_CALLUP, Callup(1, 1, 2, 3), 0);  // level 1
    EXPECT_TRUE(frame.shownFavorites.empty());
    EXPECT_EQ(view->GetCallupState(), 0);
}

// ---- export ----

carvell::tagEXPORT_LISTS* NewJob(const std::u16string& site, uint32_t mask) {
    auto* job = new carvell::tagEXPORT_LISTS{};
    // Copies the characters without a terminator; the zero-initialised structure supplies it, so
    // the name must be shorter than the field.
    std::memcpy(job->szServerName, site.data(), site.size() * sizeof(char16_t));
    job->dwChannelMask = mask;
    job->dwStatus = carvell::EXPORT_STATUS_READY;
    job->dwStartTime = 1700000000;
    job->dwEndTime = 1700000600;
    return job;
}

TEST_F(ViewNotify, ExportDialogOpensForTheCurrentSite) {
    Online();
    // Camera index 2 is covert, which is bit 2 of the mask and gives the expected 0x4. The list
    // has one server although the store holds two sites, because the dialog is opened for the
    // current site.
    store->GetSiteInfo(0)->Camera[2].byCovert = 1;
    view->OpenExportDialog();
    const auto& dlg = hosted_doubles::ExportDlg();
    EXPECT_EQ(dlg.created, 1);
    ASSERT_EQ(dlg.servers.size(), 1u);
    EXPECT_EQ(dlg.servers[0].name, u"Site A");
    EXPECT_EQ(dlg.servers[0].covertMask, 0x4u);
    EXPECT_EQ(dlg.formats, std::vector<int>{11});
    EXPECT_EQ(dlg.directories, 1);
    view->OpenExportDialog();
    EXPECT_EQ(hosted_doubles::ExportDlg().created, 1);  // made once
}

// The job index travels in wParam and the start mode in lParam. The modes run in this order
// because mode 6 changes the job: the checks for an untouched mask and for no current job have to
// come before it.
TEST_F(ViewNotify, ExportStartModes) {
    Online();
    store->GetSiteInfo(0)->Camera[1].byCovert = 1;
    store->GetSiteInfo(0)->Camera[3].byCovert = 1;
    view->OpenExportDialog();
    carvell::CExportThread* thread = view->GetExportThread();
    ASSERT_NE(thread, nullptr);
    thread->AddJob(NewJob(u"Site A", 0xF));
    // Mode 7 cancels: nothing starts.
    EXPECT_EQ(Send(WM_EXPORT_JOB_START, 0, 7), 1);
    EXPECT_EQ(view->GetExportJob(), -1);
    EXPECT_EQ(thread->GetJobItem(0)->dwChannelMask, 0xFu);
    EXPECT_FALSE(view->IsExportCancelled());
    // Mode 8 differs from mode 7 in that it also leaves the export marked as cancelled.
    Send(WM_EXPORT_JOB_START, 0, 8);
    EXPECT_TRUE(view->IsExportCancelled());
    // Mode 6 starts without the covert cameras.
    Send(WM_EXPORT_JOB_START, 0, 6);
    EXPECT_EQ(view->GetExportJob(), 0);
    EXPECT_EQ(thread->GetCurrJobIndex(), 0);
    // Cameras 1 and 3 are covert, together 0xA. Taking them out of 0xF leaves 0x5, cameras 0 and
    // 2.
    EXPECT_EQ(thread->GetJobItem(0)->dwChannelMask, 0x5u);
}

TEST_F(ViewNotify, ExportOfADisconnectedSiteFailsTheJob) {
    Online();
    view->OpenExportDialog();
    // The job names its site by text, and this one is not the site that was logged in, so the
    // start must fail although the current site is connected.
    view->GetExportThread()->AddJob(NewJob(u"Site B", 0x1));
    Send(WM_EXPORT_JOB_START, 0, 6);
    Pump();
    const auto& statuses = hosted_doubles::ExportDlg().statuses;
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), (hosted_doubles::ExportStatusCall{carvell::EXPORT_STATUS_FAILED, 0, 7}));
    EXPECT_EQ(boxes.boxes.size(), 1u);  // the only job, job 0
}

// The recorder's end with the failure code fails the job it was sending:
// the end clears the transfer, not the current job.
TEST_F(ViewNotify, AFailedExportEndFailsTheStartedJob) {
    Online();
    view->OpenExportDialog();
    view->GetExportThread()->AddJob(NewJob(u"Site A", 0x1));
    view->GetExportThread()->AddJob(NewJob(u"Site A", 0x2));
    // Job 1 is started rather than job 0, so that the index expected in the failure status cannot
    // be a default zero.
    Send(WM_EXPORT_JOB_START, 1, 6);
    Pump();
    // Ending the transfer clears the in-progress flag first, and the failure is reported after it.
    // The view must therefore still know its current job once the flag is gone.
    view->ClearExportInProgress();
    EXPECT_FALSE(view->IsExportInProgress());
    view->OnExportJobFailed(1, -1);
    Pump();
    // A reference to the live list, so the check at the end of the test sees the status added
    // after the job was renumbered from 1 to 0.
    const auto& statuses = hosted_doubles::ExportDlg().statuses;
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), (hosted_doubles::ExportStatusCall{carvell::EXPORT_STATUS_FAILED, 1, 8}));
    // After a deletion the dialog names the running job's new index.
    Send(WM_EXPORT_CURRENT_JOB, 0, 7);
    view->OnExportJobFailed(1, -1);
    Pump();
    EXPECT_EQ(statuses.back(), (hosted_doubles::ExportStatusCall{carvell::EXPORT_STATUS_FAILED, 0, 8}));
}

TEST_F(ViewNotify, AChunkWhileTheQueueStopsFlushesItAndIsDropped) {
    Online();
    view->OpenExportDialog();
    carvell::CExportQueue* queue = view->GetExportQueue();
    ASSERT_NE(queue, nullptr);
    const uint8_t type[4] = {0, 0, 0, 0};
    const uint8_t data[16] = {1, 2, 3};
    // The queue has to be stopped before the chunk is offered; the chunk then triggers the flush
    // instead of being kept.
    queue->SetStatusQueueAdd(carvell::EXPQU_STOPPED);
    view->QueueExportChunk(type, 1, sizeof data, data, 0, 7);
    // The loop is bounded: after 200 pumps of 30 ms, about six seconds, it gives up and the next
    // check fails instead of the test hanging.
    for (int i = 0; i < 200 && !queue->isEmpty(); ++i) Pump();
    EXPECT_TRUE(queue->isEmpty());
    // Bad lengths are refused at once.
    view->QueueExportChunk(type, 1, -5, data, 0, 7);
    view->QueueExportChunk(nullptr, 1, 4, data, 0, 7);
    // Covers all three chunks: neither the dropped one nor the two refused for a negative length
    // and a null type may report a job status.
    EXPECT_TRUE(hosted_doubles::ExportDlg().statuses.empty());
}

// ---- e-map ----

TEST_F(ViewNotify, EmapGetsOnlyTheBitsThatRose) {
    Online();
    store->SetReadyFlag(0, 1);
    // "Nowhere" matches no site in the store. It still takes its place in the group, so the count
    // is 2, but with site number -1 and not shown.
    frame.groups = {{u"North", {u"Site A", u"Nowhere"}}};
    hosted_doubles::Hollin().placedSites = {0};
    view->OpenHollin();
    Pump();
    ASSERT_TRUE(view->IsHollinOpen());
    const auto& tree = *hosted_doubles::Hollin().tree;
    EXPECT_EQ(tree.dwGroupCount, 1u);
    EXPECT_EQ(tree.Group[0].dwSiteCount, 2u);
    EXPECT_EQ(tree.Group[0].Site[0].nSite, 0);
    EXPECT_EQ(tree.Group[0].Site[1].nSite, -1);
    EXPECT_EQ(tree.Group[0].Site[1].dwShown, 0u);
    struct Case {
        uint32_t bits;
        std::vector<uint32_t> posted;
    };
    // The rows depend on one another, since the view compares the new bits with the last ones.
    // From 0x1 to 0x3 bit 0x2 rises and is posted; going back to 0x1, or repeating it, posts
    // nothing; from 0x1 to 0x7 the bits 0x6 rise. Reordering the rows changes the expected values.
    const Case cases[] = {{0x1, {0x1}}, {0x3, {0x2}}, {0x1, {}}, {0x1, {}}, {0x7, {0x6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        hosted_doubles::Hollin().events.clear();
        view->NotifyHollinMotion(0, 1700000000, c.bits);
        Pump();
        std::vector<uint32_t> posted;
        for (const auto& e : hosted_doubles::Hollin().events) posted.push_back(e.event.dwValue);
        EXPECT_EQ(posted, c.posted);
    }
    // A site that is not on the e-map gets nothing.
    hosted_doubles::Hollin().events.clear();
    view->NotifyHollinVideoLoss(1, 1700000000, 0x1);
    view->NotifyHollinAlarmIn(1, 1700000000, 2);
    Pump();
    EXPECT_TRUE(hosted_doubles::Hollin().events.empty());
    Send(WM_HOLLIN_CLOSED, 0, 0);
    EXPECT_FALSE(view->IsHollinOpen());
    EXPECT_EQ(hosted_doubles::Hollin().destroyed, 1);
}

// The e-map's camera takes the extra live request; a camera without a
// picture (switched off) also gets the e-map's video-loss picture, a
// recording one does not.
TEST_F(ViewNotify, EmapChannelMovesTheExtraLiveRequest) {
    Online();
    store->GetSiteInfo(0)->Camera[2].byCameraOff = 1;
    store->GetSiteInfo(0)->byRecording[1] = 1;
    frame.groups = {{u"North", {u"Site A"}}};
    view->OpenHollin();
    Pump();
    // The e-map counts cameras from 1, with 0 for none. Value 3 is camera index 2 and so mask 0x4;
    // value 2 below is index 1 and mask 0x2; the final 0 ends the extra request.
    Send(WM_HOLLIN_SHOW_CHANNEL, 3, 0);
    ExtraLiveRequest extra = store->GetTileMap().GetExtraLiveRequest();
    EXPECT_EQ(extra.site, 0);
    EXPECT_EQ(extra.cameraMask, 0x4u);
    EXPECT_EQ(frame.hollinResets, 1);
    Pump();
    EXPECT_EQ(hosted_doubles::Hollin().messages.size(), 1u);  // the view update of camera 2
    Send(WM_HOLLIN_SHOW_CHANNEL, 2, 0);
    Pump();
    EXPECT_EQ(store->GetTileMap().GetExtraLiveRequest().cameraMask, 0x2u);
    // The count stays at 1 from the step before: camera 1 is recording, so selecting it adds no
    // video-loss message.
    EXPECT_EQ(hosted_doubles::Hollin().messages.size(), 1u) << "a recording camera is not shown as lost";
    Send(WM_HOLLIN_SHOW_CHANNEL, 0, 0);
    EXPECT_FALSE(store->GetTileMap().GetExtraLiveRequest().active);
}

// ---- playback pane ----

TEST_F(ViewNotify, PaneCommandsReachTheEngineAndTheFacade) {
    using Command = testutil::CFakeViewFrame::Command;
    struct Case {
        int code, value;
        bool data;
        std::vector<int> speeds, channels;
        std::vector<Command> commands;
        std::vector<int> active;
    };
    // Code 9 turns its value into a signed speed: 0 gives -8, 6 gives 8, and 7 lies beyond the
    // range and sets none. Code 10 hands its value on as the channel, -1 included. The last three
    // rows run with recorded data present and expect both a command and a change of the main
    // window's playback state.
    const Case cases[] = {
        {9, 0, false, {-8}, {}, {}, {}},
        {9, 6, false, {8}, {}, {}, {}},
        {9, 7, false, {}, {}, {}, {}},
        {10, -1, false, {}, {-1}, {}, {}},
        {3, 0, true, {}, {}, {{3, 1, TRUE}}, {1}},
        {7, 0, true, {}, {}, {{7, 1, FALSE}}, {1}},
        {1, 0, true, {}, {}, {{1, 1, TRUE}}, {0}},
    };
    for (const Case& c : cases) {
        // Code and value give one number for each row: 9 with 6 prints 906, and 10 with -1 prints
        // 999.
        SCOPED_TRACE(c.code * 100 + c.value);
        frame.speeds.clear();
        frame.channels.clear();
        frame.commands.clear();
        main.playbackActive.clear();
        frame.channelHasData = c.data;
        Send(WM_PANE_COMMAND, static_cast<win::WPARAM>(c.code), c.value);
        EXPECT_EQ(frame.speeds, c.speeds);
        EXPECT_EQ(frame.channels, c.channels);
        EXPECT_EQ(frame.commands, c.commands);
        EXPECT_EQ(main.playbackActive, c.active);
    }
}

TEST_F(ViewNotify, PaneTimeJumpsOrSeeksLater) {
    // The fields are year, month, day of week, day and hour, so this is 29 March 2026 at 10:00.
    // The handler gets its address through SendMessage, which returns only after the structure has
    // been read.
    win::SYSTEMTIME time{2026, 3, 0, 29, 10, 0, 0, 0};
    EXPECT_EQ(Send(WM_PANE_SET_TIME, reinterpret_cast<win::WPARAM>(&time), 1), 1);
    ASSERT_EQ(frame.positions.size(), 1u);
    EXPECT_EQ(frame.positions[0].second, TRUE);
    EXPECT_FALSE(view->IsSeekPending());
    // Paused: the pane's play button shows it, the seek comes later.
    frame.playCommand = 3;
    // Cleared here so that the single play-button message found below must come from the second
    // call. With play command 3, the button is set to 5.
    hosted_doubles::ControlPane().ClearMessages();
    Send(WM_PANE_SET_TIME, reinterpret_cast<win::WPARAM>(&time), 0);
    EXPECT_EQ(frame.positions.back().second, FALSE);
    EXPECT_TRUE(view->IsSeekPending());
    Pump();
    const auto buttons = hosted_doubles::ControlPane().Of(WM_PANE_SET_PLAY_BUTTON);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].wParam, 5u);
    EXPECT_EQ(view->GetViewTime().wHour, 10);
}

// ---- multi-window ----

class ViewJaskin : public ViewNotify {
protected:
    ViewJaskin() {
        hosted_doubles::ResetJaskin();
        // Set in the constructor because the base SetUp creates the view later, and the display
        // has to be available by then. The fixture owns the display; the view gets a plain
        // pointer, or null when the window could not be created.
        main.makeDisplay = [this](ui::CWnd* parent, const win::RECT& rect) -> CDisplayWnd* {
            display = std::make_unique<CDisplayWnd>(store->GetTileMap(), *store, flags, main, osd);
            if (!display->Create("", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, 0)) display.reset();
            else display->SetGdiMode(1);
            return display.get();
        };
    }
    ~ViewJaskin() override {
        // The display was created as a child window, so the window tree is closed before the
        // object is freed. This happens here because the fixture's own members are gone by the
        // time the base destructor runs.
        view->DestroyWindow();
        display.reset();
    }
    OsdSwitches osd;
    std::unique_ptr<CDisplayWnd> display;
};

TEST_F(ViewJaskin, OpeningFeedsTheOutputMapAndTheOsdMenu) {
    // Switch n of the frame becomes bit n - 1 of the menu mask: 2 gives 0x2 and 5 gives 0x10.
    frame.osd[2] = frame.osd[5] = true;
    frame.multiWindow = true;
    view->OpenJaskin();
    const auto& record = hosted_doubles::Jaskin();
    EXPECT_EQ(record.created, 1);
    EXPECT_EQ(record.templateId, 142u);
    EXPECT_EQ(record.osdMenus, std::vector<int>{0x2 | 0x10});
    EXPECT_EQ(record.infos.size(), 1u);
    EXPECT_TRUE(frame.multiWindow);
    view->OpenJaskin();
    EXPECT_EQ(hosted_doubles::Jaskin().created, 1);
    // Opening again creates no second window, but feeds the output map once more.
    EXPECT_EQ(hosted_doubles::Jaskin().infos.size(), 2u);
    Send(WM_JASKIN_CLOSED, 0, 0);
    EXPECT_FALSE(frame.multiWindow);
    EXPECT_EQ(hosted_doubles::Jaskin().shows.back(), ui::SW_HIDE);
}

TEST_F(ViewJaskin, ASplitChangeFeedsTheOutputMapOrHidesTheWindow) {
    frame.multiWindow = true;
    view->OpenJaskin();
    // Opening has already fed the map, so the effect of the split is measured from this count.
    const size_t infos = hosted_doubles::Jaskin().infos.size();
    store->SetSplit(9);  // live, fewer than 64 windows: kept and fed
    view->ApplySplitLayout();
    EXPECT_EQ(hosted_doubles::Jaskin().infos.size(), infos + 1);
    EXPECT_TRUE(frame.multiWindow);
    store->SetSplit(64);  // every window on one page: hidden and off
    view->ApplySplitLayout();
    EXPECT_EQ(hosted_doubles::Jaskin().shows.back(), ui::SW_HIDE);
    EXPECT_FALSE(frame.multiWindow);
}

TEST_F(ViewJaskin, ALayoutChangeFeedsThePlayingTileAgain) {
    ASSERT_NE(display, nullptr);
    Online();
    CTileMap& tiles = store->GetTileMap();
    constexpr int tile = 16;  // the first tile of the next page: output pane 0
    tiles.AssignCameraToTile(tile, 0, 0);
    tiles.SetPlaybackTile(tile, 0, 0);
    main.engineState = 1;
    media::CFramePool pool;
    ASSERT_TRUE(pool.Allocate());
    frame.pool = &pool;
    constexpr int w = 352, h = 240;
    // A planar 4:2:0 picture takes one and a half bytes per pixel, here 126720 bytes. The value 90
    // comes back as the first byte of the video fed to the window, which proves that the stored
    // picture was used.
    std::memset(pool.GetWorkBuffer(1), 90, w * h * 3 / 2);
    ASSERT_TRUE(pool.Store(1, tile, w, h, 0, 1700000000));
    // The tile played back while its page was shown.
    tiles.SetPage(2);
    {
        media::CFrameHold hold(pool, tile);
        display->PaintGdi(tile, hold.picture(), w, h, 1700000000, 1, 0);
    }
    // Back on page 1, tile 16 lies on the page that follows. With the output enabled and pane 0
    // visible, the tile maps to that pane; the assertions below confirm this before the layout is
    // sent.
    tiles.SetPage(1);
    tiles.SetOutputEnabled(1);
    tiles.SetOutputPaneVisible(0, true);
    view->OpenJaskin();
    ASSERT_EQ(display->GetPlaybackPictureFlag(tile), 1u);
    ASSERT_EQ(tiles.TileToOutputIndex(tile), 0);
    // The pane flags are read as bytes, so the first word set to 1 shows pane 0 and hides the
    // others.
    const uint32_t words[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    Send(WM_JASKIN_LAYOUT, reinterpret_cast<win::WPARAM>(words), 0);
    ASSERT_EQ(frame.layouts.size(), 1u);
    EXPECT_EQ(frame.layouts[0][0], 1u);
    const auto& record = hosted_doubles::Jaskin();
    ASSERT_EQ(record.osds.size(), 1u);
    EXPECT_EQ(record.osds[0].first, 0);
    EXPECT_EQ(record.osds[0].second.zero[1], 1);  // played back
    EXPECT_EQ(record.osds[0].second.zero[0], 1);  // with its date
    ASSERT_EQ(record.videos.size(), 1u);
    EXPECT_EQ(record.videos[0].width, w);
    EXPECT_EQ(record.videos[0].recorded, 1);
    EXPECT_EQ(record.videos[0].firstByte, 90);
    // Without a playing engine only the layout is kept.
    main.engineState = 0;
    Send(WM_JASKIN_LAYOUT, reinterpret_cast<win::WPARAM>(words), 0);
    EXPECT_EQ(hosted_doubles::Jaskin().videos.size(), 1u);
}

TEST_F(ViewJaskin, TheOutputFollowsTheWindowAndTheShownPanes) {
    CTileMap& tiles = store->GetTileMap();
    frame.multiWindow = true;
    view->OpenJaskin();
    tagMWindowInfo map{};
    tiles.GetOutputMap(&map);
    const int first = map.firstTile;
    EXPECT_EQ(tiles.TileToOutputIndex(first), -1) << "no pane shown yet";
    uint32_t words[9] = {};
    // Pane n is switched by byte n of the record: byte 5 lies inside the second word, which is why
    // the array is accessed through a byte pointer.
    reinterpret_cast<uint8_t*>(words)[0] = 1;
    reinterpret_cast<uint8_t*>(words)[5] = 1;
    Send(WM_JASKIN_LAYOUT, reinterpret_cast<win::WPARAM>(words), 0);
    EXPECT_EQ(tiles.TileToOutputIndex(first), 0);
    // Tile numbers wrap at 64, so the pane's tile is taken modulo 64 in case the output page
    // starts near the end.
    EXPECT_EQ(tiles.TileToOutputIndex((first + 5) % 64), 5);
    EXPECT_EQ(tiles.TileToOutputIndex((first + 1) % 64), -1);
    // A later layout hides pane 0.
    reinterpret_cast<uint8_t*>(words)[0] = 0;
    Send(WM_JASKIN_LAYOUT, reinterpret_cast<win::WPARAM>(words), 0);
    EXPECT_EQ(tiles.TileToOutputIndex(first), -1);
    Send(WM_JASKIN_CLOSED, 0, 0);
    // Closing disables the output but keeps the pane flags, so opening the window again brings
    // pane 5 back without a new layout message.
    EXPECT_EQ(tiles.TileToOutputIndex((first + 5) % 64), -1) << "closed: no output";
    view->OpenJaskin();
    EXPECT_EQ(tiles.TileToOutputIndex((first + 5) % 64), 5) << "open again with the last layout";
}

TEST_F(ViewJaskin, TileStatesFromAWorkerReachTheOpenWindow) {
    // This thread is blocked in join while the worker runs, so the call must return without
    // waiting for the window's thread; otherwise both would hang.
    std::thread([&] { view->OnOutputTileState(3, TILE_STATE_CAMERA_OFF); }).join();
    Pump();
    EXPECT_TRUE(hosted_doubles::Jaskin().displayMaps.empty()) << "no window yet";
    view->OpenJaskin();
    std::thread([&] { view->OnOutputTileState(3, TILE_STATE_CAMERA_OFF); }).join();
    ASSERT_TRUE(ui::GuiWaitFor([] { return !hosted_doubles::Jaskin().displayMaps.empty(); }, 5000));
    // Exactly one entry: the state reported before the window was open was dropped, not kept and
    // delivered on opening.
    EXPECT_EQ(hosted_doubles::Jaskin().displayMaps, (std::vector<std::pair<int, int>>{{3, TILE_STATE_CAMERA_OFF}}));
}

// ---- print ----

std::string PdfText(const std::string& pdf) {
    // The text is extracted by the external pdftotext tool, whose layout option keeps a printed
    // line together so that it can be searched as one string. An empty result means that the tool
    // failed, for instance because no PDF was written.
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ViewPrint : public ViewNotify {
protected:
    void SetUp() override {
        // The base creates the view, so it runs first. PrintImage is given no tile; the camera is
        // therefore placed on tile 0 and that tile is selected. The print dialog is answered with
        // OK unless a test replaces the handler.
        ViewNotify::SetUp();
        Online();
        std::strcpy(store->GetSiteInfo(0)->Camera[0].szName, "Front door");
        store->GetTileMap().AssignCameraToTile(0, 0, 0);
        store->GetTileMap().SelectTile(0);
        pool.Allocate();
        frame.pool = &pool;
        boxes.onCommonDialog = [](ui::CCommonDialog&) { return ui::IDOK; };
    }
    void TearDown() override {
        // The PDF path and the server-time switch are set through static calls, outside the
        // fixture, so they are reset here to keep them from reaching later tests.
        ui::SetPrintToPdf(QString());
        CCommonAPI::SetCheckServerTime(0);
    }
    // Prints with the recorder's zone of this bias; the page's text.
    std::string PrintWithBias(int32_t bias, const std::string& name) {
        // The bias is in minutes and is subtracted from UTC to get local time: 300 means five
        // hours west, -330 five and a half hours east.
        win::TIME_ZONE_INFORMATION zone{};
        zone.Bias = bias;
        CCommonAPI::SetServerTimeZone(zone);
        CCommonAPI::SetCheckServerTime(1);
        const std::string pdf = work.path() + "/" + name + ".pdf";
        ui::SetPrintToPdf(QString::fromStdString(pdf));
        view->PrintImage();
        return PdfText(pdf);
    }
    media::CFramePool pool;
};

TEST_F(ViewPrint, ThePageCarriesTitleCameraAndSiteLines) {
    // A grey ramp without a time of its own.
    constexpr int w = 352, h = 288;
    // The brightness runs from 16 to 215 along the diagonals. The two colour planes behind it,
    // half as many bytes again, are filled with 128, which is neutral and leaves the picture grey.
    uint8_t* ramp = pool.GetWorkBuffer(1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ramp[y * w + x] = static_cast<uint8_t>(16 + (x + y) % 200);
    std::memset(ramp + w * h, 128, w * h / 2);
    ASSERT_TRUE(pool.Store(1, 0, w, h, 0, 0));
    // The picture was stored with time 0, so the date on the page has to come from the engine's
    // time.
    frame.engineTime = 1700000000;
    const std::string text = PrintWithBias(0, "page");
    ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
    EXPECT_NE(text.find("Image Print"), std::string::npos) << text;
    EXPECT_NE(text.find("Camera Name : Front door"), std::string::npos) << text;
    EXPECT_NE(text.find("Site Name : Site A"), std::string::npos) << text;
    EXPECT_NE(text.find("ZR Surveillance"), std::string::npos) << text;
    // 1700000000 is 2023-11-14 22:13:20 UTC.
    EXPECT_NE(text.find("Date/Time : 11-14-2023 22:13:20"), std::string::npos) << text;
    // The page as a picture, for looking at it.
    if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR")) {
        // Runs only when the variable names a folder; the page that PrintWithBias wrote as
        // page.pdf is then saved there as a single PNG.
        const std::string command =
            "pdftoppm -png -r 60 -singlefile '" + work.path() + "/page.pdf' '" + dir + "/printed_page'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST_F(ViewPrint, TheDateLineShowsOnlyZonesEastOfUtc) {
    frame.engineTime = 1700000000;
    struct Case {
        int32_t bias;
        const char* tail;
        bool zone;
    };
    // All rows start from 22:13:20 UTC. A bias of 300 prints 17:13:20 without a zone, and -330
    // adds the text (GMT+5:30). A bias of -30 moves the clock to 22:43:20 but shows no zone text.
    const Case cases[] = {
        {0, "22:13:20", false}, {300, "17:13:20", false}, {-330, "(GMT+5:30)", true}, {-30, "22:43:20", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bias);
        // Adding 1000 keeps the file names free of a minus sign, zone670 for -330. Each row has
        // its own file, so its text cannot come from an earlier page.
        const std::string text = PrintWithBias(c.bias, "zone" + std::to_string(c.bias + 1000));
        EXPECT_NE(text.find(c.tail), std::string::npos) << text;
        EXPECT_EQ(text.find("GMT") != std::string::npos, c.zone) << text;
    }
}

TEST_F(ViewPrint, NothingIsPrintedWhenTheDialogIsCancelled) {
    // Replaces the OK answer from SetUp. The PDF path is still set as in the other tests, so it is
    // the cancelled dialog that accounts for the missing file.
    boxes.onCommonDialog = [](ui::CCommonDialog&) { return ui::IDCANCEL; };
    const std::string pdf = work.path() + "/none.pdf";
    ui::SetPrintToPdf(QString::fromStdString(pdf));
    view->PrintImage();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
