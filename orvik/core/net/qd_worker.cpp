/*
 * Carries out the work of one QD recorder connection. Requests and messages come in through
 * OnRequest and OnMessage, and their handlers drive the protocol client. Results land in the
 * shared site store or in members that other callers read through the getters, and Post then
 * announces them by an event code. Separate mutexes guard the setup block and parser, the
 * recorded-time tables, the log, the seek position and the step event. An export is also watched
 * by a periodic timer whose ticks take m_tickLock, which is why shutdown kills the timer and then
 * waits on that lock.
 */
#include "orvik/core/net/qd_worker.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "common/recorder_model/recorder_model.h"
#include "imports/wendle/wendle_client.h"
#include "imports/yarrik/common_api.h"
#include "libs/pallant/parser.h"
#include "libs/pallant/qd_setup_data.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/server_control_qd.h"
#include "orvik/core/net/status_page_copy.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"
#include "platform/win/mm_timer.h"
#include "platform/win/text_codec.h"
#include "platform/win/tick_math.h"
#include "platform/win/win_paths.h"

namespace orvik {

// GetSetupBlock and PutSetupBlock copy this many raw bytes to and from the caller's buffer, so a
// changed layout would overrun or misread it.
static_assert(sizeof(QD_SETUP_DATA) == 23092);

namespace {

// Larger than any real day, hour, minute or second, so a field marked with it differs from
// whatever time is sought and Seek sends that step again.
constexpr uint16_t kInvalidField = 100;
constexpr int kAudioLinksRead = 4;
constexpr int kPtzCameras = 16;
constexpr int kFormatCameras = 16;
constexpr int kExportCameras = 24;
constexpr uint32_t kRightsAdminFlag = 0x2000;
constexpr int kLimitedUserLevel = 4;
constexpr size_t kTimeRecordSize = 60;
// Far beyond any day's log; a larger file is not read.
constexpr int kMaxLogFileBytes = 64 << 20;

// PTZ codes of the library that are not plain moves.
enum : uint32_t {
    PTZ_PRESET_CLEAR = 4097,
    PTZ_PRESET_GO = 4098,
    PTZ_PRESET_ADD = 4099,
    PTZ_TOUR_GO = 4100,
    PTZ_FIRST_SPECIAL = 4096,
};

// Results of the end-of-data notice to the view.
enum : win::WPARAM { SHOW_END_OF_DATA = 6, SHOW_DAY_END = 9, SHOW_DAY_START = 10 };

std::string LibraryPath(const std::string& path) { return win::Utf8ToAnsi(path); }

// The file of the site under temp/, the folder made when missing.
std::string TempFile(const std::string& relative) {
    win::CreateFolderPath("temp");
    std::error_code error;
    // With the error_code overload, a failure to make the path absolute falls back to the resolved
    // path instead of reporting an exception for it.
    const std::filesystem::path path = std::filesystem::absolute(win::ResolvePath(relative), error);
    return error ? win::ResolvePath(relative) : path.string();
}

// An ANSI path the library takes (at most 255 characters), or "" when the
// path does not fit: a cut path would name another file.
std::string FittingLibraryPath(const std::string& path) {
    std::string ansi = LibraryPath(path);
    return ansi.size() <= CQDWorker::kLibraryPathChars ? ansi : std::string();
}

}  // namespace

// ---- construction ----

CQDWorker::CQDWorker(CServerControlQD& control, QdWorkerOptions options)
    : m_control(control),
      m_options(std::move(options)),
      m_pSetup(std::make_unique<QD_SETUP_DATA>()),
      m_pMinuteTable(new uint8_t[kMinuteTableSize]()) {
    std::memset(m_pSetup.get(), 0, sizeof(QD_SETUP_DATA));
    // A zero year and month match no real date, so the first Seek goes through the month step.
    std::memset(&m_position, 0, sizeof m_position);
    // An injected factory is kept; only an empty one is replaced by the library's own.
    if (!m_options.makeParser)
        m_options.makeParser = [](int type) { return std::unique_ptr<CParser>(CParser::CreateParser(type)); };
}

CQDWorker::~CQDWorker() {
    KillWatchdogTimer();
    // A tick under way ends before anything it uses goes.
    std::lock_guard<std::mutex> tick(m_tickLock);
}

// The empty lock scope waits out a tick already running, and a tick that comes later finds the
// watchdog stopped and returns. Only then does the base class shut down.
int CQDWorker::ExitInstance() {
    // The protocol client goes before this object does: no tick may reach it.
    KillWatchdogTimer();
    { std::lock_guard<std::mutex> tick(m_tickLock); }
    return CQDWorkerBase::ExitInstance();
}

// The site is looked up by handle on each call rather than remembered. It is -1 without a client
// or when the store gives an index outside 0 to MAX_SITES - 1, so callers test for a negative
// value before using it.
int CQDWorker::Site() const {
    if (!GetClient()) return -1;
    const int site = m_control.GetStore().FindSiteByHandle(Handle());
    return site >= 0 && site < MAX_SITES ? site : -1;
}

// Without an owner the event is dropped.
void CQDWorker::Post(uint32_t code) {
    if (CServerControlQD* owner = GetOwner()) owner->PostClientEvent(Handle(), code);
}

// Gives 0 for an unknown site. The cap at MAX_CAMERAS matters because callers index arrays of that
// size with it.
int CQDWorker::ChannelCount(int site) {
    std::lock_guard<std::recursive_mutex> g(m_control.GetStore().GetTableLock());
    const SITE_INFO* info = m_control.GetStore().GetSiteInfo(site);
    return info ? std::min<int>(info->Device.wChannelCount, MAX_CAMERAS) : 0;
}

// ---- the thread's messages ----

struct CQDWorker::SiteInfoRequest {
    uint32_t parts;
    int notify;
};

// Each path finishes the request exactly once. The handler runs after Finish, on local copies, so
// the poster is not held up by slow recorder traffic and request.pData is not touched again.
void CQDWorker::OnRequest(win::UINT msg, QD_REQUEST& request) {
    // The data is copied before the poster hears that it was taken.
    if (Site() < 0) {
        request.Finish(QD_REQUEST_NO_SITE);
        return;
    }
    // Fails on a null pointer or a block shorter than the expected struct; a longer block is
    // accepted and its tail ignored. A failed copy is still answered as taken, but its handler is
    // skipped.
    auto copy = [&](auto& out) {
        if (request.dwSize < sizeof out || !request.pData) return false;
        std::memcpy(&out, request.pData, sizeof out);
        return true;
    };
    switch (msg) {
    case QD_MSG_SITE_INFO: {
        QD_SITE_INFO_REQUEST data;
        const bool ok = copy(data);
        request.Finish(QD_REQUEST_TAKEN);
        if (ok) OnSiteInfo(data.dwParts, int(data.dwNotify & 0xFF));
        break;
    }
    case QD_MSG_EXPORT: {
        QD_EXPORT_REQUEST data;
        EXPORT_JOB job;
        const bool ok = copy(data);
        const bool haveJob = ok && data.pJob;
        // pJob points into the poster's data, so the job itself has to be copied before Finish.
        // From here on only the local job is used.
        if (haveJob) job = *data.pJob;  // the request's copy: the worker keeps its own
        request.Finish(QD_REQUEST_TAKEN);
        if (ok) OnExport(data.dwMode, haveJob ? &job : nullptr);
        break;
    }
    case QD_MSG_PTZ: {
        QD_PTZ_REQUEST data;
        const bool ok = copy(data);
        request.Finish(QD_REQUEST_TAKEN);
        if (ok) OnPtz(data);
        break;
    }
    case QD_MSG_SETUP: {
        QD_SETUP_REQUEST data;
        const bool ok = copy(data);
        request.Finish(QD_REQUEST_TAKEN);
        if (ok) OnSetup(data.dwMode);
        break;
    }
    case QD_MSG_EVENTLOG: {
        QD_EVENTLOG_REQUEST data;
        const bool ok = copy(data);
        request.Finish(QD_REQUEST_TAKEN);
        if (ok) OnEventLog(data.dwMode, data.date);
        break;
    }
    default: request.Finish(QD_REQUEST_TAKEN); break;
    }
}

// These messages carry at most two numbers. The play handlers fetch the current play state from
// m_control when they run, so they act on the newest state and not on the one at posting time.
void CQDWorker::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case QD_MSG_ALARM:
        if (WendleClient* client = GetClient()) client->SetAlarmStat(int(wParam), int(lParam));
        break;
    case QD_MSG_PLAY: OnPlay(); break;
    case QD_MSG_PLAY_EVENT: OnPlayEvent(); break;
    case QD_MSG_TIME_INFO: OnTimeInfo(); break;
    default: break;
    }
}

