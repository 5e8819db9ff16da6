#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_thread.h"
#include "libs/carvell/export_write_fault.h"
#include "platform/win/install_settings.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/text_codec.h"
#include "testing/export_host/export_host.h"
#include "testing/export_host/recorder_export.h"
#include "tools/tk-recorder/tk_recorder.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

// Last: it defines names (BLOCK_SIZE) that other headers use.
#include <sys/mount.h>

namespace carvell {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr uint32_t kStart = 1706702400;  // 2024-01-31 12:00 UTC

// The dialog's window: keeps what the thread posts to it.
class DialogWindow : public win::CMessageTarget {
public:
    struct Posted {
        win::UINT msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
    };
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        posted.push_back({msg, wParam, lParam});
        return 0;
    }
    // Handles messages until the thread tells the end of a job; false after
    // a minute without it.
    bool WaitForJobEnd(Posted* end) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        size_t seen = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            win::MSG m;
            while (win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
            for (; seen < posted.size(); ++seen)
                if (posted[seen].msg == WM_EXPORT_NEXT_JOB) {
                    *end = posted[seen];
                    posted.erase(posted.begin(), posted.begin() + long(seen) + 1);
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::vector<Posted> posted;
};

// `bytes`: the size of each record's payload (0: 200 and one more each record).
exp_writer::CExpTestWriter Recording(uint32_t firstWord = 0, uint32_t records = 10, const char* model = "TK2555",
                                     size_t bytes = 0) {
    exp_writer::CExpTestWriter w(model, 4);
    w.SetKeyFrameExtra(16);
    w.SetTimeZone(1, {});
    for (uint32_t n = 0; n < records; ++n) {
        exp_writer::ExpWriterRecord r;
        r.type = 1;
        r.frameKind = n % 5 ? 1 : 0;
        r.time = firstWord ? firstWord + n : kStart + n;
        r.payload.assign(bytes ? bytes : 200 + n, uint8_t(n));
        w.Add(r);
    }
    return w;
}

int ExpDump(const std::string& file) {
    return std::system(("./tavelo-expdump '" + file + "' > /dev/null 2>&1").c_str());
}

class ExportThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        tzset();
        WriteSettings(0);
        CCommonAPI::SetCheckServerTime(1);
        ASSERT_TRUE(dialog.Create());
        thread.SetParent(dialog.GetSafeHwnd());
        ASSERT_EQ(thread.Create(), 1);
    }
    void TearDown() override {
        thread.Destroy();
        dialog.Destroy();
        win::SetInstallSettingsFile("");
    }
    void WriteSettings(uint64_t discBytes) {
        const std::string ini = dir / "install.ini";
        std::ofstream out(ini);
        out << "[Folders]\nTempExport=" << Temp() << "\n[Disc]\nDrives=" << Disc() << "\n";
        if (discBytes) out << "PseudoDiscSize=" << discBytes << "\n";
        out.close();
        win::SetInstallSettingsFile(ini);
    }
    std::string Out() const { return dir / "out"; }
    std::string Temp() const { return dir / "temp"; }
    std::string Disc() const { return "stdio:" + (dir / "disc.iso"); }

    // Adds a job, starts it, offers the stream and waits for its end.
    DialogWindow::Posted Run(const tagEXPORT_LISTS& record, const std::vector<export_host::StreamChunk>& chunks,
                             uint32_t channel = 1) {
        thread.AddJob(new tagEXPORT_LISTS(record));
        return Start(thread.GetJobCount() - 1, chunks, channel);
    }
    // Starts a job of the list, offers the stream and waits for its end.
    DialogWindow::Posted Start(int index, const std::vector<export_host::StreamChunk>& chunks, uint32_t channel = 1) {
        EXPECT_EQ(thread.OnExportStart(index), 1);
        endedAtStart = thread.HasEnded(index);
        export_host::CStreamProducer producer(queue, chunks, channel, 0, true);
        DialogWindow::Posted end{};
        EXPECT_TRUE(dialog.WaitForJobEnd(&end));
        producer.Join();
        EXPECT_EQ(end.lParam, index);
        return end;
    }

