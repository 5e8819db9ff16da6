/*
 * Manages connections to recorders: each entry in a locked list pairs a protocol client with a
 * worker thread, and callers name it by a handle made from the client's address. Log-in creates
 * the entry, ties its handle to a site and waits for the result that the client's callback stores.
 * Later calls look the entry up, hold it by shared reference, and either call the client directly
 * or post a message to the worker. Answers return through the callback, which sends pictures to
 * screen tiles, tables to the worker and files to the temp folder. A separate poll thread copies
 * recorder status into the site table and posts events for what changed.
 */
#include "orvik/core/net/server_control_qd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "imports/wendle/wendle_client.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/export_job.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/search_records.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/media/pipeline/video_manager.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/pump_wait.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

namespace orvik {

namespace {

// Second parameter of WM_LOGIN_FAILED, the same for a refusal and for a time-out; the reason
// travels in the first parameter.
constexpr int kLoginFailedLogin = 5;
// LoginFailureCode also gives 40 for a refusal it has no entry for, so this number alone does not
// prove that no answer came.
constexpr int kLoginTimeoutCode = 40;
constexpr int kModelWithSyncListen = 12;
// Longest address handed to the client. The buffer in Login is one longer and zeroed, so a full
// field still ends in a zero.
constexpr int kAddressChars = 63;

// The log-in result of an entry, as event 3 gave it.
enum : int { RESULT_NONE = 0, RESULT_ACCEPTED = 1, RESULT_REFUSED = 2 };

// The picture record of events 4 and 5 when it can be used: pixels there,
// a size within the largest picture and within the bytes the record gives.
const WENDLE_PICTURE* UsablePicture(const WENDLE_PICTURE* p) {
    if (!p || !p->pPixels) return nullptr;
    if (p->wWidth == 0 || p->wHeight == 0 || p->wWidth > WENDLE_MAX_WIDTH || p->wHeight > WENDLE_MAX_HEIGHT)
        return nullptr;
    // The product is formed in 64 bits so that it cannot wrap before the comparison. At three
    // bytes a pixel, 704 by 480 needs 1,013,760 bytes; a record that gives fewer is refused,
    // because the reader would run past its end.
    if (uint64_t(p->wWidth) * p->wHeight * 3 > p->dwDataSize) return nullptr;
    return p;
}

// The site tree's recording flag of a recorder's recording value.
uint8_t RecordingFlag(uint32_t value) {
    // A value of 0 gives 2, while a value outside the table gives 0, so the two stay apart in the
    // site tree.
    switch (value) {
    case 12:
    case 8: return 3;
    case 4: return 4;
    case 2: return 1;
    case 0: return 2;
    default: return 0;
    }
}

}  // namespace

// One connection. Its protocol client goes when the last hold goes, so a
// callback or a poll that holds the entry keeps the client whole.
struct CServerControlQD::Connection {
    explicit Connection(std::atomic<int>& live) : liveEntries(live) { liveEntries.fetch_add(1); }
    ~Connection() {
        // The client first: its destructor waits for a callback into it that
        // another thread runs; the worker's thread has ended before.
        client.reset();
        worker.reset();
        // Counted down last: the destructor of CServerControlQD returns once this reaches zero,
        // and until the client is gone it can still call back into that object.
        liveEntries.fetch_sub(1);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Refers to the owner's counter, so the owner must outlive each entry, even one that only a
    // callback still holds.
    std::atomic<int>& liveEntries;
    std::unique_ptr<WendleClient> client;
    std::unique_ptr<CQDWorkerBase> worker;
    // Written on the callback's thread and read by the thread waiting in Login. It belongs to the
    // entry, so the answer to one log-in cannot end another's wait as its own.
    std::atomic<int> loginResult{RESULT_NONE};
};

// ---- the poll thread ----

int CQDEventMgr::Run() {
    while (!m_owner.IsStopping()) {
        // Stopping ends the wait before the period is over, so shutdown does not have to sit out a
        // full poll period. The flag is tested again afterwards so that no poll starts once it is
        // set.
        win::ClockPumpWaitFor([&] { return m_owner.IsStopping() != 0; }, CServerControlQD::kPollPeriodMs);
        if (m_owner.IsStopping()) break;
        m_owner.PollRemoteStatus();
    }
    return 0;
}

// ---- construction ----

CServerControlQD::CServerControlQD(CSiteInfo& store, CFrameFlags& frameFlags, QdClientParts parts)
    : m_store(store),
      m_frameFlags(frameFlags),
      m_parts(std::move(parts)),
      m_pConvert(new uint8_t[kConversionBufferSize]) {
    // A factory given by the caller stays in place; only an empty one is replaced, so StartWorker
    // can call it without a test.
    if (!m_parts.makeWorker) m_parts.makeWorker = MakeQdWorker;
    // The poll thread comes last because it uses this object as soon as it runs. If the thread
    // cannot be created, connections still work but status is not polled.
    m_pPoll = std::make_unique<CQDEventMgr>(*this);
    if (m_pPoll->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_BELOW_NORMAL)) m_pPoll->ResumeThread();
}

// The order matters: the poll thread ends first, since it takes holds on entries and calls their
// clients; then the entries leave the list; then the count must fall to zero, because a callback
// may still be using this object through an entry it holds.
CServerControlQD::~CServerControlQD() {
    // The facade sets the stop flag first; a client made without one stops here.
    m_bStop.store(1);
    if (m_pPoll) {
        win::PumpWaitFor([&] { return !m_pPoll->IsStillActive(); }, win::INFINITE);
        m_pPoll->Join(win::INFINITE);
        m_pPoll.reset();
    }
    RemoveAllConnections();
    // An entry a callback still holds goes when that callback returns.
    win::PumpWaitFor([&] { return m_nLiveEntries.load() == 0; }, win::INFINITE);
}

// A null path leaves the text empty. A longer one is cut to the array size less one, so the last
// element stays zero. The lock keeps SendSoftwareUpdate from copying a half-written path.
void CServerControlQD::SetUpdateInfoPath(const char16_t* path) {
    std::lock_guard<std::mutex> g(m_infoLock);
    std::memset(m_szUpdateInfo, 0, sizeof m_szUpdateInfo);
    if (!path) return;
    for (size_t i = 0; i + 1 < std::size(m_szUpdateInfo) && path[i]; ++i) m_szUpdateInfo[i] = path[i];
}

// ---- tables ----

int CServerControlQD::MapPtzCode(int code) {
    // Indexed by code less 511, so the entries must stay in order without gaps; unassigned codes
    // hold -1. For example 511 gives 39, 533 is index 22 and gives 4099, 540 gives 4115, and 527
    // or 541 gives -1.
    static constexpr int kCodes[] = {
        39, 40, 38,   37,   33,   34,   36, 35,   41,   42,   43, 44, 16, 17,  // 511..524
        -1, -1, -1,   -1,   -1,   -1,                                          // 525..530
        66, 65, 4099, 4097, 4098, 4100, 48, 4113, 4114, 4115,                  // 531..540
    };
    return code >= 511 && code <= 540 ? kCodes[code - 511] : -1;
}

int CServerControlQD::MapSpeedCode(int speed) {
    // The two directions are not mirror images: -2 gives -1 but 2 gives 2, and -8 gives -3 but 8
    // gives 4. Speeds not listed, 0 and 1 among them, share code 0.
    switch (speed) {
    case -8: return -3;
    case -4: return -2;
    case -2: return -1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
    }
}

int CServerControlQD::LoginFailureCode(int32_t value) {
    // Turns the refusal code into the number sent with WM_LOGIN_FAILED. Codes 2 and 3 cross over
    // to 2 and 1, and an unlisted one gives 40.
    switch (WendleRefusalCode(value)) {
    case 1: return 41;
    case 2: return 2;
    case 3: return 1;
    default: return 40;
    }
}

// ---- entries ----

CServerControlQD::ConnectionRef CServerControlQD::FindConnection(uintptr_t client) {
    // Zero is what Login writes to a site to clear its handle, so it means no connection. The
    // result is a shared hold taken under the lock: another thread may take the entry off the list
    // meanwhile, but the client and worker last until the caller lets go.
    if (!client) return nullptr;
    std::lock_guard<std::mutex> g(m_listLock);
    for (const ConnectionRef& entry : m_connections)
        if (Handle(entry->client.get()) == client) return entry;
    return nullptr;
}

int CServerControlQD::GetConnectionCount() {
    std::lock_guard<std::mutex> g(m_listLock);
    return int(m_connections.size());
}

// The user pointer is the one CreateClient gave to AttachCallback, which is this object; the cast
// leads from the plain function back to the member.
int CServerControlQD::Callback(WendleClient* client, void* user, uint32_t param, int event, intptr_t value) {
    return static_cast<CServerControlQD*>(user)->OnClientEvent(client, param, event, value);
}

std::unique_ptr<WendleClient> CServerControlQD::CreateClient() {
    auto client = std::make_unique<WendleClient>();
    client->InitAudioPlay();
    // Attached before any log-in is sent, so the answer has somewhere to go. Events that come
    // before the entry is listed find no connection in OnClientEvent and are dropped.
    client->AttachCallback(this, 0, &CServerControlQD::Callback);
    return client;
}

// The thread is created suspended so that both the client and the owner are set before it runs its
// first step. On failure the worker is dropped again and AddConnection discards the entry.
bool CServerControlQD::StartWorker(Connection& entry) {
    entry.worker = m_parts.makeWorker(*this);
    if (!entry.worker) return false;
    entry.worker->SetClient(entry.client.get());
    if (!entry.worker->CreateThread(win::CREATE_SUSPENDED)) {
        entry.worker.reset();
        return false;
    }
    entry.worker->SetOwner(this);
    entry.worker->ResumeThread();
    return true;
}

// The entry goes on the list only once its worker is running. Code that finds an entry therefore
// uses its worker without testing for null, and a failed start leaves nothing on the list to
// remove.
CServerControlQD::ConnectionRef CServerControlQD::AddConnection() {
    auto entry = std::make_shared<Connection>(m_nLiveEntries);
    entry->client = CreateClient();
    if (!StartWorker(*entry)) return nullptr;
    std::lock_guard<std::mutex> g(m_listLock);
    m_connections.push_back(entry);
    return entry;
}

void CServerControlQD::StopThread(CQDWorkerBase& worker) {
    // A worker without a thread handle has nothing to end. Otherwise the quit message is repeated
    // at intervals until the thread has ended, so a single lost post does not hang the caller.
    if (worker.m_hThread) worker.QuitUntilEnded(kQuitRepostMs);
}

// Expects an entry already taken off the list, so that new calls cannot find it. The owner is
// cleared before the quit, and audio is closed after the thread has ended, when the worker no
// longer uses the client.
void CServerControlQD::Disconnect(const ConnectionRef& entry) {
    entry->worker->SetOwner(nullptr);
    StopThread(*entry->worker);
    entry->client->TermAudioPlay();
}

// Erasing under the lock makes the teardown happen once: a second call with the same handle finds
// nothing and returns. Disconnect runs after the lock is released, because it waits for the
// worker's thread, and a thread blocked in FindConnection would otherwise wait for as long.
void CServerControlQD::RemoveConnection(uintptr_t client) {
    ConnectionRef entry;
    {
        std::lock_guard<std::mutex> g(m_listLock);
        const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                     [&](const ConnectionRef& e) { return Handle(e->client.get()) == client; });
        if (it == m_connections.end()) return;
        entry = std::move(*it);
        m_connections.erase(it);
    }
    Disconnect(entry);
}

