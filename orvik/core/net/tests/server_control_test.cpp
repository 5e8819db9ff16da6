// The recorder-control facade: its tables, routing by family, disconnects
// with their window steps, stopping all live video, audio switches and the
// AVI names of QD exports.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/support/recording_target.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

// The view, the windows, the audio link and the QD client around one facade.
struct FacadeHosts {
    // The raw qd pointer is taken before the client moves into the facade. The tests read its
    // calls through it, so it may be used only while the facade lives. The flags get the view
    // handle before the facade is built.
    std::unique_ptr<CServerControl> MakeFacade(CSiteInfo& store) {
        flags.m_hView = view.GetSafeHwnd();
        auto qdClient = std::make_unique<clienthost::CRecordingQdClient>();
        qd = qdClient.get();
        // One windows double fills two host roles, so the calls of both roles land in a single
        // list, in the order they were made.
        return std::make_unique<CServerControl>(store, flags, std::move(qdClient),
                                                ServerControlHosts{&viewHost, &windows, &windows, &audio},
                                                ServerControlTexts{u"Export", u"An export runs", u"Login failed."});
    }
    testutil::RecordingTarget view;
    CFrameFlags flags;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingAudioLink audio;
    clienthost::CRecordingQdClient* qd = nullptr;
};

// The hosts are a base class, so they exist before the store and the facade and outlive both. The
// facade is declared after the store because it is built on it and must be destroyed first.
class Facade : public testing::Test, protected FacadeHosts {
protected:
    Facade() : store(nettest::MakeStore({{"127.0.0.1", "1"}, {"10.9.8.1", "9001"}})), facade(MakeFacade(*store)) {
        store->GetSiteInfo(1)->dwSystemType = 1;  // the QD family
    }
    // Writes the model and channel count straight into the site's device record. Leaving out the
    // third argument sets the count back to 16, so a later call also undoes an earlier small
    // count.
    void SetModel(int site, int model, int channels = 16) {
        SITE_INFO* info = store->GetSiteInfo(site);
        info->Device.dwModelIndex = static_cast<uint32_t>(model);
        info->Device.wChannelCount = static_cast<uint16_t>(channels);
    }

    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<CServerControl> facade;
};

TEST_F(Facade, CapabilitiesFollowTheModelIndex) {
    struct Row {
        int model, quorra, quorra3595, ptz, above, log, channel, smart;
    };
    // Columns follow Row. Model 5, for example, expects quorra kind 3 with either second argument,
    // PTZ panel 2, log 3, channel 1 and smart search 3. Only models 0 to 2 answer differently for
    // 3595. Models 8 and 10 have nothing but the "above" answer, and 14 lacks even that.
    const Row rows[] = {
        {0, 1, 2, 1, 0, 1, 0, 1},  {1, 1, 2, 1, 0, 1, 0, 1},  {2, 1, 2, 1, 0, 1, 0, 1},  {3, 3, 3, 2, 1, 2, 2, 0},
        {4, 3, 3, 2, 1, 2, 2, 0},  {5, 3, 3, 2, 1, 3, 1, 3},  {6, 3, 3, 2, 1, 3, 1, 3},  {7, 3, 3, 2, 1, 3, 1, 0},
        {8, 0, 0, 0, 1, 0, 0, 0},  {9, 3, 3, 2, 1, 3, 1, 0},  {10, 0, 0, 0, 1, 0, 0, 0}, {11, 4, 4, 3, 1, 4, 0, 0},
        {12, 4, 4, 3, 1, 4, 0, 0}, {13, 4, 4, 3, 1, 4, 0, 0}, {14, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.model);
        SetModel(0, r.model);
        EXPECT_EQ(facade->GetQuorraKind(0, 0), r.quorra);
        EXPECT_EQ(facade->GetQuorraKind(0, 3595), r.quorra3595);
        EXPECT_EQ(facade->GetPtzPanelKind(0), r.ptz);
        EXPECT_EQ(facade->IsModelAboveFirstGroup(0), r.above);
        EXPECT_EQ(facade->GetLogKind(0), r.log);
        EXPECT_EQ(facade->GetChannelKind(0), r.channel);
        EXPECT_EQ(facade->GetSmartSearchKind(0), r.smart);
    }
    // With 16 channels the table expects smart search 1 for model 2, so the channel count alone
    // makes the difference here.
    SetModel(0, 2, 4);
    EXPECT_EQ(facade->GetSmartSearchKind(0), 0);  // a 4-channel model-2 recorder
    // Model 3 has smart search 0 in the table. First the capability bit raises it to 2, then, with
    // that bit cleared again, the backup screen does so by itself.
    SetModel(0, 3);
    store->GetSiteInfo(0)->Device.dwCapability = CAP_IP_CHANNELS;
    EXPECT_EQ(facade->GetSmartSearchKind(0), 2);
    store->GetSiteInfo(0)->Device.dwCapability = 0;
    flags.m_nScreenMode = SCREEN_BACKUP;
    EXPECT_EQ(facade->GetSmartSearchKind(0), 2);
    // Site numbers outside the store must not be used as an index: they count as above the first
    // group, while their quorra kind is 0.
    EXPECT_EQ(facade->IsModelAboveFirstGroup(300), 1);
    EXPECT_EQ(facade->IsModelAboveFirstGroup(-1), 1);
    EXPECT_EQ(facade->GetQuorraKind(300, 0), 0);
}

