// The smart-search page against the simulated recorder through the TK
// client: the 60-second steps of "351" and "356", the client-side detection
// over the "355" pictures of "353"/"354", the hit list, the controls'
// states, playing a hit, and the backup search worker's side of the page
// driven from a second thread as the worker drives it.
#include <atomic>
#include <mutex>

#include "orvik/core/bsw_requests.h"
#include "orvik/core/site_records.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/panels/tests/search_test_env.h"
#include "platform/win/byte_order.h"
#include "testing/support/scoped_env.h"

using namespace orvik;

namespace {

constexpr uint32_t kTen = 1710064800;  // 2024-03-10 10:00:00 UTC

using paneltest::At;

// A recorder of a model index with scripted hits (seconds after 10:00).
tk_recorder::TkScenario Recorder(int model, std::vector<uint32_t> hitsAfterTen, int pictures = 1000) {
    // The model decides the page's search kind: 1 gives the recorder's own search, 3 the search
    // over pictures, 5 the one with directions. The default of 1000 pictures outlasts the ranges
    // used here, so only a test that passes a small number runs out.
    auto s = nettest::Scenario();
    s.model = model;
    s.searchRecords = pictures;
    if (model == 3) s.capabilities |= CAP_IP_CHANNELS;
    for (uint32_t h : hitsAfterTen) s.smartHits.push_back(kTen + h);
    return s;
}

struct SmartBench : paneltest::SearchBench {
    explicit SmartBench(tk_recorder::TkScenario s) : SearchBench(s, 3, s.model) {}
    // Opens the page ready to search: the range is set and the whole area marked before the page
    // enters its edit state. The default range of 150 s makes two full steps and a short one. A
    // false return means the base bench did not open.
    bool Open(win::SYSTEMTIME from = At(10, 0), win::SYSTEMTIME to = At(10, 2, 30)) {
        if (!SearchBench::Open()) return false;
        Enter(3);
        Page().GetDateRange().SetRange(from, to);
        host.SelectWholeSmartArea(1);
        Page().EnterAreaEditState();
        return true;
    }
    CTabSmartDlgEx& Page() { return Smart(); }
    void Search() { Click(Page(), IDC_SMART_SEARCH); }
    bool Finished() {
        // Both conditions are needed: the running flag must be down and the controls back in the
        // ready state.
        return Until([&] { return !Page().IsRunning() && Page().GetUiState() == SMART_STATE_READY; });
    }
    // The hits as seconds after 10:00.
    std::vector<uint32_t> Hits() {
        std::vector<uint32_t> out;
        for (uint32_t h : Page().GetHits()) out.push_back(h - kTen);
        return out;
    }
    QString Cell(int column, int row) { return Page().GetList().GetCellText(column, row); }
    // Whether the host was called so (a prefix) after call number `from`.
    bool CalledSince(size_t from, const std::string& prefix) {
        // The calls are taken once, so the loop walks one fixed list. `from` is the count before
        // the action, which keeps earlier calls with the same prefix from passing the test.
        const auto calls = host.Calls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Whether the playback pane got the message with this wParam (pumping a while).
    bool PaneGot(ui::UINT msg, ui::WPARAM wParam) {
        return Until([&] {
            for (const auto& m : host.pane.Of(msg))
                if (m.wParam == wParam) return true;
            return false;
        });
    }
    void ChooseSensitivity(int sensitivity) {
        // Sensitivity 1 sits at list index 0. As in Win32, selecting by code brings no change
        // notification, so the handler is called by hand.
        Page().GetSensitivityList().SetCurSel(sensitivity - 1);
        Page().OnSensitivityChanged();
    }
};

// Start and end of a "351"/"356" step, as seconds after 10:00.
std::pair<int64_t, int64_t> StepOf(const tk_recorder::TkReceived& m) {
    // The body opens with two 16-byte times, the start at 0 and the end at 16. The fields after
    // them begin at 32, which is where the tests read with WordAt.
    int64_t from = 0, to = 0;
    EXPECT_TRUE(tk_recorder::ReadTkTime(m.body.data(), &from));
    EXPECT_TRUE(tk_recorder::ReadTkTime(m.body.data() + 16, &to));
    return {from - kTen, to - kTen};
}

uint32_t WordAt(const tk_recorder::TkReceived& m, size_t at) { return win::LoadLE32(m.body.data() + at); }

// The last two cases lie outside 1 to 10 and take the nearest end: 0 behaves as 1, and 11 as 10.
TEST(SmartTables, SensitivityGivesThresholdAndSkip) {
    const struct {
        int sensitivity;
        unsigned threshold;
        int skip;
    } cases[] = {{1, 4096, 10}, {5, 1536, 6}, {10, 64, 1}, {0, 4096, 10}, {11, 64, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SmartDetectorThreshold(c.sensitivity), c.threshold) << c.sensitivity;
        EXPECT_EQ(SmartSkipSeconds(c.sensitivity), c.skip) << c.sensitivity;
    }
}

// The centre of detector column d, out of 12, falls in grid column (d + 0.5) * columns / 12,
// rounded down. With 11 columns, d = 5 gives 5.04 and d = 6 gives 5.96, both column 5. Rows work
// the same way over 8: with 9 grid rows, detector row 3 gives 3.94 and row 4 gives 5.06, so grid
// row 4 is passed over.
TEST(SmartTables, EachDetectorCellTakesTheGridCellUnderItsCentre) {
    const struct {
        // The cell index runs row by row: row 5, column 5 of an 11-wide grid is 5 * 11 + 5 = 60.
        int columns, rows, cell;                // the one grid cell in the area
        std::vector<std::pair<int, int>> bits;  // (row word, bit) that are set
    } cases[] = {
        {12, 8, 0, {{0, 0}}},
        {12, 8, 12 * 7 + 11, {{7, 11}}},
        // 11 x 9: grid column 5 lies under detector columns 5 and 6, grid
        // row 5 under detector row 4; no detector centre lies in grid row 4.
        {11, 9, 5 * 11 + 5, {{4, 5}, {4, 6}}},
        {11, 9, 4 * 11 + 5, {}},
        {11, 9, 8 * 11 + 10, {{7, 11}}},
        {11, 8, 0, {{0, 0}}},
    };
    for (const auto& c : cases) {
        uint8_t grid[BSW_SMART_AREA_SIZE] = {};
        grid[c.cell] = 1;
        uint32_t mask[kMotionMaskWords];
        BuildSmartAreaMask(grid, c.columns, c.rows, mask);
        uint32_t want[kMotionMaskWords] = {};
        // The mask holds one word per detector row, with bit n for column n.
        for (auto [row, bit] : c.bits) want[row] |= 1u << bit;
        for (int w = 0; w < kMotionMaskWords; ++w)
            EXPECT_EQ(mask[w], want[w]) << c.columns << "x" << c.rows << " word " << w;
    }
}

// The range of 150 s is cut into 0-59, 60-119 and 120-150. Steps do not overlap, so a hit on a
// border second is not found twice, and the last one includes the end second. The scripted hit at
// 160 lies past the end and must not be listed.
TEST(SmartPage, KindOneStepsAMinuteAtATimeAndTheLastEndsAtTheEnd) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {20, 90, 130, 160}));
    ASSERT_TRUE(b.Open());
    ASSERT_EQ(b.Page().GetKind(), SMART_KIND_RECORDER);
    b.Page().GetChannelList().SetCurSel(1);
    b.Page().OnChannelChanged();
    b.Page().EnterAreaEditState();
    b.Search();
    // The state is read before Finished() starts to pump messages.
    EXPECT_EQ(b.Page().GetUiState(), SMART_STATE_SEARCHING);
    ASSERT_TRUE(b.Finished());
    const auto steps = b.Got("351");
    ASSERT_EQ(steps.size(), 3u);
    const std::pair<int64_t, int64_t> want[] = {{0, 59}, {60, 119}, {120, 150}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(StepOf(steps[i]), want[i]) << i;
        // "351" carries the channel as a plain index, unlike "356" and "353", which carry a bit
        // mask.
        EXPECT_EQ(WordAt(steps[i], 32), 1u);  // the channel
        EXPECT_EQ(WordAt(steps[i], 36), 5u);  // the sensitivity
        EXPECT_EQ(steps[i].body[40], 1);      // the marked area
    }
    EXPECT_EQ(b.Hits(), (std::vector<uint32_t>{20, 90, 130}));
    ASSERT_EQ(b.Page().GetShownRows(), 3);
    EXPECT_EQ(b.Cell(0, 2), "3");
    // Channel index 1 is shown counted from 1. The columns are the row number, the channel name
    // and the time, so the hit at 90 s reads 10:01:30.
    EXPECT_EQ(b.Cell(1, 0), "Channel 02");
    EXPECT_EQ(b.Cell(2, 1), "2024-03-10 10:01:30");
    EXPECT_TRUE(b.Got("356").empty());
}

