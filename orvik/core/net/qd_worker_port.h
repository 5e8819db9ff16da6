#pragma once
// What the QD-family client and a QD site's worker thread share: the
// worker's thread messages, the request block that carries a message's data,
// and the worker base that the client makes through a factory and drives.
//
// Requests: the poster copies the data into a reference-counted request,
// hands the worker one reference (SubmitRequest) and posts the message with
// the request as lParam; the worker's handler takes it back by that lParam
// (TakeRequest, which finds only requests that were submitted to it), reads
// its data, sets the done flag and drops its hold. Poster and worker each
// drop their own hold, so neither reads released memory; requests never
// taken go with the worker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/win_types.h"
#include "platform/win/worker_thread.h"

class WendleClient;

namespace orvik {

class CServerControlQD;
struct EXPORT_JOB;

// Thread messages of a QD worker.
enum : win::UINT {
    QD_MSG_SITE_INFO = 0x1001,   // QD_SITE_INFO_REQUEST
    QD_MSG_EXPORT = 0x1014,      // QD_EXPORT_REQUEST
    QD_MSG_PTZ = 0x101E,         // QD_PTZ_REQUEST
    QD_MSG_ALARM = 0x1028,       // wParam, lParam; no request
    QD_MSG_PLAY = 0x1046,        // no request: reads the client's play state
    QD_MSG_PLAY_EVENT = 0x1047,  // no request
    QD_MSG_SETUP = 0x1050,       // QD_SETUP_REQUEST
    QD_MSG_TIME_INFO = 0x105A,   // no request
    QD_MSG_EVENTLOG = 0x1064,    // QD_EVENTLOG_REQUEST
};

// Done flag of a request.
enum : uint32_t {
    QD_REQUEST_PENDING = 0,
    QD_REQUEST_TAKEN = 1,    // the worker has the data
    QD_REQUEST_NO_SITE = 2,  // the client's site no longer exists; nothing done
};

// One request; in memory only.
struct QD_REQUEST {
    uint32_t dwMessage = 0;
    uint32_t dwSize = 0;
    const uint8_t* pData = nullptr;  // the request's own copy, dwSize bytes
    std::atomic<uint32_t> dwDone{QD_REQUEST_PENDING};
    // The thread that waits for the done flag (0: nobody waits). Its wait
    // pumps messages, so an empty thread message ends its sleep at once.
    win::DWORD dwWaiter = 0;
    std::vector<uint8_t> copy;
    // Sets the done flag and wakes the waiting thread.
    void Finish(uint32_t done);
    // An export request's own copy of the job, which its QD_EXPORT_REQUEST
    // points at: the poster's job lives only while the poster waits.
    std::shared_ptr<const EXPORT_JOB> job;
};

// The data of the requests.
struct QD_SITE_INFO_REQUEST {
    uint32_t dwParts;   // bit mask; 0xFFFFFFFF all
    uint32_t dwNotify;  // low byte: the notify flag
};
struct QD_EXPORT_REQUEST {
    uint32_t dwMode;         // 1 start, 0 stop
    const EXPORT_JOB* pJob;  // the request's own copy of the job; null with mode 0
};
struct QD_PTZ_REQUEST {
    uint32_t dwCode;  // the library's PTZ code
    uint32_t dwCamera;
    uint32_t dwSpeed;  // always 3
    uint32_t dwValue;
};
struct QD_SETUP_REQUEST {
    uint32_t dwMode;  // 1 load, 2 upload
};
struct QD_EVENTLOG_REQUEST {
    uint32_t dwMode;  // 0 day list, 10 search the day, 11 read the log file
    win::SYSTEMTIME date;
};

// Bits of a worker's state word: bits 0-3 the exclusive mode, bits 4-7
// kept across mode changes.
enum : uint32_t {
    QD_STATE_CAPTURE = 0x1,
    QD_STATE_SEARCH = 0x2,
    QD_STATE_MODE_BITS = 0x0F,
    QD_STATE_EXPORT = 0x10,  // an AVI export runs
    QD_STATE_KEPT_BITS = 0xF0,
};

// A QD site's worker thread. The client creates it suspended, gives it its
// client and owner, and resumes it; it ends on WM_QUIT. The client calls the
// operations below on its own threads. This base takes every request (done
// flag 1) and keeps nothing: its answers are those of a worker that knows
// nothing yet. The site's real worker derives from it.
class CQDWorkerBase : public win::CWorkerThread {
public:
    CQDWorkerBase() = default;
    ~CQDWorkerBase() override;