// ---- site information ----

void CQDWorker::OnSiteInfo(uint32_t parts, int notify) {
    const int site = Site();
    if (site < 0 || !GetClient()) return;
    // The profile goes first because it stores the channel count and model index that the later
    // parts use. When it returns false, the rest of the request is dropped.
    if ((parts & QD_PART_PROFILE) && !ReadProfile(site)) return;
    if (parts & QD_PART_CAMERAS) {
        ReadCameras(site);
        // Must follow ReadCameras, which overwrites the whole camera array and with it the off and
        // event states filled in here.
        ReadCameraStatus(site, notify);
    }
    if (parts & QD_PART_RIGHTS) ReadRights(site);
    if (parts & QD_PART_DISK) ReadDiskInfo(site);
}

// The table lock is never held across a client call, so the site entry is looked up anew after
// each one, as it may have gone meanwhile. A missing entry gives true; false is kept for a
// recorder that reports no version.
bool CQDWorker::ReadProfile(int site) {
    WendleClient& client = *GetClient();
    CSiteInfo& store = m_control.GetStore();
    {
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        if (!store.GetSiteInfo(site)) return true;
    }
    HWSPEC profile{};
    client.GetHardwareProfile(&profile);
    // The comparison runs to the terminator, so only the exact name matches: "KV570" counts as
    // kOtherModel.
    const bool kv57 = strncmp(profile.szProfileName, "KV57", sizeof profile.szProfileName) == 0;
    const int type = kv57 ? kProfileModel : kOtherModel;
    {
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        // Stored before the version check, so the model is known even when that check ends the
        // read.
        if (SITE_INFO* info = store.GetSiteInfo(site)) info->Device.dwModelIndex = uint32_t(type);
    }
    WENDLE_VERSION version{};
    client.GetServerVersion(&version);
    if (version.byPresent == 0) {
        Post(QD_EVENT_NO_VERSION);
        return false;
    }
    {
        std::lock_guard<std::mutex> g(m_setupLock);
        // A parser of the right type is kept across repeated reads; one of another type is dropped
        // and made anew. Both happen under m_setupLock because OnSetup and GetParserType use the
        // same pointer.
        if (m_pParser && m_pParser->GetType() != type) m_pParser.reset();
        if (!m_pParser) m_pParser = m_options.makeParser(type);
    }
    std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
    SITE_INFO* info = store.GetSiteInfo(site);
    if (!info) return true;
    DEVICE_INFO& d = info->Device;
    d.wChannelCount = version.wChannelCount;
    d.wAudioCount = version.wAudioCount;
    d.byInputCount = uint8_t(version.wAlarmInCount);
    d.byOutputCount = uint8_t(version.wAlarmOutCount);
    d.wWord0 = 0;
    d.wVideoSystem = 0;
    d.dwIpChannelMask = 0;
    d.dwWord20 = 0;
    d.dwFlags = 0;
    d.dwCapability = 0;
    return true;
}

