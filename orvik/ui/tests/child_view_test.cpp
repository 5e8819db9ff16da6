// The central view: layout for the screen sizes and the four layout modes,
// the arrow buttons of the smart-search area, its timers against the
// simulated recorder, and the hosting of the four kinds of setup pages with
// the probe plug-in.
#include "orvik/ui/child_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

#include "common/setup_entry/setup_messages.h"
#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/site_info.h"
#include "platform/ui/modal_service.h"
#include "platform/win/dynamic_library.h"
#include "platform/win/pump_wait.h"
#include "platform/win/win_messages.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/fake_client_app.h"
#include "testing/client_host/fake_main_window.h"
#include "testing/client_host/recording_panel_host.h"
#include "orvik/panels/tab_dlg.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/client_host/control_pane_double.h"
#include "testing/client_host/status_page_double.h"
#include "testing/setup_host/probe/probe_control.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/tests/fake_view_frame.h"
#include "testing/support/recording_target.h"
#include "testing/support/screenshot.h"
#include "testing/support/system_time.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace orvik;

// An event page that records what the view hands it.
class RecordingEventPage : public CTabPage, public ITabEventPage {
public:
    RecordingEventPage() : CTabPage(11008) {}
    // Plays the tab that is waiting for a month record. A test raises it by hand,
    // DispatchMonthInfo learns of it through IsCalendarBusy, and the arriving record lowers it
    // again.
    ui::BOOL calendarBusy = FALSE;
    std::vector<tagMonthInfo> months;
    std::vector<win::SYSTEMTIME> dates;
    std::vector<ui::BOOL> searchButtons;
    void SetSearchDate(const win::SYSTEMTIME& date) override { dates.push_back(date); }
    ui::BOOL IsCalendarBusy() const override { return calendarBusy; }
    void OnMonthInfo(const tagMonthInfo& info) override {
        // The answer ends the wait, so a second DispatchMonthInfo in the same test finds the tab
        // idle and has to choose the pane.
        calendarBusy = FALSE;
        months.push_back(info);
    }
    ui::BOOL IsCalendarOpen() const override { return FALSE; }
    void CloseCalendar() override {}
    void CancelSearch() override {}
    void OnEnterPage() override {}
    void SelectChannel(int) override {}
    void ClearResults() override {}
    void SetPlayTime(const win::SYSTEMTIME&) override {}
    void EnableCalendarButtons(ui::BOOL enable) override { searchButtons.push_back(enable); }
    void MarkSearchEnded() override {}
};

// The view on a fake frame and application, over a store with one TK site
// (0) and one QD site (1), with a facade whose QD client records.
struct ViewFixture {
    // Builds the view object but no window. Create is a separate step so that a derived fixture or
    // a test can still change the store, the flags and the fakes that the initial update reads.
    explicit ViewFixture(std::unique_ptr<CSiteInfo> s) : store(std::move(s)) {
        // The arrow strip of the working folder.
        const char* source = std::getenv("ZR_SOURCE_DIR");
        // By now the members below are initialised, so the temporary folder exists. Without
        // ZR_SOURCE_DIR the bitmap is left out and the set-up goes on; with it, a missing source
        // file makes copy_file throw.
        std::filesystem::create_directories(work.path() + "/Image");
        if (source)
            std::filesystem::copy_file(std::string(source) + "/data/Image/smart_search_arrow.bmp",
                                       work.path() + "/Image/smart_search_arrow.bmp");
        // The facade takes ownership of the client below, so the plain pointer is fetched before
        // the move. It is valid until the facade is reset in the destructor.
        auto qd = std::make_unique<clienthost::CRecordingQdClient>();
        qdClient = qd.get();
        facade = std::make_unique<CServerControl>(*store, flags, std::move(qd),
                                                  ServerControlHosts{&viewHost, &windows, &windows, &audio});
        panelHost = std::make_unique<clienthost::CRecordingPanelHost>(*store, *facade);
        ChildViewParts parts{main, app, *store, flags, facade.get(), panelHost.get(), {}};
        parts.viewFrame = &viewFrame;
        // Swaps the panel's event page for the recording one. eventPage stays null until the view
        // has run this hook, and the captured this ties the hook to the fixture's address, so a
        // fixture must not be moved.
        parts.preparePanel = [this](CTabDlg& panel) {
            auto page = std::make_unique<RecordingEventPage>();
            eventPage = page.get();
            panel.SetPage(TAB_EVENT, std::move(page));
        };
        view = std::make_unique<CChildView>(std::move(parts));
    }
    ~ViewFixture() {
        // The order matters: the window goes first, then the view object, and only then the
        // facade, because the view was given a plain pointer to the facade. Fixtures whose
        // TearDown destroys the window themselves reach this call a second time.
        if (view) view->DestroyWindow();
        view.reset();
        facade.reset();
    }
    void Create() {
        // A failing ASSERT only leaves this function. When Create is called from SetUp, GoogleTest
        // then skips the test body; a test that calls it on a second fixture runs on with the
        // following line.
        ASSERT_TRUE(view->Create(CChildView::kTemplateId));
        view->OnInitialUpdate();
    }
    // A running view's timer, as the window layer would deliver it.
    void Fire(win::UINT_PTR timer) { view->SendMessage(win::WM_TIMER, timer, 0); }

    // The declaration order is also the construction order: inWork needs the path of work, and the
    // facade, the panel host and the view, built in the constructor body, refer to the members
    // above them. Destruction runs the other way round, so a new member belongs below whatever it
    // uses.
    testutil::TempFolder work{"view-work"};
    testutil::ScopedWorkingFolder inWork{work.path()};
    std::unique_ptr<CSiteInfo> store;
    CFrameFlags flags;
    testutil::CFakeMainWindow main;
    testutil::CFakeClientApp app;
    testutil::CFakeViewFrame viewFrame;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingAudioLink audio;
    // Not owned; the client belongs to the facade.
    clienthost::CRecordingQdClient* qdClient = nullptr;
    std::unique_ptr<CServerControl> facade;
    std::unique_ptr<clienthost::CRecordingPanelHost> panelHost;
    // Not owned; the page belongs to the panel after SetPage.
    RecordingEventPage* eventPage = nullptr;
    std::unique_ptr<CChildView> view;
};

class ChildView : public testing::Test, protected ViewFixture {
protected:
    ChildView() : ViewFixture(nettest::MakeStore({{"127.0.0.1", "1"}, {"10.9.8.1", "9001"}})) {
        // Marks site 1 as the QD site. It happens in the constructor, before SetUp creates the
        // window, so the view never sees the site with another type.
        store->GetSiteInfo(1)->dwSystemType = 1;
    }
    void SetUp() override { Create(); }
};

