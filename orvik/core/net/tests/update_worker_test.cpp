// Recorder software updates: the update files, and the worker sending them
// in chunks to the simulated recorder through the real receive side.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "orvik/core/model_code.h"
#include "orvik/core/net/tests/online_env.h"
#include "orvik/core/net/update_files.h"
#include "orvik/core/net/update_worker.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "platform/win/sync.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

// Update scripts and upgrade files are written to a temporary folder, read back into an
// UpdateFileSet, and then sent by CUpdateWorker to the simulated recorder. UpdateRun ties this
// together: it brings a site through start-up, prepares the files and the job, and starts the
// worker when Run is called, so a test changes the job or installs the manual clock before that.
// The worker reports from its own thread to CRecordingProgress, which the test polls until "done".
// Time-outs are checked on a clock the test moves, and UpdateRun's destructor has to keep that
// clock moving until the threads waiting on it have ended.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Values wrap at 256: seed 1 gives 1, 8, 15 and so on, and index 37 gives 260, stored as 4.
// Different seeds give the files different content, so a mix-up between them shows when they are
// compared.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Binary mode matters because the pattern contains every byte value, including line ends that text
// mode would translate on Windows.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(UpdateFiles, ScriptListsItsFilesAndModels) {
    testutil::TempFolder dir{"update-script"};
    // The script takes the first slot of the list itself, ahead of the files it names. Tab, space
    // and equals sign all separate a key from its value. A FILENAME line without a name and a
    // 300-character line add nothing.
    const std::string script = dir.path() + "/update.sh";
    WriteFile(script,
              "#!/bin/sh\n\n#MARK = UPDATESH\n#FILENAME\tkernel.bin\n#FILENAME=app.bin\n#APPLY_MODEL TK2555\n"
              "#FILENAME\n" +
                  std::string(300, 'x') + "\n");
    UpdateFileSet set;
    ASSERT_TRUE(ReadTkUpdateScript(script, &set));
    EXPECT_EQ(set.files, (std::vector<std::string>{"update.sh", "kernel.bin", "app.bin"}));
    EXPECT_EQ(set.models, (std::vector<std::string>{"TK2555"}));
    EXPECT_EQ(set.folder, dir.path());

    EXPECT_FALSE(CheckUpdateFiles(set.folder, &set));  // the two listed files are not there
    // The sizes sit on either side of the chunk limit: 32,768 bytes fit in one chunk, 32,769 need
    // two. With one chunk for the script the total is 4.
    WriteBytes(dir.path() + "/kernel.bin", Pattern(32768, 1));
    WriteBytes(dir.path() + "/app.bin", Pattern(32769, 2));
    ASSERT_TRUE(CheckUpdateFiles(set.folder, &set));
    EXPECT_EQ(set.chunkTotal, 1u + 1u + 2u);

    // Without its mark the script's slot stays empty and never matches.
    WriteFile(script, "#FILENAME kernel.bin\n#FILENAME app.bin\n#FILENAME ../update.sh\n");
    // The same set is read into again. Four entries, the empty slot and three names, show that the
    // old list is replaced and not extended.
    ASSERT_TRUE(ReadTkUpdateScript(script, &set));
    EXPECT_EQ(set.files.size(), 4u);
    EXPECT_EQ(set.files[0], "");
    EXPECT_FALSE(CheckUpdateFiles(set.folder, &set));
    EXPECT_FALSE(ReadTkUpdateScript(dir.path() + "/missing.sh", &set));
}

TEST(UpdateFiles, QdUpgradeNamesOneFileAndOneModel) {
    testutil::TempFolder dir{"update-qd"};
    const std::string path = dir.path() + "/x.upgrade";
    // The explicit std::pair in the first element fixes the element type, so the remaining brace
    // pairs can be deduced. "zr" and an unknown OEM lead to the same model.
    for (const auto& [oem, model] :
         {std::pair{"zr675", "TK6981"}, {"tk8557", "TK8557"}, {"zr", "TK1581"}, {"other", "TK1581"}}) {
        WriteFile(path, std::string("[Information]\nFilename=fw.img\nOEM=") + oem +
                            "\nS/W Version=2.1\nbuild_date=20261201\n");
        UpdateFileSet set;
        ASSERT_TRUE(ReadQdUpgradeFile(path, &set));
        // Unlike the script, the upgrade file does not list itself. Version and build date are
        // joined with a semicolon.
        EXPECT_EQ(set.files, std::vector<std::string>{"fw.img"});
        EXPECT_EQ(set.models, std::vector<std::string>{model}) << oem;
        EXPECT_EQ(set.qdInfo, "2.1;20261201");
    }
}