void CQDWorker::ReadCameras(int site) {
    WendleClient& client = *GetClient();
    const int cameras = ChannelCount(site);
    // Filled without the table lock, since each field needs a client call, and copied into the
    // store in one go at the end. Entries past the channel count stay zero.
    CAMERA_INFO records[MAX_CAMERAS];
    std::memset(records, 0, sizeof records);
    for (int c = 0; c < cameras; ++c) {
        CAMERA_INFO& r = records[c];
        char name[256] = {};
        if (client.GetCameraName(c, name, int(sizeof name))) {
            // The name is cut at a character boundary so that no multi-byte character is split.
            // One byte is left over, and the cleared record supplies the terminator.
            const std::string cut =
                win::CutAtCharBoundary(std::string(name, strnlen(name, sizeof name)), sizeof r.szName - 1);
            std::memcpy(r.szName, cut.data(), cut.size());
        }
        r.byQuality = uint8_t(client.GetRecordingQuality(c) & 0xFF);
        r.byCovert = uint8_t(client.IsCameraHide(c));
        r.byVideoLoss = client.IsCameraEnabled(c) == 0 ? 1 : 0;
        r.byAudioChannel = 0;
    }
    // The client maps link to camera, while the store wants camera to link. Links are stored from
    // 1 so that 0 can mean none: link 2 pointing at camera 5 sets records[5].byAudioChannel to 3.
    // If two links name the same camera, the later one wins.
    if (client.IsSupportAudio()) {
        for (int link = 0; link < kAudioLinksRead; ++link) {
            const int c = client.GetAudioLink_Channel(link);
            if (c >= 0 && c < MAX_CAMERAS) records[c].byAudioChannel = uint8_t(link + 1);
        }
    }
    CSiteInfo& store = m_control.GetStore();
    std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
    if (SITE_INFO* info = store.GetSiteInfo(site)) std::memcpy(info->Camera, records, sizeof records);
}

void CQDWorker::ReadCameraStatus(int site, int notify) {
    const REMOTESTATUS* current = GetClient()->GetRemoteStatus();
    if (!current) return;
    // A copy taken once, so the loop under the table lock works on a fixed set of values and not
    // through the client's pointer.
    const REMOTESTATUS status = *current;
    {
        CSiteInfo& store = m_control.GetStore();
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        SITE_INFO* info = store.GetSiteInfo(site);
        if (!info) return;
        // The loop indexes both the store's camera array and the library's status arrays, so the
        // smallest of the three limits applies.
        const int cameras = std::min<int>({info->Device.wChannelCount, MAX_CAMERAS, WENDLE_CAMERAS});
        for (int c = 0; c < cameras; ++c) {
            info->Camera[c].byCameraOff = uint8_t(status.dwCameraState[c] & 0xFF);
            info->Camera[c].byEventState = CServerControlQD::CameraEventState(status.dwEventA[c], status.dwEventB[c]);
        }
    }
    // Both events are posted after the table lock is released.
    Post(notify ? uint32_t(QD_EVENT_CAMERA_STATE_NOTIFY) : uint32_t(QD_EVENT_CAMERA_STATE));
    Post(QD_EVENT_CAMERA_INFO);
}

void CQDWorker::ReadRights(int site) {
    USER user{};
    GetClient()->GetUserInformation(&user);
    CSiteInfo& store = m_control.GetStore();
    {
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        SITE_INFO* info = store.GetSiteInfo(site);
        if (!info) return;
        static_assert(sizeof info->byRights + sizeof info->byCameraRights == 32);
        uint8_t* rights = info->byRights;
        uint8_t* cameraRights = info->byCameraRights;
        std::memset(rights, 0, sizeof info->byRights);
        std::memset(cameraRights, 0, sizeof info->byCameraRights);
        // Depending on the model, an administrator is known by the exact, case-sensitive name
        // "admin" or by a bit in the rights word.
        const bool admin = zr_model::Traits(info->Device.dwModelIndex).adminByName
                               ? strncmp(user.szName, "admin", sizeof user.szName) == 0
                               : (user.dwRights & kRightsAdminFlag) != 0;
        rights[0] = admin ? 1 : 0;
        // The order of the bits is not the order of the array. On a model that uses the flag,
        // dwRights 0x2012 sets rights[0], rights[3] (bit 2) and rights[1] (bit 16) and leaves the
        // others 0.
        rights[3] = (user.dwRights & 2) ? 1 : 0;
        rights[4] = (user.dwRights & 8) ? 1 : 0;
        rights[1] = (user.dwRights & 16) ? 1 : 0;
        rights[2] = (user.dwRights & 32) ? 1 : 0;
        const int cameras = std::min<int>(info->Device.wChannelCount, MAX_CAMERAS);
        for (int c = 0; c < cameras; ++c) cameraRights[c] = ((user.dwCameraMask >> c) & 1) ? 1 : 0;
        // The same level is stored for every user, administrators included; what tells them apart
        // is rights[0].
        info->nUserLevel = kLimitedUserLevel;
    }
    RefreshStatusPageCopy(store, m_control.GetViewHost(), site);
    Post(QD_EVENT_RIGHTS);
}

void CQDWorker::ReadDiskInfo(int site) {
    const REMOTESTATUS* status = GetClient()->GetRemoteStatus();
    if (!status) return;
    // The third word is derived: with dwDisk[1] at 1000 and dwDisk[2] at 300 it is 700. The other
    // four stay 0, so the copy fills byExtra completely.
    const uint32_t words[7] = {status->dwDisk[0], status->dwDisk[1], status->dwDisk[1] - status->dwDisk[2], 0, 0, 0, 0};
    {
        CSiteInfo& store = m_control.GetStore();
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        SITE_INFO* info = store.GetSiteInfo(site);
        if (!info) return;
        static_assert(sizeof words == sizeof info->Device.byExtra);
        std::memcpy(info->Device.byExtra, words, sizeof words);
    }
    Post(QD_EVENT_DISK);
}