// Rectangles as (left, top, right, bottom) for comparing and printing.
using Box = std::tuple<int, int, int, int>;
Box B(const win::RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Window rectangles come in screen coordinates. Converting them to the parent's client area makes
// the expected numbers independent of where the parent window stands on the screen.
Box RectIn(ui::CWnd& parent, ui::CWnd* child) {
    win::RECT rc{};
    child->GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    return B(rc);
}

TEST_F(ChildView, ResizeViewSizesTheDisplayAndTheSmartArea) {
    struct Row {
        int cx, cy, width, height, smartWidth, smartHeight;
    };
    // In each row the display is the screen less 303 across and 227 down: 1024 - 303 = 721 and 768
    // - 227 = 541. The smart area is 352 by 288 in two rows and twice that, 704 by 576, for 1280
    // by 1024.
    for (const Row& r : {Row{1024, 768, 721, 541, 352, 288}, Row{1280, 1024, 977, 797, 704, 576},
                         Row{1156, 864, 853, 637, 352, 288}}) {
        SCOPED_TRACE(r.cx);
        view->ResizeView(r.cx, r.cy);
        EXPECT_EQ(view->GetDisplayWidth(), r.width);
        EXPECT_EQ(view->GetDisplayHeight(), r.height);
        EXPECT_EQ(view->GetSmartWidth(), r.smartWidth);
        EXPECT_EQ(view->GetSmartHeight(), r.smartHeight);
        EXPECT_EQ(RectIn(*view, view->GetDisplayArea()), (Box{295, 0, 295 + r.width, r.height}));
        // The tile map keeps its own copy of the display rectangle. It has to move together with
        // the window, or tiles would be computed for a place where the window no longer is.
        EXPECT_EQ(B(store->GetTileMap().GetAbsoluteViewRect()), (Box{295, 0, 295 + r.width, r.height}));
        EXPECT_EQ(store->GetTileMap().IsDisplayEnabled(), 1);
    }
}

TEST_F(ChildView, TheInitialUpdateFollowsTheScreenSizeSetting) {
    EXPECT_EQ(main.viewCreatedCalls, 1);
    EXPECT_EQ(main.gdiDrawing, 1);  // operating-system code 4
    EXPECT_EQ(main.overlayInUse, 0);
    EXPECT_EQ(main.overlayResets, (std::vector<int>{1}));
    EXPECT_EQ(view->GetClientWidth(), 1024);

    // Screen settings are read while the view is created, so the other setting needs a view of its
    // own. The setting and the size are stored before Create, and the result equals the 1280 by
    // 1024 row of the resize test.
    ViewFixture other(nettest::MakeStore({{"127.0.0.1", "1"}}));
    other.main.screenSizeSetting = 2;
    other.main.screenSize = win::SIZE{1280, 1024};
    other.Create();
    EXPECT_EQ(other.view->GetDisplayWidth(), 977);
    EXPECT_EQ(other.view->GetDisplayHeight(), 797);
}

TEST_F(ChildView, LayoutsPlaceTheDisplayArea) {
    view->ResizeView(1024, 768);
    view->ApplyLayout(CChildView::LAYOUT_SETUP, FALSE);
    // The setup area starts 5 further left than the live display and is 5 wider, 721 + 5 = 726, so
    // the right edge stays at 1016. It also gains 130 in height, 541 + 130 = 671, the size the
    // setup libraries are given later.
    EXPECT_EQ(RectIn(*view, view->GetDisplayArea()), (Box{290, 0, 290 + 726, 541 + 130}));
    view->ApplyLayout(CChildView::LAYOUT_FULL_SCREEN, FALSE);
    // Full screen does not follow the 1024 by 768 passed to ResizeView above; it starts at the
    // origin and is larger than that size.
    EXPECT_EQ(RectIn(*view, view->GetDisplayArea()), (Box{0, 0, 1280, 1024}));
    view->ApplyLayout(CChildView::LAYOUT_SMART_AREA, FALSE);
    // The smart area is centred in the live display with the halves rounded down: 295 + (721 -
    // 352) / 2 = 295 + 184 = 479 and (541 - 288) / 2 = 126.
    const Box area{479, 126, 479 + 352, 126 + 288};
    EXPECT_EQ(RectIn(*view, view->GetDisplayArea()), area);
    EXPECT_EQ(B(store->GetTileMap().GetAbsoluteViewRect()), area);
    EXPECT_TRUE(view->GetSmartGroup()->IsWindowVisible());
    EXPECT_EQ(RectIn(*view, view->GetSmartGroup()), (Box{295, 0, 295 + 721, 541}));
    // The arrows around the area: T, RT, R, RD, D, LD, L, LT.
    const win::POINT at[] = {{479 + 166, 96},  {841, 96},  {841, 126 + 154}, {841, 424},
                             {479 + 166, 424}, {449, 424}, {449, 126 + 154}, {449, 96}};
    // Each arrow is 20 by 20 and stands 10 away from the area. The left column is at 479 - 10 - 20
    // = 449, the right one at 479 + 352 + 10 = 841, the top row at 126 - 30 = 96 and the bottom
    // row at 126 + 288 + 10 = 424. The upper and lower middle arrows are centred by (352 - 20) / 2
    // = 166.
    for (int i = 0; i < CChildView::kArrowCount; ++i)
        EXPECT_EQ(RectIn(*view, view->GetArrowButton(i)), (Box{at[i].x, at[i].y, at[i].x + 20, at[i].y + 20})) << i;
    view->ApplyLayout(CChildView::LAYOUT_LIVE, TRUE);
    EXPECT_FALSE(view->GetSmartGroup()->IsWindowVisible());
    // Leaving the smart area hides the group and also shrinks it to a single pixel at the
    // display's corner.
    EXPECT_EQ(RectIn(*view, view->GetSmartGroup()), (Box{295, 0, 296, 1}));
    EXPECT_EQ(RectIn(*view, view->GetDisplayArea()), (Box{295, 0, 295 + 721, 541}));
}

TEST_F(ChildView, ArrowButtonsKeepTheirOwnChecksAndHidingClearsTheMask) {
    view->ApplyLayout(CChildView::LAYOUT_SMART_AREA, FALSE);
    view->ShowSmartArrowButtons(TRUE);
    EXPECT_TRUE(view->GetArrowButton(0)->IsWindowVisible());
    // Sends what a clicked button sends to its parent. Arrow i owns bit i of the mask, so arrows
    // 0, 2 and 7 give 1 + 4 + 128 = 133, and no click may release an arrow checked earlier.
    for (int i : {0, 2, 7})
        view->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(CChildView::IDC_ARROW_FIRST + i, ui::BN_CLICKED), 0);
    EXPECT_EQ(view->GetArrowMask(), 1 | 4 | 128);
    EXPECT_EQ(static_cast<CSkinButton*>(view->GetArrowButton(2))->GetCheck(), 1);
    view->ShowSmartArrowButtons(FALSE);
    // Hiding twice is deliberate: the repeated call must leave the cleared mask and the released
    // buttons as they are.
    view->ShowSmartArrowButtons(FALSE);
    EXPECT_EQ(view->GetArrowMask(), 0);
    EXPECT_FALSE(view->AreArrowsShown());
    EXPECT_FALSE(view->GetArrowButton(0)->IsWindowVisible());
    EXPECT_EQ(static_cast<CSkinButton*>(view->GetArrowButton(2))->GetCheck(), 0);
}

TEST_F(ChildView, TimersDoNothingForASiteThatIsNotConnected) {
    store->SetCurrentSite(0);
    // The site is chosen both as current and as playback site, which leaves the connection as the
    // condition that is not met; the seek test below sets connect state 3 for its site.
    main.playbackSite = 0;
    for (win::UINT_PTR timer :
         {CChildView::TIMER_SITE_INFO, CChildView::TIMER_SERVER_TIME, CChildView::TIMER_DAY_TABLE})
        Fire(timer);
    EXPECT_TRUE(qdClient->Calls().empty());
}

TEST_F(ChildView, TheSeekTimerSeeksOnceAndClearsItsMark) {
    // Site 1 is the QD site, so the seek ends in the recording client, where the test can look for
    // it. It needs the connected state and a handle before the timer fires.
    store->SetCurrentSite(1);
    store->SetConnectState(1, 3);
    store->SetConnectHandle(0x51, 1);
    // The third field of SYSTEMTIME is the day of the week, so this reads 29 March 2026, 12:30.
    view->SetViewTime(win::SYSTEMTIME{2026, 3, 0, 29, 12, 30, 0, 0});
    view->ArmSeekTimer();
    EXPECT_TRUE(view->IsSeekPending());
    Fire(CChildView::TIMER_SEEK);
    EXPECT_FALSE(view->IsSeekPending());
    ASSERT_TRUE(qdClient->Called("SeekPlayback"));
    // Killed: it fires no second time.
    EXPECT_FALSE(view->KillTimer(CChildView::TIMER_SEEK));
}

