/*
 * Export jobs go through one worker thread, driven by messages from OnExportStart and
 * OnExportCancel. For a start message the worker checks the destination folder, stores the queued
 * stream chunk by chunk, writes the result to disc where the destination asks for it and, unless
 * the job was stopped, tells the dialog what comes next. Caller and worker meet at m_wake, an
 * event reset before each post and set by the worker. m_jobLock guards the job list and
 * m_writerLock the file writer. Jobs are added after Create, which empties the list first.
 */
#include "libs/carvell/export_thread.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "common/recorder_model/recorder_model.h"
#include "libs/carvell/disc_destination.h"
#include "libs/carvell/export_names.h"
#include "libs/carvell/export_password_head.h"
#include "platform/win/log_category.h"
#include "platform/win/message_target.h"
#include "platform/win/sync.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"
#include "platform/win/worker_thread.h"

namespace carvell {

// The worker: its message loop blocks in GetMessage and hands the registered
// export message to the thread object.
class CExportWorker : public win::CWorkerThread {
public:
    explicit CExportWorker(CExportThread& owner) : m_owner(owner) {}
    win::BOOL InitInstance() override {
        win::SetEvent(m_owner.m_wake);
        return TRUE;
    }
    void OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM) override {
        if (msg != ExportThreadMessage()) return;
        if (wParam == EXPORT_MSG_EXPORT) m_owner.OnExport();
        else if (wParam == EXPORT_MSG_STOP) m_owner.OnExportStop();
        // Covers the paths that signal nothing themselves: the stop message, and an export message
        // whose job is gone. After a full export it can leave the event set, so callers reset it
        // before they post.
        win::SetEvent(m_owner.m_wake);
    }

private:
    CExportThread& m_owner;
};

namespace {

std::string Dest(const tagEXPORT_LISTS& job) { return win::MapWindowsPath(WideField(job.szDestFolder, 260)); }

}  // namespace

// With start 1000 and end 1200, stamp 1050 gives 50 * 100 / 200 = 25. Stamp 990 wraps below zero
// to 21474831 and is refused as above 100. The end stamp gives 100 and is shown as 99, since only
// the writer's result completes a job.
int32_t ExportProgress(int32_t previous, uint32_t timeStamp, uint32_t start, uint32_t end, uint32_t chunkType) {
    if (!timeStamp || !start || !end || (chunkType & 0xFF) != EXPORT_CHUNK_DATA) return previous;
    if (end == start) return -1;
    uint32_t p = (timeStamp - start) * 100u / (end - start);
    if (p == 100) p = 99;
    const int32_t signedP = int32_t(p);
    if (signedP < 0 || signedP > 100 || signedP <= previous) return previous;
    return signedP;
}