void CServerControlQD::RemoveAllConnections() {
    std::vector<ConnectionRef> entries;
    {
        std::lock_guard<std::mutex> g(m_listLock);
        // The swap empties the shared list in one step, so lookups fail from here on while the
        // slow disconnects run without the lock.
        entries.swap(m_connections);
    }
    for (const ConnectionRef& entry : entries) Disconnect(entry);
}

// ---- posting ----

void CServerControlQD::PostClientEvent(uintptr_t client, uint32_t code) {
    CServerControl* owner = m_pOwner.load();
    // Without an owner there is nobody to tell, so the event is dropped, as is one for a handle
    // that no site carries any more.
    if (!owner || !client) return;
    const int site = m_store.FindSiteByHandle(client);
    if (site >= 0 && site < MAX_SITES) owner->PostSiteEvent(site, code);
}

void CServerControlQD::PostLoginFailed(int site, int code) {
    CServerControl* owner = m_pOwner.load();
    if (!owner) return;
    CConnectionQueue* queue = owner->GetConnectionQueue();
    // Only a log-in whose queued job is JOB_MANUAL is reported to the view; other kinds fail
    // without a message.
    if (queue && queue->GetJobKind(site) == int(JOB_MANUAL))
        owner->PostViewMessage(WM_LOGIN_FAILED, win::WPARAM(code), kLoginFailedLogin);
}

