// The backup search worker over stores written by the store writer: the
// view's day tables and months, the event and ATM/POS pages, the smart
// search of the second and third reader generations, frames and audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "orvik/core/net/client_host.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/bs_worker.h"
#include "orvik/panels/bsw_smart_tab.h"
#include "orvik/panels/tests/search_test_env.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "testing/client_host/playback_port_double.h"
#include "testing/store/store_writer.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

constexpr uint32_t T0 = 1690020000;  // 2023-07-22 10:00:00 UTC
constexpr uint32_t kDay = T0 - T0 % 86400;

// What a store holds: channel 0 pictures of `width` x `height` every 100 ms
// over T0 .. T0+1 (linked to the audio of channel 5, recorded with them),
// motion events, transaction lines and motion in cell 5 at T0 + 1.
struct StoreContent {
    std::string model = "TK4016";
    bool bigEndian = false;
    bool events = true;
    uint32_t width = 704, height = 576;
    std::string codec = "H264";
    bool laterRun = false;  // two more pictures a minute later, after a gap
    bool timeTable = true;  // the time table marks the recorded minutes
};

// The codec name of a TK store's H.264 pictures: its last byte the codec number.
const std::string kTkH264("H264\0\0\0\x05", 8);

struct BackupStore {
    testutil::TempFolder tmp{"bsw-store"};
    explicit BackupStore(const StoreContent& c) {
        store_writer::Scene s;
        s.model = c.model;
        s.bigEndian = c.bigEndian;
        store_writer::Box b;
        b.fileNumber = 1;
        for (uint32_t i = 0; i < 20; ++i) {
            store_writer::Frame v;
            v.sec = T0 + i / 10;
            v.usec = (i % 10) * 100000;
            v.channel = 0;
            v.codec = c.codec;
            v.width = c.width;
            v.height = c.height;
            v.linkedAudio = 5;
            v.frameKind = i == 0 ? 0 : 1;
            b.frames.push_back(v);
            b.frames.push_back(store_writer::LinkedAudioAfter(v, 50000));
        }
        if (c.laterRun)
            for (uint32_t i = 0; i < 2; ++i) {
                store_writer::Frame v;
                v.sec = T0 + 60;
                v.usec = i * 100000;
                v.frameKind = i == 0 ? 0 : 1;
                b.frames.push_back(v);
            }
        if (c.events) {
            b.events = {{T0, 0, 0, 2}, {T0 + 1, 0, 0, 2}};
            for (uint32_t i = 0; i < 35; ++i) b.texts.push_back({T0 + i, 0, 0, 0, "SALE " + std::to_string(i)});
            store_writer::Motion m;
            m.sec = T0 + 1;
            m.levels[5] = 9;
            m.flags[5] = 1;
            b.motions = {m};
        }
        s.continuous.ring = {b};
        EXPECT_TRUE(store_writer::WriteStore({tmp.path()}, s));
        store_writer::TimeTables t;
        if (c.timeTable) t.Mark(0, T0 - 60, T0 + 120, 0);
        EXPECT_TRUE(t.Write(tmp.path(), c.bigEndian));
    }
};

// The smart page as the worker sees it, in the panel's smart slot.
class FakeSmartPage : public CTabPage, public IBswSmartTab {
public:
    FakeSmartPage() : CTabPage(11010) {}
    void OnSmartFrame(const uint8_t*, uint32_t time, int, int, const uint8_t*, int length, int decoded) override {
        std::lock_guard<std::mutex> g(lock);
        frames.push_back({time, length, decoded});
    }
    void EnableControls() override { Call("EnableControls"); }
    void OnSearchFinished() override { Call("OnSearchFinished"); }
    bool IsRunning() const override { return running.load(); }
    uint32_t GetSearchEnd() const override { return searchEnd; }
    void AppendHits(const uint32_t* times, size_t count) override {
        std::lock_guard<std::mutex> g(lock);
        hits.insert(hits.end(), times, times + count);
    }
    void PostSearchNext() override { Call("PostSearchNext"); }