CExportThread::CExportThread(CExportQueue* queue, unsigned streamTimeoutMs)
    : m_wake(win::CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_queue(queue),
      m_streamTimeoutMs(streamTimeoutMs),
      m_writer(std::make_unique<CEXTSave>()) {}

// The worker uses the writer and the event, so Destroy joins it before either goes.
CExportThread::~CExportThread() {
    Destroy();
    m_writer.reset();
    if (m_wake) win::CloseHandle(m_wake);
}

void CExportThread::FreeJob(tagEXPORT_LISTS* job) {
    if (!job) return;
    // The export password does not outlive its record.
    volatile uint8_t* p = job->password;
    // Written through a volatile pointer, because the compiler may drop plain stores to memory
    // that is deleted right after.
    for (size_t i = 0; i < sizeof job->password; ++i) p[i] = 0;
    delete job;
}

int CExportThread::Create() {
    Destroy();
    if (m_writer) m_writer->OpenFS();
    return CreateThread();
}

// The join comes first: OnExport keeps a bare pointer to its record and uses it without the job
// lock, so records may be freed only when the worker is gone.
void CExportThread::Destroy() {
    DestroyThread();
    if (m_writer) m_writer->CloseFS();
    std::lock_guard<std::mutex> g(m_jobLock);
    for (auto* job : m_jobs) FreeJob(job);
    m_jobs.clear();
}

int CExportThread::CreateThread() {
    DestroyThread();
    auto worker = std::make_unique<CExportWorker>(*this);
    // Reset before the thread starts, otherwise the worker's first signal could be wiped out and
    // the wait below would never end.
    win::ResetEvent(m_wake);
    if (!worker->CreateThread()) return 0;
    m_worker = std::move(worker);
    win::WaitForSingleObject(m_wake, win::INFINITE);
    win::ResetEvent(m_wake);
    return 1;
}

// The flag is cleared before Wake, so that a worker roused from WaitForItem finds 0 and leaves
// OnStreamWrite. The join has no time limit and relies on this.
void CExportThread::DestroyThread() {
    m_running.store(0);
    if (m_queue) {
        m_queue->SetStatusQueueAdd(EXPQU_STOPPED);
        m_queue->SetStatusQueueGet(EXPQU_STOPPED);
        m_queue->Wake();
    }
    if (!m_worker) return;
    // A disc write ends by its cancel; the worker is never ended by force.
    CancelMediaWrite();
    m_worker->QuitAndJoin(win::INFINITE);
    m_worker.reset();
}

int CExportThread::AddJob(tagEXPORT_LISTS* job) {
    std::lock_guard<std::mutex> g(m_jobLock);
    m_jobs.push_back(job);
    return 0;
}

int CExportThread::RemoveJob(int index) {
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index < 0 || size_t(index) >= m_jobs.size()) return -1;
    FreeJob(m_jobs[size_t(index)]);
    m_jobs.erase(m_jobs.begin() + index);
    return 0;
}

int CExportThread::GetJobCount() const {
    std::lock_guard<std::mutex> g(m_jobLock);
    return int(m_jobs.size());
}

// The lock covers only the lookup. The pointer stays good until the job is removed, so a caller
// must not keep it across RemoveJob or Destroy.
tagEXPORT_LISTS* CExportThread::GetJobItem(int index) const {
    std::lock_guard<std::mutex> g(m_jobLock);
    return index >= 0 && size_t(index) < m_jobs.size() ? m_jobs[size_t(index)] : nullptr;
}

void CExportThread::SetJobItem(int index, tagEXPORT_LISTS* job) {
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index >= 0 && size_t(index) < m_jobs.size()) m_jobs[size_t(index)] = job;
}

bool CExportThread::GetJobWords(int index, uint32_t* status, uint32_t* result, int32_t* progress) const {
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index < 0 || size_t(index) >= m_jobs.size()) return false;
    const tagEXPORT_LISTS* job = m_jobs[size_t(index)];
    if (status) *status = job->dwStatus;
    if (result) *result = job->dwResult;
    if (progress) *progress = job->nProgress;
    return true;
}

void CExportThread::SetJobWords(int index, uint32_t status, uint32_t result) {
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index < 0 || size_t(index) >= m_jobs.size()) return;
    m_jobs[size_t(index)]->dwStatus = status;
    m_jobs[size_t(index)]->dwResult = result;
}

// Fills the record in place, so pointers handed out by GetJobItem, the worker's among them, stay
// valid.
void CExportThread::CopyJobItem(int index, const tagEXPORT_LISTS& record) {
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index >= 0 && size_t(index) < m_jobs.size()) *m_jobs[size_t(index)] = record;
}

int CExportThread::GetCurrJobStatus(int* status) const {
    const int index = m_current.load();
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index < 0 || size_t(index) >= m_jobs.size()) return -1;
    if (status) *status = int(m_jobs[size_t(index)]->dwStatus);
    return index;
}

// Searches only behind the current job and does not wrap round. Failed jobs are offered again,
// complete and cancelled ones passed over: with current 1, job 2 complete and job 3 ready, the
// answer is 3.
int CExportThread::GetNextJobIndex() const {
    const int current = m_current.load();
    std::lock_guard<std::mutex> g(m_jobLock);
    if (current < 0 || size_t(current) >= m_jobs.size()) return -1;
    for (size_t i = size_t(current) + 1; i < m_jobs.size(); ++i) {
        const uint32_t s = m_jobs[i]->dwStatus;
        if (s == EXPORT_STATUS_FAILED || s == EXPORT_STATUS_READY) return int(i);
    }
    return -1;
}