TEST(SmartPage, KindThreeSendsTheChannelAndDirectionMasks) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(5, {10}));
    ASSERT_TRUE(b.Open(At(10, 0), At(10, 0, 50)));
    ASSERT_EQ(b.Page().GetKind(), SMART_KIND_DIRECTION);
    // The page takes the directions from the host and sends the value unchanged at offset 40,
    // where "351" has the marked area.
    b.host.directionMask = 0x5A;
    b.Page().GetChannelList().SetCurSel(2);
    b.Page().OnChannelChanged();
    b.Page().EnterAreaEditState();
    b.ChooseSensitivity(9);
    b.Search();
    ASSERT_TRUE(b.Finished());
    const auto steps = b.Got("356");
    ASSERT_EQ(steps.size(), 1u);  // a range shorter than a step
    EXPECT_EQ(StepOf(steps[0]), (std::pair<int64_t, int64_t>{0, 50}));
    // Channel index 2 becomes the mask 4.
    EXPECT_EQ(WordAt(steps[0], 32), 1u << 2);
    EXPECT_EQ(WordAt(steps[0], 36), 9u);
    EXPECT_EQ(WordAt(steps[0], 40), 0x5Au);
    EXPECT_EQ(b.Hits(), std::vector<uint32_t>{10});
    EXPECT_TRUE(b.Got("351").empty());
    EXPECT_TRUE(b.host.Called("ShowSmartArrowButtons 1"));
}