// A logged-in TK site on the simulated recorder.
class ChildViewOnline : public testing::Test {
protected:
    ChildViewOnline() {
        auto s = nettest::Scenario();
        s.ignore = {"221"};
        // The recorder has to run before the store is made, because the site's port is the one the
        // recorder was given.
        rec = std::make_unique<nettest::Recorder>(s);
        fixture = std::make_unique<ViewFixture>(nettest::MakeStore({{"127.0.0.1", rec->Port()}}));
    }
    void SetUp() override {
        ASSERT_TRUE(rec->started);
        CServerControl& facade = *fixture->facade;
        // Stands in for the login reply handling: it moves the site to the finished login stage.
        // It is registered before the network starts and before Login, so the reply cannot arrive
        // without a handler.
        facade.GetTkClient().GetReplyTable().Set(
            TK_LOGIN_ACCEPTED, [](const TK_REPLY& r) { r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_DONE); });
        facade.StartNetwork();
        SITE_INFO* info = fixture->store->GetSiteInfo(0);
        info->Device.dwModelIndex = 5;
        info->Device.wChannelCount = 4;
        info->Device.dwCapability |= CAP_TIME_REPLY;
        ASSERT_EQ(facade.Login("admin", "", 0, 3), 1);
        // The login above does not set the state the view asks for, so the test sets it. Create
        // comes last, so the initial update already finds a connected current site.
        fixture->store->SetConnectState(0, 3);
        fixture->store->SetCurrentSite(0);
        fixture->main.playbackSite = 0;
        fixture->Create();
    }
    // Declared before the fixture and therefore destroyed after it: the client side shuts down
    // while the recorder still exists.
    std::unique_ptr<nettest::Recorder> rec;
    std::unique_ptr<ViewFixture> fixture;
};

TEST_F(ChildViewOnline, TimersPollTheRecorder) {
    fixture->flags.m_nScreenMode = SCREEN_PLAYBACK;
    fixture->view->SetViewTime(win::SYSTEMTIME{2026, 3, 0, 29, 0, 0, 0, 0});
    fixture->Fire(CChildView::TIMER_DAY_TABLE);
    fixture->Fire(CChildView::TIMER_SITE_INFO);
    fixture->Fire(CChildView::TIMER_SERVER_TIME);
    // Each timer has its own request code: the day table asks with 327, the site information with
    // 431 and the server time with 423. The requests travel through the network threads, hence the
    // waiting.
    EXPECT_TRUE(rec->recorder.WaitForReceived("327", 1, 10000));
    EXPECT_TRUE(rec->recorder.WaitForReceived("431", 1, 10000));
    EXPECT_TRUE(rec->recorder.WaitForReceived("423", 1, 10000));
    // Timer 0 asks nothing in setup and backup modes.
    for (int mode : {SCREEN_REMOTE_SETUP, SCREEN_BACKUP}) {
        fixture->flags.m_nScreenMode = mode;
        fixture->Fire(CChildView::TIMER_DAY_TABLE);
    }
    // This poll is a marker behind the two silent ones. Once its 431, the second in all, has
    // arrived, a 327 sent wrongly by the loop has had its time to arrive too, and the count of one
    // below means something.
    fixture->Fire(CChildView::TIMER_SITE_INFO);
    EXPECT_TRUE(rec->recorder.WaitForReceived("431", 2, 10000));
    EXPECT_EQ(rec->recorder.ReceivedWithCode("327").size(), 1u);
}

// The probe plug-in bound as the application binds the setup libraries.
class ProbeEntries {
public:
    // An ASSERT returns from its function and cannot be used in a constructor, so a failed load is
    // only recorded here; the fixture's SetUp asserts on the module and stops the test.
    ProbeEntries() : module(win::LoadLibrary("Probe.dll")) {
        EXPECT_NE(module, nullptr) << win::GetLibraryErrorText();
        getLast =
            win::GetProcAddressAs<setup_probe::PFN_Probe_GetLastCreate>(module, setup_probe::kProbeGetLastCreateName);
        setResults = win::GetProcAddressAs<setup_probe::PFN_Probe_SetDeleteResults>(
            module, setup_probe::kProbeSetDeleteResultsName);
        // Sets the answers the probe gives when pages are closed. The first value is the result of
        // the Ex2555 pages, the second tells whether the in-memory pages hand back a confirmed
        // block.
        setResults(SETUP_DELETE_NOTHING, 0);
    }
    ~ProbeEntries() {
        // From here on the bound entry points are dead pointers, including the copies that Bind
        // wrote into the application's table.
        if (module) win::FreeLibrary(module);
    }
    void Bind(SetupEntryPoints* e) const {
        using win::GetProcAddressAs;
        // One set of base functions serves both the quorra and the tindra slot, so the probe
        // cannot tell these two apart; its record says PROBE_CREATED_BASE for either.
        BaseSetupEntries base{GetProcAddressAs<PFN_DLL_CreateSetupBase>(module, kCreateSetupBaseName),
                              GetProcAddressAs<PFN_DLL_QuorraSwitch>(module, kQuorraSwitchName),
                              GetProcAddressAs<PFN_DLL_DeleteSetupBase>(module, kDeleteSetupBaseName)};
        e->quorra = base;
        e->tindra = base;
        // Only this kind has an entry of its own for showing the pages; the other sets consist of
        // create, switch and delete.
        e->ulmen = {GetProcAddressAs<PFN_DLL_CreateSetupBaseEx2555>(module, kCreateSetupBaseEx2555Name),
                    GetProcAddressAs<PFN_DLL_ShowSetupBaseEx2555>(module, kShowSetupBaseEx2555Name),
                    GetProcAddressAs<PFN_DLL_QuorraSwitchEx2555>(module, kQuorraSwitchEx2555Name),
                    GetProcAddressAs<PFN_DLL_DeleteSetupBaseEx2555>(module, kDeleteSetupBaseEx2555Name)};
        // The in-memory kind has its own create and delete functions but shares the page switch
        // with the base set.
        e->sallow = {GetProcAddressAs<PFN_DLL_CreateQuorra>(module, kCreateQuorraName),
                     GetProcAddressAs<PFN_DLL_QuorraSwitch>(module, kQuorraSwitchName),
                     GetProcAddressAs<PFN_DLL_DeleteQuorra>(module, kDeleteQuorraName)};
    }
    // Returns a copy of the probe's record as it is now. Later switches and closes do not show up
    // in a copy already taken, so tests call it again after each step they check.
    setup_probe::PROBE_CREATE_RECORD Last() const {
        setup_probe::PROBE_CREATE_RECORD r{};
        getLast(&r);
        return r;
    }
    win::HMODULE module;
    setup_probe::PFN_Probe_GetLastCreate getLast = nullptr;
    setup_probe::PFN_Probe_SetDeleteResults setResults = nullptr;
};

class ChildViewSetup : public ChildView {
protected:
    void SetUp() override {
        ChildView::SetUp();
        ASSERT_NE(probe.module, nullptr);
        // The entries are bound after the view exists. That is enough because the view looks them
        // up when it creates the pages, which is also why a test can clear an entry later and see
        // the creation fail.
        probe.Bind(&app.entries);
        store->SetCurrentSite(0);
        store->SetConnectState(0, 3);
        view->ApplyLayout(CChildView::LAYOUT_SETUP, TRUE);
    }
    void SetModel(int site, int model) { store->GetSiteInfo(site)->Device.dwModelIndex = static_cast<uint32_t>(model); }
    // The posts of the view's queue have arrived.
    void Pump() {
        // The predicate never holds, so this pumps messages for the whole limit.
        win::PumpWaitFor([] { return false; }, 20);
    }
    // Destroyed before the view, which lives in the base fixture, so the library is released
    // first. A test that opens setup pages should close them itself before it ends.
    ProbeEntries probe;
    // Collects message boxes instead of showing them, so a warning neither blocks the run nor goes
    // unnoticed.
    ui::CTestModalService boxes;
};

