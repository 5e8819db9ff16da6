#pragma once
// CQDWorker: the worker thread of one QD site. It holds the slow or blocking
// conversations with the site's protocol client and keeps what they return:
// the recorder's setup block, the month and minute tables of recordings, the
// event log of a day and the state of an AVI export. What it learns goes
// into the site store; the view hears of it through the QD client's
// PostClientEvent.
//
// Threads: the handlers run on the worker's thread; the QD client calls the
// operations of CQDWorkerBase on its own threads and the protocol client's
// callback thread stores the tables and sets the step event. The export
// watchdog ticks on a multimedia timer thread of its own and stops a stalled
// export from there; the thread's end and the destructor stop the timer and
// wait for a tick under way.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "orvik/core/net/export_job.h"
#include "orvik/core/net/qd_event_log.h"
#include "orvik/core/net/qd_worker_port.h"
#include "platform/win/win_types.h"

class CParser;
struct QD_SETUP_DATA;
struct SETUP_CALL_HEADER;

namespace orvik {

class CServerControlQD;
struct SITE_INFO;

// Events the worker posts (WM_SERVER_EVENT codes).
enum : uint32_t {
    QD_EVENT_NO_VERSION = 0x1001,
    QD_EVENT_RIGHTS = 0x2FFF,
    QD_EVENT_CAMERA_STATE_NOTIFY = 0x10004000,
    QD_EVENT_DISK = 0x20000,
    QD_EVENT_EXPORT_FAILED = 0x200004,
    QD_EVENT_SETUP_LOADED = 0x800002,
    QD_EVENT_SETUP_SENT = 0x800003,
    QD_EVENT_LOG_DAYS = 0x800006,
    QD_EVENT_LOG_RECORDS = 0x800007,
    QD_EVENT_MONTH_INFO = 0x1000001,
};

// Parts of a site-information request.
enum : uint32_t {
    QD_PART_PROFILE = 1,
    QD_PART_CAMERAS = 2,
    QD_PART_RIGHTS = 4,
    QD_PART_DISK = 8,
};

struct QdWorkerOptions {
    // Makes the setup parser of a parser type (11 or 12); empty: the setup
    // library's CParser::CreateParser.
    std::function<std::unique_ptr<CParser>(int type)> makeParser;
};

class CQDWorker : public CQDWorkerBase {
public:
    static constexpr size_t kMonthInfoSize = 36;
    static constexpr int kMinutes = 1440;
    static constexpr size_t kMinuteRecordSize = 72;
    static constexpr size_t kMinuteTableSize = kMinutes * kMinuteRecordSize;
    static constexpr int kRecordedCameras = 24;
    static constexpr int kRecordedStride = 1500;
    static constexpr win::DWORD kStepWaitMs = 30000;
    static constexpr win::DWORD kSeekSettleMs = 500;
    static constexpr win::UINT kWatchdogPeriodMs = 100;
    static constexpr win::UINT kWatchdogResolutionMs = 10;
    static constexpr int kWatchdogStallTicks = 100;
    static constexpr uint32_t kAviSizeLimit = 524288000;
    static constexpr uint32_t kAviCodecMp43 = 0x3334706D;
    static constexpr uint32_t kEventFilter = 10736;
    static constexpr size_t kLibraryPathChars = 255;
    static constexpr int kProfileModel = 11;  // recorders of profile "KV57"
    static constexpr int kOtherModel = 12;

    explicit CQDWorker(CServerControlQD& control, QdWorkerOptions options = {});
    ~CQDWorker() override;

    // ---- the thread's messages ----
    void OnRequest(win::UINT msg, QD_REQUEST& request) override;
    void OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    int ExitInstance() override;