    struct Frame {
        uint32_t time;
        int length, decoded;
    };
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> g(lock);
        return frames;
    }
    std::vector<uint32_t> Hits() {
        std::lock_guard<std::mutex> g(lock);
        return hits;
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    // Records the call with whether it ran on the GUI thread.
    void Call(const std::string& name) {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(name + (ui::IsGuiThread() ? "" : " off the GUI thread"));
    }

    std::atomic<bool> running{true};
    uint32_t searchEnd = T0 + 59;
    std::mutex lock;
    std::vector<Frame> frames;
    std::vector<uint32_t> hits;
    std::vector<std::string> calls;
};

// The panel over the recorder bench (its pages are the real event and
// ATM/POS pages, the smart page a fake) and the worker running on its thread.
struct WorkerBench : paneltest::SearchBench {
    testutil::ScopedTz utc{"UTC"};
    clienthost::CRecordingPlaybackPort port;
    FakeSmartPage* smart = nullptr;
    std::unique_ptr<CBSWorker> worker;

    bool Start() {
        auto page = std::make_unique<FakeSmartPage>();
        smart = page.get();
        panel.SetPage(TAB_SMART, std::move(page));
        if (!Open()) return false;
        host.playback = &port;
        host.engineState = 4;
        BswPorts ports;
        ports.host = &host;
        ports.view = &viewHost;
        ports.panel = [this]() -> CTabDlg* { return &panel; };
        ports.viewWindow = [this] { return host.GetViewWindow(); };
        worker = std::make_unique<CBSWorker>(control.GetTkClient(), std::move(ports));
        if (!worker->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_BELOW_NORMAL)) return false;
        worker->ResumeThread();
        host.backupWorkerThread = worker->m_nThreadID;
        return true;
    }
    ~WorkerBench() {
        if (worker) worker->QuitAndJoin(win::INFINITE);
    }
    void Post(win::UINT msg, win::WPARAM wParam = 0, win::LPARAM lParam = 0) {
        ASSERT_TRUE(worker->PostThreadMessage(msg, wParam, lParam));
    }
    // Waits until everything posted to the worker so far has been handled.
    void Drain() {
        worker->RunOnWorker([] {});
        PumpPending();
    }
    static void PumpPending() {
        win::PumpWaitFor([] { return false; }, 1);
    }
    bool Has(const std::string& call) {
        return Until([&] {
            const auto calls = port.Calls();
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        });
    }
};

TEST(BackupWorker, DayTablesAndMonthsFromTheOpenGeneration) {
    struct Case {
        const char* name;
        StoreContent content;
        uint32_t generation;
    };
    const Case cases[] = {
        {"TK little-endian, second generation", {"TK4016", false}, BSW_GENERATION_SECOND},
        {"TK big-endian, second generation", {"TK4016", true}, BSW_GENERATION_SECOND},
        {"TPS, third generation", {"TPS2400", false}, BSW_GENERATION_THIRD},
        {"TK, first generation", {"TK4016", true}, BSW_GENERATION_FIRST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerBench b;
        ASSERT_TRUE(b.Start());
        BackupStore store(c.content);
        ASSERT_EQ(b.worker->OpenStore(c.generation, store.tmp.path()), 1);
        EXPECT_EQ(b.worker->GetStoreGeneration(), c.generation);
        EXPECT_EQ(b.worker->GetStoreModelType(), c.content.model[1] == 'K' ? 2 : 3);
        win::SYSTEMTIME day{2023, 7, 0, 22, 0, 0, 0, 0};
        b.Post(WM_BSW_GET_TIMETABLE, reinterpret_cast<win::WPARAM>(&day));
        b.Post(WM_BSW_GET_MONTH_INFO, 2023, 7);
        b.Drain();
        const auto tables = b.viewHost.TimeTables();
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_GT(tables[0].byMinute[0][10 * 60 + 0], 0);  // 10:00 recorded on channel 0
        EXPECT_EQ(tables[0].byMinute[0][11 * 60], 0);
        EXPECT_EQ(tables[0].byMinute[1][10 * 60], 0);
        const auto months = b.viewHost.MonthInfos();
        ASSERT_EQ(months.size(), 1u);
        EXPECT_EQ(months[0].day[0], 0u);
        EXPECT_NE(months[0].day[22], 0u);
        EXPECT_EQ(months[0].day[21], 0u);
        EXPECT_TRUE(b.host.view.Of(WM_SHOW_RESULT).empty());
    }
}

// A reader without a store: the reader's code goes to the view.
TEST(BackupWorker, ReaderCodesOfAMissingOrDamagedStoreGoToTheView) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    testutil::TempFolder damaged{"bsw-damaged"};
    testutil::WriteBytes(damaged / "sacondb.fix", std::vector<uint8_t>(64, 0xEE));
    EXPECT_EQ(b.worker->OpenStore(BSW_GENERATION_THIRD, damaged.path()), 0);
    win::SYSTEMTIME day{2023, 7, 0, 22, 0, 0, 0, 0};
    b.Post(WM_BSW_GET_TIMETABLE, reinterpret_cast<win::WPARAM>(&day));
    b.Post(WM_BSW_GET_MONTH_INFO, 2023, 7);
    b.Drain();
    ASSERT_TRUE(b.host.view.WaitFor(WM_SHOW_RESULT, 2, 10000));
    const auto shown = b.host.view.Of(WM_SHOW_RESULT);
    for (const auto& m : shown) {
        EXPECT_NE(m.wParam, 0u);
        EXPECT_EQ(m.lParam, 0);
    }
    EXPECT_TRUE(b.viewHost.TimeTables().empty());
    EXPECT_TRUE(b.Has("OnEmptyFrameStamp 0 0 0 0 0 1"));
}