int CExportThread::IsExport(int index) const {
    std::lock_guard<std::mutex> g(m_jobLock);
    if (index < 0 || size_t(index) >= m_jobs.size()) return 0;
    const uint32_t s = m_jobs[size_t(index)]->dwStatus;
    return s == EXPORT_STATUS_RUNNING || s == EXPORT_STATUS_MEDIA_WRITE ? 1 : 0;
}

// The lock is taken anew for each job, because one thread must not lock a std::mutex twice. The
// range check in IsExport(index) catches a list that shrinks meanwhile.
int CExportThread::IsExport() const {
    const int n = GetJobCount();
    for (int i = 0; i < n; ++i)
        if (IsExport(i)) return 1;
    return 0;
}

// Returns 0 unless the job is failed, ready or cancelled. A 1 means only that the start was handed
// on; HasEnded then tells whether the pre-check ended the job.
int CExportThread::OnExportStart(int index) {
    tagEXPORT_LISTS* job = GetJobItem(index);
    if (!job) return 0;
    const uint32_t s = job->dwStatus;
    if (s != EXPORT_STATUS_FAILED && s != EXPORT_STATUS_READY && s != EXPORT_STATUS_CANCELLED) return 0;
    // Cleared before the post, so that HasEnded cannot report an earlier run of the same index.
    m_ended.store(-1);
    m_current.store(index);
    if (zr_model::Traits(job->dwModelIndex).hostWritesExport) return 1;  // the host writes this one itself
    // Drops a signal left by an earlier message, which would end the wait at once.
    win::ResetEvent(m_wake);
    if (m_worker) m_worker->PostThreadMessage(ExportThreadMessage(), EXPORT_MSG_EXPORT, 0);
    // The worker signals once its pre-check is decided, so that the host,
    // when it asks the recorder, knows whether the job has already ended.
    win::WaitForSingleObject(m_wake, kPreCheckWaitMs);
    if (m_queue) m_queue->SetStatusQueueAdd(EXPQU_OPEN);
    return 1;
}

// The cleared flag and the wake end the stream. The stop message cannot, since the worker reads it
// only after OnExport has returned; it flushes what is still queued. Stopping a disc write under
// way takes CancelMediaWrite.
int CExportThread::OnExportCancel(int index) {
    if (!IsExport(index)) return 0;
    m_running.store(0);
    if (m_queue) m_queue->Wake();
    win::ResetEvent(m_wake);
    if (m_worker) m_worker->PostThreadMessage(ExportThreadMessage(), EXPORT_MSG_STOP, 0);
    win::WaitForSingleObject(m_wake, 1000);
    if (m_queue) m_queue->SetStatusQueueAdd(EXPQU_STOPPED);
    return 1;
}

int CExportThread::CancelMediaWrite() {
    if (m_mediaWriting.load() == 1) m_disc.CancelWrite();
    return 0;
}

// The writer lock spans both steps, so the worker cannot store a chunk between the close and the
// delete.
void CExportThread::DeleteFileW() {
    std::lock_guard<std::mutex> g(m_writerLock);
    if (!m_writer) return;
    m_writer->EnforceCloseFile(0);
    m_writer->DeleteCurrentFile();
}

void CExportThread::DiscardUnfinishedFile(int result) {
    std::lock_guard<std::mutex> g(m_writerLock);
    if (!m_writer) return;
    const std::string path = win::Utf16ToUtf8(m_writer->GetFileName());
    std::error_code ec;
    const bool there = !path.empty() && std::filesystem::exists(path, ec);
    m_writer->DeleteCurrentFile();
    if (there && !std::filesystem::exists(path, ec))
        ZR_LOG(win::kLogExport, "export ended with result %d: removed %s", result, path.c_str());
}

int CExportThread::DeleteTempExportFile() {
    std::error_code ec;
    std::filesystem::remove_all(win::TempExportFolder(), ec);
    return 0;
}

