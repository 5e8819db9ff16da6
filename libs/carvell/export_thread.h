#pragma once
// Runs the export jobs one at a time on a worker thread of its own: takes
// the running job's stream out of the export queue, has the export file
// writer store each chunk, keeps the job's status, result and progress for
// the dialog and, for a disc destination, writes the finished files to the
// disc. Job records belong to this object.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/carvell/export_lists.h"
#include "libs/carvell/export_queue.h"
#include "libs/carvell/ext_save.h"
#include "libs/sorrel/im_control.h"
#include "platform/win/kernel_object.h"
#include "platform/win/zr_export.h"

namespace carvell {

class CExportWorker;

class ZR_EXPORT CExportThread {
public:
    // A job whose stream sends nothing for this long ends without data.
    static constexpr unsigned kStreamTimeoutMs = 180000;
    // How long a start waits for the worker's pre-check of the folder (it
    // answers at once unless the machine is busy or the folder is slow).
    static constexpr unsigned kPreCheckWaitMs = 5000;

    explicit CExportThread(CExportQueue* queue, unsigned streamTimeoutMs = kStreamTimeoutMs);
    ~CExportThread();
    CExportThread(const CExportThread&) = delete;
    CExportThread& operator=(const CExportThread&) = delete;

    int Create();
    void Destroy();
    // The dialog window that gets the status messages.
    void SetParent(win::HWND dialog) { m_dialog.store(dialog); }
    int GetState() const { return m_running.load(); }

    // Job list (indexes from 0). AddJob takes ownership of the record.
    int AddJob(tagEXPORT_LISTS* job);
    int RemoveJob(int index);
    int GetJobCount() const;
    tagEXPORT_LISTS* GetJobItem(int index) const;
    void SetJobItem(int index, tagEXPORT_LISTS* job);
    // The status, result and progress words of a job, read under the job
    // lock; false when there is no such job.
    bool GetJobWords(int index, uint32_t* status, uint32_t* result, int32_t* progress) const;
    // The dialog's and the host's status changes, under the job lock.
    void SetJobWords(int index, uint32_t status, uint32_t result);
    // The job's record becomes a copy of `record`.
    void CopyJobItem(int index, const tagEXPORT_LISTS& record);
    int GetCurrJobIndex() const { return m_current.load(); }
    void SetCurrJobIndex(int index) { m_current.store(index); }
    tagEXPORT_LISTS* GetCurrJobItem() const { return GetJobItem(m_current.load()); }
    int GetCurrJobStatus(int* status) const;
    int GetNextJobIndex() const;
    tagEXPORT_LISTS* GetNextJobItem() const { return GetJobItem(GetNextJobIndex()); }
    int IsExport(int index) const;
    int IsExport() const;

    int OnExportStart(int index);
    int OnExportCancel(int index);
    // True when the worker has ended the job since it was last started: a
    // job whose folder cannot be made ends before its transfer begins.
    bool HasEnded(int index) const { return index >= 0 && m_ended.load() == index; }
    int CancelMediaWrite();

    // Files.
    void DeleteFileW();
    int DeleteTempExportFile();
    int GetCurrExportFileState();
    void DeleteCurrExportFile();

protected:
    int CreateThread();
    void DestroyThread();
    void OnExport();
    int OnPreCheck(const tagEXPORT_LISTS& job);
    int CheckExportDirectory(const std::string& folder);
    int OnStreamWrite(tagEXPORT_LISTS* job);
    int SaveExportData(tagEXPORT_LISTS* job, const tagEXPORTITEM& item);
    void UpdateExportListStatus(uint32_t status, int index, uint32_t result, int32_t progress);
    int OnMediaWrite(tagEXPORT_LISTS* job);
    static void UpdateMediaWriteStatus(int32_t action, int32_t percent);
    void OnStreamEnd(int index, int result);
    // A job that ended without its finish leaves no file of it behind.
    void DiscardUnfinishedFile(int result);
    void OnExportStop();

private:
    friend class CExportWorker;
    static void FreeJob(tagEXPORT_LISTS* job);
    bool DiscDestination(const tagEXPORT_LISTS& job) const;

    std::unique_ptr<CExportWorker> m_worker;
    win::HANDLE m_wake = nullptr;
    std::atomic<int> m_running{-1};
    std::atomic<int> m_current{-1};
    std::atomic<int> m_ended{-1};
    std::atomic<win::HWND> m_dialog{0};
    CExportQueue* m_queue;
    const unsigned m_streamTimeoutMs;
    mutable std::mutex m_jobLock;
    std::vector<tagEXPORT_LISTS*> m_jobs;
    // The worker stores chunks while the host may delete the current file.
    std::mutex m_writerLock;
    std::unique_ptr<CEXTSave> m_writer;
    sorrel::CIMControl m_disc;
    std::atomic<int> m_mediaWriting{0};
};

// Progress of a streaming job in per cent (never falling, 99 at most), from
// the chunk's time stamp over the job's progress range.
int32_t ExportProgress(int32_t previous, uint32_t timeStamp, uint32_t start, uint32_t end, uint32_t chunkType);

}  // namespace carvell