TEST_F(Facade, RightsFollowLevelAndItem) {
    SetModel(0, 5);
    SITE_INFO* info = store->GetSiteInfo(0);
    const uint8_t rights[8] = {1, 0, 1, 0, 1, 0, 0, 0};  // r0 setup, r1 view, r2 export, r3, r4
    std::memcpy(info->byRights, rights, sizeof rights);
    info->byCameraRights[2] = 1;
    struct Row {
        int level, item, expected;
    };
    // Each row is level, item, expected answer. Level 4 depends on the rights bytes: item 9 is
    // refused here while byRights[1] is 0 and granted further down once that byte is 1.
    const Row rows[] = {{2, 1, 1}, {3, 1, 1}, {4, 1, 0}, {1, 1, 0}, {3, 2, 1}, {2, 2, 0},
                        {4, 2, 1}, {2, 3, 1}, {4, 3, 1}, {4, 4, 1}, {4, 5, 0}, {1, 5, 0},
                        {1, 6, 1}, {1, 7, 1}, {1, 8, 1}, {4, 9, 0}, {2, 9, 0}, {3, 10, 0}};
    // The rows need a connected site; the last TK check of this test puts the state back to 0 and
    // expects a refusal.
    store->SetConnectState(0, 3);
    for (const Row& r : rows) {
        info->nUserLevel = r.level;
        EXPECT_EQ(facade->HasUserRight(0, r.item, 0), r.expected) << "level " << r.level << " item " << r.item;
    }
    info->nUserLevel = 4;
    info->byRights[1] = 1;
    EXPECT_EQ(facade->HasUserRight(0, 9, 0), 1);
    // The backup screen withdraws item 9 although its rights byte is still set. Item 0 goes by
    // camera: the third argument 2 finds byCameraRights[2] set, 3 finds nothing.
    flags.m_nScreenMode = SCREEN_BACKUP;
    EXPECT_EQ(facade->HasUserRight(0, 9, 0), 0);
    EXPECT_EQ(facade->HasUserRight(0, 0, 2), 1);
    EXPECT_EQ(facade->HasUserRight(0, 0, 3), 0);
    SetModel(0, 8);
    EXPECT_EQ(facade->HasUserRight(0, 8, 0), 0);
    store->SetConnectState(0, 0);
    EXPECT_EQ(facade->HasUserRight(0, 6, 0), 0);
    // For a QD site the question is passed on to the client, with the site number. The answer is
    // ignored because only the forwarding is under test.
    store->SetConnectState(1, 3);
    facade->HasUserRight(1, 3, 0);
    EXPECT_TRUE(qd->Called("HasUserRight 1 3 0"));
}