TEST_F(ChildViewSetup, EachKindCreatesSwitchesAndClosesItsPages) {
    struct Row {
        int site, model, setupModel, kind;
    };
    for (const Row& r :
         {Row{0, 1, 0, setup_probe::PROBE_CREATED_BASE}, Row{0, 2, 3595, setup_probe::PROBE_CREATED_BASE},
          Row{0, 5, 3600, setup_probe::PROBE_CREATED_EX2555}, Row{1, 12, 0, setup_probe::PROBE_CREATED_MEMORY}}) {
        SCOPED_TRACE(r.model);
        store->SetCurrentSite(r.site);
        store->SetConnectState(r.site, 3);
        SetModel(r.site, r.model);
        flags.m_nSetupModel = r.setupModel;
        ASSERT_TRUE(view->CreateSetupLibrary());
        // Taken right after the creation, so it holds what the view passed to the library; the
        // page and close arguments are read from fresh copies further down.
        const setup_probe::PROBE_CREATE_RECORD last = probe.Last();
        EXPECT_EQ(last.entry, r.kind);
        EXPECT_EQ(last.parent, view->GetDisplayArea()->GetSafeHwnd());
        EXPECT_EQ(last.notify, view->GetSafeHwnd());
        EXPECT_EQ(last.langId, 1033);
        // The last two fields are width and height, not right and bottom: 726 by 671 is the area
        // of the setup layout, whose right edge would be 1016.
        EXPECT_EQ(last.rect[2], 726);
        EXPECT_EQ(last.rect[3], 671);
        if (r.kind == setup_probe::PROBE_CREATED_EX2555) {
            EXPECT_EQ(last.firmware, 3600);
        }
        if (r.kind == setup_probe::PROBE_CREATED_MEMORY) {
            EXPECT_EQ(last.modelCode, 12u);
        }
        // The library's window handle reaches the view by a posted message, so GetSetupWnd is only
        // dependable after pumping.
        Pump();
        EXPECT_NE(view->GetSetupWnd(), 0u);
        view->ShowSetupLibrary();
        EXPECT_EQ(view->SwitchRemotePage(2, 0), 1);
        EXPECT_EQ(view->GetRemotePage(), 2);
        // With a second argument of 1 the library is told to show page 4, but the view keeps 2 as
        // its remembered page.
        EXPECT_EQ(view->SwitchRemotePage(4, 1), 1);
        EXPECT_EQ(view->GetRemotePage(), 2);
        EXPECT_EQ(probe.Last().lastPage, 4);
        EXPECT_TRUE(view->CloseSetupLibrary());
        EXPECT_EQ(view->GetSetupWnd(), 0u);
        // The pages are closed with upload while the site is connected.
        EXPECT_EQ(probe.Last().lastDeleteArgument, 1);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ChildViewSetup, Ex2555CloseResultsGiveTheUploadCount) {
    SetModel(0, 5);
    struct Row {
        int32_t result;
        int uploads;
        win::BOOL closed;
    };
    for (const Row& r : {Row{SETUP_DELETE_SETUP_AND_IPCAM, 2, TRUE}, Row{SETUP_DELETE_SETUP_CFG, 1, TRUE},
                         Row{SETUP_DELETE_NOTHING, 0, TRUE}, Row{SETUP_DELETE_WRITE_FAILED, 0, FALSE}}) {
        // Two parts written count as two uploads, one part as one. Both SETUP_DELETE_NOTHING and a
        // failed write count none, and only the failed write makes the close return FALSE. The 0
        // after a row with 1 also shows that the count starts afresh with each set of pages.
        SCOPED_TRACE(r.result);
        probe.setResults(r.result, 0);
        ASSERT_TRUE(view->CreateSetupLibrary());
        EXPECT_EQ(view->CloseSetupLibrary(), r.closed);
        EXPECT_EQ(view->GetSetupUploadCount(), r.uploads);
    }
}

TEST_F(ChildViewSetup, ClosingForADisconnectedSiteWarnsAndDoesNotUpload) {
    SetModel(0, 1);
    // Answers one section and key only and gives an empty text for the rest, so the box text below
    // proves which message the view looked up.
    main.texts = [](std::u16string_view section, std::u16string_view key) {
        return section == u"MESSAGE" && key == u"ID_MSG_DISCONN" ? std::u16string(u"The recorder is disconnected")
                                                                 : u"";
    };
    ASSERT_TRUE(view->CreateSetupLibrary());
    // The connection is lost after the pages were made; SetUp had the site connected for their
    // creation.
    store->SetConnectState(0, 0);
    EXPECT_FALSE(view->CloseSetupLibrary());  // nothing written without upload
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The recorder is disconnected");
    // An argument of 0 tells the library to close without uploading; a connected site gives 1.
    EXPECT_EQ(probe.Last().lastDeleteArgument, 0);
}

TEST_F(ChildViewSetup, InMemoryPagesHandTheConfirmedBlockToTheRecorder) {
    store->SetCurrentSite(1);
    store->SetConnectState(1, 3);
    store->SetConnectHandle(0x51, 1);
    SetModel(1, 11);
    ASSERT_TRUE(view->CreateSetupLibrary());
    // Pages of this kind work on a block in memory: the view fetches it from the recorder when it
    // creates them, and after a confirmed close it writes the block back and has it uploaded.
    EXPECT_TRUE(qdClient->Called("GetSetupBlock"));
    probe.setResults(SETUP_DELETE_NOTHING, 1);
    EXPECT_TRUE(view->CloseSetupLibrary());
    EXPECT_TRUE(qdClient->Called("PutSetupBlock"));
    EXPECT_TRUE(qdClient->Called("UploadSetupData"));
}

TEST_F(ChildViewSetup, NoPagesWithoutAKindAnEntryOrASite) {
    SetModel(0, 8);  // no library serves model 8
    EXPECT_FALSE(view->CreateSetupLibrary());
    SetModel(0, 5);
    // Model 5 was served by this set in the tests above, so the missing create function is the one
    // thing that stops it now.
    app.entries.ulmen.create = nullptr;
    EXPECT_FALSE(view->CreateSetupLibrary());
    // With no pages open there is nothing to close, which is reported as FALSE and not as a
    // success.
    EXPECT_FALSE(view->CloseSetupLibrary());
    store->SetCurrentSite(-1);
    EXPECT_FALSE(view->CreateSetupLibrary());
}

TEST_F(ChildViewSetup, SetupUserAndAdministratorFollowTheSite) {
    SITE_INFO* info = store->GetSiteInfo(0);
    std::strcpy(info->SetupUser.szDdnsHost, "dvr.example");
    // Thirteen characters are copied without a terminator, so the name ends only because the rest
    // of the field is zero.
    std::memcpy(info->LoginUserID, "ADMINISTRATOR", 13);
    SetModel(0, 5);
    ASSERT_TRUE(view->CreateSetupLibrary());
    EXPECT_TRUE(view->IsSeriesSetup());
    EXPECT_TRUE(view->IsAdminUser());
    EXPECT_STREQ(view->GetSetupUser().szDdnsHost, "");  // model 3 or more without bit 0x4000
    EXPECT_STREQ(probe.Last().user.szDdnsHost, "");
    view->CloseSetupLibrary();
    // The host name is not written into the site again. That it appears now shows that the first
    // creation emptied only the view's copy and left the store's record alone.
    info->Device.dwCapability |= CAP_KEEP_SETUP_USER;
    // One letter more than the administrator's name: the comparison has to cover the whole name,
    // not just its beginning.
    std::memcpy(info->LoginUserID, "ADMINISTRATORS", 14);
    ASSERT_TRUE(view->CreateSetupLibrary());
    EXPECT_STREQ(probe.Last().user.szDdnsHost, "dvr.example");
    EXPECT_FALSE(view->IsAdminUser());
    view->CloseSetupLibrary();
}

TEST_F(ChildViewSetup, PreviewPicksTheCameraOfASingleBit) {
    SetModel(0, 5);
    store->GetSiteInfo(0)->Device.wChannelCount = 4;
    store->GetSiteInfo(0)->byRecording[2] = 1;
    ASSERT_TRUE(view->CreateSetupLibrary());
    Pump();
    // Drops the previews that creating the pages may have caused, so that only the three messages
    // below are counted.
    main.previewChannels.clear();
    // wParam is a mask of cameras. 0x6 has two bits set and falls back to camera 0, 0x4 has bit 2
    // alone and gives camera 2, and bit 30 lies beyond the four cameras of the site and gives 0
    // again.
    view->SendMessage(WM_SETUP_PREVIEW_CHANNEL, 0x6, 0);
    view->SendMessage(WM_SETUP_PREVIEW_CHANNEL, 0x4, 0);
    view->SendMessage(WM_SETUP_PREVIEW_CHANNEL, 1u << 30, 0);  // beyond the cameras
    EXPECT_EQ(main.previewChannels, (std::vector<int>{0, 2, 0}));
    // Each preview clears the first word of the picture memory first.
    EXPECT_EQ(viewFrame.setupResets, 3);
    view->SendMessage(WM_SETUP_PREVIEW_CHANNEL, 0, 0);  // stopping clears nothing
    EXPECT_EQ(viewFrame.setupResets, 3);
    view->CloseSetupLibrary();
}

namespace status_page {

using hosted_doubles::StatusPage;

class ChildViewStatus : public ChildView {
protected:
    void SetUp() override {
        // The page double is shared by all tests, so it is emptied before the base SetUp creates
        // the page in it. The messages are cleared once more at the end, which keeps the creation
        // data but drops what the start itself sent.
        StatusPage().Reset();
        ChildView::SetUp();
        store->SetCurrentSite(0);
        SITE_INFO* info = store->GetSiteInfo(0);
        info->Device.dwModelIndex = 5;
        info->Device.dwCapability |= CAP_TIME_REPLY;
        StatusPage().ClearMessages();
    }
    void TearDown() override {
        // The window is destroyed here and not left to the fixture's destructor, because the page
        // must be gone before the check and before the double is reset.
        view->DestroyWindow();
        EXPECT_FALSE(StatusPage().Exists());  // deleted in the final clean-up
        StatusPage().Reset();
    }
    // Runs on a worker thread, pumping the GUI thread's messages meanwhile.
    template <class F>
    void OnWorker(F work) {
        // Set by the worker and read by the GUI thread while it pumps, hence atomic.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        // A message sent from another thread waits until the window's own thread handles it, so
        // joining straight away would block both threads for good. EXPECT is used so that join is
        // reached even after a timeout; destroying a thread that was not joined ends the program.
        EXPECT_TRUE(win::PumpWaitFor([&] { return done.load(); }, 10000));
        worker.join();
    }
    void Pump() {
        win::PumpWaitFor([] { return false; }, 20);
    }
};

TEST_F(ChildViewStatus, ThePageIsMadeInItsHostBelowThePane) {
    EXPECT_EQ(StatusPage().creates, 1);
    // The rectangle handed to the page holds width and height in its last two fields. The same 267
    // by 123 is the size of the host checked below.
    EXPECT_EQ(B(StatusPage().createRect), (Box{21, 768 - 125, 267, 123}));
    EXPECT_EQ(StatusPage().parent, view->GetDlgItem(CChildView::IDC_STATUS_HOST)->GetSafeHwnd());
    EXPECT_EQ(StatusPage().notify, view->GetSafeHwnd());
    EXPECT_EQ(StatusPage().languageId, 1033u);
    EXPECT_EQ(view->GetStatusWnd(), StatusPage().Handle());
    EXPECT_TRUE(view->GetDlgItem(CChildView::IDC_STATUS_HOST)->IsWindowVisible());
    EXPECT_EQ(RectIn(*view, view->GetDlgItem(CChildView::IDC_STATUS_HOST)),
              (Box{21, 768 - 221, 21 + 267, 768 - 221 + 123}));
}

TEST_F(ChildViewStatus, APageThatFailsLeavesItsHostHiddenAndGetsNothing) {
    view->DestroyWindow();
    StatusPage().Reset();
    // Set after the reset and before the new view is created, since creation is the moment it acts
    // on. The fixture's own view was destroyed first because both would use the same double.
    StatusPage().failCreate = true;
    ViewFixture other(nettest::MakeStore({{"127.0.0.1", "1"}}));
    other.Create();
    EXPECT_EQ(other.view->GetStatusWnd(), 0u);
    EXPECT_FALSE(other.view->GetDlgItem(CChildView::IDC_STATUS_HOST)->IsWindowVisible());
    const uint8_t storage[28] = {};
    other.view->SendStorageInfo(storage);
    other.view->EnableStatusTimeCheck(1);
    EXPECT_TRUE(StatusPage().Messages().empty());
}

TEST_F(ChildViewStatus, UpdateStatusPageBeforeThePaneSendsNothing) {
    const uint8_t block[32] = {'a', 'd', 'm', 'i', 'n'};
    // Unlike the pane fixture below, this one does not pump in SetUp, so the view has not yet
    // handled the pane's creation message. The pump after the two calls shows that they were
    // dropped and not merely delayed.
    view->UpdateStatusPage(2, block);
    view->UpdateStatusRecorderType();
    Pump();
    EXPECT_TRUE(StatusPage().Messages().empty());
}

TEST_F(ChildViewStatus, WorkersSendStorageAndPostTimeRecordsThroughTheGuiThread) {
    // The second and third fields are capacity1 and used1, the two values looked for below.
    STATUS_STORAGE_INFO storage{0, 1025, 512, 0, 0, 0, 0};
    STATUS_TIME_INFO time{};
    // In UTC this is 20 March 2026, 09:46:40.
    time.recorderUtcSeconds = 1774000000;
    time.utcOffsetMinutes = 60;
    OnWorker([&] {
        view->SendStorageInfo(reinterpret_cast<const uint8_t*>(&storage));
        // The worker waited: the page has the record already.
        EXPECT_EQ(StatusPage().Of(WM_STATUS_STORAGE_INFO).size(), 1u);
        // The time record is posted, not sent: the worker does not wait for it, and the page has
        // it only after the pump below.
        view->PostTimeZoneInfo(reinterpret_cast<const uint8_t*>(&time), 0);
        view->RefreshStatusServerTime();
    });
    Pump();
    ASSERT_EQ(StatusPage().Of(WM_STATUS_STORAGE_INFO).size(), 1u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_STORAGE_INFO)[0].storage.capacity1, 1025);
    ASSERT_EQ(StatusPage().Of(WM_STATUS_TIME_INFO).size(), 1u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_TIME_INFO)[0].time.recorderUtcSeconds, 1774000000);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_TIME_INFO)[0].time.utcOffsetMinutes, 60);
    ASSERT_EQ(StatusPage().Of(WM_STATUS_RECORDER_TYPE).size(), 1u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_RECORDER_TYPE)[0].wParam, 1u);
    // The recorder type message carries the model index 5 that SetUp gave the site.
    EXPECT_EQ(StatusPage().Of(WM_STATUS_RECORDER_TYPE)[0].lParam, 5);
    EXPECT_EQ(store->GetSiteInfo(0)->byTimeCheck, 1);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 1);
    // The switch is static and outlives the fixture, so it is put back for the tests that follow.
    CCommonAPI::SetCheckServerTime(0);
    // The storage record is kept for the refresh of its site.
    StatusPage().ClearMessages();
    view->RefreshStorageInfo(0);
    ASSERT_EQ(StatusPage().Of(WM_STATUS_STORAGE_INFO).size(), 1u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_STORAGE_INFO)[0].storage.used1, 512);
}