int CServerControlQD::PostWorkerRequest(uintptr_t client, win::UINT message, const void* data, uint32_t size, int wait,
                                        std::shared_ptr<const EXPORT_JOB> job) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 0;
    // The request carries its own copy of the data, because callers pass structures from their
    // stack and, when not waiting, return before the worker has read them.
    auto request = std::make_shared<QD_REQUEST>();
    request->dwMessage = message;
    if (data && size) request->copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    request->dwSize = uint32_t(request->copy.size());
    // Points into the copy made above, so the vector must not be resized from here on.
    request->pData = request->copy.data();
    request->job = std::move(job);
    if (wait) {
        win::queue::CurrentQueue();  // a wake posted to a thread without a queue would be lost
        // Tells the worker which thread to wake when it finishes. It is set before the request is
        // handed over, since the worker may finish it at once.
        request->dwWaiter = win::GetCurrentThreadId();
    }
    const win::LPARAM key = reinterpret_cast<win::LPARAM>(request.get());
    // Registered before the message is posted, because the message carries only the address as a
    // key and the worker could otherwise receive a key it does not know. If the post fails, the
    // request is taken back so that it does not stay registered.
    entry->worker->SubmitRequest(request);
    if (!entry->worker->PostThreadMessage(message, 0, key)) {
        entry->worker->TakeRequest(key);
        return 0;
    }
    // Without waiting the worker's own hold keeps the request; this one goes now.
    if (wait)
        win::ClockPumpWaitFor([&] { return request->dwDone.load() != QD_REQUEST_PENDING; }, kRequestWaitMs,
                              kRequestStepMs);
    // Means that the message was posted, even when the wait ran out; it says nothing of how the
    // worker's job ended.
    return 1;
}

int CServerControlQD::PostWorkerMessage(uintptr_t client, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const ConnectionRef entry = FindConnection(client);
    // For messages that need no more than two numbers. No request is registered, so there is
    // nothing to wait for or to take back.
    return entry && entry->worker->PostThreadMessage(message, wParam, lParam) ? 1 : 0;
}

// ---- log-in and log-out ----

int CServerControlQD::Login(std::string_view user, std::string_view password, int site, int) {
    if (site < 0 || site >= MAX_SITES) return 0;
    char address[kAddressChars + 1] = {};
    int port = 0;
    {
        // The lock covers only the copying of address and port. It must not be held over the wait
        // below, during which the callback thread needs the site store to record the answer.
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return 0;
        std::memcpy(address, info->szAddress, std::min(sizeof info->szAddress, size_t(kAddressChars)));
        // One longer than the field and zeroed, so atoi finds an end even when the field is full.
        // Text without leading digits gives port 0.
        char portText[sizeof info->szPort + 1] = {};
        std::memcpy(portText, info->szPort, sizeof info->szPort);
        port = std::atoi(portText);
    }
    m_store.SetLoginStage(site, LOGIN_CONNECTING);

    const ConnectionRef entry = AddConnection();
    if (!entry) {
        m_store.SetLoginStage(site, LOGIN_FAILED);
        return 0;
    }
    WendleClient* client = entry->client.get();
    // Must come before the client's log-in call: OnClientEvent ignores events for a handle that
    // belongs to no site, and a quick answer would be lost.
    m_store.SetConnectHandle(Handle(client), site);

    // A string view need not end in a zero, so the client gets terminated copies. The password's
    // copy can then be wiped once it has been passed on.
    std::string userText(user), passwordText(password);
    // In place before the request goes out, so that an answer arriving at once already finds this
    // wait.
    const CLoginWaker::CWaiting waiting(m_loginWaker);
    client->Login(address, userText.c_str(), passwordText.c_str(), port, 180, 0, 0, 1);
    win::WipeMemory(passwordText.data(), passwordText.size());

    // Event 1 (connected) does not end the wait: only the log-in result
    // (event 3) or the time-out does.
    const bool answered = win::ClockPumpWaitFor(
        [&] { return entry->loginResult.load() != RESULT_NONE || m_bStop.load() != 0; }, kLoginWaitMs);
    // Stopping also ends the wait without a result. It is handled like a time-out, except that no
    // failure message is posted below.
    const bool timedOut = !answered || entry->loginResult.load() == RESULT_NONE;
    if (timedOut) m_store.SetLoginStage(site, LOGIN_FAILED);

    if (m_store.GetLoginStage(site) == LOGIN_DONE && entry->loginResult.load() == RESULT_ACCEPTED) {
        // The picture handlers take only this format, so it is asked for before live video or
        // playback starts.
        client->SetImageFormat(WENDLE_FORMAT_RGB24);
        return 1;
    }
    // The site's handle is cleared only if it is still this one; a handle that another log-in has
    // set meanwhile stays.
    if (m_store.GetConnectHandle(site) == Handle(client)) m_store.SetConnectHandle(0, site);
    RemoveConnection(Handle(client));
    if (timedOut && !m_bStop.load()) PostLoginFailed(site, kLoginTimeoutCode);
    return 0;
}

// Returns 1 when the handle has no entry and 0 once the connection has been ended. The recorder is
// told first, while the client still exists, and then the entry is removed.
int CServerControlQD::Logout(uintptr_t client) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 1;
    if (entry->client->IsConnected()) entry->client->Logout();
    RemoveConnection(client);
    return 0;
}

// ---- requests to the worker ----

int CServerControlQD::RequestSiteInfo(uintptr_t client, uint32_t parts, int notify) {
    // Only the low byte of notify is sent: 1 stays 1, but 256 would arrive as 0.
    const QD_SITE_INFO_REQUEST data{parts, uint32_t(notify) & 0xFF};
    return PostWorkerRequest(client, QD_MSG_SITE_INFO, &data, sizeof data, 1);
}