// ---- PTZ ----

void CQDWorker::OnPtz(const QD_PTZ_REQUEST& r) {
    WendleClient* client = GetClient();
    if (!client) return;
    const int camera = int(r.dwCamera), value = int(r.dwValue);
    // Codes below 4096 pass to the library unchanged. Of the rest, only the four named in the
    // switch do anything.
    if (r.dwCode < PTZ_FIRST_SPECIAL) {
        client->PtzControl(camera, int(r.dwCode), 3);
        return;
    }
    switch (r.dwCode) {
    case PTZ_PRESET_CLEAR: client->ptz_preset_clear(camera, value); break;
    case PTZ_PRESET_GO: client->ptz_preset_go(camera, value); break;
    case PTZ_PRESET_ADD: client->ptz_preset_add(camera, PRESET_DATA{value, 0}); break;
    case PTZ_TOUR_GO: client->ptz_tour_go(camera, 0); break;
    default: break;
    }
}

// ---- modes, steps and seeks ----

void CQDWorker::SetWorkerState(uint32_t bits, int on) {
    // Lock-free update: when another thread changes m_state first, compare_exchange_weak reloads
    // state and the loop works out next from the new value, so neither change is lost.
    uint32_t state = m_state.load();
    uint32_t next;
    do {
        if (!on) {
            next = state & ~bits;
        } else {
            // Setting a mode bit first drops everything outside QD_STATE_KEPT_BITS, so modes
            // replace one another. Setting other bits just adds them.
            next = (bits & QD_STATE_MODE_BITS) ? (state & QD_STATE_KEPT_BITS) : state;
            next |= bits;
        }
    } while (!m_state.compare_exchange_weak(state, next));
}

void CQDWorker::SetMode(int mode) {
    const uint32_t bits = uint32_t(mode);
    // A mode already set sends nothing to the recorder. Without a client the state is left alone,
    // so a later call tries again.
    if ((m_state.load() & bits) == bits) return;
    WendleClient* client = GetClient();
    if (!client) return;
    if (mode == QD_STATE_CAPTURE) {
        client->StartCaptureMode();
        client->SetEventFilter(kEventFilter);
        SetWorkerState(QD_STATE_SEARCH | 0x20, 0);
    } else if (mode == QD_STATE_SEARCH) {
        client->StartSearchMode();
        SetWorkerState(QD_STATE_CAPTURE, 0);
    }
    client->SetDisplayMode(5, 0);
    // The new mode bit is recorded last, after the client has been given its commands.
    SetWorkerState(bits & QD_STATE_MODE_BITS, 1);
}

// Call this before sending the command whose answer is awaited. A signal left from an earlier step
// would end the wait at once, and a reset after the command could wipe out a quick answer.
void CQDWorker::ResetStepEvent() {
    std::lock_guard<std::mutex> g(m_eventLock);
    m_bEventSet = false;
}

// The flag remembers the signal, so an answer that arrives before WaitStepEvent starts is not
// lost.
void CQDWorker::SetEvent() {
    {
        std::lock_guard<std::mutex> g(m_eventLock);
        m_bEventSet = true;
    }
    m_eventSignal.notify_all();
}

// Returns true when the event came and false after ms without it. Taking the signal clears it, so
// one SetEvent ends one wait.
bool CQDWorker::WaitStepEvent(win::DWORD ms) {
    win::IClock* clock = win::GetInstalledClock();
    std::unique_lock<std::mutex> lock(m_eventLock);
    auto consume = [&] {
        if (!m_bEventSet) return false;
        m_bEventSet = false;  // auto-reset
        return true;
    };
    if (!clock) return m_eventSignal.wait_for(lock, std::chrono::milliseconds(ms), consume);
    // A test clock: its time moves by the test, so look at it every few
    // milliseconds of real time.
    const win::DWORD start = clock->GetTickCount();
    clock->EnterWait();
    bool came = false;
    for (;;) {
        // Checked before the time, so a signal already set is taken even with a wait of 0 ms. Both
        // ways out are breaks, which keeps EnterWait and LeaveWait paired.
        if (consume()) {
            came = true;
            break;
        }
        if (win::TickElapsed(clock->GetTickCount(), start) >= ms) break;
        m_eventSignal.wait_for(lock, std::chrono::milliseconds(2));
    }
    clock->LeaveWait();
    return came;
}

void CQDWorker::SleepOnClock(win::DWORD ms) {
    win::IClock* clock = win::GetInstalledClock();
    if (!clock) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The loop ends only when the installed clock itself shows that ms have passed, however often
    // WaitUntil returns before that.
    const win::DWORD start = clock->GetTickCount();
    clock->EnterWait();
    while (win::TickElapsed(clock->GetTickCount(), start) < ms) clock->WaitUntil(win::TickAdd(start, ms), 2);
    clock->LeaveWait();
}

void CQDWorker::StepMonth(int year, int month, int wait) {
    WendleClient* client = GetClient();
    if (!client) return;
    // Held through the wait, so no Seek can send its own step or read m_position until this month
    // step is done.
    std::lock_guard<std::mutex> g(m_seekLock);
    ResetStepEvent();
    client->SetMonth(year, month);
    if (wait) WaitStepEvent(kStepWaitMs);
    m_position.wYear = uint16_t(year);
    m_position.wMonth = uint16_t(month);
    // A new month makes the finer fields meaningless; marking them invalid forces the next Seek to
    // send the date and the time again.
    m_position.wDay = m_position.wHour = m_position.wMinute = m_position.wSecond = kInvalidField;
}

