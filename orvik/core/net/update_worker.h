#pragma once
// The worker of a recorder software update: for each checked row, one after
// the other, it checks the model and the user's right, then sends every
// listed file in "461" chunks on the site's main connection and waits for
// each chunk's answer (TK family), or hands the file to the QD client. The
// worker never touches the dialog: it reports rows, progress and the file
// label through IUpdateProgress, whose implementation applies them on the
// GUI thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvik/core/net/update_files.h"
#include "platform/win/worker_thread.h"

namespace orvik {

class CServerControl;
class CSiteInfo;

enum : int {
    UPDATE_ROW_READY = 0,
    UPDATE_ROW_IN_PROGRESS = 1,
    UPDATE_ROW_CANCEL = 2,
    UPDATE_ROW_FAIL = 3,
    UPDATE_ROW_COMPLETE = 4
};
enum : int {
    UPDATE_REASON_NONE = 0,
    UPDATE_REASON_DISCONNECTED = 1,
    UPDATE_REASON_NO_RIGHT = 3,
    UPDATE_REASON_NOT_COMPATIBLE = 4,
    UPDATE_REASON_NO_RESPONSE = 5,
    UPDATE_REASON_FILE_MISSING = 6,
};

// One row of the dialog's site list.
struct UPDATE_ITEM {
    int row = -1;
    int site = -1;
    char siteName[32] = {};
    char modelName[32] = {};
    int checked = 0;
    // Set by the worker and by MarkCurrentFailed on the GUI thread.
    std::atomic<int> status{UPDATE_ROW_READY};
};

// What one run updates; shared by the dialog and its worker.
struct UpdateJob {
    int protocol = 0;      // 0 TK, 1 QD
    int currentSite = -1;  // gets "463" on a cancel
    UpdateFileSet files;
    std::vector<std::unique_ptr<UPDATE_ITEM>> items;
    std::atomic<int> cancel{0};
};

class IUpdateProgress {
public:
    virtual void OnRowStatus(int row, int status, int reason) = 0;
    virtual void OnProgress(uint32_t position) = 0;
    virtual void OnFileLabel(const std::string& name) = 0;
    // Every row was handled (or the run was cancelled).
    virtual void OnUpdateDone() = 0;

protected:
    ~IUpdateProgress() = default;
};

class CUpdateWorker : public win::CWorkerThread {
public:
    enum : win::UINT { WM_UPW_SEND_TK_UPDATE = 4524, WM_UPW_SEND_463 = 4525, WM_UPW_SEND_QD_UPDATE = 4534 };
    static constexpr win::DWORD kChunkReplyMs = 20000;
    static constexpr win::DWORD kLastChunkReplyMs = 120000;
    static constexpr win::DWORD kReplyPollMs = 10;
    static constexpr win::DWORD kQdRowPauseMs = 200;
    static constexpr size_t kChunkBufferSize = 32937;

    CUpdateWorker(CServerControl& facade, CSiteInfo& store, IUpdateProgress& progress, std::shared_ptr<UpdateJob> job);

    // Posts the run of the job's family to its own queue.
    win::BOOL InitInstance() override;
    void OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The TK client's answer to the last chunk: 1 accepted, 2 failed, 3
    // finished; 2 (status cleared) when the client stops, the site is not
    // connected or the time-out passed (on the replaceable clock).
    int WaitForReply(int site, win::DWORD timeoutMs);

private:
    void OnSendTkUpdate();
    void OnSendQdUpdate();
    void OnSend463();
    // Sends one file; false with the reason when the row fails.
    bool SendTkFile(const UPDATE_ITEM& item, uint32_t fileNumber, uint32_t* acknowledged, int* reason);
    bool ModelListed(const UPDATE_ITEM& item, bool exact) const;
    // A checked row starts: progress 0, in progress, then the model check
    // (the QD family's is exact). False when the row is not to be sent.
    bool BeginRow(UPDATE_ITEM& item, bool exactModel);
    void SetRow(UPDATE_ITEM& item, int status, int reason);
    bool Cancelled() const { return m_job->cancel.load() != 0; }

    CServerControl& m_facade;
    CSiteInfo& m_store;
    IUpdateProgress& m_progress;
    std::shared_ptr<UpdateJob> m_job;
    std::vector<uint8_t> m_chunk;
};

}  // namespace orvik