TEST(UpdateFiles, ChunkLayout) {
    const std::vector<uint8_t> data = Pattern(5, 9);
    const std::vector<uint8_t> m = BuildUpdateChunk(3, 2, "app.bin", 4, 1, data.data(), 5);
    // The header takes 160 bytes and the data 5. The length word does not count its own four
    // bytes, hence 161. The name field runs from offset 20 to 147, and the data size stands at
    // 156, right before the data.
    ASSERT_EQ(m.size(), 165u);
    EXPECT_EQ(win::LoadLE32(m.data()), 161u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 4), 3), "461");
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(win::LoadLE32(m.data() + 8), 1u);
    EXPECT_EQ(win::LoadLE32(m.data() + 12), 3u);
    EXPECT_EQ(win::LoadLE32(m.data() + 16), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 20), "app.bin");
    EXPECT_EQ(win::LoadLE32(m.data() + 148), 4u);
    EXPECT_EQ(win::LoadLE32(m.data() + 152), 1u);
    EXPECT_EQ(win::LoadLE32(m.data() + 156), 5u);
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 160, m.end()), data);
}

// What the worker reports, in order.
class CRecordingProgress : public IUpdateProgress {
public:
    void OnRowStatus(int row, int status, int reason) override {
        Add("row " + std::to_string(row) + " " + std::to_string(status) + " " + std::to_string(reason));
    }
    // The position is kept out of the event list, so tests can compare the events exactly without
    // depending on how often progress is reported.
    void OnProgress(uint32_t position) override { m_position.store(position); }
    uint32_t Position() const { return m_position.load(); }
    void OnFileLabel(const std::string& name) override { Add("file " + name); }
    void OnUpdateDone() override { Add("done"); }
    // Returns a copy made under the lock, since the worker may add events while the test reads.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_events;
    }
    // True while "done" is the last event; a report after it would make this false again.
    bool Done() {
        std::lock_guard<std::mutex> g(m_lock);
        return !m_events.empty() && m_events.back() == "done";
    }

private:
    void Add(std::string e) {
        std::lock_guard<std::mutex> g(m_lock);
        m_events.push_back(std::move(e));
    }
    std::mutex m_lock;
    std::vector<std::string> m_events;
    std::atomic<uint32_t> m_position{0};
};

struct UpdateRun {
    explicit UpdateRun(tk_recorder::TkScenario s) : online(std::make_unique<nettest::Online>(std::move(s))) {
        // The live request 221 goes out once the site is ready, so waiting for it makes sure the
        // recorder's data is in the store before an update starts.
        online->queue->AddJob(0, JOB_MANUAL);
        EXPECT_TRUE(online->rec.recorder.WaitForReceived("221", 1, 20000));
        const std::string folder = files.path();
        // The mark is needed for the script to fill its own slot. No model is named here, so a
        // test that wants a model mismatch sets the model list itself.
        WriteFile(folder + "/update.sh", "#MARK UPDATESH\n#FILENAME kernel.bin\n#FILENAME app.bin\n");
        kernel = Pattern(32768, 1);
        app = Pattern(32769, 2);
        WriteBytes(folder + "/kernel.bin", kernel);
        WriteBytes(folder + "/app.bin", app);
        job->protocol = 0;
        job->currentSite = 0;
        EXPECT_TRUE(ReadTkUpdateScript(folder + "/update.sh", &job->files));
        EXPECT_TRUE(CheckUpdateFiles(job->files.folder, &job->files));
        auto item = std::make_unique<UPDATE_ITEM>();
        item->row = 0;
        item->site = 0;
        item->checked = 1;
        std::strcpy(item->modelName, "TK2555");
        job->items.push_back(std::move(item));
    }
    void Run() {
        // The thread is created suspended and resumed afterwards, so worker is assigned and the
        // creation checked before any of its code runs. Changes to the job have to be made before
        // this call.
        worker = std::make_unique<CUpdateWorker>(*online->facade, *online->store, progress, job);
        ASSERT_TRUE(worker->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_BELOW_NORMAL));
        worker->ResumeThread();
    }
    // The worker's waits from here on run on a clock the test moves.
    win::CManualClock& UseManualClock() {
        // Call this before Run, or the worker may begin a wait on the real clock that the test
        // cannot move.
        clock = std::make_unique<win::CManualClock>();
        installed = std::make_unique<win::CScopedClock>(clock.get());
        return *clock;
    }
    ~UpdateRun() {
        // Without a worker there is nothing to stop, and the members are released in their normal
        // order.
        if (!worker) return;
        // The cancel flag is set before the quit message, so a worker woken by the message already
        // finds it.
        job->cancel.store(1);
        worker->PostThreadMessage(win::WM_QUIT, 0, 0);
        // A worker waiting on the test's clock needs it moved to end.
        if (clock)
            clock->AdvanceUntil([&] { return !worker->IsStillActive(); }, 2 * CUpdateWorker::kLastChunkReplyMs, 1000);
        worker->Join(30000);
        worker.reset();
        if (!clock) return;
        // The client's own threads wait on the test's clock too: it keeps
        // moving while they are taken down.
        std::atomic<bool> stop{false};
        // online.reset() blocks until the client's threads are gone, so the clock has to be moved
        // from another thread: 50 ms of test time for about every millisecond of real time.
        std::thread ticker([&] {
            while (!stop.load()) {
                clock->Advance(50);
                win::Sleep(1);
            }
        });
        online.reset();
        stop.store(true);
        // The ticker uses the clock and the local stop flag, so it must be joined before either
        // goes away; destroying a thread that is still joinable would end the process.
        ticker.join();
    }
    // The clock outlives the client, which may still wait on it as it goes.
    std::unique_ptr<win::CManualClock> clock;
    // Declared after the clock and before the client: members are destroyed in reverse, so the
    // client goes first, then the clock is uninstalled, then freed.
    std::unique_ptr<win::CScopedClock> installed;
    std::unique_ptr<nettest::Online> online;
    testutil::TempFolder files{"update-files"};
    std::vector<uint8_t> kernel, app;
    std::shared_ptr<UpdateJob> job = std::make_shared<UpdateJob>();
    CRecordingProgress progress;
    // Declared last and so destroyed first, because the worker refers to the client, the store and
    // the progress object above.
    std::unique_ptr<CUpdateWorker> worker;
};