int CServerControlQD::SendPtzCommand(uintptr_t client, const char* code, int camera, int value) {
    if (!code) return 0;
    char* end = nullptr;
    const long number = std::strtol(code, &end, 10);
    // Refuses text without leading digits, and bounds the number before it is narrowed to int.
    // Text after the digits is ignored, so "531" and "531x" both reach MapPtzCode as 531 and give
    // 66.
    if (end == code || number < 0 || number > 0xFFFF) return 0;
    const int mapped = MapPtzCode(int(number));
    if (mapped < 0) return 0;
    const QD_PTZ_REQUEST data{uint32_t(mapped), uint32_t(camera), 3, uint32_t(value)};
    return PostWorkerRequest(client, QD_MSG_PTZ, &data, sizeof data, 0);
}

void CServerControlQD::SetAlarm(uintptr_t client, int a, int b) {
    PostWorkerMessage(client, QD_MSG_ALARM, win::WPARAM(a), win::LPARAM(b));
}

int CServerControlQD::StartExport(uintptr_t client, EXPORT_JOB* job) {
    // The worker may take the request after this call stopped waiting, when
    // the caller's job may be gone: the request carries a copy of its own.
    auto own = job ? std::make_shared<const EXPORT_JOB>(*job) : nullptr;
    // The raw pointer stays valid because the shared copy moves into the same request, which lives
    // until both the worker and this call have let it go.
    const QD_EXPORT_REQUEST data{1, own.get()};
    return PostWorkerRequest(client, QD_MSG_EXPORT, &data, sizeof data, 1, std::move(own));
}

int CServerControlQD::StopExport(uintptr_t client) {
    const QD_EXPORT_REQUEST data{0, nullptr};
    return PostWorkerRequest(client, QD_MSG_EXPORT, &data, sizeof data, 0);
}

int CServerControlQD::RequestSetupData(uintptr_t client) {
    // The number selects the action under one shared message: 1 here, 2 in UploadSetupData.
    // OnFileEvent posts the same 1 when a setup file has arrived.
    const QD_SETUP_REQUEST data{1};
    return PostWorkerRequest(client, QD_MSG_SETUP, &data, sizeof data, 0);
}

int CServerControlQD::UploadSetupData(uintptr_t client) {
    const QD_SETUP_REQUEST data{2};
    return PostWorkerRequest(client, QD_MSG_SETUP, &data, sizeof data, 0);
}

int CServerControlQD::RequestServerTime(uintptr_t client) {
    // There is one talk flag for all connections, so a talk on one of them holds back time
    // requests to the others too.
    if (m_bTalk.load()) return 0;
    return PostWorkerMessage(client, QD_MSG_TIME_INFO, 0, 0);
}

int CServerControlQD::RequestLogList(uintptr_t client, const win::SYSTEMTIME& date) {
    // Three calls share this message and differ in the first number: 0 here, 10 for a search and
    // 11 for parsing a log file, which needs no date.
    const QD_EVENTLOG_REQUEST data{0, date};
    return PostWorkerRequest(client, QD_MSG_EVENTLOG, &data, sizeof data, 0);
}

int CServerControlQD::StartLogSearch(uintptr_t client, const win::SYSTEMTIME& date) {
    const QD_EVENTLOG_REQUEST data{10, date};
    return PostWorkerRequest(client, QD_MSG_EVENTLOG, &data, sizeof data, 0);
}

int CServerControlQD::ParseLogFile(uintptr_t client) {
    const QD_EVENTLOG_REQUEST data{11, {}};
    return PostWorkerRequest(client, QD_MSG_EVENTLOG, &data, sizeof data, 0);
}

// ---- search and playback ----

win::BOOL CServerControlQD::LocalTime(uint32_t time, win::SYSTEMTIME* out) const {
    *out = win::SYSTEMTIME{};
    if (!TimeTToSystemTime(out, time)) return FALSE;
    // Weekday and milliseconds are cleared, so equal seconds give equal records.
    out->wDayOfWeek = 0;
    out->wMilliseconds = 0;
    return TRUE;
}

int CServerControlQD::RequestRecordTable(uintptr_t client, const win::SYSTEMTIME& query) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry || m_frameFlags.m_nScreenMode.load() != SCREEN_PLAYBACK) return 0;
    // An export and a search exclude each other on one worker, so the mode is left alone while an
    // export runs.
    if (entry->worker->GetWorkerState() & QD_STATE_EXPORT) return 0;
    entry->worker->SetMode(QD_STATE_SEARCH);
    // The step of 0 asks for the queried month itself; the day in the query is not used.
    entry->worker->StepMonth(query.wYear, query.wMonth, 0);
    return 1;
}

int CServerControlQD::StartPlayback(uintptr_t client, uint32_t time, uint32_t cameraMask, int speed, int mode) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry || m_frameFlags.m_nScreenMode.load() != SCREEN_PLAYBACK) return 0;
    if (entry->worker->GetWorkerState() & QD_STATE_EXPORT) return 0;
    entry->worker->SetMode(QD_STATE_SEARCH);
    win::SYSTEMTIME position;
    LocalTime(time, &position);
    {
        // The message posted below carries no values, so the whole state has to be in place before
        // it goes out.
        std::lock_guard<std::mutex> g(m_playLock);
        m_play.bActive = 1;
        m_play.hClient = client;
        m_play.dwCameraMask = cameraMask;
        m_play.position = position;
        m_play.lastFrame = win::SYSTEMTIME{};
        // Mode 4 gives direction 2, mode 5 gives -2 and others 0. OnPlayPicture shows frames only
        // for 2 and -2. Mode 4 at speed 8, for example, is stored as direction 2 with speed code
        // 4.
        m_play.nDirection = mode == 4 ? 2 : mode == 5 ? -2 : 0;
        m_play.nSpeedCode = MapSpeedCode(speed);
    }
    return entry->worker->PostThreadMessage(QD_MSG_PLAY, 0, 0) ? 1 : 0;
}