// Moves in up to three steps, month, day and minute, and skips those already in place. A coarser
// step invalidates the finer fields: going from 5 March 10:20 to 6 March 10:20 sends no month, but
// sends the date and then the minute, although the time of day is equal.
void CQDWorker::Seek(const win::SYSTEMTIME& p, int duplicateIndex, int force) {
    WendleClient* client = GetClient();
    if (!client) return;
    std::lock_guard<std::mutex> g(m_seekLock);
    bool monthStepped = false;
    if (p.wYear != m_position.wYear || p.wMonth != m_position.wMonth) {
        ResetStepEvent();
        client->SetMonth(p.wYear, p.wMonth);
        WaitStepEvent(kStepWaitMs);
        m_position.wYear = p.wYear;
        m_position.wMonth = p.wMonth;
        m_position.wDay = m_position.wHour = m_position.wMinute = m_position.wSecond = kInvalidField;
        monthStepped = true;
    }
    // The day step is left out only when it is not forced, the month has not just changed and the
    // day already matches. A forced seek therefore also resends the minute, because the day step
    // invalidates it.
    if (!(force == 0 && !monthStepped && p.wDay == m_position.wDay)) {
        ResetStepEvent();
        client->SetDate(p.wYear, p.wMonth, p.wDay);
        WaitStepEvent(kStepWaitMs);
        m_position.wDay = p.wDay;
        m_position.wHour = m_position.wMinute = m_position.wSecond = kInvalidField;
    }
    if (p.wHour != m_position.wHour || p.wMinute != m_position.wMinute || p.wSecond != m_position.wSecond) {
        ResetStepEvent();
        // No wait follows this step. The tick stored below lets OnPlay leave time for it instead.
        client->SetMinuteEx(p.wHour, p.wMinute, duplicateIndex);
    }
    m_position = p;
    m_dwLastSeekTick.store(win::ClockGetTickCount());
    m_bSought.store(true);
}

// ---- playback ----

void CQDWorker::OnPlay() {
    WendleClient* client = GetClient();
    if (!client) return;
    // Direction and speed are turned into the library's pair: (2, 4) plays as (3, 4), (-2, 3) as
    // (-3, 3), and (1, 3) as (1, 0). Only plays that stay at 2 or -2 have their position checked
    // first.
    const QD_PLAY_STATE play = m_control.GetPlayState();
    int speed = play.nSpeedCode, direction = play.nDirection;
    bool seekCheck = false;
    if (speed == 0) {
        seekCheck = direction == 2 || direction == -2;
    } else if (direction == 2) {
        if (speed == 4) direction = 3;
        else seekCheck = true;
    } else if (direction == -2) {
        if (speed >= 2) direction = -3;
        else seekCheck = true;
    } else {
        speed = 0;
    }
    if (seekCheck) {
        win::SYSTEMTIME stored;
        {
            // Copied in its own scope because Seek takes m_seekLock itself, and a std::mutex
            // locked twice by one thread would deadlock.
            std::lock_guard<std::mutex> g(m_seekLock);
            stored = m_position;
        }
        const win::SYSTEMTIME& want = play.position;
        if (stored.wYear != want.wYear || stored.wMonth != want.wMonth || stored.wDay != want.wDay ||
            stored.wHour != want.wHour || stored.wMinute != want.wMinute)
            Seek(want, m_control.GetDuplicateIndex(), 1);
    }
    if (m_bSought.load()) {
        // When the last seek is 1 ms or more but less than kSeekSettleMs old, only the remaining
        // time is slept. Before any seek the stored tick means nothing, hence the m_bSought test.
        const win::DWORD since = win::TickElapsed(win::ClockGetTickCount(), m_dwLastSeekTick.load());
        if (since >= 1 && since < kSeekSettleMs) SleepOnClock(kSeekSettleMs - since);
    }

    const uint32_t cameras = play.dwCameraMask & 0xFFFF;
    // A mask with a single bit gives zero when ANDed with itself minus one. 0x08 shows camera 3
    // alone, 0x0C selects mode 5, and an empty mask leaves the display as it is.
    if (cameras && (cameras & (cameras - 1)) == 0) client->SetDisplayMode(0, __builtin_ctz(cameras));
    else if (cameras) client->SetDisplayMode(5, 0);
    if (play.bAudio && play.dwCameraMask) {
        // Comes after the choice above and overrides it: with audio on, the display switches to
        // the audio camera alone.
        client->SetDisplayMode(0, play.nAudioCamera);
        client->SetActiveAudio(1, play.nAudioCamera);
    } else {
        client->SetActiveAudio(0, play.nAudioCamera);
    }
    client->play(direction, speed);
}

void CQDWorker::OnPlayEvent() {
    const QD_PLAY_STATE play = m_control.GetPlayState();
    if (!play.bActive) return;
    const win::SYSTEMTIME& t = play.lastFrame;
    // An all-zero date means that no frame was shown. Without this test its 00:00 would be taken
    // for the start of a day.
    const bool played = t.wYear != 0 || t.wMonth != 0 || t.wDay != 0;
    win::WPARAM code = SHOW_END_OF_DATA;
    if (played && t.wHour == 0 && t.wMinute == 0) code = SHOW_DAY_START;
    else if (played && t.wHour == 23 && t.wMinute == 59) code = SHOW_DAY_END;
    // Posted: the view opens a message box for it, which this thread must not wait on.
    if (GetOwner())
        if (CServerControl* facade = m_control.GetOwner()) facade->PostViewMessage(WM_SHOW_RESULT, code, 0);
    if (IViewHost* view = m_control.GetViewHost()) view->StopPanePlayback(Site());
}

// ---- recorded days and minutes ----