TEST(BackupWorker, EventPagesFillTheEventPageAndNoneFinishesTheSearch) {
    for (bool events : {true, false}) {
        SCOPED_TRACE(events ? "events" : "none");
        WorkerBench b;
        ASSERT_TRUE(b.Start());
        StoreContent content;
        content.events = events;
        BackupStore store(content);
        ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, store.tmp.path()), 1);
        CTabEventDlgEx& page = b.Event();
        page.ClearResultList();
        page.AppendResult({1, 0, 0, 0});  // a page left from before
        tagBswEventRequest request{BSW_EVENT_SEARCH, nullptr, 0, -1, 1, T0 - 60, T0 + 3600};
        ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_GET_EVENT_LOG, request));
        b.Drain();
        if (events) {
            EXPECT_EQ(page.GetResultCount(), 2u);
            EXPECT_TRUE(b.ShownResults().empty());
        } else {
            // The page's list is left, its search ends and the view shows "no event".
            EXPECT_EQ(page.GetResultCount(), 1u);
            EXPECT_EQ(page.GetUiState(), EVENT_STATE_FINISHED);
            ASSERT_TRUE(b.host.view.WaitFor(WM_SHOW_RESULT, 1, 10000));
            EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 1"});
        }
    }
}

TEST(BackupWorker, AtmPosPreviousPagesGoAtTheHeadOfTheList) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    BackupStore store(StoreContent{});
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, store.tmp.path()), 1);
    CTabAtmposDlgEx& page = b.AtmPos();
    uint8_t condition[BSW_ATMPOS_CONDITION_SIZE] = {};
    win::StoreLE32(condition + 128, T0 - 60);
    win::StoreLE32(condition + 132, T0 + 3600);
    auto ask = [&](const char* command) {
        tagBswAtmPosRequest request{command, 0, 0, 0xFFFFFF, condition};
        ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_GET_ATMPOS, request));
        b.Drain();
    };
    auto times = [&] {
        std::vector<uint32_t> out;
        for (const tagAtmPosRecord& r : page.GetRecords()) out.push_back(r.dwTime);
        return out;
    };
    auto range = [](uint32_t from, uint32_t count) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < count; ++i) out.push_back(from + i);
        return out;
    };
    ask("851");
    EXPECT_EQ(times(), range(T0, 30));
    ask("852");
    EXPECT_EQ(times(), range(T0 + 30, 5));
    // Paging back: the reader returns the newest first, the list keeps time order.
    ask("853");
    EXPECT_EQ(times(), range(T0, 30));
}