// Settings are applied as scenario text, and a rejected one fails the test with its message.
// EXPECT is used because ASSERT cannot be used in a function that returns a value.
tk_recorder::TkScenario UpdateScenario(const char* user, const char* reply = "ack") {
    tk_recorder::TkScenario s = nettest::Scenario();
    std::string error;
    EXPECT_TRUE(tk_recorder::ApplySetting(s, "user", user, &error)) << error;
    EXPECT_TRUE(tk_recorder::ApplySetting(s, "update-reply", reply, &error)) << error;
    return s;
}

TEST(UpdateWorker, SendsEveryFileInChunksAndTheRecorderRebuildsThem) {
    UpdateRun r(UpdateScenario("admin::1"));
    r.Run();
    ASSERT_TRUE(r.online->Wait([&] { return r.progress.Done(); }));
    // Row 0 goes from status 1 to status 4, with one label per file in list order, the script
    // first.
    EXPECT_EQ(r.progress.Events(), (std::vector<std::string>{"row 0 1 0", "file update.sh", "file kernel.bin",
                                                             "file app.bin", "row 0 4 0", "done"}));
    const auto rebuilt = r.online->rec.recorder.UpdateFiles();
    EXPECT_EQ(rebuilt.at("kernel.bin"), r.kernel);
    EXPECT_EQ(rebuilt.at("app.bin"), r.app);
    const auto chunks = r.online->rec.recorder.ReceivedWithCode("461");
    ASSERT_EQ(chunks.size(), 4u);  // the script, one chunk of 32,768 and two of 32,769 bytes
    // The body starts after the length and the code, eight bytes in all, so offset 148 here is the
    // data size at 156 of the whole message. It is the one byte left of 32,769 after a full chunk.
    EXPECT_EQ(win::LoadLE32(chunks[3].body.data() + 148), 1u);
    // The last chunk was answered "finished": the bar stands at its end.
    EXPECT_EQ(r.progress.Position(), r.job->files.chunkTotal);
    EXPECT_EQ(r.job->files.chunkTotal, 4u);
    // The recorder finished after the last chunk: the site is disconnected.
    EXPECT_TRUE(r.online->Wait([&] { return r.online->store->GetConnectState(0) == 0; }));
}