    void SetClient(WendleClient* client) { m_pClient.store(client); }
    WendleClient* GetClient() const { return m_pClient.load(); }
    // Events are posted only while the owner is set; the client clears it
    // before it stops the thread.
    void SetOwner(CServerControlQD* owner) { m_pOwner.store(owner); }
    CServerControlQD* GetOwner() const { return m_pOwner.load(); }

    // The poster's half of a request: the worker holds it until taken.
    void SubmitRequest(std::shared_ptr<QD_REQUEST> request);
    // The handler's half: the request posted with this lParam, or null when
    // it was not submitted here (or was taken already).
    std::shared_ptr<QD_REQUEST> TakeRequest(win::LPARAM lParam);

    // Thread messages: a message that carries a request goes to OnRequest
    // with the request taken back (one that was not submitted here is
    // dropped); any other to OnMessage.
    void OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    static bool CarriesRequest(win::UINT msg);
    // Sets the done flag: 1 with the data used, 2 when the site is gone.
    virtual void OnRequest(win::UINT msg, QD_REQUEST& request) {
        (void)msg;
        request.Finish(QD_REQUEST_TAKEN);
    }
    virtual void OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
        (void)msg, (void)wParam, (void)lParam;
    }

    // ---- called by the client on its own threads ----
    // The site's connection can be polled: logged in and ready.
    virtual int IsReady() { return 0; }
    // Events 5, 6 and 7 set the worker's event.
    virtual void SetEvent() {}
    // Event 6: the 36 bytes of month information (null: zeros).
    virtual void StoreMonthInfo(const uint8_t* data) { (void)data; }
    // Event 7: the 103,680-byte minute table (null: zeros).
    virtual void StoreMinuteTable(const uint8_t* data) { (void)data; }
    // Event 16: the export finished (stop) or progresses (count from 0).
    virtual void StopWatchdog() {}
    virtual void ResetWatchdogCount() {}
    // Event 47: the day list of the event log.
    virtual void OnLogDays(int count, const char* text) { (void)count, (void)text; }
    // The 23,092-byte setup block out or in; 1 when copied.
    virtual int GetSetupBlock(void* out) {
        (void)out;
        return 0;
    }
    virtual int PutSetupBlock(const void* in) {
        (void)in;
        return 0;
    }
    virtual int GetPtzRepeatInterval(int camera) {
        (void)camera;
        return 0;
    }
    virtual void SetWorkerState(uint32_t bits, int on) { (void)bits, (void)on; }
    virtual uint32_t GetWorkerState() { return 0; }
    // 11 or 12; -1 without parser.
    virtual int GetParserType() { return -1; }
    // Bit d: day d of the queried month has log entries.
    virtual uint32_t GetLogDayFlags() { return 0; }
    // Appends a copy of every 1044-byte log record.
    virtual void GetLogResults(std::vector<std::vector<uint8_t>>* list) { (void)list; }
    virtual void GetRecordedDays(uint8_t out[32]);
    // 36,000 bytes: 24 cameras x 1500 minute bytes.
    virtual void GetRecordedMinutes(uint8_t* out, int channels);
    // Search mode 2 or capture mode 1.
    virtual void SetMode(int mode) { (void)mode; }
    virtual void StepMonth(int year, int month, int wait) { (void)year, (void)month, (void)wait; }
    virtual void Seek(const win::SYSTEMTIME& position, int duplicateIndex, int force) {
        (void)position, (void)duplicateIndex, (void)force;
    }

private:
    std::atomic<WendleClient*> m_pClient{nullptr};
    std::atomic<CServerControlQD*> m_pOwner{nullptr};
    std::mutex m_inboxLock;
    std::vector<std::shared_ptr<QD_REQUEST>> m_inbox;
};

// Makes the worker of a new connection (not yet created as a thread).
using QdWorkerFactory = std::function<std::unique_ptr<CQDWorkerBase>(CServerControlQD& owner)>;

// The worker the program's QD client makes.
std::unique_ptr<CQDWorkerBase> MakeQdWorker(CServerControlQD& owner);

}  // namespace orvik