TEST_F(Facade, OperationsGoToTheSitesFamily) {
    // The QD client is addressed by connection handle here, not by site number, so 77 rather than
    // 1 must show up in the recorded calls.
    store->SetConnectHandle(77, 1);
    EXPECT_EQ(facade->RequestSiteInfo(1), 1);
    EXPECT_TRUE(qd->Called("RequestSiteInfo 77 8 0"));
    EXPECT_EQ(facade->SendPtzCommand(1, 505, 2, 3), 1);
    EXPECT_TRUE(qd->Called("SendPtzCommand 77 505 2 3"));
    EXPECT_EQ(facade->GetPtzRepeatInterval(0, 0), 500);
    EXPECT_EQ(facade->RequestSiteInfo(0), 0);  // a TK site without connection sends nothing
    EXPECT_EQ(facade->SendPtzCommand(-1, 505, 0, 0), 0);
    EXPECT_EQ(facade->Login("u", "p", -1, 3), 0);  // protocol 100: nothing
    facade->SetWorkerState(1, 16, 1);
    uint32_t exporting = 0;
    facade->GetWorkerState(1, &exporting);
    EXPECT_EQ(exporting, 1u);
    EXPECT_EQ(facade->SendSiteCommand(1, 465), 0);
    EXPECT_EQ(facade->SetRelayOutput(1, 2, 1), 1);
    EXPECT_TRUE(qd->Called("SetAlarm 77 2 1"));
    // The call count is taken before the same request goes to the TK site; an unchanged count
    // proves that the QD client was not touched.
    const size_t calls = qd->Calls().size();
    facade->SetWorkerState(0, 16, 1);
    EXPECT_EQ(qd->Calls().size(), calls);
}

TEST_F(Facade, NotificationsArePostedToTheView) {
    // The two posts order their arguments differently: a site event carries the event in wParam
    // and the site in lParam, a disconnect carries the site in wParam and its second argument in
    // lParam.
    facade->PostSiteEvent(4, 0x4000);
    facade->PostDisconnectSite(2, 3);
    facade->PostLogSearchEvent(0, 1);  // a TK site: nothing
    facade->PostLogSearchEvent(1, 1);
    facade->PostLogSearchEvent(1, 0);
    // Three server events are due, one from PostSiteEvent and two from the QD log search. The
    // disconnect has a message number of its own and makes up the fourth entry.
    ASSERT_TRUE(view.WaitFor(WM_SERVER_EVENT, 3, 10000));
    const auto m = view.messages;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].msg, WM_SERVER_EVENT);
    EXPECT_EQ(m[0].wParam, 0x4000u);
    EXPECT_EQ(m[0].lParam, 4);
    EXPECT_EQ(m[1].msg, WM_DISCONNECT_SITE);
    EXPECT_EQ(m[1].wParam, 2u);
    EXPECT_EQ(m[1].lParam, 3);
    EXPECT_EQ(m[2].wParam, SERVER_EVENT_LOG_SEARCH_START);
    EXPECT_EQ(m[3].wParam, SERVER_EVENT_LOG_SEARCH_END);
}

TEST_F(Facade, AviNamesOfAnExportAreUniqueInTheDayFolder) {
    testutil::TempFolder folder("facade-avi");
    SITE_INFO* info = store->GetSiteInfo(1);
    const std::u16string name = u"Shop/1";
    // The whole field is cleared first because the copy below brings no terminating zero.
    std::memset(info->szName, 0, sizeof info->szName);
    std::memcpy(info->szName, name.data(), name.size() * 2);
    win::SYSTEMTIME local{};
    local.wYear = 2009;
    local.wMonth = 3;
    local.wDay = 7;
    local.wHour = 9;
    local.wMinute = 5;
    EXPORT_JOB job;
    // Bit 3 is the fourth camera, and names count channels from one, hence CH04.
    job.dwCameraMask = 1u << 3;
    job.dwStartTime = static_cast<uint32_t>(CCommonAPI::GetTime(local, 0));
    job.dwEndTime = job.dwStartTime + 600;
    const std::string root = folder.path();
    // Widens the path byte by byte, which is right only for a plain ASCII folder name.
    job.strExportFolder = std::u16string(root.begin(), root.end());
    ASSERT_EQ(facade->MakeAviFileNames(1, job), 1);
    // The slash in the site name would split the path, so it becomes an underscore. Day and time
    // come from the job's start: 7 March 2009, 09:05 gives 20090307 and 0905.
    EXPECT_EQ(job.strTargetPath, job.strExportFolder + u"\\20090307\\Shop_1_CH04_0905.avi");
    ASSERT_TRUE(std::filesystem::is_directory(folder / "20090307"));
    // Puts a file under the name just given, so that the same job must move on to " (2)".
    std::ofstream(folder / "20090307/Shop_1_CH04_0905.avi") << "x";
    ASSERT_EQ(facade->MakeAviFileNames(1, job), 1);
    EXPECT_EQ(job.strTargetPath, job.strExportFolder + u"\\20090307\\Shop_1_CH04_0905 (2).avi");
    // Without a camera bit there is no channel to name, and the call reports 0.
    job.dwCameraMask = 0;
    EXPECT_EQ(facade->MakeAviFileNames(1, job), 0);
}