void CQDWorker::StoreMonthInfo(const uint8_t* data) {
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        // Null data clears the table, so a failed or empty answer does not leave the previous
        // month's days standing.
        if (data) std::memcpy(m_monthInfo, data, sizeof m_monthInfo);
        else std::memset(m_monthInfo, 0, sizeof m_monthInfo);
    }
    Post(QD_EVENT_MONTH_INFO);
}

void CQDWorker::StoreMinuteTable(const uint8_t* data) {
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        if (data) std::memcpy(m_pMinuteTable.get(), data, kMinuteTableSize);
        else std::memset(m_pMinuteTable.get(), 0, kMinuteTableSize);
    }
    Post(QD_EVENT_TIME_SEARCH);
}

void CQDWorker::GetRecordedDays(uint8_t out[32]) {
    std::memset(out, 0, 32);
    std::lock_guard<std::mutex> g(m_tableLock);
    // Bytes 4 to 34 each hold a day number, with 0 for an unused place: a byte of 17 sets out[17].
    // The bound of 32 keeps other values inside the caller's array.
    for (size_t i = 4; i < 4 + 31; ++i)
        if (const uint8_t day = m_monthInfo[i]; day != 0 && day < 32) out[day] = 1;
}

void CQDWorker::GetRecordedMinutes(uint8_t* out, int channels) {
    if (!out) return;
    // The whole output is cleared whatever channels says, so the caller's buffer must hold
    // kRecordedCameras rows of kRecordedStride bytes.
    std::memset(out, 0, size_t(kRecordedCameras) * kRecordedStride);
    const int cameras = std::clamp(channels, 0, kRecordedCameras);
    std::vector<uint8_t> table(kMinuteTableSize);
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        // Working on a copy keeps m_tableLock free during the long loop and the client calls in
        // it.
        std::memcpy(table.data(), m_pMinuteTable.get(), kMinuteTableSize);
    }
    WendleClient* client = GetClient();
    for (int m = 0; m < kMinutes; ++m) {
        const uint8_t* record = table.data() + size_t(m) * kMinuteRecordSize;
        uint64_t mask;
        // Each minute's record starts with an 8-byte camera mask, followed by one flag byte per
        // camera. memcpy reads the mask without needing alignment.
        std::memcpy(&mask, record, sizeof mask);
        if (mask == 0) continue;
        const uint8_t* flags = record + 8;
        for (int c = 0; c < cameras; ++c) {
            if (!((mask >> c) & 1)) continue;
            const uint8_t f = flags[c];
            uint8_t value = 0;
            // Bit 4 wins over bit 2, and what is left of the known flags gives 2. Bit 64 then adds
            // 32: a flag byte of 66 becomes 8 + 32 = 40, and 65 becomes 2 + 32 = 34.
            if (f & 4) value = 4;
            else if (f & 2) value = 8;
            else if (f == 0 || (f & 1) || f == 64) value = 2;
            if (f & 64) {
                value |= 32;
                if (client) client->GetDuplicatedIndexCount(m / 60, m % 60);
            }
            // One row per camera, indexed by minute of the day, so 10:05 is column 605.
            out[c * kRecordedStride + m] = value;
        }
    }
}

// ---- setup ----

int CQDWorker::GetSetupBlock(void* out) {
    if (!out) return 0;
    std::lock_guard<std::mutex> g(m_setupLock);
    std::memcpy(out, m_pSetup.get(), sizeof(QD_SETUP_DATA));
    return 1;
}

int CQDWorker::PutSetupBlock(const void* in) {
    if (!in) return 0;
    std::lock_guard<std::mutex> g(m_setupLock);
    // Replaces only the block in memory. It is written to the file and sent to the recorder by
    // OnSetup in mode 2.
    std::memcpy(m_pSetup.get(), in, sizeof(QD_SETUP_DATA));
    return 1;
}

int CQDWorker::GetPtzRepeatInterval(int camera) {
    if (camera < 0 || camera >= kPtzCameras) return 0;
    std::lock_guard<std::mutex> g(m_setupLock);
    return int(m_pSetup->ptz[camera].repeatMs);
}

int CQDWorker::GetParserType() {
    std::lock_guard<std::mutex> g(m_setupLock);
    // Gives -1 until ReadProfile has made a parser.
    return m_pParser ? m_pParser->GetType() : -1;
}

// Takes the table lock while the caller holds m_setupLock. Code elsewhere must not nest the two
// the other way round, or two threads could deadlock; ApplyCameraFormats avoids nesting by
// releasing the first lock before taking the second.
void CQDWorker::FillSetupHeader(int site) {
    uint32_t counts[6] = {};
    {
        CSiteInfo& store = m_control.GetStore();
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        const SITE_INFO* info = store.GetSiteInfo(site);
        if (!info) return;
        const DEVICE_INFO& d = info->Device;
        counts[0] = d.wChannelCount;
        counts[1] = d.wAudioCount;
        counts[2] = d.byInputCount;
        counts[3] = d.byOutputCount;
        counts[4] = zr_model::Traits(d.dwModelIndex).singleAlarmOutput ? 1 : 4;  // the model kind
        counts[5] = 0;
    }
    // Hold m_setupLock.
    QD_SETUP_DATA& b = *m_pSetup;
    b.channelCount = counts[0];
    b.audioCount = counts[1];
    b.sensorCount = counts[2];
    b.profileByte15 = counts[3];
    b.alarmOutCount = counts[4];
    b.reserved56 = counts[5];
}

