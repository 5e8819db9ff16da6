#pragma once
// The client of the QD recorder family. Each site being logged in or logged
// in has one entry {protocol client, worker thread}; the site's connection
// handle is its WendleClient's address, and every operation is addressed by
// that handle (the client). A status-poll thread reads the live status of
// every logged-in site once a second in live mode; the protocol client's
// callback brings the log-in result, live and played pictures, the tables
// of recordings, setup and log files and the recorder's notices. Requests
// for the worker go as thread messages (qd_worker_port.h); operations for a
// client without entry return 0 and post nothing.
//
// Entries: lookups by the callback and the poll take the list lock briefly
// and keep a hold of the entry, so a removal never frees an entry in use; an
// entry's protocol client goes with its last hold. No lock of this object is
// held while the protocol client is called.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "orvik/core/net/login_waker.h"
#include "orvik/core/net/qd_family_client.h"
#include "orvik/core/net/qd_worker_port.h"
#include "platform/win/win_types.h"
#include "platform/win/worker_thread.h"

class WendleClient;

namespace orvik {

class CSiteInfo;
class CFrameFlags;
class CServerControl;
class CVideoManager;
class IDisplayWindowHost;
class IViewHost;
class CServerControlQD;

// The playback of a QD site.
struct QD_PLAY_STATE {
    int32_t bActive = 0;
    uintptr_t hClient = 0;
    uint32_t dwCameraMask = 0;
    int32_t nSpeedCode = 0;
    int32_t nDirection = 0;  // 2 forward, -2 backward, 0 none
    int32_t bAudio = 0;
    int32_t nAudioCamera = 0;
    win::SYSTEMTIME position{};   // the requested position, local time
    win::SYSTEMTIME lastFrame{};  // time of the last played picture
};

// Codes of WM_SERVER_EVENT that the QD client posts.
enum : uint32_t {
    QD_EVENT_CAMERA_STATE = 0x4000,
    QD_EVENT_CAMERA_INFO = 0x40000,
    QD_EVENT_INPUTS = 0x80000,
    QD_EVENT_OUTPUTS = 0x100000,
    QD_EVENT_EXPORT_DONE = 0x200002,
    QD_EVENT_TIME_SEARCH = 0x1000002,
};

// What the client hands pictures to and reports to; any may be null.
struct QdClientParts {
    CVideoManager* video = nullptr;
    IDisplayWindowHost* display = nullptr;
    IViewHost* view = nullptr;
    // Makes each connection's worker; empty: MakeQdWorker.
    QdWorkerFactory makeWorker;
};

// The status-poll thread: every second of the clock, until the client stops.
class CQDEventMgr : public win::CWorkerThread {
public:
    explicit CQDEventMgr(CServerControlQD& owner) : m_owner(owner) {}
    int Run() override;

private:
    CServerControlQD& m_owner;
};

class CServerControlQD : public IQdFamilyClient {
public:
    static constexpr size_t kConversionBufferSize = size_t(2592) * 1952 * 3 + 1;
    static constexpr win::DWORD kLoginWaitMs = 10000;
    static constexpr win::DWORD kPollPeriodMs = 1000;
    static constexpr win::DWORD kQuitRepostMs = 3000;
    static constexpr win::DWORD kRequestWaitMs = 2500;
    static constexpr win::DWORD kRequestStepMs = 10;
    static constexpr uint32_t kAllSiteInfoParts = 0xFFFFFFFF;

    // Starts the poll thread.
    CServerControlQD(CSiteInfo& store, CFrameFlags& frameFlags, QdClientParts parts = {});
    // Stops the poll thread, then removes every connection.
    ~CServerControlQD() override;
    CServerControlQD(const CServerControlQD&) = delete;
    CServerControlQD& operator=(const CServerControlQD&) = delete;

    // The facade; events go to the view only while it is set.
    void SetOwner(CServerControl* owner) { m_pOwner.store(owner); }

    // ---- IQdFamilyClient ----
    void SetStopFlag() override { m_bStop.store(1); }
    void SetUpdateInfoPath(const char16_t* path) override;
    int Login(std::string_view user, std::string_view password, int site, int timeoutSeconds) override;
    int Logout(uintptr_t client) override;
    int RequestSiteInfo(uintptr_t client, uint32_t parts, int notify) override;
    int SendPtzCommand(uintptr_t client, const char* code, int camera, int value) override;
    void SetAlarm(uintptr_t client, int a, int b) override;
    int StartExport(uintptr_t client, EXPORT_JOB* job) override;
    int StopExport(uintptr_t client) override;
    int RequestRecordTable(uintptr_t client, const win::SYSTEMTIME& query) override;
    int StartPlayback(uintptr_t client, uint32_t time, uint32_t cameraMask, int speed, int mode) override;
    void StopPlayback() override;
    void SetPlaybackSpeed(int speed) override;
    void SetPlaybackAudio(uintptr_t client, int camera, int on) override;
    int SetAudioListen(uintptr_t client, int camera, int on) override;
    int StartTalk(uintptr_t client) override;
    int StopTalk(uintptr_t client) override;
    int GetDuplicateCount(uintptr_t client, int a, int b) override;
    void SelectDuplicate(uintptr_t client, int index) override;
    int RequestSetupData(uintptr_t client) override;
    int UploadSetupData(uintptr_t client) override;
    int GetSetupBlock(uintptr_t client, void* out) override;
    int PutSetupBlock(uintptr_t client, const void* in) override;
    int RequestServerTime(uintptr_t client) override;
    int GetPtzRepeatInterval(uintptr_t client, int camera) override;
    void SetWorkerState(uintptr_t client, uint32_t bits, int on) override;
    uint32_t GetWorkerState(uintptr_t client) override;
    int GetParserType(uintptr_t client) override;
    int RequestLogList(uintptr_t client, const win::SYSTEMTIME& date) override;
    int StartLogSearch(uintptr_t client, const win::SYSTEMTIME& date) override;
    int ParseLogFile(uintptr_t client) override;
    void GetLogFlags(uintptr_t client, uint8_t out[32]) override;
    void GetLogResults(uintptr_t client, std::vector<std::vector<uint8_t>>* list) override;
    void GetRecordedDays(uintptr_t client, uint8_t out[32]) override;
    void GetRecordedMinutes(uintptr_t client, uint8_t* out, int channels) override;
    int SeekPlayback(uintptr_t client, uint32_t time, int force) override;
    int SearchByTime(uintptr_t client, uint32_t time) override;
    int RequestLiveVideo(uintptr_t client, uint32_t mask) override;
    int StopLiveVideo(uintptr_t client) override;
    int SendSoftwareUpdate(uintptr_t client, const char16_t* file) override;
    int HasUserRight(int site, int item, int camera) override;