TEST_F(ChildViewStatus, TheModeSwitchEnablesTheTimeCheck) {
    view->EnableStatusTimeCheck(2);
    Pump();
    ASSERT_EQ(StatusPage().Of(WM_STATUS_ENABLE_TIME_CHECK).size(), 1u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_ENABLE_TIME_CHECK)[0].wParam, 2u);
}

}  // namespace status_page

namespace pane_and_day_tables {

using hosted_doubles::ControlPane;
using hosted_doubles::StatusPage;

// Dates of 2026 under TZ=Europe/Berlin.
constexpr win::SYSTEMTIME kSpringDay{2026, 3, 0, 29, 0, 0, 0, 0};
// Berlin sets its clocks on two of these days. On 29 March 02:00 becomes 03:00 and the day has 23
// hours; on 25 October 03:00 goes back to 02:00 and the day has 25. The third field, the day of
// the week, is simply left at 0.
constexpr win::SYSTEMTIME kAutumnDay{2026, 10, 0, 25, 0, 0, 0, 0};
constexpr win::SYSTEMTIME kPlainDay{2026, 6, 0, 10, 0, 0, 0, 0};

// The moment of a local wall-clock time that occurs once.
int64_t Local(int year, int month, int day, int hour, int minute) {
    return CCommonAPI::GetTime(testutil::At(year, month, day, hour, minute), 0);
}

class ChildViewPane : public ChildView {
protected:
    void SetUp() override {
        ControlPane().Reset();
        StatusPage().Reset();
        ChildView::SetUp();
        // Until the view has handled this message it treats the pane as not there and sends the
        // status page nothing.
        Pump();  // WM_PANE_CREATED
        // Site 0 shows its cameras 0 and 1 in tiles 0 and 1; it plays.
        store->SetCurrentSite(0);
        store->GetSiteInfo(0)->Device.wChannelCount = 4;
        store->GetTileMap().AssignCameraToTile(0, 0, 0);
        store->GetTileMap().AssignCameraToTile(1, 1, 0);
        // Needed for the fills: OnTimeTableInfo writes only to tiles whose site is the playback
        // site.
        main.playbackSite = 0;
        ControlPane().ClearMessages();
    }
    void TearDown() override {
        view->DestroyWindow();
        EXPECT_FALSE(ControlPane().Exists());
        ControlPane().Reset();
        StatusPage().Reset();
    }
    void Pump() {
        win::PumpWaitFor([] { return false; }, 20);
    }
    // A reference into the table the application shares with the pane, not a copy, so it shows
    // each later fill at once.
    const CHANNEL_PLAY_INFO& Tile(int tile) const { return app.block.table.channel[tile]; }
    // A table whose camera 0 has these hour blocks recorded (flag 2) and
    // camera 1 its minute 600.
    static tagTimeTable TableWithHours(std::initializer_list<int> hours, uint8_t flag = 2) {
        // The hours count from the start of the day, not by the wall clock. On a 25-hour day index
        // 24 is valid and covers the minutes 1440 to 1499.
        tagTimeTable t{};
        for (int h : hours) std::memset(&t.byMinute[0][h * 60], flag, 60);
        t.byMinute[1][600] = 4;
        return t;
    }
};

TEST_F(ChildViewPane, ThePaneIsMadeInItsHostWithTheApplicationsTable) {
    EXPECT_EQ(ControlPane().creates, 1);
    EXPECT_EQ(B(ControlPane().createInfo.rect), (Box{290, 768 - 130, 726, 128}));
    // The pane gets the address of the application's table itself, so the table must live as long
    // as the pane does.
    EXPECT_EQ(ControlPane().createInfo.table, &app.block.table);
    EXPECT_EQ(ControlPane().createInfo.parent, view->GetDlgItem(CChildView::IDC_PANE_HOST)->GetSafeHwnd());
    EXPECT_EQ(ControlPane().createInfo.notify, view->GetSafeHwnd());
    EXPECT_EQ(view->GetPaneWnd(), ControlPane().Handle());
    EXPECT_EQ(RectIn(*view, view->GetDlgItem(CChildView::IDC_PANE_HOST)),
              (Box{290, 768 - 226, 290 + 726, 768 - 226 + 128}));
    // With the pane, the status page hears of the connection.
    std::lock_guard<std::recursive_mutex> guard(store->GetTableLock());
    // Exactly 32 characters with no terminator. Whoever reads the name must stop at the field's
    // length, or it would run on into the fields behind it. The lock held here is recursive, so
    // the view may take it again on this thread.
    std::memcpy(store->GetSiteInfo(0)->LoginUserID, "operator-with-a-name-of-32-bytes", 32);
    view->UpdateStatusPage(2, reinterpret_cast<const uint8_t*>(store->GetSiteInfo(0)->LoginUserID));
    Pump();
    ASSERT_EQ(StatusPage().Of(WM_STATUS_CONNECT).size(), 1u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_CONNECT)[0].wParam, 2u);
    EXPECT_EQ(StatusPage().Of(WM_STATUS_CONNECT)[0].name, "operator-with-a-name-of-32-bytes");
    EXPECT_EQ(StatusPage().Of(WM_STATUS_RECORDER_TYPE).size(), 1u);
}