    testutil::ScopedTz tz{"UTC"};
    testutil::TempFolder dir{"carvell-thread"};
    DialogWindow dialog;
    CExportQueue queue{16};
    // How long the thread waits for a stream that sends nothing: the stalls
    // these tests make end after it, and a stream that a busy machine is
    // slow to begin (a producer thread starting, a host logging in to the
    // recorder) must not end by it.
    CExportThread thread{&queue, 5000};
    bool endedAtStart = false;  // the job had ended when its start returned
};

TEST_F(ExportThreadTest, FolderJobEndsCompleteWithTheStreamStored) {
    const auto w = Recording();
    auto job = export_host::Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart);
    job.dwProgressStart = kStart;
    job.dwProgressEnd = kStart + 10;
    const auto end = Run(job, export_host::CutExport(w));
    EXPECT_EQ(end.wParam, EXPORT_NEXT_START);
    const tagEXPORT_LISTS* done = thread.GetJobItem(0);
    EXPECT_EQ(done->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    EXPECT_EQ(done->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
    EXPECT_EQ(done->nProgress, 90);  // the last record's stamp is 9 s into 10
    const std::string file = Out() + "/20240131/Lobby_CH01_D_20240131_1200.exp";
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file), w.Bytes());
    EXPECT_EQ(ExpDump(file), 0);
    EXPECT_FALSE(thread.IsExport());
}

TEST_F(ExportThreadTest, AviJobLeavesTheAvi) {
    Run(export_host::Job("Gate", Out(), EXPORT_FORMAT_AVI_ZR, kStart),
        export_host::CutExport(Recording(0, 10, "TPS4555")));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
    EXPECT_TRUE(fs::exists(Out() + "/20240131/Gate_CH01_D_20240131_1200.avi"));
    EXPECT_FALSE(fs::exists(Out() + "/20240131/Gate_CH01_D_20240131_1200_temp.exp"));
}

TEST_F(ExportThreadTest, DiscJobWritesTheDayFolderToTheDiscAndEmptiesTheTemporaryFolder) {
    const auto w = Recording();
    const auto end = Run(export_host::Job("Yard", Disc(), EXPORT_FORMAT_EXP, kStart), export_host::CutExport(w));
    EXPECT_EQ(end.wParam, EXPORT_NEXT_START);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
    EXPECT_FALSE(fs::exists(Temp()));
    if (std::system("xorriso -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xorriso is not installed";
    const std::string out = dir / "extracted";
    ASSERT_EQ(
        std::system(("xorriso -osirrox on -indev '" + (dir / "disc.iso") + "' -extract / '" + out + "' >/dev/null 2>&1")
                        .c_str()),
        0);
    const std::string file = out + "/Yard_CH01_D_20240131_1200.exp";
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file), w.Bytes());
    EXPECT_EQ(ExpDump(file), 0);
}

TEST_F(ExportThreadTest, DiscWithoutRoomEndsTheJobFailed) {
    WriteSettings(2048 * 4);
    const auto end =
        Run(export_host::Job("Yard", Disc(), EXPORT_FORMAT_EXP, kStart), export_host::CutExport(Recording(0, 60)));
    EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_NO_DISC_SPACE));
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_FALSE(fs::exists(dir / "disc.iso"));
}