// A change is found by comparing a picture with the one before it, and the earlier one is listed:
// the square moves at 20, so 19 is the hit. A change in the very first picture has nothing to be
// compared with. Case three shows the pause after a hit, as 1, 7, 13 and 19 lie 6 s apart, and
// case four the same with 1 s.
TEST(SmartPage, KindTwoDetectsOnThePicturesAndAHitIsThePictureBefore) {
    testutil::ScopedTz utc("UTC");
    const struct {
        const char* what;
        win::SYSTEMTIME from, to;
        std::vector<uint32_t> changes;  // the square moves at these seconds (none: every second)
        int sensitivity;
        std::vector<uint32_t> hits;
    } cases[] = {
        {"two changes", At(10, 0), At(10, 2, 30), {20, 70}, 5, {19, 69}},
        {"the first picture never hits", At(10, 0, 20), At(10, 0, 40), {20}, 5, {}},
        // Every second: the change seen in 10:00:01 is not listed (its
        // picture before lies at the start); after a hit 6 s are skipped.
        {"sensitivity 5 skips 6 s", At(10, 0), At(10, 0, 30), {}, 5, {1, 7, 13, 19}},
        {"sensitivity 10 skips 1 s", At(10, 0), At(10, 0, 6), {}, 10, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SmartBench b(Recorder(3, c.changes));
        ASSERT_TRUE(b.Open(c.from, c.to)) << c.what;
        ASSERT_EQ(b.Page().GetKind(), SMART_KIND_PICTURES);
        b.ChooseSensitivity(c.sensitivity);
        b.Search();
        ASSERT_TRUE(b.Finished()) << c.what;
        EXPECT_EQ(b.Hits(), c.hits) << c.what;
        EXPECT_EQ(b.Page().GetShownRows(), static_cast<int>(c.hits.size())) << c.what;
        const auto first = b.Got("353");
        ASSERT_EQ(first.size(), 1u) << c.what;
        int64_t at = 0;
        ASSERT_TRUE(tk_recorder::ReadTkTime(first[0].body.data(), &at));
        // The first request starts at the page's search start; later pictures are fetched with
        // "354".
        EXPECT_EQ(at, int64_t(b.Page().GetSearchStart()));
        EXPECT_EQ(WordAt(first[0], 16), 1u);  // channel 0's mask
        EXPECT_FALSE(b.Got("354").empty()) << c.what;
        EXPECT_TRUE(b.Got("351").empty()) << c.what;  // no 60-s steps: the pictures drive
    }
}

TEST(SmartPage, KindTwoEndsWhenTheRecorderHasNoMorePictures) {
    testutil::ScopedTz utc("UTC");
    // Only five pictures exist for a range of 150 s, so the search must end on the recorder's
    // answer and not on the end time. The change at 2 lists the picture at 1 before that.
    SmartBench b(Recorder(3, {2}, 5));
    ASSERT_TRUE(b.Open());
    b.Search();
    ASSERT_TRUE(b.Finished());  // "933" after the fifth picture
    EXPECT_EQ(b.Hits(), std::vector<uint32_t>{1});
    EXPECT_EQ(b.Page().GetShownRows(), 1);
}

// Each refusal shows exactly one box, leaves the page ready and sends no "351". An equal start and
// end is refused too, so the start has to be strictly earlier.
TEST(SmartPage, BadRangesAndAMissingAreaSendNothing) {
    testutil::ScopedTz utc("UTC");
    const struct {
        const char* what;
        win::SYSTEMTIME from, to;
        bool area;
        const char* box;
    } cases[] = {
        {"start equals end", At(10, 0), At(10, 0), true, "The start time must be earlier than the end time."},
        {"start after end", At(10, 1), At(10, 0), true, "The start time must be earlier than the end time."},
        {"no area", At(10, 0), At(10, 1), false, "Mark the motion area on the picture first."},
    };
    for (const auto& c : cases) {
        SmartBench b(Recorder(1, {}));
        ASSERT_TRUE(b.Open(c.from, c.to));
        // Open() has marked the whole area, so it is cleared again here. The range of this case is
        // valid, which leaves the missing area as the only reason to refuse.
        if (!c.area) b.host.SelectWholeSmartArea(0);
        b.Search();
        ASSERT_EQ(b.boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(b.boxes.boxes[0].text, c.box) << c.what;
        EXPECT_FALSE(b.Page().IsRunning()) << c.what;
        EXPECT_EQ(b.Page().GetUiState(), SMART_STATE_READY) << c.what;
        EXPECT_TRUE(b.Got("351").empty()) << c.what;
    }
}

TEST(SmartPage, ControlsFollowTheStates) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {}));
    // The base Open() is called by name because SmartBench's own would mark the area and skip the
    // initial state.
    ASSERT_TRUE(b.SearchBench::Open());
    b.Enter(3);
    CTabSmartDlgEx& page = b.Page();
    // Gives one character per control: seven 1 or 0 for enabled in the order listed, then r or w
    // for the start date and end time fields. In "1100101rw" the area, clear and sensitivity
    // controls are off, and only the end time can be typed.
    auto states = [&] {
        std::string s;
        for (ui::CWnd* w : std::initializer_list<ui::CWnd*>{
                 &page.GetSearchButton(), &page.GetDateRange().StartCalendarButton(), &page.GetAreaAllButton(),
                 &page.GetClearButton(), &page.GetChannelList(), &page.GetSensitivityList(), &page.GetCancelButton()})
            s += w->IsWindowEnabled() ? '1' : '0';
        s += page.GetDateRange().StartDateField().IsReadOnly() ? 'r' : 'w';
        s += page.GetDateRange().EndTimeField().IsReadOnly() ? 'r' : 'w';
        return s;
    };
    EXPECT_EQ(page.GetUiState(), SMART_STATE_INITIAL);
    EXPECT_EQ(states(),
              "110010"
              "1rw");
    b.host.SelectWholeSmartArea(1);
    page.EnterAreaEditState();
    EXPECT_EQ(states(),
              "111111"
              "1rw");
    // Ten minutes take many 60-second steps, so the search is still running when the states are
    // read and when Cancel is clicked.
    page.GetDateRange().SetRange(At(10, 0), At(10, 10));
    b.Search();
    EXPECT_EQ(states(),
              "000000"
              "1rr");  // Cancel stays usable
    SmartBench::Click(page, IDC_SMART_CANCEL);
    EXPECT_FALSE(page.IsRunning());
    EXPECT_EQ(states(),
              "111111"
              "1rw");
    // The pane must have seen both values by now, 1 and 0; the order is not checked.
    EXPECT_TRUE(b.PaneGot(WM_PANE_SMART_DONE, 1));
    EXPECT_TRUE(b.PaneGot(WM_PANE_SMART_DONE, 0));
    // Cancel leaves the area marked and the page ready, while StopSearch takes the controls back
    // to the initial set.
    page.StopSearch();
    EXPECT_EQ(states(),
              "110010"
              "1rw");
}