// The update list names a recorder by its model, channel count and variant:
// an F-variant recorder (its option flag set) of model 5 with 16 cameras is
// a TPS4535, the model the update files name.
TEST(UpdateWorker, TheRecorderOfTheFVariantHasAModelName) {
    tk_recorder::TkScenario s = UpdateScenario("admin::1");
    std::string error;
    for (const auto& [key, value] : {std::pair{"model", "5"}, {"cameras", "16"}, {"variant", "f"}})
        ASSERT_TRUE(tk_recorder::ApplySetting(s, key, value, &error)) << error;
    UpdateRun r(std::move(s));
    char model[32] = {};
    // The lock covers every use of the info pointer. It is declared after r, so it is released
    // before the run is taken down.
    std::lock_guard<std::recursive_mutex> g(r.online->store->GetTableLock());
    const SITE_INFO* info = r.online->store->GetSiteInfo(0);
    ASSERT_NE(info, nullptr);
    // The option flag is 0 or 1 and the name lookup wants a variant number one higher, so the set
    // flag becomes 2.
    EXPECT_TRUE(CModelCode::ModelNameFromParts(r.online->store->GetModelIndex(0), info->Device.wChannelCount,
                                               info->byStatus[1] + 1, model));
    EXPECT_STREQ(model, "TPS4535");
}

struct ReasonCase {
    const char* name;
    const char* user;
    const char* reply;
    const char* model;
    int reason;
};

TEST(UpdateWorker, RowsFailWithTheirReason) {
    const ReasonCase cases[] = {
        {"incompatible model", "admin::1", "ack", "TK1581", UPDATE_REASON_NOT_COMPATIBLE},
        {"no right", "admin::3", "ack", "", UPDATE_REASON_NO_RIGHT},
        {"recorder failed", "admin::1", "fail", "", UPDATE_REASON_NO_RESPONSE},
        {"recorder refused", "admin::1", "refuse:7", "", UPDATE_REASON_NO_RESPONSE},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRun r(UpdateScenario(c.user, c.reply));
        // An empty model keeps the matching defaults. Otherwise the files name TK2555 while the
        // row has another model, and the mismatch is what fails it.
        if (*c.model) {
            r.job->files.models = {"TK2555"};
            std::strcpy(r.job->items[0]->modelName, c.model);
        }
        r.Run();
        ASSERT_TRUE(r.online->Wait([&] { return r.progress.Done(); }));
        const auto events = r.progress.Events();
        // The last event is "done", so the row's final status is the one before it: status 3 with
        // the expected reason.
        EXPECT_EQ(events[events.size() - 2], "row 0 3 " + std::to_string(c.reason));
    }
}

TEST(UpdateWorker, NoAnswerFailsAfterTwentySecondsOfTheClock) {
    UpdateRun r(UpdateScenario("admin::1", "pending"));
    r.job->files.files = {"app.bin"};  // two chunks: the first waits 20 s, not the last chunk's 120 s
    win::CManualClock& clock = r.UseManualClock();
    r.Run();
    ASSERT_TRUE(r.online->rec.recorder.WaitForReceived("461", 1, 20000));
    // The manual clock stands still until AdvanceUntil is called, so this is also the tick at
    // which the worker began to wait.
    const win::DWORD sent = clock.GetTickCount();  // the worker's wait began no earlier
    // 0x10005 changes nothing: the worker waits for its time-out.
    ASSERT_TRUE(clock.AdvanceUntil([&] { return r.progress.Done(); }, 3 * CUpdateWorker::kChunkReplyMs, 1000));
    // At least 20 s must pass and less than 120 s, which tells the ordinary chunk time-out from
    // the one for the last chunk.
    EXPECT_GE(clock.GetTickCount() - sent, CUpdateWorker::kChunkReplyMs);
    EXPECT_LT(clock.GetTickCount() - sent, CUpdateWorker::kLastChunkReplyMs);
    const auto events = r.progress.Events();
    EXPECT_EQ(events[events.size() - 2], "row 0 3 5");
    // A single 461 shows that the chunk is neither repeated after the time-out nor followed by the
    // second one.
    EXPECT_EQ(r.online->rec.recorder.ReceivedWithCode("461").size(), 1u);
}

TEST(UpdateWorker, CancelStopsAndSends463) {
    // With no reply at all, the worker is still waiting on its first chunk when the cancel comes.
    UpdateRun r(UpdateScenario("admin::1", "none"));
    win::CManualClock& clock = r.UseManualClock();
    r.Run();
    ASSERT_TRUE(r.online->rec.recorder.WaitForReceived("461", 1, 20000));
    r.job->cancel.store(1);
    r.worker->PostThreadMessage(CUpdateWorker::WM_UPW_SEND_463, 0, 0);
    // The limit is twice the longer reply time, so it is long enough for either time-out the
    // worker may be waiting on.
    EXPECT_TRUE(clock.AdvanceUntil([&] { return r.progress.Done(); }, 2 * CUpdateWorker::kLastChunkReplyMs, 1000));
    EXPECT_TRUE(r.online->rec.recorder.WaitForReceived("463", 1, 20000));
    EXPECT_EQ(r.online->rec.recorder.ReceivedWithCode("461").size(), 1u);
}

}  // namespace