// A job with an export password takes only a file that the recorder
// protected with that password; any other file start fails the job and
// nothing of the file is stored.
TEST_F(ExportThreadTest, AJobWithAPasswordTakesOnlyAFileProtectedByIt) {
    struct Case {
        const char* what;
        uint32_t version;
        const char* stored;  // the password the recorder protected the file with, or none
        bool taken;
    };
    const Case cases[] = {{"protected by it", 5, "open sesame", true},
                          {"version without the password field", 4, nullptr, false},
                          {"not protected", 5, nullptr, false},
                          {"protected by another", 5, "open sesame!", false}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exp_writer::CExpTestWriter w("TK2555", c.version);
        w.SetKeyFrameExtra(16);
        w.SetTimeZone(1, {});
        if (c.stored) w.SetPassword(c.stored);
        for (uint32_t n = 0; n < 5; ++n) {
            exp_writer::ExpWriterRecord r;
            r.frameKind = n ? 1 : 0;
            r.time = kStart + n;
            r.payload.assign(100, uint8_t(n));
            w.Add(r);
        }
        const std::string folder = Out() + std::to_string(index);
        auto job = export_host::Job("Lobby", folder, EXPORT_FORMAT_EXP, kStart);
        job.dwPasswordCapable = 1;
        job.dwPasswordOn = 1;
        std::memcpy(job.password, "open sesame", 12);
        const auto end = Run(job, export_host::CutExport(w));
        const tagEXPORT_LISTS* done = thread.GetJobItem(index++);
        EXPECT_EQ(done->dwStatus, uint32_t(c.taken ? EXPORT_STATUS_COMPLETE : EXPORT_STATUS_FAILED));
        EXPECT_EQ(done->dwResult, uint32_t(c.taken ? EXPORT_RESULT_FINISHED : EXPORT_RESULT_NOT_PROTECTED));
        EXPECT_EQ(end.wParam, c.taken ? EXPORT_NEXT_START : EXPORT_NEXT_CANCEL);
        const std::string file = folder + "/20240131/Lobby_CH01_D_20240131_1200.exp";
        EXPECT_EQ(fs::exists(file), c.taken);
        if (c.taken) {
            EXPECT_EQ(testutil::ReadBytes<Bytes>(file), w.Bytes());
        }
    }
}

// A disc drive that does not open when the stream is complete: the job
// ends as a failed disc write, not as a full disc, and the temporary
// folder is emptied.
TEST_F(ExportThreadTest, ADiscDriveThatDoesNotOpenEndsTheJobAsAFailedDiscWrite) {
    const std::string gone = "stdio:" + (dir / "gone/disc.iso");
    {
        std::ofstream out(dir / "install.ini");
        out << "[Folders]\nTempExport=" << Temp() << "\n[Disc]\nDrives=" << gone << "\n";
    }
    win::SetInstallSettingsFile(dir / "install.ini");
    const auto end =
        Run(export_host::Job("Yard", gone, EXPORT_FORMAT_EXP, kStart), export_host::CutExport(Recording()));
    EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_DISC_FAILED));
    EXPECT_FALSE(fs::exists(Temp()));
}

// A file that cannot be made fails the job; the rest of its stream is
// dropped, so the next job starts from its own chunks, also when the rest
// of the failed job's stream reaches the queue after the next job started.
TEST_F(ExportThreadTest, AJobWhoseFileCannotBeMadeDropsTheRestOfItsStream) {
    fs::create_directories(Out());
    testutil::WriteBytes(Out() + "/20240131", std::string("not a folder"));
    const auto failedStream = export_host::CutExport(Recording());
    const auto end = Run(export_host::Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart), failedStream);
    EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_CREATE_FAILED));
    EXPECT_EQ(queue.GetStatusQueueAdd(), EXPQU_STOPPED);
    EXPECT_EQ(queue.isEmpty(), 1);
    fs::remove(Out() + "/20240131");
    // Late records of the failed job, then the next job's own stream.
    std::vector<export_host::StreamChunk> late(failedStream.begin() + 1, failedStream.begin() + 4);
    const auto next = Recording(kStart + 60);
    for (const auto& chunk : export_host::CutExport(next)) late.push_back(chunk);
    Run(export_host::Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart + 60), late);
    EXPECT_EQ(thread.GetJobItem(1)->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    EXPECT_EQ(thread.GetJobItem(1)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
    EXPECT_EQ(testutil::ReadBytes<Bytes>(Out() + "/20240131/Lobby_CH01_D_20240131_1201.exp"), next.Bytes());
}

TEST_F(ExportThreadTest, NoDataAndStallEndWithoutDataAndTheNextJobRuns) {
    // The recorder answers channel -1: no data.
    auto end =
        Run(export_host::Job("A", Out(), EXPORT_FORMAT_EXP, kStart), {{EXPORT_CHUNK_FILE_START, Bytes(64, 0)}}, 0);
    EXPECT_EQ(end.wParam, EXPORT_NEXT_START);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_NO_DATA));
    // A recorder that stops sending: the stream times out.
    auto stalled = export_host::CutExport(Recording());
    stalled.resize(4);
    end = Run(export_host::Job("B", Out(), EXPORT_FORMAT_EXP, kStart + 60), stalled);
    EXPECT_EQ(end.wParam, EXPORT_NEXT_START);
    EXPECT_EQ(thread.GetJobItem(1)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(1)->dwResult, uint32_t(EXPORT_RESULT_NO_DATA));
    EXPECT_EQ(thread.GetJobItem(1)->nProgress, 0);
    // The next job runs to its end.
    Run(export_host::Job("C", Out(), EXPORT_FORMAT_EXP, kStart + 120), export_host::CutExport(Recording()));
    EXPECT_EQ(thread.GetJobItem(2)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
}