TEST_F(Facade, AudioSwitchesReportFailuresToTheView) {
    SetModel(0, 5, 4);
    testutil::TempFolder work("facade-work");  // placing a camera saves the site list
    testutil::ScopedWorkingFolder inWork(work.path());
    // Camera 0 of site 0 goes into the selected tile, which is why the link is later expected to
    // be called with "0 0".
    store->GetTileMap().AssignCameraToTile(0, 0, 0);
    store->GetTileMap().SelectTile(0);
    facade->SetAudioListen(1);  // the site is not connected
    // The view keeps its messages, so the counts in these waits add up: 1, 2, then 3 events, read
    // at index 0, 1 and 2.
    ASSERT_TRUE(view.WaitFor(WM_SERVER_EVENT, 1, 10000));
    EXPECT_EQ(view.messages[0].wParam, SERVER_EVENT_LISTEN_FAILED);
    EXPECT_FALSE(audio.Called("StartListen"));

    store->SetConnectState(0, 3);
    facade->SetAudioListen(1);
    EXPECT_TRUE(audio.Called("StartListen 0 0"));
    int32_t state[5];
    store->GetAudioState(state);
    EXPECT_EQ(state[0], 1);
    audio.SetResult("StartTalk", 0);  // the recorder refuses to listen to us
    facade->SetAudioTalk(1);
    ASSERT_TRUE(view.WaitFor(WM_SERVER_EVENT, 2, 10000));
    EXPECT_EQ(view.messages[1].wParam, SERVER_EVENT_TALK_FAILED);
    // Even when the link fails on stopping, the listening state must be cleared; otherwise the
    // store would go on showing audio as on.
    audio.SetResult("StopListen", -1);
    facade->SetAudioListen(0);
    ASSERT_TRUE(view.WaitFor(WM_SERVER_EVENT, 3, 10000));
    EXPECT_EQ(view.messages[2].wParam, SERVER_EVENT_AUDIO_LINK_FAILED);
    store->GetAudioState(state);
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[1], 0);

    facade->SetPlaybackAudio(1);
    facade->SetPlaybackAudio(0);
    EXPECT_TRUE(audio.Called("ResetPlayer"));
}

// A logged-in TK site on the simulated recorder, its camera 0 in tile 0.
class FacadeOnline : public testing::Test, protected FacadeHosts {
protected:
    // The recorder comes first because the store needs its port. The login handler is set before
    // the network starts, so that no reply can arrive ahead of it.
    FacadeOnline() {
        auto s = nettest::Scenario();
        s.ignore = {"221"};  // the recorder keeps quiet about live video
        rec = std::make_unique<nettest::Recorder>(s);
        store = nettest::MakeStore({{"127.0.0.1", rec->Port()}});
        facade = MakeFacade(*store);
        facade->GetTkClient().GetReplyTable().Set(
            TK_LOGIN_ACCEPTED, [](const TK_REPLY& r) { r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_DONE); });
        facade->StartNetwork();
        queue = std::make_unique<CConnectionQueue>(*store, flags, *facade);
        queue->StartWorker(0);  // jobs stay queued for the test to see
        facade->SetConnectionQueue(queue.get());
    }
    // Closing the facade disconnects its sites and still uses the queue, so the facade goes first.
    // Default member destruction would take the queue, declared last, before it.
    ~FacadeOnline() override {
        facade.reset();
        queue.reset();
    }
    testutil::TempFolder work{"facade-work"};  // placing a camera saves the site list
    testutil::ScopedWorkingFolder inWork{work.path()};
    // These steps are not in the constructor because a failed ASSERT returns from its function,
    // which a constructor does not allow.
    void SetUp() override {
        ASSERT_TRUE(rec->started);
        SITE_INFO* info = store->GetSiteInfo(0);
        info->Device.dwModelIndex = 5;
        info->Device.wChannelCount = 4;
        ASSERT_EQ(facade->Login("admin", "", 0, 3), 1);
        store->SetConnectState(0, 3);
        store->GetTileMap().AssignCameraToTile(0, 0, 0);
        store->GetTileMap().UpdateVisibleTiles();
        ASSERT_EQ(store->GetTileMap().GetChannelMask(0, 1), 1u);
        // Kept apart from the store, which drops the handle to 0 on a disconnect, so that Open can
        // still ask about the old connection.
        connection = static_cast<win::UINT>(store->GetConnectHandle(0));
    }
    // IsValidConnection answers 0 for a live connection.
    bool Open() { return facade->GetTkClient().GetTamsin().IsValidConnection(connection) == 0; }

    std::unique_ptr<nettest::Recorder> rec;
    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<CServerControl> facade;
    std::unique_ptr<CConnectionQueue> queue;
    win::UINT connection = 0;
};