TEST(SmartPage, ClickingAHitPlaysItAgainAndAgainButNotWhileSearching) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {20, 40}));
    ASSERT_TRUE(b.Open(At(10, 0), At(10, 0, 59)));
    b.Search();
    ASSERT_TRUE(b.Finished());
    ASSERT_EQ(b.Page().GetShownRows(), 2);
    auto clickRow = [&](int row) {
        // The click message carries no row, so the selection has to be set first; the page reads
        // the row from the list.
        b.Page().GetList().SelectionSet(row);
        b.Page().SendMessage(WM_GRID_LIST_CLICK, 0, 0);
    };
    // The second pass clicks the row that is already selected, which must play again. Row 1 is the
    // hit at 40 s.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t from = b.host.Calls().size();
        clickRow(1);
        EXPECT_TRUE(b.CalledSince(from, "SetPlayCurrentTime " + std::to_string(kTen + 40))) << pass;
        EXPECT_TRUE(b.CalledSince(from, "DoPlayCommand 7 1 0")) << pass;
    }
    b.host.SelectWholeSmartArea(1);
    b.Search();
    // The count is taken after Search(), so only calls caused by the click are looked at.
    const size_t from = b.host.Calls().size();
    clickRow(0);
    EXPECT_FALSE(b.CalledSince(from, "DoPlayCommand"));
    ASSERT_TRUE(b.Finished());
}