// A finished export is the user's: the next job's "no data" answer and the
// clean-up of a job that ends before its file start leave it alone.
TEST_F(ExportThreadTest, AFinishedExportOutlivesTheNextJobsEarlyEnd) {
    const auto w = Recording();
    Run(export_host::Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart), export_host::CutExport(w));
    const std::string file = Out() + "/20240131/Lobby_CH01_D_20240131_1200.exp";
    ASSERT_TRUE(fs::exists(file));
    Run(export_host::Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart + 60), {{EXPORT_CHUNK_FILE_START, Bytes(64, 0)}}, 0);
    EXPECT_EQ(thread.GetJobItem(1)->dwResult, uint32_t(EXPORT_RESULT_NO_DATA));
    thread.DeleteFileW();
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file), w.Bytes());
    // A job cut off after its file start still leaves no partial file.
    auto cut = export_host::CutExport(Recording(kStart + 120));
    cut.resize(3);
    Run(export_host::Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart + 120), cut);
    thread.DeleteFileW();
    EXPECT_FALSE(fs::exists(Out() + "/20240131/Lobby_CH01_D_20240131_1202.exp"));
    EXPECT_TRUE(fs::exists(file));
}

// A folder that cannot be made ends the job failed before its transfer
// begins: the start returns once the pre-check is decided, so the host sees
// the job ended and asks the recorder for nothing.
TEST_F(ExportThreadTest, MissingParentFolderFailsThePreCheck) {
    const auto end = Run(export_host::Job("A", dir / "no/such/folder", EXPORT_FORMAT_EXP, kStart), {});
    EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_NO_FOLDER));
    EXPECT_TRUE(endedAtStart);
    EXPECT_TRUE(thread.HasEnded(0));
    // Started again once the folder above is there, it exports whole.
    fs::create_directories(dir / "no/such");
    Start(0, export_host::CutExport(Recording()));
    EXPECT_FALSE(endedAtStart);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
}