void CQDWorker::ApplyCameraFormats(int site) {
    CAMERA_SETUP cameras[kFormatCameras];
    {
        std::lock_guard<std::mutex> g(m_setupLock);
        std::memcpy(cameras, m_pSetup->cameras, sizeof cameras);
    }
    CSiteInfo& store = m_control.GetStore();
    std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
    SITE_INFO* info = store.GetSiteInfo(site);
    if (!info) return;
    for (int c = 0; c < kFormatCameras; ++c) {
        const CAMERA_SETUP& s = cameras[c];
        CAMERA_INFO& r = info->Camera[c];
        // The video standard decides the line count: resolution 3 gives 704 by 576 under standard
        // 1 and 704 by 480 otherwise. An unknown resolution keeps the size already stored.
        const bool lines576 = s.videoStandard == 1;
        switch (s.resolution) {
        case 1: r.wWidth = 352, r.wHeight = lines576 ? 288 : 240; break;
        case 2: r.wWidth = 704, r.wHeight = lines576 ? 288 : 240; break;
        case 3: r.wWidth = 704, r.wHeight = lines576 ? 576 : 480; break;
        default: break;
        }
        r.byFrameRate = uint8_t(s.recordFps);
        r.byQuality = s.quality;
        r.byAudioOn = uint8_t(s.audioOn);
    }
}

void CQDWorker::OnSetup(uint32_t mode) {
    const int site = Site();
    if (site < 0) return;
    // One file per site serves both directions: mode 1 loads it into the setup block, and mode 2
    // writes the block to it and sends it. The parser takes the path as UTF-16, the client as
    // ANSI.
    const std::string path = TempFile(CServerControlQD::SetupFilePath(site));
    const std::u16string widePath = win::Utf8ToUtf16(path);
    if (mode == 1) {
        {
            std::lock_guard<std::mutex> g(m_setupLock);
            if (m_pParser) {
                // The counts come from the site store, so they are put into the block before Load
                // receives it.
                FillSetupHeader(site);
                m_pParser->Load(widePath.c_str(), m_pSetup.get());
            }
        }
        ApplyCameraFormats(site);
        Post(QD_EVENT_SETUP_LOADED);
        Post(QD_EVENT_CAMERA_STATE);
    } else if (mode == 2) {
        {
            std::lock_guard<std::mutex> g(m_setupLock);
            if (m_pParser) m_pParser->Save(widePath.c_str(), m_pSetup.get());
        }
        // Sending comes after Save because the client is given the path of the file, not the
        // block.
        const std::string ansi = FittingLibraryPath(path);
        if (!ansi.empty())
            if (WendleClient* client = GetClient()) client->SendSetupData(ansi.c_str());
        Post(QD_EVENT_SETUP_SENT);
    }
}

// ---- recorder time ----

void CQDWorker::OnTimeInfo() {
    WendleClient* client = GetClient();
    if (!client) return;
    win::SYSTEMTIME time{};
    int value1 = 0, value2 = 0;
    client->GetSystemTimeInfo(&time, &value1, &value2);
    // The time fills the first 16 of the 60 bytes; the rest stays zero.
    uint8_t record[kTimeRecordSize] = {};
    static_assert(sizeof time == 16);
    std::memcpy(record, &time, sizeof time);
    if (IViewHost* view = m_control.GetViewHost()) view->PostTimeZoneInfo(record, 0);
}

// ---- event log ----

void CQDWorker::OnEventLog(uint32_t mode, const win::SYSTEMTIME& date) {
    WendleClient* client = GetClient();
    if (!client) return;
    switch (mode) {
    case 0: {
        std::lock_guard<std::mutex> g(m_logLock);
        // Stored before the search starts, because OnLogDays needs the year and month when the
        // answer comes in.
        m_logDate = date;
    }
        client->StartSearchEventlog();
        break;
    case 10: client->SearchEventlog(date.wYear, date.wMonth, date.wDay); break;
    case 11: ParseLogFile(); break;
    default: break;
    }
}

void CQDWorker::OnLogDays(int, const char* text) {
    win::SYSTEMTIME date;
    {
        std::lock_guard<std::mutex> g(m_logLock);
        date = m_logDate;
    }
    // No text counts as no days, so flags from an earlier list are replaced by 0.
    m_dayFlags.store(text ? ParseLogDayFlags(text, date.wYear, date.wMonth) : 0);
    Post(QD_EVENT_LOG_DAYS);
}

void CQDWorker::ParseLogFile() {
    {
        std::lock_guard<std::mutex> g(m_logLock);
        // Cleared first, so a missing site or an unreadable file leaves an empty list and not the
        // records of the previous log.
        m_log.clear();
    }
    const int site = Site();
    if (site < 0) return;
    int model = 0;
    {
        CSiteInfo& store = m_control.GetStore();
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        const SITE_INFO* info = store.GetSiteInfo(site);
        if (!info) return;
        model = int(info->Device.dwModelIndex);
    }
    const std::u16string path = win::Utf8ToUtf16(TempFile(CServerControlQD::LogFilePath(site)));
    unsigned char* data = nullptr;
    int size = 0;
    // The size is tested first, so a file above 67,108,864 bytes is never loaded into memory.
    if (CCommonAPI::GetFileSize(path.c_str()) <= kMaxLogFileBytes &&
        CCommonAPI::ReadFile(path.c_str(), "rb", &data, &size) && data) {
        win::SYSTEMTIME date;
        {
            std::lock_guard<std::mutex> g(m_logLock);
            date = m_logDate;
        }
        // Parsing runs outside m_logLock; GetLogResults can be held up only for the short move
        // below.
        std::vector<QD_LOG_RECORD> records =
            ParseLogLines(std::string_view(reinterpret_cast<const char*>(data), size_t(size)), date, model);
        // The buffer from ReadFile belongs to this method. It can go now, as the records hold
        // their own copies of the text.
        std::free(data);
        std::lock_guard<std::mutex> g(m_logLock);
        m_log = std::move(records);
    }
    // Posted whether or not the file could be read, so whoever waits for the result hears of an
    // empty one too.
    Post(QD_EVENT_LOG_RECORDS);
}