TEST(SmartPage, AltF4ClosesTheMainWindowAndOtherAltKeysAreSwallowed) {
    SmartBench b(Recorder(1, {}));
    ASSERT_TRUE(b.Open());
    // Both Alt keys report as handled, but only F4 may lead to a close: the count of exactly one
    // also shows that X sent none. F4 without Alt comes as WM_KEYDOWN and passes through.
    for (ui::UINT key : {ui::VK_F4, ui::UINT('X')}) {
        ui::MSG msg{b.Page().GetSafeHwnd(), ui::WM_SYSKEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(b.Page().PreTranslateMessage(&msg));
    }
    ui::MSG plain{b.Page().GetSafeHwnd(), ui::WM_KEYDOWN, ui::VK_F4, 0, 0, {0, 0}};
    EXPECT_FALSE(b.Page().PreTranslateMessage(&plain));
    EXPECT_TRUE(b.Until([&] { return b.host.frame.Of(ui::WM_CLOSE).size() == 1; }));
}

// ---- the backup search worker's side ----

// A worker stand-in that keeps every smart request it takes.
struct BackupSmart {
    // `answer` plays the worker's reply and runs on the worker's thread. It is called after the
    // lock is released, so a reply that calls back into the page does not hold up Requests().
    explicit BackupSmart(std::function<void(const BswPostedSmart&, win::UINT)> answer)
        : worker([this, answer = std::move(answer)](const win::MSG& msg) {
              // The request is taken over from the message and freed when the handler returns, so
              // its pointers must not be kept. That is why the command is copied into a string; a
              // null one is stored as "".
              std::unique_ptr<BswPostedSmart> r = TakeBswSmartRequest(msg.wParam);
              if (!r) return;
              {
                  std::lock_guard<std::mutex> g(lock);
                  requests.push_back({msg.message, r->request.pszCommand ? r->request.pszCommand : "",
                                      r->request.dwFrom - kTen, r->request.dwTo - kTen});
              }
              answer(*r, msg.message);
          }) {}
    struct Seen {
        win::UINT message;
        std::string command;
        uint32_t from, to;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> Requests() {
        // The list is copied under the lock, because the worker may still be adding to it.
        std::lock_guard<std::mutex> g(lock);
        return requests;
    }
    std::mutex lock;
    std::vector<Seen> requests;
    // The worker is declared last so that the lock and the list exist before its handler can use
    // them, and are still there while it is destroyed.
    paneltest::BackupWorkerStandIn worker;
};

TEST(SmartPageBackup, HitListsFromTheWorkerStepOnToTheEnd) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {}));
    ASSERT_TRUE(b.Open());
    CTabSmartDlgEx& page = b.Page();
    // This runs on the worker's thread and calls straight into the page. Each answer hands in a
    // hit first and then asks for the next step, so the hit is in before the search can move on or
    // end.
    BackupSmart backup([&page](const BswPostedSmart& r, win::UINT) {
        // One hit ten seconds into each step, as the worker hands them in.
        page.AppendHit(r.request.dwFrom + 10);
        page.PostSearchNext();
    });
    // Backup mode together with the worker's thread id sends the search to the worker, so no "351"
    // reaches the recorder.
    b.host.mainMode = MAIN_MODE_BACKUP;
    b.host.backupWorkerThread = backup.worker.Id();
    b.host.videoStandard = 0;
    b.Search();
    ASSERT_TRUE(b.Finished());
    using S = BackupSmart::Seen;
    // The first step comes without a command and the later ones with "351". Ten seconds into each
    // start gives the hits 10, 70 and 130.
    EXPECT_EQ(backup.Requests(), (std::vector<S>{{WM_BSW_SMART_SEARCH, "", 0, 59},
                                                 {WM_BSW_SMART_SEARCH, "351", 60, 119},
                                                 {WM_BSW_SMART_SEARCH, "351", 120, 150}}));
    EXPECT_EQ(b.Hits(), (std::vector<uint32_t>{10, 70, 130}));
    EXPECT_EQ(page.GetShownRows(), 3);
    EXPECT_EQ(page.GetBswRequest().dwVideoStandard, 0u);
    EXPECT_EQ(page.GetBswRequest().dwSensitivity, 5u);
    EXPECT_TRUE(b.Got("351").empty());
}