void CServerControlQD::StopPlayback() {
    uintptr_t client;
    {
        std::lock_guard<std::mutex> g(m_playLock);
        if (!m_play.bActive) return;
        // The handle is saved before the record is cleared, since the worker still has to be told.
        // The message goes out after the lock is released, so this lock and the list lock are not
        // held together.
        client = m_play.hClient;
        m_play = QD_PLAY_STATE{};
    }
    m_nDuplicateIndex.store(-1);
    PostWorkerMessage(client, QD_MSG_PLAY, 0, 0);
}

void CServerControlQD::SetPlaybackSpeed(int speed) {
    const int code = MapSpeedCode(speed);
    uintptr_t client;
    int direction;
    {
        std::lock_guard<std::mutex> g(m_playLock);
        // Speeds are compared by code, so going from 0 to 1, both code 0, changes nothing and
        // posts nothing.
        if (!m_play.bActive || m_play.nSpeedCode == code) return;
        m_play.nSpeedCode = code;
        client = m_play.hClient;
        direction = m_play.nDirection;
    }
    // With direction 0 the new speed is only stored. A first parameter of 1 marks a change to a
    // playback already under way, where starting and stopping send 0.
    if (direction == 2 || direction == -2) PostWorkerMessage(client, QD_MSG_PLAY, 1, 0);
}

void CServerControlQD::SetPlaybackAudio(uintptr_t client, int camera, int on) {
    {
        std::lock_guard<std::mutex> g(m_playLock);
        // On and off are compared as truth values, so repeating the present state with another
        // non-zero number does not disturb the worker.
        if (!m_play.bActive || m_play.hClient != client || (m_play.bAudio != 0) == (on != 0)) return;
        m_play.bAudio = on ? 1 : 0;
        m_play.nAudioCamera = camera;
    }
    PostWorkerMessage(client, QD_MSG_PLAY, 1, 0);
}

QD_PLAY_STATE CServerControlQD::GetPlayState() const {
    std::lock_guard<std::mutex> g(m_playLock);
    // Returns a copy made under the lock, so the fields fit together even while another thread
    // changes the playback.
    return m_play;
}

int CServerControlQD::GetDuplicateCount(uintptr_t client, int a, int b) {
    const ConnectionRef entry = FindConnection(client);
    return entry ? entry->client->GetDuplicatedIndexCount(a, b) : 0;
}

void CServerControlQD::SelectDuplicate(uintptr_t client, int index) {
    // One selection serves all connections; the handle is only tested for being known.
    // SeekPlayback uses the index until StopPlayback puts it back to -1.
    if (FindConnection(client)) m_nDuplicateIndex.store(index);
}

int CServerControlQD::SeekPlayback(uintptr_t client, uint32_t time, int force) {
    const ConnectionRef entry = FindConnection(client);
    // A seek needs a worker already in search mode, which is why SearchByTime sets the mode before
    // it calls this.
    if (!entry || !(entry->worker->GetWorkerState() & QD_STATE_SEARCH)) return 0;
    win::SYSTEMTIME position;
    LocalTime(time, &position);
    entry->worker->Seek(position, m_nDuplicateIndex.load(), force);
    return 1;
}

int CServerControlQD::SearchByTime(uintptr_t client, uint32_t time) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry || GetPlayState().bActive) return 0;
    if (m_frameFlags.m_nScreenMode.load() == SCREEN_PLAYBACK) {
        // During an export the call still returns 1 but moves nothing. Otherwise mode, seek and
        // event go in this order, so the event is posted after the seek has been handed to the
        // worker.
        if (!(entry->worker->GetWorkerState() & QD_STATE_EXPORT)) {
            entry->worker->SetMode(QD_STATE_SEARCH);
            SeekPlayback(client, time, 1);
            PostClientEvent(client, QD_EVENT_TIME_SEARCH);
        }
        return 1;
    }
    // Outside the playback screen the view gets an empty table in place of a search result, and 0
    // is returned.
    static const tagTimeTable kNothingRecorded{};
    if (m_parts.view) m_parts.view->OnTimeTableInfo(kNothingRecorded);
    return 0;
}

// ---- live video, audio and talk ----

int CServerControlQD::RequestLiveVideo(uintptr_t client, uint32_t mask) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry || (entry->worker->GetWorkerState() & QD_STATE_EXPORT)) return 0;
    // The mode changes even when the mask is 0 and the call then returns 0. In the mask, bit n
    // stands for camera n, so camera 3 is 8.
    entry->worker->SetMode(QD_STATE_CAPTURE);
    if (mask == 0) return 0;
    entry->client->SelectChannel(mask);
    return 1;
}

int CServerControlQD::StopLiveVideo(uintptr_t client) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 0;
    entry->client->SetCaptureChannel(0);
    return 1;
}

int CServerControlQD::SetAudioListen(uintptr_t client, int camera, int on) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 0;
    const int done = entry->client->SetActiveAudio(on, camera);
    // The range test also protects the shift, which is undefined for a negative count or one as
    // wide as the type. Switching the sound off leaves the picture selection as it is.
    if (done && on && camera >= 0 && camera < WENDLE_CAMERAS) entry->client->SelectChannel(1u << camera);
    return done ? 1 : 0;
}

int CServerControlQD::StartTalk(uintptr_t client) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 0;
    if (!entry->client->AudioStreamingStart()) return 0;
    // Set only after the audio stream has started, so a failed start does not block
    // RequestServerTime.
    m_bTalk.store(1);
    return 1;
}

int CServerControlQD::StopTalk(uintptr_t client) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 0;
    const int stopped = entry->client->AudioStreamingStop();
    // Cleared even when the client reports that the stop failed; otherwise time requests would
    // stay blocked.
    m_bTalk.store(0);
    return stopped ? 1 : 0;
}

int CServerControlQD::SendSoftwareUpdate(uintptr_t client, const char16_t* file) {
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return 0;
    char16_t info[std::size(m_szUpdateInfo)];
    {
        std::lock_guard<std::mutex> g(m_infoLock);
        // Copied out so that the lock is not held during the client calls below.
        std::memcpy(info, m_szUpdateInfo, sizeof info);
    }
    const int accepted = entry->client->SetVersionUpdateInfo(info);
    // The file is sent only after the client has accepted the update information; otherwise its
    // refusal value is returned.
    return accepted ? entry->client->SetVersionUpdate(file) : accepted;
}