TEST(BackupWorker, SmartSearchHitsFromTheThirdAndPicturesFromTheSecondGeneration) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    uint8_t area[BSW_SMART_AREA_SIZE] = {};
    area[5] = 1;
    tagBswSmartRequest request{nullptr, 0, 0, T0, T0 + 59, 5, 1, 0, area};

    BackupStore tps(StoreContent{"TPS2400"});
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_THIRD, tps.tmp.path()), 1);
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_SEARCH, request));
    b.Drain();
    EXPECT_EQ(b.smart->Hits(), std::vector<uint32_t>{T0 + 1});
    EXPECT_EQ(b.smart->Calls(), std::vector<std::string>{"PostSearchNext off the GUI thread"});
    // A step without hits moves a running search on to its next step; a
    // search that ended meanwhile hears nothing.
    request.dwFrom = T0 + 60;
    request.dwTo = T0 + 119;
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_NEXT, request));
    b.Drain();
    ASSERT_TRUE(b.Until([&] { return b.smart->Calls().size() == 2; }));
    EXPECT_EQ(b.smart->Calls().back(), "PostSearchNext off the GUI thread");
    EXPECT_EQ(b.smart->Hits().size(), 1u);
    b.smart->running = false;
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_NEXT, request));
    b.Drain();
    EXPECT_EQ(b.smart->Calls().size(), 2u);
    b.smart->running = true;

    StoreContent tkContent{"TK4016", true};
    tkContent.codec = kTkH264;
    BackupStore tk(tkContent);
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, tk.tmp.path()), 1);
    request.dwFrom = T0;
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_SEARCH, request));
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_NEXT, request));
    b.Drain();
    const auto frames = b.smart->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].time, T0);
    EXPECT_EQ(frames[0].length, 64);
    EXPECT_EQ(frames[0].decoded, 0);  // the writer's payload is no H.264 picture
    // The next step finds no further key picture: the search ends on the GUI thread.
    ASSERT_TRUE(b.Until([&] { return b.smart->Calls().size() == 3; }));
    EXPECT_EQ(b.smart->Calls().back(), "OnSearchFinished");

    // A picture of a minute without recording is the last: it carries a
    // time past the search end, and the step after it ends the search.
    tkContent.timeTable = false;
    BackupStore unmarked(tkContent);
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, unmarked.tmp.path()), 1);
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_SEARCH, request));
    b.Drain();
    ASSERT_EQ(b.smart->Frames().size(), 2u);
    EXPECT_EQ(b.smart->Frames()[1].time, b.smart->searchEnd + 60);
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_NEXT, request));
    b.Drain();
    ASSERT_TRUE(b.Until([&] { return b.smart->Calls().size() == 4; }));
    EXPECT_EQ(b.smart->Calls().back(), "OnSearchFinished");
    EXPECT_EQ(b.smart->Frames().size(), 2u);
}

// Pictures that are not H.264 never reach the page.
TEST(BackupWorker, SmartFramesThatAreNotH264AreSkipped) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    StoreContent content;
    content.codec = "MJPG";
    BackupStore store(content);
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, store.tmp.path()), 1);
    uint8_t area[BSW_SMART_AREA_SIZE] = {};
    tagBswSmartRequest request{nullptr, 0, 0, T0, T0 + 59, 5, 1, 0, area};
    ASSERT_TRUE(PostBswRequest(b.worker->m_nThreadID, WM_BSW_SMART_SEARCH, request));
    b.Drain();
    EXPECT_TRUE(b.smart->Frames().empty());
    // Frame blocks given straight to the decoder step: length 0, above 2 MiB, flag 0.
    struct Block {
        uint32_t length;
        uint8_t flag, codec;
    };
    const Block blocks[] = {{0, 1, 5}, {CBSWorker::kMaxFrameLength + 1, 1, 5}, {100, 0, 6}, {100, 1, 2}};
    std::vector<uint8_t> buffer(CBSWorker::kFrameBufferSize);
    for (const Block& k : blocks) {
        buffer[6] = k.codec;
        buffer[7] = k.flag;
        win::StoreLE32(buffer.data() + 8, k.length);
        b.worker->RunOnWorker([&] { b.worker->DecodeSmartFrame(buffer.data(), CBSWorker::kFrameBufferSize, 0); });
    }
    EXPECT_TRUE(b.smart->Frames().empty());
}