TEST(SmartPageBackup, TheWorkersEmptyAnswerEndsTheSearch) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {}));
    ASSERT_TRUE(b.Open());
    CTabSmartDlgEx& page = b.Page();
    // The reply has no hit and does not ask for the next step. Turning the controls back on is
    // what ends the search, so one request is seen although the range has three steps.
    BackupSmart backup([&page](const BswPostedSmart&, win::UINT) {
        if (page.IsRunning()) page.EnableControls();
    });
    b.host.mainMode = MAIN_MODE_BACKUP;
    b.host.backupWorkerThread = backup.worker.Id();
    b.Search();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(backup.Requests().size(), 1u);
    EXPECT_TRUE(b.PaneGot(WM_PANE_SMART_DONE, 0));
}

TEST(SmartPageBackup, ASendThatFailsEndsTheSearch) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {}));
    ASSERT_TRUE(b.Open());
    b.host.mainMode = MAIN_MODE_BACKUP;
    b.host.backupWorkerThread = 0;  // no worker to post to
    b.Search();
    // This is checked without pumping, so the failed post must have ended the search inside
    // Search() itself.
    EXPECT_FALSE(b.Page().IsRunning());
    EXPECT_TRUE(b.Finished());
}

// Pictures of a square that moves at the given seconds, as the worker
// decodes them into two buffers used in turn; a store gives the picture at
// or after the asked time that it has not given yet.
struct SquarePictures {
    static constexpr int kWidth = 64, kHeight = 48;
    std::vector<uint32_t> changes;
    // Two buffers are needed because the page compares a picture with the one before it. With a
    // single buffer, drawing the new picture would overwrite the old one and no change would show.
    uint8_t buffers[2][kWidth * kHeight];
    int next = 0;
    int64_t last = -1;
    uint32_t Next(uint32_t asked) {
        // No second is given twice: asked for 5 after 5 was given, it gives 6, and asked for 18
        // after 12, it gives 18. Starting from -1 lets second 0 be the first.
        last = std::max<int64_t>(last + 1, asked);
        return static_cast<uint32_t>(last);
    }
    const uint8_t* At(uint32_t second) {
        // The position is the number of changes up to this second. With changes at 12 and 30, the
        // square stands at x = 0 up to second 11, at 16 from 12 and at 32 from 30. It wraps after
        // four places, as 4 * 16 fills the width of 64.
        const int position = static_cast<int>(
            std::count_if(changes.begin(), changes.end(), [second](uint32_t c) { return c <= second; }));
        uint8_t* p = buffers[next];
        next ^= 1;
        std::fill(p, p + kWidth * kHeight, uint8_t(16));
        const int x = (position % 4) * 16;
        for (int r = 8; r < 24; ++r) std::fill_n(p + r * kWidth + x, 16, uint8_t(235));
        return p;
    }
};