TEST_F(ExportThreadTest, JobListStartsOnlyStartableJobs) {
    const uint32_t statuses[] = {EXPORT_STATUS_READY, EXPORT_STATUS_COMPLETE, EXPORT_STATUS_FAILED,
                                 EXPORT_STATUS_RUNNING, EXPORT_STATUS_MEDIA_WRITE};
    for (uint32_t s : statuses) {
        auto* job = new tagEXPORT_LISTS(export_host::Job("A", Out(), EXPORT_FORMAT_EXP, kStart));
        job->dwStatus = s;
        thread.AddJob(job);
    }
    thread.SetCurrJobIndex(0);
    EXPECT_EQ(thread.GetNextJobIndex(), 2);
    thread.SetCurrJobIndex(4);
    EXPECT_EQ(thread.GetNextJobIndex(), -1);
    EXPECT_EQ(thread.IsExport(3), 1);
    EXPECT_EQ(thread.IsExport(9), 0);
    for (int i : {1, 3, 4}) EXPECT_EQ(thread.OnExportStart(i), 0) << i;
    EXPECT_EQ(thread.GetCurrJobIndex(), 4);
    thread.GetJobItem(2)->dwModelIndex = 11;  // the host writes this export itself
    EXPECT_EQ(thread.OnExportStart(2), 1);
    EXPECT_EQ(thread.GetCurrJobIndex(), 2);
    int status = -1;
    EXPECT_EQ(thread.GetCurrJobStatus(&status), 2);
    EXPECT_EQ(status, int(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.RemoveJob(7), -1);
    EXPECT_EQ(thread.RemoveJob(0), 0);
    EXPECT_EQ(thread.GetJobCount(), 4);
}

TEST_F(ExportThreadTest, CancelStopsTheStreamAndFlushesTheQueue) {
    auto* job = new tagEXPORT_LISTS(export_host::Job("A", Out(), EXPORT_FORMAT_EXP, kStart));
    thread.AddJob(job);
    ASSERT_EQ(thread.OnExportStart(0), 1);
    auto chunks = export_host::CutExport(Recording());
    chunks.resize(3);
    export_host::OfferStream(queue, chunks, 1);
    // Wait until the thread has marked the job running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (thread.IsExport(0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(thread.IsExport(0), 1);
    EXPECT_EQ(thread.OnExportCancel(0), 1);
    EXPECT_EQ(queue.GetStatusQueueAdd(), EXPQU_STOPPED);
    // The producer stops offering at once.
    EXPECT_TRUE(export_host::OfferStream(queue, chunks, 1).stopped);
    EXPECT_EQ(queue.isEmpty(), 1);
}

// The export runs against the simulated recorder: "816", then its "817"
// chunks through the host's path into the queue.
class RecorderExportTest : public ExportThreadTest {
protected:
    struct Outcome {
        DialogWindow::Posted end{};
        export_host::RecorderExportResult host;
    };
    Outcome Export(tk_recorder::TkExport::Fault fault, const std::string& folder, uint32_t start) {
        tk_recorder::TkScenario s;
        s.port = 0;
        s.quiet = true;
        s.exportStream.fault = fault;
        s.exportStream.records = 24;
        recorder = std::make_unique<tk_recorder::CTkRecorder>(s);
        std::string error;
        EXPECT_TRUE(recorder->Start(&error)) << error;
        thread.AddJob(new tagEXPORT_LISTS(export_host::Job("Dvr", folder, EXPORT_FORMAT_EXP, start)));
        const int index = thread.GetJobCount() - 1;
        EXPECT_EQ(thread.OnExportStart(index), 1);
        request.cameraMask = 1;
        request.start = start;
        request.end = start + 48;
        Outcome o;
        std::thread host(
            [&] { o.host = export_host::RunRecorderExport(recorder->Port(), request, queue, true, 2000); });
        const bool ended = dialog.WaitForJobEnd(&o.end);
        // A job that has ended takes nothing more, and one that did not end
        // in time never will: either way the host must stop offering.
        queue.SetStatusQueueAdd(EXPQU_STOPPED);
        host.join();
        // The host cancels a job that the recorder failed.
        if (o.host.endCode == 2 || !ended) thread.OnExportCancel(index);
        recorder->Stop();
        return o;
    }
    std::unique_ptr<tk_recorder::CTkRecorder> recorder;
    tk_recorder::TkExportRequest request;
};

TEST_F(RecorderExportTest, FolderJobStoresTheRecordersStream) {
    const auto o = Export(tk_recorder::TkExport::Fault::None, Out(), kStart);
    EXPECT_TRUE(o.host.loggedIn);
    EXPECT_EQ(o.host.endCode, 0);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
    const std::string file = Out() + "/20240131/Dvr_CH01_D_20240131_1200.exp";
    tk_recorder::TkExport sent;
    sent.records = 24;
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file), tk_recorder::BuildExportFile(sent, {}, 0, kStart, kStart + 48));
    EXPECT_EQ(ExpDump(file), 0);
}

TEST_F(RecorderExportTest, NoDataFailsTheJobAndTheNextOneRuns) {
    auto o = Export(tk_recorder::TkExport::Fault::NoData, Out(), kStart);
    EXPECT_EQ(o.end.wParam, EXPORT_NEXT_START);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_NO_DATA));
    o = Export(tk_recorder::TkExport::Fault::None, Out(), kStart + 60);
    EXPECT_EQ(thread.GetJobItem(1)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
}

TEST_F(RecorderExportTest, AStalledRecorderTimesOut) {
    const auto o = Export(tk_recorder::TkExport::Fault::Stall, Out(), kStart);
    EXPECT_EQ(o.host.chunks, 3u);
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_NO_DATA));
}