TEST_F(ChildViewPane, ASpringDayLandsTheHoursAfterTheChangeOneHourLater) {
    view->SetViewTime(kSpringDay);
    app.block.table.channel[0].extraFlags[10] = 9;  // left from another day
    view->OnTimeTableInfo(TableWithHours({1, 2, 22}));
    // The recorder's hour 1 is still before the change. Its hour 2 begins when the clock jumps to
    // 03:00 and therefore lands at 3 * 60 = 180, and hour 22 becomes 23:00 at 23 * 60 = 1380.
    EXPECT_EQ(Tile(0).minuteFlags[60], 2);    // before the change: its own place
    EXPECT_EQ(Tile(0).minuteFlags[120], 0);   // 02:00 does not exist
    EXPECT_EQ(Tile(0).minuteFlags[180], 2);   // the third hour of the day is 03:00
    EXPECT_EQ(Tile(0).minuteFlags[1380], 2);  // the 23rd is 23:00
    for (uint8_t flag : Tile(0).extraFlags) EXPECT_EQ(flag, 0);
    EXPECT_EQ(Tile(0).hasRepeatHour, 0);
    // 100 stands for no repeated hour; the plain day and tiles out of range give it too.
    EXPECT_EQ(view->GetChannelDstHour(0), 100);
    EXPECT_EQ(Tile(0).hasData, 1);
    EXPECT_EQ(Tile(0).firstTime, Local(2026, 3, 29, 1, 0));
    EXPECT_EQ(Tile(0).lastTime, Local(2026, 3, 29, 23, 59));
    // Ten hours after midnight, counted as 600 minutes, the clock already shows 11:00, which is
    // minute 660.
    EXPECT_EQ(Tile(1).minuteFlags[660], 4);  // camera 1's minute 600 is 11:00 local
    Pump();
    // Two tiles were filled, yet the pane is told once for the whole table.
    EXPECT_EQ(ControlPane().Of(WM_PANE_TILE_STATE).size(), 1u);
}