// Returns -1 without a current job, 5 when there is no regular file, 0 once the file holds 1048576
// bytes and 3 if it stays smaller. The size is read up to six times, a second apart, so the caller
// may block for about five seconds.
int CExportThread::GetCurrExportFileState() {
    const tagEXPORT_LISTS* job = GetCurrJobItem();
    if (!job) return -1;
    const std::string path = win::MapWindowsPath(WideField(job->szHostFilePath, 260));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return 5;
    for (int attempt = 0; attempt <= 5; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec && size >= 1048576) return 0;
    }
    return 3;
}

void CExportThread::DeleteCurrExportFile() {
    const tagEXPORT_LISTS* job = GetCurrJobItem();
    if (!job) return;
    std::error_code ec;
    std::filesystem::remove(win::MapWindowsPath(WideField(job->szHostFilePath, 260)), ec);
}

bool CExportThread::DiscDestination(const tagEXPORT_LISTS& job) const { return IsDiscDestination(Dest(job)); }

void CExportThread::OnExport() {
    m_running.store(1);
    const int index = m_current.load();
    tagEXPORT_LISTS* job = GetJobItem(index);
    if (!job) return;
    int result = OnPreCheck(*job);
    // A folder that cannot be made ends the job failed here: the host,
    // seeing it ended, asks the recorder for nothing.
    if (result != 0) {
        UpdateExportListStatus(EXPORT_STATUS_FAILED, index, uint32_t(result), -1);
        // Set before the signal below, so the caller released by it already sees the job as ended.
        m_ended.store(index);
    }
    win::SetEvent(m_wake);  // the pre-check is decided: the start goes on
    if (result == 0) result = OnStreamWrite(job);
    if (result != EXPORT_RESULT_FINISHED) DiscardUnfinishedFile(result);
    // A finished stream for a disc still lies in the temporary folder. The disc result replaces
    // the stream's, and the temporary files are deleted whether or not the write succeeded.
    if (result == EXPORT_RESULT_FINISHED && DiscDestination(*job)) {
        result = OnMediaWrite(job);
        DeleteTempExportFile();
    }
    // Set before OnStreamEnd posts, so a dialog acting on that message finds HasEnded true.
    m_ended.store(index);
    OnStreamEnd(index, result);
}

int CExportThread::OnPreCheck(const tagEXPORT_LISTS& job) {
    return CheckExportDirectory(Dest(job)) ? 0 : int(EXPORT_RESULT_NO_FOLDER);
}

// Only the last level is made: with /data present, /data/out is created; with /data missing, mkdir
// reports ENOENT and the answer is 0.
int CExportThread::CheckExportDirectory(const std::string& folder) {
    if (IsDiscDestination(folder)) return 1;  // a drive root
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return 1;
    // Only a missing folder above it fails the check.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno == ENOENT) return 0;
    return 1;
}

int CExportThread::OnStreamWrite(tagEXPORT_LISTS* job) {
    using Clock = std::chrono::steady_clock;
    auto lastItem = Clock::now();
    const auto timeout = std::chrono::milliseconds(m_streamTimeoutMs);
    int result = 0;
    bool timedOut = false;
    // A job's stream begins with its file start. What comes before it is
    // the rest of an earlier job's stream, which the recorder sent before it
    // was stopped: it is dropped, and does not count as data for the job.
    bool started = false;
    // One item for the whole stream: each take hands its payload buffer back
    // to the queue for a later item.
    std::unique_ptr<tagEXPORTITEM, void (*)(tagEXPORTITEM*)> item(NewExportItem(), FreeExportItem);
    if (!item) return EXPORT_RESULT_OUT_OF_MEMORY;
    while (result == 0) {
        // Tested before each take, so a cancel works even while items are waiting in the queue.
        if (m_running.load() == 0) {
            result = EXPORT_RESULT_STOPPED;
            break;
        }
        if (m_queue && m_queue->GetItem(item.get()) == 0) {
            started = started || (item->dwChunkType & 0xFF) == EXPORT_CHUNK_FILE_START;
            if (started) {
                result = SaveExportData(job, *item);
                lastItem = Clock::now();
            }
        } else {
            const auto waited = Clock::now() - lastItem;
            if (waited >= timeout) {
                timedOut = true;
                break;
            }
            // The duration is cut to whole milliseconds, so 0.4 ms left would become a wait of 0
            // and the loop would spin; adding 1 prevents that. With a timeout of 180000 and
            // 60000.4 ms waited, it is 119999 + 1 = 120000.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - waited).count() + 1;
            if (m_queue) m_queue->WaitForItem(unsigned(left));
        }
    }
    if (timedOut) {
        UpdateExportListStatus(EXPORT_STATUS_FAILED, m_current.load(), EXPORT_RESULT_NO_DATA, 0);
        return EXPORT_RESULT_NO_DATA;
    }
    return result;
}