TEST_F(RecorderExportTest, AFailedExportNeverCompletes) {
    const auto o = Export(tk_recorder::TkExport::Fault::Fail, Out(), kStart);
    EXPECT_EQ(o.host.endCode, 2);
    EXPECT_NE(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    EXPECT_FALSE(thread.IsExport());
}

// The regular files under a folder (none when it is missing).
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().string());
    return files;
}

// Fails the export writers' file operations on files under `folder`, from
// the `failAt`-th on (0: none fails), and counts them.
struct WriteFaults {
    explicit WriteFaults(std::string folder, int failAt = 0) {
        SetExportWriteFault([this, folder, failAt](const std::string& path) {
            if (path.rfind(folder, 0) != 0) return 0;
            return ++seen >= failAt && failAt > 0 ? ENOSPC : 0;
        });
    }
    ~WriteFaults() { SetExportWriteFault({}); }
    std::atomic<int> seen{0};
};

// A stream whose head the recorder rewrites after the close.
std::vector<export_host::StreamChunk> WithHeadRewrite(const exp_writer::CExpTestWriter& w) {
    auto chunks = export_host::CutExport(w);
    const auto bytes = w.Bytes();
    chunks.insert(chunks.end() - 1,
                  {EXPORT_CHUNK_HEAD_REWRITE, {bytes.begin(), bytes.begin() + long(w.RecordsOffset())}});
    return chunks;
}