TEST_F(ChildViewPane, AnAutumnDayKeepsTheRepeatedHourApart) {
    view->SetViewTime(kAutumnDay);
    tagTimeTable table = TableWithHours({2, 4, 24});
    // Flag 5 differs from the 2 of the other hours, so a second 02:00 written over the first would
    // be noticed at once.
    std::memset(&table.byMinute[0][3 * 60], 5, 60);  // the second 02:00
    view->OnTimeTableInfo(table);
    // Hour 2 is the first 02:00 and stays at minute 120. Hour 3 is the second one and goes to the
    // 60 separate repeat flags. From then on the clock is one hour behind the count: hour 4 lands
    // at 180 and hour 24 at 1380.
    EXPECT_EQ(Tile(0).minuteFlags[120], 2);  // the first 02:00
    EXPECT_EQ(Tile(0).repeatFlags[0], 5);
    EXPECT_EQ(Tile(0).repeatFlags[59], 5);
    // The table holds the repeated hour with 100 added, while GetChannelDstHour returns the plain
    // 2.
    EXPECT_EQ(Tile(0).repeatHour, 102);
    EXPECT_EQ(Tile(0).hasRepeatHour, 1);
    EXPECT_EQ(view->GetChannelDstHour(0), 2);
    EXPECT_EQ(Tile(0).minuteFlags[180], 2);   // the fifth hour of the day is 03:00
    EXPECT_EQ(Tile(0).minuteFlags[1380], 2);  // the 25th is 23:00
    EXPECT_EQ(Tile(0).lastTime, Local(2026, 10, 25, 23, 59));
    // 02:00 occurs twice on this day and would not name one moment. The test starts from 01:00,
    // which is unique, and adds 3600 seconds.
    EXPECT_EQ(Tile(0).firstTime, Local(2026, 10, 25, 1, 0) + 3600);  // the first 02:00
    // Another day has no repeated hour.
    view->SetViewTime(kPlainDay);
    // The view has to clear what the autumn day left behind, and hour 5 falls on its own place
    // again, 5 * 60 = 300.
    view->OnTimeTableInfo(TableWithHours({5}));
    EXPECT_EQ(view->GetChannelDstHour(0), 100);
    EXPECT_EQ(Tile(0).minuteFlags[300], 2);
    // An index below 0 or from 64 on is answered like a tile without a repeated hour.
    EXPECT_EQ(view->GetChannelDstHour(-1), 100);
    EXPECT_EQ(view->GetChannelDstHour(64), 100);
}

TEST_F(ChildViewPane, OnlyTilesOfThePlaybackSiteAreFilledAndNothingWithoutACurrentSite) {
    view->SetViewTime(kPlainDay);
    main.playbackSite = 1;
    view->OnTimeTableInfo(TableWithHours({5}));
    EXPECT_EQ(Tile(0).minuteFlags[300], 0);
    main.playbackSite = 0;
    store->SetCurrentSite(-1);
    // The counter shows more than unchanged flags would: without a current site the table is not
    // written at all, even though the playback site is valid again.
    const int writes = app.tableWrites;
    view->OnTimeTableInfo(TableWithHours({5}));
    EXPECT_EQ(app.tableWrites, writes);
}

TEST_F(ChildViewPane, FillsFromAWorkerNeverTearTheTable) {
    view->SetViewTime(kPlainDay);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 40; ++i) {
            tagTimeTable t{};
            // Each fill uses a single value for the whole day, alternating between 1 and 2, so a
            // mixture of the two reveals a fill seen half done.
            std::memset(t.byMinute[0], 1 + i % 2, 1440);
            view->OnTimeTableInfo(t);
        }
        done = true;
    });
    bool torn = false;
    win::PumpWaitFor(
        [&] {
            // Reads the table on the GUI thread without a lock between two rounds of messages.
            // That can only stay consistent if the view carries the fills of other threads over to
            // this thread.
            const uint8_t first = Tile(0).minuteFlags[0];
            for (uint8_t flag : Tile(0).minuteFlags) torn |= flag != first;
            return done.load();
        },
        20000, 1);
    worker.join();
    // Delivers whatever the worker left in the queue. Its last pass has i = 39, which gives 1 + 39
    // % 2 = 2, the value expected below.
    Pump();
    EXPECT_FALSE(torn);
    EXPECT_EQ(Tile(0).minuteFlags[1439], 2);  // the last fill came through
}

TEST_F(ChildViewPane, AMonthRecordGoesToTheWaitingTabElseToThePane) {
    tagMonthInfo month{};
    month.day[3] = 1;
    // The page is dereferenced on the next lines, so the test stops here if the panel hook never
    // ran.
    ASSERT_NE(eventPage, nullptr);
    eventPage->calendarBusy = TRUE;
    view->DispatchMonthInfo(month);
    ASSERT_EQ(eventPage->months.size(), 1u);
    EXPECT_EQ(eventPage->months[0].day[3], 1u);
    EXPECT_TRUE(ControlPane().Of(WM_PANE_MONTH_INFO).empty());
    // No tab waits: the record goes behind the table, then the pane is told.
    month.day[4] = 1;
    view->DispatchMonthInfo(month);
    Pump();
    ASSERT_EQ(ControlPane().Of(WM_PANE_MONTH_INFO).size(), 1u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_MONTH_INFO)[0].month.day[4], 1u);
    EXPECT_EQ(eventPage->months.size(), 1u);
}

TEST_F(ChildViewPane, SplitNineGivesEightPages) {
    store->SetSplit(9);
    view->ApplySplitLayout();
    Pump();
    // Tile 64 counts as out of range elsewhere in these tests, which leaves 64 tiles: 64 / 9 is 7
    // with a remainder of 1, so an eighth page is needed for the last tile.
    EXPECT_EQ(main.pageCount, 8);
    ASSERT_EQ(ControlPane().Of(WM_PANE_PAGE_INFO).size(), 1u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_PAGE_INFO)[0].lParam, 8);
    ASSERT_EQ(ControlPane().Of(WM_PANE_SPLIT).size(), 1u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_SPLIT)[0].wParam, 9u);
}

TEST_F(ChildViewPane, SplitChangesTakeThePlaybackOutOfAvSync) {
    const int before = viewFrame.layoutChanges;
    // The split is not changed beforehand: applying the layout counts as a change by itself.
    view->ApplySplitLayout();
    EXPECT_EQ(viewFrame.layoutChanges, before + 1);
}

// After a selection the playback mark follows the selected tile's data, and
// the site tree of the mode shows the item (the backup tree in backup mode).
TEST_F(ChildViewPane, SelectingSetsThePlaybackMarkAndTheTreeItem) {
    struct Case {
        bool data;
        int engineState;
        std::vector<int> marks;
    };
    // With engine state 4 the mark follows the data of the selected tile, 0 without and 1 with it.
    // With state 0 nothing is marked, whatever data there is.
    for (const Case& c : {Case{false, 4, {0}}, Case{true, 4, {1}}, Case{true, 0, {}}}) {
        SCOPED_TRACE(testing::Message() << c.data << " " << c.engineState);
        viewFrame.channelHasData = c.data;
        viewFrame.dataAskedForSelectedTile.clear();
        main.engineState = c.engineState;
        main.playbackActive.clear();
        view->SelectTile(1, TRUE, 0);
        EXPECT_EQ(viewFrame.dataAskedForSelectedTile, std::vector<bool>{true});
        EXPECT_EQ(main.playbackActive, c.marks);
    }
    main.engineState = 0;
    viewFrame.treeSelections.clear();
    view->SelectTile(2, TRUE, 0x1234);
    ASSERT_EQ(viewFrame.treeSelections.size(), 1u);
    EXPECT_EQ(viewFrame.treeSelections[0].tile, 2);
    EXPECT_EQ(viewFrame.treeSelections[0].item, 0x1234u);
    EXPECT_EQ(store->GetTreeUpdateGuard(), 0);  // raised only around the tree's selection
    // Backup mode: the backup tree tab is asked instead, and the engine gets the view's day.
    flags.m_nScreenMode = SCREEN_BACKUP;
    // The flag above is read at the moment of selection, so the same call now leaves the tree of
    // the live mode untouched and sends one position to the engine.
    viewFrame.treeSelections.clear();
    viewFrame.positions.clear();
    view->SelectTile(1, TRUE, 0);
    EXPECT_TRUE(viewFrame.treeSelections.empty());
    ASSERT_EQ(viewFrame.positions.size(), 1u);
    EXPECT_EQ(viewFrame.positions[0].second, TRUE);
    flags.m_nScreenMode = SCREEN_LIVE;
}