TEST_F(FacadeOnline, LostLinkDisconnectsWithTheWindowStepsAndQueuesAReconnection) {
    store->SetCurrentSite(0);
    // The second argument 3 stands for a lost link and leads to a reconnection job; the tests
    // below pass 0 for a user's disconnect, which queues none.
    EXPECT_EQ(facade->DisconnectSite(0, 3), 1);
    EXPECT_FALSE(Open());
    EXPECT_EQ(store->GetConnectState(0), 0);
    EXPECT_EQ(store->GetConnectHandle(0), 0u);
    EXPECT_EQ(store->GetTileMap().GetTileState(0), 0);
    EXPECT_EQ(queue->GetJobKind(0), static_cast<int>(JOB_RECONNECT));
    // Whole lists are compared, so an extra, missing or reordered step fails too.
    EXPECT_EQ(viewHost.Calls(),
              (std::vector<std::string>{"DropExportJobs 0", "RefreshStatusBar", "StopPanePlayback 0"}));
    EXPECT_EQ(windows.Calls(), (std::vector<std::string>{"UpdateSiteItems 0", "ClearTile 0", "InvalidateChannel 0 1"}));
}

// A site is watched once it sent a keep-alive; silent past the limit (30 s
// by default) it is lost as a broken link is, and a keep-alive in time
// keeps it.
TEST_F(FacadeOnline, ASiteSilentPastTheLimitIsLostLikeABrokenLink) {
    win::CManualClock clock(5000);
    win::CScopedClock scoped(&clock);
    clock.Advance(60000);
    facade->SuperviseLinks();  // no keep-alive yet: not watched
    EXPECT_EQ(store->GetConnectState(0), 3);

    ASSERT_EQ(rec->recorder.SendQuietKeepAlive(), 1);
    // The stamp is written on the receive side. The clock moves only when the test moves it, so
    // the tick can be compared for equality.
    ASSERT_TRUE(win::PumpWaitFor([&] { return store->GetSiteInfo(0)->dwLastSeen == clock.GetTickCount(); }, 10000));
    clock.Advance(30000);
    facade->SuperviseLinks();
    EXPECT_EQ(store->GetConnectState(0), 3) << "at the limit the site stays";
    // The limit itself is still allowed: 30000 ms of silence keeps the site, 30001 ms loses it.
    clock.Advance(1);
    facade->SuperviseLinks();
    EXPECT_EQ(store->GetConnectState(0), 0);
    EXPECT_FALSE(Open());
    EXPECT_EQ(store->GetTileMap().GetTileState(0), 0);
    EXPECT_EQ(queue->GetJobKind(0), static_cast<int>(JOB_RECONNECT));
    EXPECT_EQ(store->GetSiteInfo(0)->dwLastSeen, 0u);
}

TEST_F(FacadeOnline, UsersDisconnectQueuesNothingAndRepeatedDisconnectsDoLittle) {
    EXPECT_EQ(facade->DisconnectSite(0, 0), 1);
    EXPECT_EQ(queue->GetJobKind(0), -1);
    // State 0: only a leftover connection is closed.
    const win::UINT leftover = facade->GetTkClient().GetTamsin().ConnectEx("127.0.0.1", rec->recorder.Port(), 3);
    ASSERT_NE(leftover, 0u);
    store->SetConnectHandle(leftover, 0);
    // Taken after the first disconnect, whose window steps are already in the list.
    const size_t calls = windows.Calls().size();
    EXPECT_EQ(facade->DisconnectSite(0, 3), 1);
    EXPECT_NE(facade->GetTkClient().GetTamsin().IsValidConnection(leftover), 0);
    EXPECT_EQ(store->GetConnectHandle(0), 0u);
    EXPECT_EQ(windows.Calls().size(), calls);
    EXPECT_EQ(queue->GetJobKind(0), -1);
    // State 1: another disconnect of the site is under way.
    store->SetConnectState(0, 1);
    EXPECT_EQ(facade->DisconnectSite(0, 3), 1);
    EXPECT_EQ(store->GetConnectState(0), 1);
    EXPECT_EQ(facade->DisconnectSite(300, 3), 1);
}