TEST(BackupWorker, FramesGoToTheEngineWithTheirVideoStandard) {
    struct Case {
        uint32_t width, height;
        std::string stamp;
    };
    const Case cases[] = {
        {704, 576, "OnFrameStamp 0 0 1690020000 1 1 1 1"},
        {704, 480, "OnFrameStamp 0 0 1690020000 0 1 1 1"},
        {0, 0, "OnFrameStamp 0 0 0 0 0 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        WorkerBench b;
        ASSERT_TRUE(b.Start());
        StoreContent content{"TPS2400"};
        content.width = c.width;
        content.height = c.height;
        BackupStore store(content);
        ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_THIRD, store.tmp.path()), 1);
        // A synchronous first read returns after its first frame.
        EXPECT_EQ(b.worker->SendRequestAndWait(0, T0, 1, 0, 0, -1), 1);
        const auto calls = b.port.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), c.stamp);
        b.Drain();
        if (c.height) {
            // Codec 6: the TPS family's H.264.
            EXPECT_EQ(b.host.Calls().back(),
                      "DecodeFrame 0 6 " + std::to_string(c.width) + " " + std::to_string(c.height) + " 0");
        }
    }
}

TEST(BackupWorker, AReadPastTheDataTellsTheViewTheNextTime) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    StoreContent content{"TPS2400"};
    content.laterRun = true;
    BackupStore store(content);
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_THIRD, store.tmp.path()), 1);
    // All channels asked: at the gap the reader answers -3 with the time
    // recording goes on at.
    ASSERT_EQ(b.worker->SendRequestAndWait(0, T0, 1, 1, 0, -1), 1);
    EXPECT_EQ(b.worker->PostRequest(T0, 1, 1, 0, -1, 30), 1);
    ASSERT_TRUE(b.host.view.WaitFor(WM_PLAYBACK_TIME, 1, 10000));
    EXPECT_EQ(b.host.view.Of(WM_PLAYBACK_TIME)[0].wParam, T0 + 60);
    EXPECT_TRUE(b.Has("ResetTiming 1"));
    EXPECT_TRUE(b.host.view.Of(WM_SHOW_RESULT).empty());
    // Without a store the waiting caller gets its answer with the code.
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, "/nonexistent/bsw"), 0);
    EXPECT_EQ(b.worker->SendRequestAndWait(0, T0, 1, 0, 0, -1), 1);
    ASSERT_TRUE(b.host.view.WaitFor(WM_SHOW_RESULT, 1, 10000));
    EXPECT_EQ(b.host.view.Of(WM_SHOW_RESULT)[0].wParam, 31u);
}

TEST(BackupWorker, PostedRunsQueueFramesAndAudioReachesThePlayer) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    BackupStore store(StoreContent{"TK4016", true});
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_SECOND, store.tmp.path()), 1);
    b.store.SetPlaybackAudio(0, 0, 0);
    ASSERT_EQ(b.worker->SendRequestAndWait(0, T0, 1, 0, 0, 0), 1);
    EXPECT_EQ(b.worker->PostRequest(T0, 1, 0, 0, 0, 5), 1);
    b.Drain();
    b.Drain();  // the audio requests the reads posted
    const auto calls = b.host.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AddPendingFrame"), 6);
    const bool played =
        std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("PlayAudio 40 ", 0) == 0; });
    EXPECT_TRUE(played);
    // Under synchronisation the frames go to the play-out's queue, which asks for more.
    b.port.SetAudioSyncState(1);
    EXPECT_EQ(b.worker->PostRequest(T0, 1, 0, 0, -1, 1), 1);
    b.Drain();
    const auto asked = b.host.Calls();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "SendBackupPlayRequest 1"), asked.end());
    const auto queued = b.port.Calls();
    EXPECT_TRUE(
        std::any_of(queued.begin(), queued.end(), [](const std::string& c) { return c.rfind("PushVideo", 0) == 0; }));
}

// A stopped engine takes no frames; the waiting caller is still answered.
TEST(BackupWorker, AStoppedEngineEndsTheReadAndAnswersTheCaller) {
    WorkerBench b;
    ASSERT_TRUE(b.Start());
    BackupStore store(StoreContent{"TPS2400"});
    ASSERT_EQ(b.worker->OpenStore(BSW_GENERATION_THIRD, store.tmp.path()), 1);
    b.host.engineState = 0;
    EXPECT_EQ(b.worker->SendRequestAndWait(0, T0, 1, 0, 0, -1), 1);
    EXPECT_TRUE(b.port.Calls().empty());
}

}  // namespace