TEST_F(ChildViewPane, SelectingPostsTheCameraAndTheTileState) {
    SITE_INFO* info = store->GetSiteInfo(0);
    info->nUserLevel = 4;
    info->byCameraRights[1] = 1;
    info->byRights[1] = 1;
    info->Camera[1].byAudioChannel = 2;
    // Bits 1 and 2 mark cameras 1 and 2 as IP cameras. Camera 1 is the lowest of them, hence
    // number 1 in the record.
    info->Device.dwIpChannelMask = 0x6;
    info->Device.dwModelIndex = 5;
    view->SelectTile(1, TRUE, 0);
    Pump();
    EXPECT_EQ(main.playbackSite, 0);
    EXPECT_EQ(main.playbackCamera, 1);
    ASSERT_EQ(ControlPane().Of(WM_PANE_CAMERA_INFO).size(), 1u);
    const tagPaneCameraInfo camera = ControlPane().Of(WM_PANE_CAMERA_INFO)[0].camera;
    EXPECT_EQ(std::u16string(camera.siteName), u"Site A");
    EXPECT_EQ(camera.camera, 1);
    EXPECT_EQ(camera.channel, 1);
    EXPECT_EQ(camera.connection, 4);
    EXPECT_EQ(camera.siteType, 5);
    EXPECT_EQ(camera.covert, 0);
    EXPECT_EQ(camera.ipCamera, 1);  // the first IP channel
    EXPECT_EQ(camera.audioChannel, 2);
    // The camera's own rights and the general ones share one array, the second group starting at
    // place 8. Both were set for index 1, so places 1 and 9 are filled.
    EXPECT_EQ(camera.rights[1], 1);
    EXPECT_EQ(camera.rights[8 + 1], 1);
    // The site is not connected: the tile's day is emptied and its state posted.
    ASSERT_EQ(ControlPane().Of(WM_PANE_TILE_STATE).size(), 1u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_TILE_STATE)[0].wParam, 1u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_TILE_STATE)[0].lParam, 1);
    // No tile: no camera, covert, state -1.
    ControlPane().ClearMessages();
    // The record is sent even without a tile: the pane needs it to drop the camera it showed
    // before, and the covert mark is set in it.
    view->SelectTile(-1, TRUE, 0);
    Pump();
    EXPECT_EQ(ControlPane().Of(WM_PANE_CAMERA_INFO)[0].camera.covert, 1);
    EXPECT_EQ(ControlPane().Of(WM_PANE_TILE_STATE).back().wParam, static_cast<win::WPARAM>(-1));
    // A tile out of range counts as none.
    view->SelectTile(64, TRUE, 0);
    // Without a valid tile the playback site is withdrawn as well and not kept from the previous
    // selection.
    EXPECT_EQ(main.playbackSite, -1);
}

TEST_F(ChildViewPane, TogglesAndSearchKind) {
    view->SetPaneToggles(0, 1);
    // A 2 in the first place leaves toggle 1 alone, so the two calls give one message for toggle 1
    // and two for toggle 2, the second of them with 0.
    view->SetPaneToggles(2, 0);
    main.engineState = 3;
    flags.m_nSearchKind = SEARCH_KIND_BOOKMARK;
    // Changing to bookmarks stops the running engine, clears the old search and sets the flag back
    // to 0, while the pane is told the new kind. The event kind further down keeps its flag.
    view->OnSearchKindChanged(SEARCH_KIND_BOOKMARK);
    Pump();
    EXPECT_EQ(ControlPane().Of(WM_PANE_SET_TOGGLE1).size(), 1u);
    ASSERT_EQ(ControlPane().Of(WM_PANE_SET_TOGGLE2).size(), 2u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_SET_TOGGLE2)[1].lParam, 0);
    EXPECT_EQ(main.engineStops, 1);
    EXPECT_EQ(main.searchKindClears, 1);
    EXPECT_EQ(flags.m_nSearchKind.load(), 0);
    ASSERT_EQ(ControlPane().Of(WM_PANE_SET_SEARCH_KIND).size(), 1u);
    EXPECT_EQ(ControlPane().Of(WM_PANE_SET_SEARCH_KIND)[0].wParam, 2u);
    // The event tab keeps its kind and gets the date and search buttons.
    flags.m_nSearchKind = SEARCH_KIND_EVENT;
    view->OnSearchKindChanged(SEARCH_KIND_EVENT);
    EXPECT_EQ(flags.m_nSearchKind.load(), SEARCH_KIND_EVENT);
    view->EnableSearchTabs(FALSE);
    view->SetSearchDate(kPlainDay);
    EXPECT_EQ(eventPage->searchButtons, (std::vector<ui::BOOL>{FALSE}));
    ASSERT_EQ(eventPage->dates.size(), 1u);
}

// The view as the frame shows it: panel, display, pane and status page.
class ChildViewScreen : public testing::Test, protected ViewFixture {
protected:
    ChildViewScreen() : ViewFixture(nettest::MakeStore({{"127.0.0.1", "1"}})) {
        ControlPane().Reset();
        StatusPage().Reset();
        // Replaces the fake window's display by a real one, so that there is something to paint.
        // It must be set before Create, and a failed creation returns null, which the test checks
        // before using it.
        main.makeDisplay = [this](ui::CWnd* parent, const win::RECT& rect) -> CDisplayWnd* {
            display = std::make_unique<CDisplayWnd>(store->GetTileMap(), *store, flags, main, osd);
            if (!display->Create("", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, 0)) display.reset();
            else display->SetGdiMode(1);  // the frame's drawing path
            return display.get();
        };
    }
    ~ChildViewScreen() override {
        // The display belongs to this derived part and is gone before the base fixture's
        // destructor runs. The view's window, which is its parent, therefore has to be destroyed
        // here first, and the display after it.
        view->DestroyWindow();
        display.reset();
        ControlPane().Reset();
        StatusPage().Reset();
    }
    OsdSwitches osd;
    std::unique_ptr<CDisplayWnd> display;
};

TEST_F(ChildViewScreen, PanelSixteenTilesPaneAndStatusPage) {
    // Set before Create, so the view is built for a site with 16 cameras.
    store->GetSiteInfo(0)->Device.wChannelCount = 16;
    Create();
    ASSERT_NE(display, nullptr);
    view->ShowWindow(ui::SW_SHOW);
    CTileMap& tiles = store->GetTileMap();
    for (int c = 0; c < 16; ++c) {
        tiles.AssignCameraToTile(c, c, 0);
        tiles.SetTileState(c, TILE_STATE_VIDEO);
        tiles.SetKeyFrameSeen(c, 1);
    }
    tiles.UpdateVisibleTiles();
    view->GetTabDlg()->m_wndTabLive.PageSelectionSet(1);  // the PTZ page
    for (int c = 0; c < 16; ++c) {
        // One 4:2:0 picture: 352 * 288 = 101376 bytes of brightness followed by half as many of
        // colour, 152064 in all.
        std::vector<uint8_t> picture(352 * 288 * 3 / 2);
        // Brightness runs from 50 to 200 and colour from 90 to 180 over the 16 tiles. The values
        // stay within a byte and differ for each tile, so a picture in the wrong place can be seen
        // on the screenshot.
        std::memset(picture.data(), 50 + c * 10, 352 * 288);
        std::memset(picture.data() + 352 * 288, 90 + c * 6, 352 * 288 / 2);
        display->PaintGdi(c, picture.data(), 352, 288, 0, 0, 0);
    }
    display->Redraw();
    // Gives the windows time to handle their pending paint messages before the picture is taken.
    win::PumpWaitFor([] { return false; }, 50);
    EXPECT_NE(view->GetTabDlg(), nullptr);
    EXPECT_TRUE(view->GetTabDlg()->IsWindowVisible());
    EXPECT_TRUE(view->GetDlgItem(CChildView::IDC_PANE_HOST)->IsWindowVisible());
    EXPECT_TRUE(view->GetDlgItem(CChildView::IDC_STATUS_HOST)->IsWindowVisible());
    testutil::SaveScreenshot(view->GetSafeHwnd(), "child_view");
}

}  // namespace pane_and_day_tables

}  // namespace