TEST_F(FacadeOnline, RunningExportAsksAndCancelKeepsTheSiteConnected) {
    viewHost.SetExportJobState(0, 2);
    // The box is raised inside DisconnectSite, so its answer has to be queued beforehand.
    viewHost.QueueAnswer(box::IDCANCEL);
    EXPECT_EQ(facade->DisconnectSite(0, 0), 0);
    EXPECT_EQ(store->GetConnectState(0), 3);
    EXPECT_TRUE(Open());
    ASSERT_EQ(viewHost.Boxes().size(), 1u);
    EXPECT_EQ(viewHost.Boxes()[0].text, u"An export runs");
    EXPECT_EQ(viewHost.Boxes()[0].caption, u"Export");
    EXPECT_TRUE(viewHost.Boxes()[0].waited);

    viewHost.QueueAnswer(box::IDOK);
    EXPECT_EQ(facade->DisconnectSite(0, 0), 1);
    EXPECT_TRUE(rec->recorder.WaitForReceived("818", 1, 10000));  // the export was cancelled first
    EXPECT_EQ(store->GetConnectState(0), 0);
}

TEST_F(FacadeOnline, StopAllLiveSucceedsOnceTheStreamsEnd) {
    win::CManualClock clock;
    win::CScopedClock scoped(&clock);
    store->SetLiveRequested(0, 1);
    // DisconnectAll waits on the hand-driven clock, so it runs on another thread while this one
    // moves the time on.
    auto result = std::async(std::launch::async, [&] { return facade->DisconnectAll(); });
    ASSERT_TRUE(rec->recorder.WaitForReceived("221", 1, 10000));
    EXPECT_EQ(rec->recorder.ReceivedWithCode("221")[0].body, (std::vector<uint8_t>(8, 0)));
    ASSERT_TRUE(clock.AdvanceUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000, 100));
    EXPECT_EQ(result.get(), 1);
    // The default clock starts at 1000, so at least 3500 ms must have passed before success is
    // reported.
    EXPECT_GE(clock.GetTickCount() - 1000, 3500u);
    EXPECT_EQ(store->IsLiveRequested(0), 0);
    EXPECT_EQ(store->GetConnectState(0), 3);
    EXPECT_EQ(flags.m_bStopAllLive.load(), 0);
}

TEST_F(FacadeOnline, StopAllLiveDisconnectsARecorderThatStreamsOnPastThirtySeconds) {
    win::CManualClock clock;
    win::CScopedClock scoped(&clock);
    store->SetLiveRequested(0, 1);
    auto result = std::async(std::launch::async, [&] { return facade->DisconnectAll(); });
    // Time may move only once DisconnectAll is waiting on the clock; by then the stop flag is set
    // as well.
    ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
    EXPECT_EQ(flags.m_bStopAllLive.load(), 1);
    // The receive side sees live data all the time.
    for (int i = 0; i < 400 && result.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++i) {
        // Activity is renewed before each 100 ms step, so the stream never looks quiet for longer.
        // The 400 steps allow 40 s, enough to pass the 30.5 s expected below.
        facade->SetStreamActivity();
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    EXPECT_GE(clock.GetTickCount() - 1000, 30500u);
    EXPECT_EQ(store->GetConnectState(0), 0);
    EXPECT_EQ(queue->GetJobKind(0), static_cast<int>(JOB_RECONNECT));
    EXPECT_EQ(flags.m_bStopAllLive.load(), 0);
}

TEST_F(FacadeOnline, ClosingDisconnectsEverySiteWithoutReconnection) {
    // The queue outlives the facade here, so it can be asked afterwards: no job was left behind
    // and its worker has stopped.
    facade.reset();
    EXPECT_EQ(store->GetConnectState(0), 0);
    EXPECT_EQ(queue->GetJobKind(0), -1);
    EXPECT_FALSE(queue->IsWorkerRunning());
}

}  // namespace