TEST(SmartPageBackup, PicturesFromTheWorkerDriveTheSearchAndUndecodedOnesPass) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {}));
    ASSERT_TRUE(b.Open(At(10, 0), At(10, 0, 40)));
    CTabSmartDlgEx& page = b.Page();
    SquarePictures pictures{{12, 30}, {}, 0};
    // `pictures` is touched only by this handler, on the worker's thread, so it needs no lock.
    BackupSmart backup([&](const BswPostedSmart& r, win::UINT) {
        // One picture a second; the one at 10:00:05 does not decode.
        const uint32_t second = pictures.Next(r.request.dwFrom - kTen);
        const uint8_t* luma = pictures.At(second);
        const uint8_t coded[4] = {0, 0, 0, 1};
        page.OnSmartFrame(luma, kTen + second, SquarePictures::kWidth, SquarePictures::kHeight, coded, sizeof coded,
                          second == 5 ? 0 : 1);
    });
    b.host.mainMode = MAIN_MODE_BACKUP;
    b.host.backupWorkerThread = backup.worker.Id();
    b.Search();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.Hits(), (std::vector<uint32_t>{11, 29}));
    EXPECT_EQ(page.GetShownRows(), 2);
    const auto seen = backup.Requests();
    ASSERT_GE(seen.size(), 3u);
    // The whole range goes out in one request with no 60-second steps; from then on each picture
    // handed in leads to the next request.
    EXPECT_EQ(seen[0], (BackupSmart::Seen{WM_BSW_SMART_SEARCH, "", 0, 40}));
    // Each next picture is asked from the skip-until time: the picture
    // after the undecoded one is still asked, a hit skips 6 s.
    std::vector<uint32_t> asked;
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, WM_BSW_SMART_NEXT);
        asked.push_back(seen[i].from);
    }
    // Second 5 is the picture that does not decode. It must be asked for once and be followed by
    // 6, so a bad picture neither stops the search nor is asked for again.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 5u), 1);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 6u), 1);
    // The hit seen at 12 skips to 18.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](uint32_t t) { return t >= 12 && t < 18; }), 0);
    // The next request after the pause begins exactly at 12 + 6 = 18.
    EXPECT_GE(std::count(asked.begin(), asked.end(), 18u), 1);
}

TEST(SmartPageBackup, FinishingFromTheWorkerThreadBringsInTheLastHits) {
    testutil::ScopedTz utc("UTC");
    SmartBench b(Recorder(1, {}));
    ASSERT_TRUE(b.Open());
    CTabSmartDlgEx& page = b.Page();
    std::atomic<int> pictures{0};
    SquarePictures squares{{2}, {}, 0};
    BackupSmart backup([&](const BswPostedSmart& r, win::UINT) {
        const uint32_t second = squares.Next(r.request.dwFrom - kTen);
        // Four pictures are handed in, and the fifth request ends the search from the worker's
        // thread. The change at 2 is among them, so the hit at 1 is still waiting to be listed at
        // that moment.
        if (++pictures > 4) {
            // The store has no more pictures: the worker ends the search.
            page.OnSearchFinished();
            return;
        }
        page.OnSmartFrame(squares.At(second), kTen + second, SquarePictures::kWidth, SquarePictures::kHeight, nullptr,
                          0, 1);
    });
    b.host.mainMode = MAIN_MODE_BACKUP;
    b.host.backupWorkerThread = backup.worker.Id();
    b.Search();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.Hits(), std::vector<uint32_t>{1});
    EXPECT_EQ(page.GetShownRows(), 1);  // listed although no minute flush came
}

}  // namespace