// Every write, flush and close of a job's files that fails, wherever it
// falls (the records, the head's fix-up, the head rewrite, the AVI
// conversion), fails the job, and the folder holds none of its files.
TEST_F(ExportThreadTest, EveryFailedWriteFailsTheJobAndLeavesNoFile) {
    const auto w = Recording(0, 30, "TPS4555");
    const auto stream = WithHeadRewrite(w);
    int index = 0;
    for (const uint32_t format : {uint32_t(EXPORT_FORMAT_EXP), uint32_t(EXPORT_FORMAT_AVI_ZR)}) {
        SCOPED_TRACE(format == EXPORT_FORMAT_EXP ? "export file" : "AVI file");
        const std::string clean = Out() + "-clean" + std::to_string(format);
        int operations = 0;
        {
            WriteFaults count(clean);
            Run(export_host::Job("Lobby", clean, format, kStart), stream);
            operations = count.seen;
        }
        ASSERT_EQ(thread.GetJobItem(index++)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
        ASSERT_GE(operations, 3);
        for (int failAt = 1; failAt <= operations; ++failAt) {
            SCOPED_TRACE("operation " + std::to_string(failAt) + " of " + std::to_string(operations));
            const std::string folder = Out() + "-" + std::to_string(format) + "-" + std::to_string(failAt);
            WriteFaults fail(folder, failAt);
            const auto end = Run(export_host::Job("Lobby", folder, format, kStart), stream);
            const tagEXPORT_LISTS* done = thread.GetJobItem(index++);
            EXPECT_EQ(done->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
            EXPECT_EQ(done->dwResult, uint32_t(EXPORT_RESULT_WRITE_FAILED));
            EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
            EXPECT_EQ(FilesUnder(folder), std::vector<std::string>());
        }
    }
}

// A job that ends before its finish (cancelled, or a recorder that stops
// sending) leaves no part of its file, with nothing more asked of the
// thread.
TEST_F(ExportThreadTest, AJobThatEndsUnfinishedLeavesNoPartOfItsFile) {
    auto stalled = export_host::CutExport(Recording());
    stalled.resize(4);
    Run(export_host::Job("Stalled", Out(), EXPORT_FORMAT_EXP, kStart), stalled);
    EXPECT_EQ(thread.GetJobItem(0)->dwResult, uint32_t(EXPORT_RESULT_NO_DATA));
    EXPECT_EQ(FilesUnder(Out()), std::vector<std::string>());

    // The cancelled job runs on a thread that waits as long as the program
    // does for the stream, so that only the cancel ends it, however long a
    // busy machine takes to see the file begun.
    CExportThread patient{&queue};
    patient.SetParent(dialog.GetSafeHwnd());
    ASSERT_EQ(patient.Create(), 1);
    patient.AddJob(new tagEXPORT_LISTS(export_host::Job("Cancelled", Out(), EXPORT_FORMAT_EXP, kStart)));
    ASSERT_EQ(patient.OnExportStart(0), 1);
    export_host::OfferStream(queue, stalled, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FilesUnder(Out()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(FilesUnder(Out()).size(), 1u) << "the file was begun";
    // The file is made before the job is marked running, and only a running
    // job can be cancelled.
    while (patient.IsExport(0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(patient.OnExportCancel(0), 1);
    // The cancel waits a while for the worker; a busy machine may need longer
    // before the worker has removed what it began.
    const auto removed = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!FilesUnder(Out()).empty() && std::chrono::steady_clock::now() < removed)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(FilesUnder(Out()), std::vector<std::string>());
    EXPECT_NE(patient.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_COMPLETE));
    patient.Destroy();
}

// Exports to a real full disc, where the machine lets the test mount a
// small tmpfs: a folder job, an AVI job, and a disc job whose image does
// not fit where the pseudo drive keeps it. Each fails, the folder holds
// nothing of it and the next job that fits completes.
TEST_F(ExportThreadTest, AFullDiscFailsTheJobAndKeepsNoPartOfIt) {
    const fs::path small = dir / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    const auto large = Recording(0, 40, "TPS4555", 20000);  // 800 KB of records
    int index = 0;
    for (const uint32_t format : {uint32_t(EXPORT_FORMAT_EXP), uint32_t(EXPORT_FORMAT_AVI_ZR)}) {
        SCOPED_TRACE(format);
        const auto end = Run(export_host::Job("Lobby", small.string(), format, kStart), export_host::CutExport(large));
        EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
        EXPECT_EQ(thread.GetJobItem(index)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
        EXPECT_EQ(thread.GetJobItem(index++)->dwResult, uint32_t(EXPORT_RESULT_WRITE_FAILED));
        EXPECT_EQ(FilesUnder(small.string()), std::vector<std::string>());
    }

    // The pseudo drive's image on the small disc; the export itself fits
    // the room the drive reports, its image with the disc's own tables does
    // not.
    const std::string image = (small / "disc.iso").string();
    {
        std::ofstream out(dir / "small.ini");
        out << "[Folders]\nTempExport=" << Temp() << "\n[Disc]\nDrives=stdio:" << image << "\n";
    }
    win::SetInstallSettingsFile(dir / "small.ini");
    const auto nearly = Recording(0, 22, "TPS4555", 20000);
    const auto end =
        Run(export_host::Job("Yard", "stdio:" + image, EXPORT_FORMAT_EXP, kStart), export_host::CutExport(nearly));
    EXPECT_EQ(end.wParam, EXPORT_NEXT_CANCEL);
    EXPECT_EQ(thread.GetJobItem(index)->dwStatus, uint32_t(EXPORT_STATUS_FAILED));
    EXPECT_EQ(thread.GetJobItem(index++)->dwResult, uint32_t(EXPORT_RESULT_DISC_FAILED));
    EXPECT_FALSE(fs::exists(image));
    EXPECT_FALSE(fs::exists(Temp()));

    // A job that fits writes whole.
    Run(export_host::Job("Yard", "stdio:" + image, EXPORT_FORMAT_EXP, kStart + 60),
        export_host::CutExport(Recording(kStart + 60)));
    EXPECT_EQ(thread.GetJobItem(index)->dwResult, uint32_t(EXPORT_RESULT_FINISHED));
    EXPECT_TRUE(fs::exists(image));
}

TEST(ExportProgressRule, NeverFallsAndStopsAt99) {
    int32_t p = -1;
    std::vector<int32_t> seen;
    for (uint32_t stamp : {1500u, 1400u, 2000u}) seen.push_back(p = ExportProgress(p, stamp, 1000, 2000, 0));
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 50, 99}));
    EXPECT_EQ(ExportProgress(40, 1500, 1000, 1000, 0), -1);
    EXPECT_EQ(ExportProgress(40, 1500, 1000, 2000, EXPORT_CHUNK_FILE_START), 40);
    EXPECT_EQ(ExportProgress(40, 0, 1000, 2000, 0), 40);
    EXPECT_EQ(ExportProgress(40, 500, 1000, 2000, 0), 40);  // before the start
}

}  // namespace
}  // namespace carvell