// ---- the worker's values ----

int CServerControlQD::GetSetupBlock(uintptr_t client, void* out) {
    const ConnectionRef entry = FindConnection(client);
    return entry && out ? entry->worker->GetSetupBlock(out) : 0;
}

int CServerControlQD::PutSetupBlock(uintptr_t client, const void* in) {
    const ConnectionRef entry = FindConnection(client);
    return entry && in ? entry->worker->PutSetupBlock(in) : 0;
}

int CServerControlQD::GetPtzRepeatInterval(uintptr_t client, int camera) {
    const ConnectionRef entry = FindConnection(client);
    return entry ? entry->worker->GetPtzRepeatInterval(camera) : 0;
}

void CServerControlQD::SetWorkerState(uintptr_t client, uint32_t bits, int on) {
    if (const ConnectionRef entry = FindConnection(client)) entry->worker->SetWorkerState(bits, on);
}

uint32_t CServerControlQD::GetWorkerState(uintptr_t client) {
    const ConnectionRef entry = FindConnection(client);
    return entry ? entry->worker->GetWorkerState() : 0;
}

int CServerControlQD::GetParserType(uintptr_t client) {
    const ConnectionRef entry = FindConnection(client);
    // An unknown handle gives -1 here, not the 0 that the neighbouring calls return.
    return entry ? entry->worker->GetParserType() : -1;
}

void CServerControlQD::GetLogFlags(uintptr_t client, uint8_t out[32]) {
    std::memset(out, 0, 32);
    const ConnectionRef entry = FindConnection(client);
    if (!entry) return;
    const uint32_t days = entry->worker->GetLogDayFlags();
    // Bit d becomes element d: flags of 0x12 set elements 1 and 4 to one. The array was cleared
    // first, so an unknown handle leaves it all zero.
    for (int d = 0; d < 32; ++d) out[d] = uint8_t((days >> d) & 1);
}

void CServerControlQD::GetLogResults(uintptr_t client, std::vector<std::vector<uint8_t>>* list) {
    const ConnectionRef entry = FindConnection(client);
    if (entry && list) entry->worker->GetLogResults(list);
}

void CServerControlQD::GetRecordedDays(uintptr_t client, uint8_t out[32]) {
    std::memset(out, 0, 32);
    if (const ConnectionRef entry = FindConnection(client)) entry->worker->GetRecordedDays(out);
}

void CServerControlQD::GetRecordedMinutes(uintptr_t client, uint8_t* out, int channels) {
    const ConnectionRef entry = FindConnection(client);
    if (entry && out) entry->worker->GetRecordedMinutes(out, channels);
}

int CServerControlQD::HasUserRight(int site, int item, int camera) {
    // Held until the return because the rights are read through pointers into the site table.
    std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
    const SITE_INFO* info = site >= 0 && site < MAX_SITES ? m_store.GetSiteInfo(site) : nullptr;
    if (!info) return 0;
    const uint8_t* r = info->byRights;
    // Item numbers are not positions in the rights array: item 2 reads r[0] and item 5 reads r[3].
    // Most items return the stored byte, so callers should test for non-zero; items 6 and 7 give
    // exactly 0 or 1. Item 3 counts only on the playback screen.
    switch (item) {
    case 0: return camera >= 0 && camera < MAX_CAMERAS ? info->byCameraRights[camera] : 0;
    case 1: return r[1];
    case 2: return r[0];
    case 3: return m_frameFlags.m_nScreenMode.load() == SCREEN_PLAYBACK ? r[2] : 0;
    case 4: return r[4];
    case 5: return r[3];
    case 6: return r[0] != 0 ? 1 : 0;
    case 7: return info->Device.dwModelIndex == kModelWithSyncListen ? 1 : 0;
    default: return 0;
    }
}

uint8_t CServerControlQD::CameraEventState(uint32_t a, uint32_t b) {
    // Both together have a value of their own, 8, rather than the sum of 1 and 4, so the result
    // cannot be tested bit by bit.
    if (a && b) return 8;
    if (a) return 1;
    if (b) return 4;
    return 0;
}

// ---- the protocol client's callback ----

int CServerControlQD::OnClientEvent(WendleClient* client, uint32_t, int event, intptr_t value) {
    if (m_bStop.load() || !client || event < 0 || event > QD_EVT_LAST) return 1;
    // This hold lasts for the whole handler, so the worker reference below stays valid even if
    // another thread removes the connection meanwhile.
    const ConnectionRef entry = FindConnection(Handle(client));
    if (!entry) return 1;
    const int site = m_store.FindSiteByHandle(Handle(client));
    if (site < 0 || site >= MAX_SITES) return 1;
    CQDWorkerBase& worker = *entry->worker;

    switch (event) {
    case QD_EVT_CONNECTED:
        // Being connected is not yet being logged in. An accepted result later overwrites this
        // with LOGIN_DONE, and Login reads the stage only after its wait.
        if (m_store.GetLoginStage(site) == LOGIN_CONNECTING) m_store.SetLoginStage(site, LOGIN_FAILED);
        break;
    case QD_EVT_STATE:
        // The owner is asked to disconnect the site; the entry is not removed here, inside a
        // callback of its own client.
        if (m_store.GetConnectState(site) == 3)
            if (CServerControl* owner = m_pOwner.load()) owner->PostDisconnectSite(site, 3);
        break;
    case QD_EVT_LOGIN_RESULT: {
        const int32_t result = int32_t(value);
        if (result < 0) {
            PostLoginFailed(site, LoginFailureCode(result));
            // The stage is set before the result, here and in the accepted case, because the
            // result ends the wait in Login, which then reads the stage. The wake comes after
            // both, so the woken thread finds them in place.
            m_store.SetLoginStage(site, LOGIN_FAILED);
            entry->loginResult.store(RESULT_REFUSED);
        } else {
            m_store.SetLoginStage(site, LOGIN_DONE);
            entry->loginResult.store(RESULT_ACCEPTED);
        }
        m_loginWaker.Wake();
        break;
    }
    case QD_EVT_LIVE_FRAME: OnLivePicture(*entry, client, site, reinterpret_cast<const void*>(value)); break;
    case QD_EVT_PLAY_FRAME: OnPlayPicture(*entry, client, site, reinterpret_cast<const void*>(value)); break;
    case QD_EVT_MONTH_INFO:
        // Stored before the worker's wait ends, so that it reads the new table.
        worker.StoreMonthInfo(reinterpret_cast<const uint8_t*>(value));
        worker.SetEvent();
        break;
    case QD_EVT_MINUTE_INFO:
        worker.StoreMinuteTable(reinterpret_cast<const uint8_t*>(value));
        worker.SetEvent();
        break;
    case QD_EVT_PLAY_NOTICE: worker.PostThreadMessage(QD_MSG_PLAY_EVENT, 0, 0); break;
    case QD_EVT_STATUS:
        // Zero marks the end of an export: the site is told and the watchdog stops. Other values
        // show that it is still moving, so the watchdog starts counting again.
        if (value == 0) {
            PostClientEvent(Handle(client), QD_EVENT_EXPORT_DONE);
            worker.StopWatchdog();
        } else {
            worker.ResetWatchdogCount();
        }
        break;
    case QD_EVT_SITE_CHANGED: RequestSiteInfo(Handle(client), kAllSiteInfoParts, 1); break;
    case QD_EVT_SETUP_DATA: OnFileEvent(client, site, reinterpret_cast<const char*>(value), true); break;
    case QD_EVT_LOG_RESULT: {
        const auto* days = reinterpret_cast<const WENDLE_LOG_DAYS*>(value);
        // The text is used only with a count of at least one, so an empty answer leaves the
        // worker's day flags as they were.
        if (days && days->nCount >= 1 && days->pText) worker.OnLogDays(days->nCount, days->pText);
        break;
    }
    case QD_EVT_EVENT_LOG: OnFileEvent(client, site, reinterpret_cast<const char*>(value), false); break;
    default: break;  // accepted and ignored
    }
    return 1;
}