void CQDWorker::GetLogResults(std::vector<std::vector<uint8_t>>* list) {
    if (!list) return;
    std::lock_guard<std::mutex> g(m_logLock);
    for (const QD_LOG_RECORD& r : m_log) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
        // Appends to the list; entries the caller already has stay in place.
        list->emplace_back(bytes, bytes + sizeof r);
    }
}

// ---- export ----

void CQDWorker::OnExport(uint32_t mode, const EXPORT_JOB* job) {
    if (mode == 1 && job) StartExport(*job);
    else if (mode == 0) StopExport();
}

int CQDWorker::StartExport(const EXPORT_JOB& job) {
    WendleClient* client = GetClient();
    if (!client || !client->IsConnected()) return 0;
    win::SYSTEMTIME start{}, end{};
    const time_t startTime = time_t(job.dwStartTime);
    // The request names whole minutes, so the end is moved back by one: an end time of 10:30:00 is
    // passed as 10:29.
    const time_t endTime = time_t(job.dwEndTime) - 60;
    CCommonAPI::ConvertTimetToSystemtime(&start, &startTime);
    CCommonAPI::ConvertTimetToSystemtime(&end, &endTime);
    // Only one camera is exported, the lowest set among the first 24 bits: mask 0x0C gives camera
    // 2, and an empty mask gives camera 0.
    int camera = 0;
    for (int c = 0; c < kExportCameras; ++c)
        if ((job.dwCameraMask >> c) & 1) {
            camera = c;
            break;
        }
    client->SetPlayTime(start);
    m_exportStart = start;
    client->SetDisplayMode(5, 0);

    // Zeroed because the path is copied in without its terminator.
    AVICONV request{};
    request.dwMode = job.dwOption ? 9 : 1;
    request.dwCamera = uint32_t(camera);
    request.dwStartHour = start.wHour;
    request.dwStartMinute = start.wMinute;
    request.dwEndHour = end.wHour;
    request.dwEndMinute = end.wMinute;
    request.dwSizeLimit = kAviSizeLimit;
    const std::string target = FittingLibraryPath(win::ResolvePath(win::Utf16ToUtf8(job.strTargetPath)));
    std::memcpy(request.szPath, target.data(), target.size());
    request.dwCodec = kAviCodecMp43;
    // An empty target means the path was too long for the library. Play and the watchdog start
    // only once the writer has accepted the request; otherwise the export is stopped and reported
    // as failed.
    if (!target.empty() && client->StartAviWriter(request)) {
        client->play(2, 3);
        StartWatchdog();
        return 1;
    }
    StopExport();
    Post(QD_EVENT_EXPORT_FAILED);
    return 0;
}

void CQDWorker::StopExport() {
    WendleClient* client = GetClient();
    if (!client || !client->IsConnected()) return;
    KillWatchdogTimer();
    client->StopAviWriter();
}

void CQDWorker::StartWatchdog() {
    std::lock_guard<std::mutex> g(m_watchdogLock);
    // A second start while the timer runs changes nothing, not even the count.
    if (m_bWatchdogRunning) return;
    m_nWatchdogCount.store(0);
    // The timer holds a bare pointer to this object, so it must be killed before the object goes,
    // as ExitInstance and the destructor do.
    m_uWatchdogId = win::timeSetEvent(kWatchdogPeriodMs, kWatchdogResolutionMs, &CQDWorker::WatchdogProc,
                                      reinterpret_cast<win::DWORD_PTR>(this), win::TIME_PERIODIC);
    // Set while the lock is still held: a tick that fires at once waits in IsWatchdogRunning and
    // then sees true.
    m_bWatchdogRunning = true;
}

// May be called repeatedly, since the id is zeroed after the kill. It must not take m_tickLock,
// because OnWatchdogTick calls it while holding that lock.
void CQDWorker::KillWatchdogTimer() {
    std::lock_guard<std::mutex> g(m_watchdogLock);
    if (m_uWatchdogId) win::timeKillEvent(m_uWatchdogId);
    m_uWatchdogId = 0;
    m_bWatchdogRunning = false;
    m_nWatchdogCount.store(0);
}

void CQDWorker::StopWatchdog() { KillWatchdogTimer(); }

bool CQDWorker::IsWatchdogRunning() {
    std::lock_guard<std::mutex> g(m_watchdogLock);
    return m_bWatchdogRunning;
}

void CQDWorker::WatchdogProc(win::UINT, win::UINT, win::DWORD_PTR user, win::DWORD_PTR, win::DWORD_PTR) {
    if (auto* self = reinterpret_cast<CQDWorker*>(user)) self->OnWatchdogTick();
}

void CQDWorker::OnWatchdogTick() {
    std::lock_guard<std::mutex> tick(m_tickLock);
    // A tick can already be on its way when the timer is killed; this test turns it into a no-op.
    if (!IsWatchdogRunning()) return;
    // The count is tested before it is raised, so with a limit of N and no reset in between, the
    // export is given up at tick N + 2.
    if (m_nWatchdogCount.load() > kWatchdogStallTicks) {
        // More than ten seconds without progress.
        KillWatchdogTimer();
        // StopExport returns early when the client is no longer connected and then leaves the
        // timer running. The kill above makes sure the failure is reported once and not at every
        // further tick.
        StopExport();
        Post(QD_EVENT_EXPORT_FAILED);
        return;
    }
    m_nWatchdogCount.fetch_add(1);
}

// ---- readiness ----

int CQDWorker::IsReady() {
    // Ready takes all of these: a connected client, a known site, connect state 3 and the store's
    // ready flag. Anything missing gives 0.
    WendleClient* client = GetClient();
    if (!client || !client->IsConnected()) return 0;
    const int site = Site();
    if (site < 0) return 0;
    CSiteInfo& store = m_control.GetStore();
    return store.GetConnectState(site) == 3 && store.GetReadyFlag(site) ? 1 : 0;
}

}  // namespace orvik