// Turns the writer's answer into the job's status: OK keeps it running, FINISHED completes it,
// anything else fails it. The returned result also decides whether the loop in OnStreamWrite goes
// on.
int CExportThread::SaveExportData(tagEXPORT_LISTS* job, const tagEXPORTITEM& item) {
    const _tagExportChunk chunk = MakeExportChunk(*job, item);
    int result = EXPORT_RESULT_OK;
    std::unique_lock<std::mutex> writing(m_writerLock);
    if (m_writer) {
        // An item for channel 0 ends the job and drops the file made so far. Its result is
        // NO_DATA, for which OnStreamEnd still asks for the next start.
        if (item.dwChannel == 0) {
            m_writer->DeleteCurrentFile();
            result = EXPORT_RESULT_NO_DATA;
        } else if ((item.dwChunkType & 0xFF) == EXPORT_CHUNK_FILE_START && job->dwPasswordCapable == 1 &&
                   job->dwPasswordOn == 1 && !HeadCarriesPassword(item.pData, item.dwLength, job->password)) {
            // Nothing of it is written: an unprotected copy of what the user
            // asked to protect is not left behind.
            result = EXPORT_RESULT_NOT_PROTECTED;
        } else {
            result = m_writer->SaveData(chunk, item.pData, item.dwIpCameraMask);
        }
    }
    writing.unlock();
    uint32_t status = result == EXPORT_RESULT_OK         ? EXPORT_STATUS_RUNNING
                      : result == EXPORT_RESULT_FINISHED ? EXPORT_STATUS_COMPLETE
                                                         : EXPORT_STATUS_FAILED;
    int32_t progress = job->nProgress;
    if (status == EXPORT_STATUS_RUNNING)
        progress =
            ExportProgress(progress, item.dwTimeStamp, job->dwProgressStart, job->dwProgressEnd, item.dwChunkType);
    // When a disc writer is found, the job goes straight on as writing to disc. Marked complete in
    // between, it would count as over in IsExport before OnMediaWrite has begun.
    if (status == EXPORT_STATUS_COMPLETE && DiscDestination(*job)) {
        sorrel::CIMControl check;
        int index = -1;
        if (check.GetWriterIndex(job->szDestFolder, &index) == 0 && index >= 0) status = EXPORT_STATUS_MEDIA_WRITE;
    }
    UpdateExportListStatus(status, m_current.load(), uint32_t(result), progress);
    return result;
}

// The dialog is told only when one of the three words differs. Many chunks can fall within one per
// cent, and each would otherwise cost a message.
void CExportThread::UpdateExportListStatus(uint32_t status, int index, uint32_t result, int32_t progress) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> g(m_jobLock);
        if (index < 0 || size_t(index) >= m_jobs.size()) return;
        tagEXPORT_LISTS* job = m_jobs[size_t(index)];
        changed = job->dwStatus != status || job->dwResult != result || job->nProgress != progress;
        job->dwStatus = status;
        job->dwResult = result;
        job->nProgress = progress;
    }
    const win::HWND dialog = m_dialog.load();
    if (changed && dialog) win::PostMessage(dialog, WM_EXPORT_UPDATE_LIST, win::WPARAM(index), 0);
}