    // ---- tables ----
    // The library's PTZ code of a facade code (511..540); -1 refused.
    static int MapPtzCode(int code);
    // The library's speed code of a playback speed.
    static int MapSpeedCode(int speed);
    // WM_LOGIN_FAILED code of a refused log-in result.
    static int LoginFailureCode(int32_t value);
    // The site tree's event state of a camera's two event words.
    static uint8_t CameraEventState(uint32_t a, uint32_t b);

    // ---- the protocol client's callback (its own thread); always 1 ----
    int OnClientEvent(WendleClient* client, uint32_t param, int event, intptr_t value);
    // ---- one cycle of the poll thread ----
    void PollRemoteStatus();

    // ---- what the workers use ----
    // WM_SERVER_EVENT (code, the client's site) through the facade.
    void PostClientEvent(uintptr_t client, uint32_t code);
    // Posts `message` with a copy of the data to the client's worker; with
    // `wait`, pumps up to 2.5 s of the clock until the worker took it.
    // 1 when posted.
    // `job` is kept with the request.
    int PostWorkerRequest(uintptr_t client, win::UINT message, const void* data, uint32_t size, int wait,
                          std::shared_ptr<const EXPORT_JOB> job = nullptr);
    QD_PLAY_STATE GetPlayState() const;
    int GetDuplicateIndex() const { return m_nDuplicateIndex.load(); }
    int IsStopping() const { return m_bStop.load(); }
    CSiteInfo& GetStore() { return m_store; }
    CFrameFlags& GetFrameFlags() { return m_frameFlags; }
    IViewHost* GetViewHost() const { return m_parts.view; }
    CServerControl* GetOwner() const { return m_pOwner.load(); }
    // The files the library's setup and log data are copied to
    // ("temp/remotesetup.ini_<site>", "temp/remotelog.ini_<site>" under the
    // current folder).
    static std::string SetupFilePath(int site);
    static std::string LogFilePath(int site);

    win::DWORD GetPollThreadId() const { return m_pPoll ? m_pPoll->m_nThreadID : 0; }
    int GetConnectionCount();

private:
    struct Connection;
    using ConnectionRef = std::shared_ptr<Connection>;

    static int Callback(WendleClient* client, void* user, uint32_t param, int event, intptr_t value);
    static uintptr_t Handle(const WendleClient* client) { return reinterpret_cast<uintptr_t>(client); }

    ConnectionRef FindConnection(uintptr_t client);
    std::unique_ptr<WendleClient> CreateClient();
    bool StartWorker(Connection& entry);
    ConnectionRef AddConnection();
    // Posts WM_QUIT until the thread has ended (again every 3 s).
    static void StopThread(CQDWorkerBase& worker);
    void RemoveConnection(uintptr_t client);
    void RemoveAllConnections();
    void Disconnect(const ConnectionRef& entry);
    int PostWorkerMessage(uintptr_t client, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void PostLoginFailed(int site, int code);

    void OnLivePicture(Connection& entry, WendleClient* client, int site, const void* record);
    void OnPlayPicture(Connection& entry, WendleClient* client, int site, const void* record);
    void OnFileEvent(WendleClient* client, int site, const char* path, bool setup);
    // False when the recorder gave no status.
    bool PollSite(Connection& entry, int site);
    win::BOOL LocalTime(uint32_t time, win::SYSTEMTIME* out) const;

    CSiteInfo& m_store;
    CLoginWaker m_loginWaker;  // wakes a log-in when its result is in
    CFrameFlags& m_frameFlags;
    QdClientParts m_parts;
    std::atomic<CServerControl*> m_pOwner{nullptr};
    std::atomic<int> m_bStop{0};

    std::mutex m_listLock;
    std::vector<ConnectionRef> m_connections;
    std::atomic<int> m_nLiveEntries{0};  // entries not yet freed, held or not

    mutable std::mutex m_playLock;
    QD_PLAY_STATE m_play;
    std::atomic<int> m_nDuplicateIndex{-1};
    std::atomic<int> m_bTalk{0};
    std::mutex m_infoLock;
    char16_t m_szUpdateInfo[260] = {};

    std::unique_ptr<uint8_t[]> m_pConvert;
    std::unique_ptr<CQDEventMgr> m_pPoll;
};

}  // namespace orvik
