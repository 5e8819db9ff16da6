// The left panel: its containers and heights, the page-change rules and the
// empty-slot rule.
#include <algorithm>

#include "libs/playback/playback.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tests/panel_test_env.h"

using namespace orvik;

namespace {

// A search page that records what the panel asks of it.
class RecordingEventPage : public CTabPage, public ITabEventPage {
public:
    // The number 11008 is also what the panel's own event page reports, as the caption test
    // checks, so this page stands in the slot under the same template.
    RecordingEventPage() : CTabPage(11008) {}
    // Entries keep the order of the calls, and tests compare the whole vector, so an extra,
    // missing or reordered step fails. Methods with an empty body and the two calendar queries
    // leave no entry here.
    std::vector<std::string> calls;
    void SetSearchDate(const win::SYSTEMTIME&) override { calls.push_back("SetSearchDate"); }
    ui::BOOL IsCalendarBusy() const override { return FALSE; }
    void OnMonthInfo(const tagMonthInfo&) override { calls.push_back("OnMonthInfo"); }
    // The answer comes from a plain field, so a test can open the calendar without a real one.
    // Asking is not recorded, which lets a test tell "asked and left alone" from "closed".
    ui::BOOL IsCalendarOpen() const override { return calendarOpen; }
    void CloseCalendar() override { calls.push_back("CloseCalendar"); }
    void CancelSearch() override { calls.push_back("CancelSearch"); }
    void OnEnterPage() override { calls.push_back("OnEnterPage"); }
    // The channel goes into the entry, so a test can check the argument as well as the call, for
    // example "SelectChannel -1".
    void SelectChannel(int channel) override {
        std::string call = "SelectChannel ";
        call.append(std::to_string(channel));
        calls.push_back(call);
    }
    void ClearResults() override { calls.push_back("ClearResults"); }
    void SetPlayTime(const win::SYSTEMTIME&) override {}
    void EnableCalendarButtons(ui::BOOL) override {}
    void MarkSearchEnded() override {}
    // CloseCalendar only records and does not reset this, so the page goes on reporting an open
    // calendar until the test changes the field.
    ui::BOOL calendarOpen = FALSE;
};

// The members build on one another in declaration order: the host takes the core's store and
// control, and the panel takes the host. The panel is constructed but not created here, because a
// test may still register pages before it calls Open.
class Panel : public testing::Test {
protected:
    Panel() : host(*core.store, core.control) {}
    // Makes the panel (after the test put its pages in) inside the view.
    void Open(int screenHeight = 1024) {
        // The height holds until Open returns, so it covers both Create calls and nothing the test
        // does afterwards.
        paneltest::ScopedScreenHeight screen(screenHeight);
        // A fatal assertion returns from the function it stands in, so Open has to stay void, and
        // a failure here ends Open but not the calling test.
        ASSERT_TRUE(view.Create(101, nullptr));
        ASSERT_TRUE(panel.Create(IDD_TAB_DIALOG, &view));
    }
    // Matches from the first character only. A short prefix counts every argument list:
    // "StopEngine" counts "StopEngine 0" too, while "SetDisplayLayout 3 1" narrows the count to
    // those arguments.
    int Count(const std::string& prefix) {
        // Held in one local so that begin and end below belong to the same list.
        const auto calls = host.Calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // A client rectangle starts at 0,0, so callers read its right and bottom as width and height.
    ui::RECT Rect(ui::CWnd& w) {
        ui::RECT r;
        w.GetClientRect(&r);
        return r;
    }

    paneltest::ArtFolder work;
    ui::CTestModalService boxes;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host;
    paneltest::ViewStandIn view;
    // Declared last and therefore destroyed first, while the host and the view it was given still
    // exist.
    CTabDlg panel{host};
};

TEST_F(Panel, ContainersTakeTheScreenHeightLessTheMarginAtLeast715) {
    // The margin is 335: 1200 - 335 gives 865, while 1024 - 335 gives 689, which is below the
    // minimum, so 715 stands.
    for (auto [screen, height] : {std::pair{1024, 715}, std::pair{1200, 865}}) {
        SCOPED_TRACE(screen);
        paneltest::Core c;
        clienthost::CRecordingPanelHost h(*c.store, c.control);
        paneltest::ViewStandIn v;
        CTabDlg p(h);
        // Has to be in force before the panel is created below, because the heights are checked
        // right after Create with no resize between.
        paneltest::ScopedScreenHeight s(screen);
        ASSERT_TRUE(v.Create(101, nullptr));
        ASSERT_TRUE(p.Create(IDD_TAB_DIALOG, &v));
        for (ui::UINT id : {IDC_TAB_LIVE, IDC_TAB_SEARCH, IDC_TAB_SETUP, IDC_TAB_SETUP_EX}) {
            ui::RECT r;
            // Window rectangles are in screen coordinates, so the size has to be taken as a
            // difference of edges.
            p.GetContainer(id)->GetWindowRect(&r);
            EXPECT_EQ(r.bottom - r.top, height) << id;
            EXPECT_EQ(r.right - r.left, CTabDlg::kContainerWidth) << id;
        }
        // Straight after creation, before any ResizePanels, the live container is the one on show.
        EXPECT_TRUE(p.m_wndTabLive.IsWindowVisible());
        EXPECT_FALSE(p.m_wndTabSearch.IsWindowVisible());
    }
}

TEST_F(Panel, PagesCarryTheirCaptionsAndEmptySlotsStayEmptyPages) {
    Open();
    EXPECT_EQ(panel.m_wndTabLive.PageGetCount(), 4);
    EXPECT_EQ(panel.m_wndTabSearch.PageGetCount(), 5);
    EXPECT_EQ(panel.m_wndTabSetup.PageGetCount(), 1);
    EXPECT_EQ(panel.m_wndTabSetupEx.PageGetCount(), 1);
    // Without a language file the built-in English texts stand.
    EXPECT_EQ(panel.m_wndTabLive.GetItemText(3), "Favorites");
    EXPECT_EQ(panel.m_wndTabLive.GetItemText(0), "Camera");
    EXPECT_EQ(panel.m_wndTabSearch.GetItemText(2), "Bookmark/Protect");
    EXPECT_EQ(panel.m_wndTabSearch.GetItemText(3), "Smart Search");
    EXPECT_EQ(panel.m_wndTabSearch.GetItemText(4), "ATM/POS Search");
    EXPECT_EQ(panel.m_wndTabSetup.GetItemText(0), "Remote Setup");
    // The slot holds the very object GetPtzTab returns, so state read through that getter is the
    // state of the page in the container.
    EXPECT_EQ(panel.m_wndTabLive.PageGet(1), &panel.GetPtzTab());
    // The program's search pages fill their slots.
    EXPECT_NE(panel.GetEventTab(), nullptr);
    EXPECT_NE(panel.GetBookmarkTab(), nullptr);
    EXPECT_NE(panel.GetAtmposTab(), nullptr);
    EXPECT_NE(panel.GetSmartTab(), nullptr);
    EXPECT_EQ(panel.GetPage(TAB_EVENT)->GetTemplateId(), 11008u);
    EXPECT_EQ(panel.GetPage(TAB_ATMPOS)->GetTemplateId(), 11009u);
    // The typed getter gives null although the Favorites slot has its caption and a page:
    // GetPage(TAB_FAVORITE) still returns a window that can be shown, as the PTZ entry test relies
    // on.
    EXPECT_EQ(panel.GetFavoriteTab(), nullptr);
    // Fatal, because the next two lines call through this pointer.
    ASSERT_NE(panel.GetPage(TAB_SMART), nullptr);
    EXPECT_TRUE(panel.GetPage(TAB_SMART)->IsWindow());
    EXPECT_EQ(panel.GetPage(TAB_SMART)->GetTemplateId(), 11010u);
}

TEST_F(Panel, ResizeLaysContainersAndPagesOutForTheHeight) {
    Open();
    // ResizePanels picks the container to show from the host's main mode, so the mode is set
    // first.
    host.mainMode = MAIN_MODE_SEARCH;
    panel.ResizePanels(797, 0);
    EXPECT_EQ(Rect(panel).right, CTabDlg::kPanelWidth);
    EXPECT_EQ(Rect(panel).bottom, 797);
    EXPECT_TRUE(panel.m_wndTabSearch.IsWindowVisible());
    EXPECT_FALSE(panel.m_wndTabLive.IsWindowVisible());
    EXPECT_FALSE(panel.m_wndTabSetup.IsWindowVisible());
    EXPECT_EQ(Rect(panel.m_wndTabSearch).right, CTabDlg::kLaidContainerWidth);
    ui::RECT page;
    panel.GetPage(TAB_EVENT)->GetWindowRect(&page);
    // The page rectangle arrives in screen coordinates; converting it to the container's client
    // area makes the offsets 30 and 0 independent of where the window lies.
    panel.m_wndTabSearch.ScreenToClient(&page);
    EXPECT_EQ(page.left, 30);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.right - page.left, 263);
    EXPECT_EQ(page.bottom - page.top, 797);
    host.mainMode = MAIN_MODE_LIVE;
    // The change of mode takes effect through this second layout call, which swaps the visible
    // container.
    panel.ResizePanels(541, 0);
    EXPECT_TRUE(panel.m_wndTabLive.IsWindowVisible());
    EXPECT_FALSE(panel.m_wndTabSearch.IsWindowVisible());
}

TEST_F(Panel, ClickingTheShownPageOrABusyContainerChangesNothing) {
    Open();
    host.mainMode = MAIN_MODE_SEARCH;
    // Page 0 is already selected, so the click must not reach the host at all: no stop, no layout,
    // no mode change.
    panel.m_wndTabSearch.ClickTab(0);
    EXPECT_TRUE(host.Calls().empty());
    // A nonzero busy count makes the container refuse every page change, so the selection stays at
    // 0 through all four clicks.
    panel.m_wndTabSearch.m_nBusy = 1;
    for (int page = 1; page < 5; ++page) panel.m_wndTabSearch.ClickTab(page);
    EXPECT_EQ(panel.m_wndTabSearch.PageSelectionGet(), 0);
    EXPECT_TRUE(host.Calls().empty());
    host.mainMode = MAIN_MODE_LIVE;
    // Each container has its own count, so the live one is set separately. Page 3 is clicked
    // because page 1 has a refusal of its own that shows a message box, which would blur the check
    // below.
    panel.m_wndTabLive.m_nBusy = 1;
    panel.m_wndTabLive.ClickTab(3);
    EXPECT_EQ(panel.m_wndTabLive.PageSelectionGet(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Panel, SearchPagesSaveTheSplitOnceAndDateTimeRestoresIt) {
    Open();
    host.mainMode = MAIN_MODE_SEARCH;
    panel.ResizePanels(715, 0);
    host.splitCommand = 2122;  // split 9
    // -1 stands for "no tile saved", the value the return to page 0 must also leave behind.
    host.savedTile = -1;
    panel.m_wndTabSearch.ClickTab(1);
    EXPECT_EQ(panel.m_wndTabSearch.PageSelectionGet(), 1);
    EXPECT_EQ(host.searchKind, SEARCH_KIND_EVENT);
    // Leaving the date/time page moves the current split, 2122, into savedSplit and puts the
    // single split in its place. The recorded call shows the new command as 2120.
    EXPECT_EQ(host.savedSplit, 2122);
    EXPECT_EQ(host.splitCommand, SPLIT_COMMAND_ONE);
    EXPECT_TRUE(host.singleChannelLayout);
    EXPECT_EQ(Count("SetDisplayLayout 3 1"), 1);
    EXPECT_EQ(Count("SetSplitCommand 2120 1 1"), 1);
    EXPECT_EQ(core.store->GetTileMap().GetViewMode(), 1);
    EXPECT_TRUE(panel.GetPage(TAB_EVENT)->IsWindowVisible());
    // Set by hand to a tile the panel did not choose, so that "SelectTile 5" further down proves
    // the saved value is the one used.
    host.savedTile = 5;
    panel.m_wndTabSearch.ClickTab(3);
    EXPECT_EQ(host.searchKind, SEARCH_KIND_SMART);
    EXPECT_EQ(host.savedSplit, 2122);             // the first saved split stays
    EXPECT_EQ(Count("SetDisplayLayout 3 1"), 1);  // the layout was single already
    // The event page showed its channel as it was entered; the change to the
    // smart slot showed the saved tile's camera, and again after each mode
    // post (the stopped search's and the change's own), which turns the
    // pane's play controls off.
    EXPECT_EQ(Count("SendCameraInfoToPane"), 4);
    // The way back undoes the first change: split 2122 and tile 5 are restored, both saved values
    // return to -1, and the view mode goes from 1 to 0.
    panel.m_wndTabSearch.ClickTab(0);
    EXPECT_EQ(host.searchKind, SEARCH_KIND_DATETIME);
    EXPECT_EQ(Count("SetSplitCommand 2122 0 1"), 1);
    EXPECT_EQ(Count("SelectTile 5 0 0"), 1);
    EXPECT_EQ(host.savedSplit, -1);
    EXPECT_EQ(host.savedTile, -1);
    EXPECT_FALSE(host.singleChannelLayout);
    EXPECT_EQ(core.store->GetTileMap().GetViewMode(), 0);
    EXPECT_EQ(Count("SetDisplayLayout 0 1"), 1);
    // The pane heard the search kind of every change (and the event page's
    // channel and the smart page's stopped search once more).
    ASSERT_TRUE(host.pane.WaitFor(::WM_PANE_SET_MODE, 5));
    std::vector<ui::WPARAM> modes;
    for (const auto& m : host.pane.Of(::WM_PANE_SET_MODE)) modes.push_back(m.wParam);
    // Read in pairs: 1, 1 from entering the event page, 3, 3 from the change to the smart page,
    // and a single 0 from the return to date/time.
    EXPECT_EQ(modes, (std::vector<ui::WPARAM>{1, 1, 3, 3, 0}));
    EXPECT_EQ(Count("UpdateOverlayRect"), 3);
}

TEST_F(Panel, PlaybackStopsOnlyWhenItRuns) {
    Open();
    host.mainMode = MAIN_MODE_SEARCH;
    panel.m_wndTabSearch.ClickTab(2);
    // The bare prefix covers a stop with any argument, so none at all may have been sent while the
    // engine state is the host's starting one.
    EXPECT_EQ(Count("StopEngine"), 0);
    // With the state at 4 the same kind of page change has to send exactly one stop before it goes
    // on.
    host.engineState = 4;
    panel.m_wndTabSearch.ClickTab(4);
    EXPECT_EQ(Count("StopEngine 0"), 1);
    EXPECT_EQ(host.searchKind, SEARCH_KIND_ATMPOS);
}

TEST_F(Panel, BackupPlaybackNeverChangesTheViewMode) {
    Open();
    host.mainMode = MAIN_MODE_BACKUP;
    // Mode 3 is neither the 1 a search page sets nor the 0 the date/time page restores, so a write
    // of either would show.
    core.store->GetTileMap().SetViewMode(3, 0);
    // The order enters all search pages, returns to 0, and then leaves and returns once more, so
    // both saving and restoring are tried in backup mode.
    for (int page : {1, 2, 3, 4, 0, 3, 0}) {
        panel.m_wndTabSearch.ClickTab(page);
        EXPECT_EQ(panel.m_wndTabSearch.PageSelectionGet(), page);
        EXPECT_EQ(core.store->GetTileMap().GetViewMode(), 3) << page;
    }
}

TEST_F(Panel, PtzPageIsRefusedWithoutAUsablePtzCamera) {
    Open();
    host.mainMode = MAIN_MODE_LIVE;
    struct Case {
        const char* name;
        int site, camera;
        bool ptz, covert;
    };
    const Case cases[] = {
        {"no site", -1, 0, true, false},
        {"no camera", 0, -1, true, false},
        {"no PTZ", 0, 2, false, false},
        {"covert", 0, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A nonzero bySecondDisplay is what marks a camera as PTZ here. Both flags are written in
        // every round, so nothing carries over from the case before.
        core.store->GetSiteInfo(0)->Camera[2].bySecondDisplay = c.ptz ? 1 : 0;
        core.store->GetSiteInfo(0)->Camera[2].byCovert = c.covert ? 1 : 0;
        host.currentSite = c.site;
        host.currentCamera = c.camera;
        // Emptied per case so that the single box counted below belongs to this click.
        boxes.boxes.clear();
        panel.m_wndTabLive.ClickTab(1);
        // The refused click leaves page 0 selected, which also gives the next case the same
        // starting point.
        EXPECT_EQ(panel.m_wndTabLive.PageSelectionGet(), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, panel.GetPtzTab().GetNoChannelText());
        EXPECT_FALSE(panel.GetPtzTab().IsPtzActive());
    }
}

TEST_F(Panel, PtzPageEntryOpensPtzControlAndLeavingClosesIt) {
    Open();
    host.mainMode = MAIN_MODE_LIVE;
    core.ShowCamera(0, 2, 0, true);
    // The host's current site and camera are set apart from the store, because the refusal rule
    // goes by them: with either at -1 the page stays closed.
    host.currentSite = 0;
    host.currentCamera = 2;
    panel.m_wndTabLive.ClickTab(1);
    EXPECT_EQ(panel.m_wndTabLive.PageSelectionGet(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(panel.GetPtzTab().IsPtzActive());
    EXPECT_EQ(panel.m_wndTabLive.m_nPtzControlResult, 1);
    EXPECT_TRUE(panel.GetPtzTab().IsWindowVisible());
    panel.m_wndTabLive.ClickTab(3);
    EXPECT_FALSE(panel.GetPtzTab().IsPtzActive());
    EXPECT_FALSE(panel.GetPtzTab().IsWindowVisible());
    EXPECT_TRUE(panel.GetPage(TAB_FAVORITE)->IsWindowVisible());
}

TEST_F(Panel, RegisteredPagesGetTheirStepsAndCalendarsClose) {
    auto page = std::make_unique<RecordingEventPage>();
    // Ownership moves to the panel on the next line; this pointer only looks at the page and is
    // valid as long as the panel keeps it.
    RecordingEventPage* event = page.get();
    // Comes before Open so that the slot is already taken when the panel is created; GetEventTab
    // then returns this page.
    panel.SetPage(TAB_EVENT, std::move(page));
    Open();
    ASSERT_EQ(panel.GetEventTab(), event);
    host.mainMode = MAIN_MODE_SEARCH;
    panel.m_wndTabSearch.ClickTab(1);
    // The stop of a running search comes first and the clearing of old results last. No
    // CloseCalendar appears, since the calendar reports itself closed.
    const std::vector<std::string> entered = {"CancelSearch", "OnEnterPage", "SelectChannel -1", "ClearResults"};
    EXPECT_EQ(event->calls, entered);
    event->calls.clear();
    panel.CloseOpenCalendar();
    EXPECT_TRUE(event->calls.empty());
    event->calendarOpen = TRUE;
    panel.CloseOpenCalendar();
    EXPECT_EQ(event->calls, std::vector<std::string>{"CloseCalendar"});
}

TEST_F(Panel, SetupContainersShowTheirPageWithoutSearchSteps) {
    Open();
    host.mainMode = MAIN_MODE_SETUP;
    // IsWindowVisible is true only if the parents are visible too, so the container is shown by
    // hand before its page is checked.
    panel.m_wndTabSetup.ShowWindow(ui::SW_SHOW);
    panel.m_wndTabSetup.PageSelectionSet(0);
    EXPECT_TRUE(panel.GetPage(TAB_SETUP_REMOTE)->IsWindowVisible());
    EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