int CExportThread::OnMediaWrite(tagEXPORT_LISTS* job) {
    const int current = m_current.load();
    // A disc that cannot be reached, measured or filled ends the job failed:
    // left marked as writing to disc it would count as running and hold
    // every later job back.
    auto failed = [&](uint32_t code) {
        UpdateExportListStatus(EXPORT_STATUS_FAILED, current, code, -1);
        return int(code);
    };
    int index = -1;
    if (m_disc.GetWriterIndex(job->szDestFolder, &index) != 0 || index < 0) return failed(EXPORT_RESULT_DISC_FAILED);
    int type = 0;
    if (m_disc.GetMediaType(index, &type) != 0) return failed(EXPORT_RESULT_DISC_FAILED);
    // The room is left as it was when the drive cannot be measured (it did
    // not open): that is a disc that cannot be written, not a full one.
    constexpr unsigned long kNotMeasured = ~0ul;
    unsigned long free = kNotMeasured;
    if (m_disc.GetMediaFreeSpace(index, &free) != 0 || free == kNotMeasured || !m_writer)
        return failed(EXPORT_RESULT_DISC_FAILED);
    // One unit: bytes (free is sectors x 2).
    const int64_t needed = m_writer->GetFolderSize(m_writer->GetTempPathW());
    // With free at 1000 the disc has 500 sectors of 2048 bytes, 1024000 bytes in all. The cast
    // comes before the multiplication, so a large disc does not overflow a 32-bit long.
    const int64_t room = int64_t(free / 2) * 2048;
    if (room < needed) return failed(EXPORT_RESULT_NO_DISC_SPACE);

    UpdateExportListStatus(EXPORT_STATUS_MEDIA_WRITE, current, EXPORT_RESULT_OK, -1);
    // Raised before m_running is read below. DestroyThread clears m_running first and then looks
    // at this flag, so at least one side sees the other and the cancel is not lost.
    m_mediaWriting.store(1);
    m_disc.SetUpdateStatus(UpdateMediaWriteStatus);
    // A cancel asked for before the write began still stops it.
    if (m_running.load() == 0) m_disc.CancelWrite();
    const unsigned long r = m_disc.WriteDirToMedia(index, m_writer->GetTempPathW().c_str());
    m_mediaWriting.store(0);
    uint32_t status = EXPORT_STATUS_FAILED, code = EXPORT_RESULT_DISC_FAILED;
    if (r == sorrel::IMC_OK) {
        status = EXPORT_STATUS_COMPLETE;
        code = EXPORT_RESULT_FINISHED;
    } else if (r == sorrel::IMC_CANCELLED || r == sorrel::IMC_IMPORT || r == sorrel::IMC_ADD_TREE) {
        // The import and add-tree codes are treated like a cancel. The STOPPED result makes
        // OnStreamEnd return without a message.
        status = EXPORT_STATUS_CANCELLED;
        code = EXPORT_RESULT_STOPPED;
    }
    UpdateExportListStatus(status, current, code, -1);
    return int(code);
}

void CExportThread::UpdateMediaWriteStatus(int32_t, int32_t) {}

// Finished and no-data jobs ask the dialog to start the next one, other failures such as a missing
// folder send the cancel code, and a stopped job sends nothing.
void CExportThread::OnStreamEnd(int index, int result) {
    win::WPARAM next = EXPORT_NEXT_CANCEL;
    if (result == EXPORT_RESULT_NO_DATA || result == EXPORT_RESULT_FINISHED) next = EXPORT_NEXT_START;
    else if (result == EXPORT_RESULT_STOPPED) return;
    // A job that failed takes nothing more: what the recorder still sends
    // for it is dropped, not left for the next job.
    if (next == EXPORT_NEXT_CANCEL && m_queue) {
        // Closed first and emptied second; the other way round, a chunk arriving in between would
        // stay in the queue.
        m_queue->SetStatusQueueAdd(EXPQU_STOPPED);
        m_queue->flush();
    }
    const win::HWND dialog = m_dialog.load();
    if (dialog) win::PostMessage(dialog, WM_EXPORT_NEXT_JOB, next, win::LPARAM(index));
}

void CExportThread::OnExportStop() {
    if (m_queue) m_queue->flush();
}

}  // namespace carvell