    // ---- called by the QD client ----
    int IsReady() override;
    void SetEvent() override;
    void StoreMonthInfo(const uint8_t* data) override;
    void StoreMinuteTable(const uint8_t* data) override;
    void StopWatchdog() override;
    void ResetWatchdogCount() override { m_nWatchdogCount.store(0); }
    void OnLogDays(int count, const char* text) override;
    int GetSetupBlock(void* out) override;
    int PutSetupBlock(const void* in) override;
    int GetPtzRepeatInterval(int camera) override;
    void SetWorkerState(uint32_t bits, int on) override;
    uint32_t GetWorkerState() override { return m_state.load(); }
    int GetParserType() override;
    uint32_t GetLogDayFlags() override { return m_dayFlags.load(); }
    void GetLogResults(std::vector<std::vector<uint8_t>>* list) override;
    void GetRecordedDays(uint8_t out[32]) override;
    void GetRecordedMinutes(uint8_t* out, int channels) override;
    void SetMode(int mode) override;
    void StepMonth(int year, int month, int wait) override;
    void Seek(const win::SYSTEMTIME& position, int duplicateIndex, int force) override;

    // One tick of the export watchdog, as its timer thread makes it.
    void OnWatchdogTick();
    bool IsWatchdogRunning();
    int GetWatchdogCount() const { return m_nWatchdogCount.load(); }

private:
    struct SiteInfoRequest;

    uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(GetClient()); }
    // The site of the client, -1 when it has none.
    int Site() const;
    void Post(uint32_t code);

    void OnSiteInfo(uint32_t parts, int notify);
    bool ReadProfile(int site);
    void ReadCameras(int site);
    void ReadCameraStatus(int site, int notify);
    void ReadRights(int site);
    void ReadDiskInfo(int site);
    void OnPtz(const QD_PTZ_REQUEST& request);
    void OnPlay();
    void OnPlayEvent();
    void OnSetup(uint32_t mode);
    void FillSetupHeader(int site);
    void ApplyCameraFormats(int site);
    void OnTimeInfo();
    void OnEventLog(uint32_t mode, const win::SYSTEMTIME& date);
    void ParseLogFile();
    void OnExport(uint32_t mode, const EXPORT_JOB* job);
    int StartExport(const EXPORT_JOB& job);
    void StopExport();
    void StartWatchdog();
    void KillWatchdogTimer();
    static void WatchdogProc(win::UINT id, win::UINT, win::DWORD_PTR user, win::DWORD_PTR, win::DWORD_PTR);
    // Channel count of the site's record, within the camera table.
    int ChannelCount(int site);

    // The step event: reset, then the wait for the answer (up to `ms` of the
    // clock); true when it came.
    void ResetStepEvent();
    bool WaitStepEvent(win::DWORD ms);
    // A sleep of `ms` of the clock that serves no messages.
    static void SleepOnClock(win::DWORD ms);

    CServerControlQD& m_control;
    QdWorkerOptions m_options;
    std::atomic<uint32_t> m_state{0};

    std::mutex m_setupLock;  // the block and the parser
    std::unique_ptr<QD_SETUP_DATA> m_pSetup;
    std::unique_ptr<CParser> m_pParser;

    std::mutex m_tableLock;
    uint8_t m_monthInfo[kMonthInfoSize] = {};
    std::unique_ptr<uint8_t[]> m_pMinuteTable;

    std::mutex m_seekLock;  // one step conversation at a time
    win::SYSTEMTIME m_position;
    std::atomic<win::DWORD> m_dwLastSeekTick{0};
    std::atomic<bool> m_bSought{false};

    std::mutex m_eventLock;
    std::condition_variable m_eventSignal;
    bool m_bEventSet = false;

    std::mutex m_logLock;
    win::SYSTEMTIME m_logDate{};
    std::atomic<uint32_t> m_dayFlags{0};
    std::vector<QD_LOG_RECORD> m_log;

    std::mutex m_watchdogLock;  // the timer id and the running flag
    std::mutex m_tickLock;      // held by a tick under way
    win::UINT m_uWatchdogId = 0;
    bool m_bWatchdogRunning = false;
    std::atomic<int> m_nWatchdogCount{0};
    win::SYSTEMTIME m_exportStart{};
};

}  // namespace orvik