void CServerControlQD::OnLivePicture(Connection&, WendleClient* client, int site, const void* record) {
    const auto* picture = static_cast<const WENDLE_PICTURE*>(record);
    if (!picture) return;
    // A picture in another format is dropped and the format asked for again, so drawing starts
    // once the client delivers what the converter reads.
    if (picture->dwFormat != WENDLE_FORMAT_RGB24) {
        client->SetImageFormat(WENDLE_FORMAT_RGB24);
        return;
    }
    if (!UsablePicture(picture)) return;
    if (m_frameFlags.m_nScreenMode.load() == SCREEN_PLAYBACK || m_store.GetConnectState(site) != 3) return;
    CTileMap& tiles = m_store.GetTileMap();
    const int camera = int(picture->dwCamera);
    const int tile = tiles.FindTile(site, camera);
    if (tile < 0) return;
    const int state = tiles.GetTileState(tile);
    if (state == TILE_STATE_COVERT) return;
    // A picture has arrived, so the camera is on again. Tile and site table are corrected now,
    // without waiting for the next status poll, and the tile is redrawn.
    if (state == TILE_STATE_CAMERA_OFF) {
        tiles.SetTileState(tile, TILE_STATE_VIDEO);
        {
            std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
            SITE_INFO* info = m_store.GetSiteInfo(site);
            if (info && camera < MAX_CAMERAS) info->Camera[camera].byCameraOff = 0;
        }
        if (m_parts.display) m_parts.display->InvalidateChannel(tile, FALSE);
    }
    // Marked before the test below, so the tile counts as having had a picture even when this one
    // is not drawn.
    tiles.SetKeyFrameSeen(tile, 1);
    const PlaybackTileRecord playing = tiles.GetPlaybackTile();
    // A tile that is showing playback keeps it; the live picture for it is dropped.
    if (playing.active && playing.tile == tile) return;
    if (m_parts.video)
        m_parts.video->PutQDFrame(m_pConvert.get(), tile, picture->wWidth, picture->wHeight, picture->pPixels, nullptr);
}

void CServerControlQD::OnPlayPicture(Connection& entry, WendleClient* client, int site, const void* record) {
    // Comes before the tests because the worker waits for the frame itself: one that is empty, in
    // the wrong format or not shown must still release it.
    entry.worker->SetEvent();
    const auto* picture = static_cast<const WENDLE_PICTURE*>(record);
    if (!picture) return;
    if (picture->dwFormat != WENDLE_FORMAT_RGB24) {
        client->SetImageFormat(WENDLE_FORMAT_RGB24);
        return;
    }
    if (!UsablePicture(picture) || m_frameFlags.m_nScreenMode.load() != SCREEN_PLAYBACK) return;
    const int direction = GetPlayState().nDirection;
    if (direction != 2 && direction != -2) return;
    const int camera = int(picture->dwCamera);
    if (camera >= MAX_CAMERAS) return;
    CTileMap& tiles = m_store.GetTileMap();
    const int tile = tiles.FindTile(site, camera);
    if (tile < 0) return;
    {
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        // A covert camera, or one marked as having lost its video, is not shown. The flags are
        // read under the table lock, which is released before the play lock is taken.
        if (!info || info->Camera[camera].byCovert || info->Camera[camera].byVideoLoss) return;
    }
    tiles.SetKeyFrameSeen(tile, 1);
    {
        std::lock_guard<std::mutex> g(m_playLock);
        // Holds the time of the last frame that passed the tests above; dropped frames do not move
        // it. StartPlayback resets it.
        m_play.lastFrame = picture->time;
    }
    if (m_parts.video)
        m_parts.video->PutQDFrame(m_pConvert.get(), tile, picture->wWidth, picture->wHeight, picture->pPixels,
                                  &picture->time);
}

// The site number keeps answers from different recorders apart: site 3 uses
// "temp/remotesetup.ini_3".
std::string CServerControlQD::SetupFilePath(int site) { return "temp/remotesetup.ini_" + std::to_string(site); }
std::string CServerControlQD::LogFilePath(int site) { return "temp/remotelog.ini_" + std::to_string(site); }

void CServerControlQD::OnFileEvent(WendleClient* client, int site, const char* path, bool setup) {
    if (!path || !*path) return;
    namespace fs = std::filesystem;
    win::CreateFolderPath("temp");
    const std::string target = win::ResolvePath(setup ? SetupFilePath(site) : LogFilePath(site));
    const std::string source = win::ResolvePath(win::AnsiToUtf8(path));
    // With an error code the file calls report failure without throwing, so a missing file does
    // not send an exception out through the client's callback.
    std::error_code error;
    // The copy must replace what an earlier answer left, empty or not.
    if (fs::is_regular_file(target, error)) fs::remove(target, error);
    fs::copy_file(source, target, fs::copy_options::none, error);
    if (setup) {
        // The worker is told only after the copy, so that it does not read the file left by an
        // earlier answer. The numbers 1 and 11 are the ones RequestSetupData and ParseLogFile
        // send.
        const QD_SETUP_REQUEST data{1};
        PostWorkerRequest(Handle(client), QD_MSG_SETUP, &data, sizeof data, 0);
    } else {
        const QD_EVENTLOG_REQUEST data{11, {}};
        PostWorkerRequest(Handle(client), QD_MSG_EVENTLOG, &data, sizeof data, 0);
    }
}

// ---- the status poll ----

void CServerControlQD::PollRemoteStatus() {
    if (m_frameFlags.m_nScreenMode.load() != SCREEN_LIVE) return;
    std::vector<ConnectionRef> entries;
    {
        std::lock_guard<std::mutex> g(m_listLock);
        // Copying the list takes a hold on each entry, so the clients can be asked without the
        // list lock and an entry removed meanwhile lasts until the round ends.
        entries = m_connections;
    }
    for (const ConnectionRef& entry : entries) {
        if (m_bStop.load()) return;
        const int site = m_store.FindSiteByHandle(Handle(entry->client.get()));
        // Skips sites that are not fully up: the handle must belong to a site, the site must be in
        // state 3 and flagged ready, and the worker must be ready as well.
        if (site < 0 || site >= MAX_SITES || m_store.GetConnectState(site) != 3 || !m_store.GetReadyFlag(site) ||
            !entry->worker->IsReady())
            continue;
        if (!PollSite(*entry, site)) return;  // no status: the next cycle tries again
    }
}

bool CServerControlQD::PollSite(Connection& entry, int site) {
    WendleClient& client = *entry.client;
    const REMOTESTATUS* current = client.GetRemoteStatus();
    // False is kept for a missing status and ends the caller's round. A site that has left the
    // table returns true, so the remaining sites are still polled.
    if (!current) return false;
    // Works on a copy, so the comparisons below all see the same status.
    const REMOTESTATUS status = *current;
    int audioCamera[WENDLE_AUDIO_LINKS];
    // The value -1 means no camera on that link and fails the range test below. The links are read
    // here so that the client is not called under the table lock.
    std::fill(std::begin(audioCamera), std::end(audioCamera), -1);
    if (client.IsSupportAudio())
        for (int link = 0; link < WENDLE_AUDIO_LINKS; ++link) audioCamera[link] = client.GetAudioLink_Channel(link);

    bool cameraMark = false, eventMark = false, inputMark = false, outputMark = false;
    int inputs = 0, outputs = 0;
    {
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return true;
        // The smallest of three limits: what the device reports, what the site table holds and
        // what the status record holds. A larger reported count thus cannot lead past either
        // array.
        const int cameras = std::min<int>({info->Device.wChannelCount, MAX_CAMERAS, WENDLE_CAMERAS});
        auto change = [](uint8_t& field, uint8_t value, bool& mark) {
            // Marks a difference before the new value overwrites the old. The marks only go up, so
            // several changes of one kind lead to a single event.
            if (field != value) mark = true;
            field = value;
        };
        for (int c = 0; c < cameras; ++c) {
            CAMERA_INFO& camera = info->Camera[c];
            change(camera.byVideoLoss, status.dwVideo[c] == 0 ? 1 : 0, eventMark);
            change(camera.byCameraOff, uint8_t(status.dwCameraState[c] & 0xFF), cameraMark);
        }
        for (int link = 0; link < WENDLE_AUDIO_LINKS; ++link) {
            const int c = audioCamera[link];
            // Stored one higher than the link number, so link 0 becomes 1.
            if (c >= 0 && c < MAX_CAMERAS) change(info->Camera[c].byAudioChannel, uint8_t(link + 1), cameraMark);
        }
        for (int c = 0; c < cameras; ++c)
            change(info->byRecording[c], RecordingFlag(status.dwRecording[c]), cameraMark);
        for (int c = 0; c < cameras; ++c)
            change(info->Camera[c].byEventState, CameraEventState(status.dwEventA[c], status.dwEventB[c]), eventMark);
        inputs = std::min<int>({info->Device.byInputCount, MAX_INPUTS, WENDLE_ALARM_INPUTS});
        outputs = std::min<int>({info->Device.byOutputCount, MAX_OUTPUTS, WENDLE_ALARM_OUTPUTS});
        for (int i = 0; i < inputs; ++i) {
            // Both words must share a set bit: 3 and 2 count as on, while 1 and 2 count as off
            // although neither is zero. The outputs below follow the same rule.
            const uint8_t on = (status.dwInput[i][0] & status.dwInput[i][1]) ? 1 : 0;
            if (m_store.GetInputState(site, i) != on) inputMark = true;
            m_store.SetInputState(site, i, on);
        }
        for (int o = 0; o < outputs; ++o) {
            const uint8_t on = (status.dwOutput[o][0] & status.dwOutput[o][1]) ? 1 : 0;
            if (m_store.GetOutputState(site, o) != on) outputMark = true;
            m_store.SetOutputState(site, o, on);
        }
    }
    // Events are posted after the table lock is released and the new values are stored, so a
    // receiver that reads the table finds them. Without an owner the table is still brought up to
    // date.
    CServerControl* owner = m_pOwner.load();
    if (!owner) return true;
    if (cameraMark) owner->PostSiteEvent(site, QD_EVENT_CAMERA_INFO);
    if (eventMark) owner->PostSiteEvent(site, QD_EVENT_CAMERA_STATE);
    if (inputMark) owner->PostSiteEvent(site, QD_EVENT_INPUTS);
    if (outputMark) owner->PostSiteEvent(site, QD_EVENT_OUTPUTS);
    return true;
}

}  // namespace orvik
