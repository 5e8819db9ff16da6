/*
 * Runs the thread on which the three store readers live and answers requests on them. OpenStore,
 * CloseStore and the model queries hand a lambda to RunOnWorker and wait; searches, frames and
 * audio come as thread messages that OnThreadMessage passes to the handlers. WithReader picks the
 * reader by m_generation, which OpenStore sets, so opening a store comes first. InitInstance
 * creates the readers and ExitInstance frees them; the handlers share their buffers without a lock
 * because they run one after another on this thread. Results go to the view, the tab pages, the
 * playback port or the panel host.
 */
#include "orvik/panels/bs_worker.h"

#include <algorithm>
#include <cstring>

#include "imports/fennick/fennick.h"
#include "imports/gastrel/gastrel.h"
#include "libs/dornik/dornik.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/playback_port.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "common/media/h264_decoder.h"
#include "orvik/panels/bsw_smart_tab.h"
#include "orvik/panels/panel_host.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "platform/win/message_target.h"
#include "platform/win/sync.h"

namespace orvik {

namespace {

// A task of RunOnWorker with the event its caller waits on.
struct WorkerTask {
    const std::function<void()>* task;
    win::HANDLE done;
};

// A zero timeout only looks at the event. Both events tested here are manual-reset, so looking
// does not clear them.
bool IsSet(win::HANDLE event) { return win::WaitForSingleObject(event, 0) == win::WAIT_OBJECT_0; }

}  // namespace

CBSWorker::CBSWorker(CServerControlTK& owner, BswPorts ports) : m_owner(owner), m_ports(std::move(ports)) {
    m_hAnswered = win::CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CBSWorker::~CBSWorker() {
    if (m_hAnswered) win::CloseHandle(m_hAnswered);
}

std::unique_ptr<win::CWorkerThread> CBSWorker::Make(CServerControlTK& owner, BswPorts ports) {
    return std::make_unique<CBSWorker>(owner, std::move(ports));
}

// ---- the thread ----

win::BOOL CBSWorker::InitInstance() {
    m_pFennick = std::make_unique<CFennick>();
    m_pGastrel = std::make_unique<CGastrel>();
    // The last of the readers to be made and the first to be freed, so a set m_pDornik means that
    // all three exist. The store methods test just this one.
    m_pDornik = std::make_unique<CDornik>();
    m_pFrame.reset(new uint8_t[kFrameBufferSize]());
    m_pAudio.reset(new uint8_t[kAudioBufferSize]());
    m_pRecords.reset(new uint8_t[kRecordBufferSize]());
    m_pHits.reset(new uint8_t[kHitBufferSize]());
    m_dayTable = std::make_unique<tagTimeTable>();
    m_busySerial.store(0);
    m_waitStart.store(0);
    m_lastFrame = 0;
    m_pDecoder = std::make_unique<media::CH264Decoder>();
    m_pDecoder->Open();
    m_pDecoder->SetOutputFormat(0);
    for (auto& picture : m_pPictures) picture.reset(new uint8_t[kPictureSize]);
    m_month = {};
    return TRUE;
}

int CBSWorker::ExitInstance() {
    if (m_pDecoder) m_pDecoder->Close();
    m_pDecoder.reset();
    for (auto& picture : m_pPictures) picture.reset();
    m_pSmartFrame.reset();
    m_dayTable.reset();
    m_pHits.reset();
    m_pRecords.reset();
    m_pAudio.reset();
    m_pFrame.reset();
    m_pDornik.reset();
    m_pGastrel.reset();
    m_pFennick.reset();
    return CWorkerThread::ExitInstance();
}

void CBSWorker::OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case WM_BSW_GET_TIMETABLE: {
        win::SYSTEMTIME date{};
        if (wParam) std::memcpy(&date, reinterpret_cast<const void*>(wParam), sizeof date);
        OnGetTimeTable(date);
        break;
    }
    case WM_BSW_GET_MONTH_INFO: OnGetMonthInfo(static_cast<int>(wParam), static_cast<int>(lParam)); break;
    case WM_BSW_GET_EVENT_LOG:
        if (auto posted = TakeBswEventRequest(wParam)) OnGetEventLog(posted->request);
        break;
    case WM_BSW_GET_ATMPOS:
        if (auto posted = TakeBswAtmPosRequest(wParam)) OnGetAtmPos(posted->request);
        break;
    case WM_BSW_SMART_SEARCH:
    case WM_BSW_SMART_NEXT:
        if (auto posted = TakeBswSmartRequest(wParam)) OnSmartSearch(posted->request, msg == WM_BSW_SMART_NEXT ? 1 : 0);
        break;
    case WM_BSW_GET_DATA:
        // PostData gave up its copy to the message; this pointer owns and deletes it.
        if (std::unique_ptr<tagBswDataRequest> request{reinterpret_cast<tagBswDataRequest*>(lParam)})
            OnGetData(static_cast<uint32_t>(wParam), *request);
        break;
    case WM_BSW_GET_AUDIO: OnGetAudio(static_cast<int>(wParam)); break;
    case WM_BSW_RUN:
        if (auto* task = reinterpret_cast<WorkerTask*>(lParam)) {
            (*task->task)();
            // Set only after the task has returned: the woken caller destroys the task, this
            // WorkerTask and the variables the lambda writes to.
            win::SetEvent(task->done);
        }
        break;
    default: break;
    }
}

// Runs a task on the worker thread and returns when it is done. The task runs directly if the
// caller is that thread, which could not wait for itself, or if the thread has not started or has
// ended.
void CBSWorker::RunOnWorker(const std::function<void()>& task) {
    if (m_nThreadID == 0 || win::GetCurrentWorkerThread() == this || !IsStillActive()) {
        task();
        return;
    }
    win::HANDLE done = win::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    WorkerTask posted{&task, done};
    // When the post fails, or the thread ends before reaching it, the task does not run and the
    // callers return the 0 they started with.
    if (PostThreadMessage(WM_BSW_RUN, 0, reinterpret_cast<win::LPARAM>(&posted))) {
        // The task lives on this stack: wait until it ran, or the thread ended.
        win::ClockPumpWaitFor([&] { return IsSet(done) || !IsStillActive(); }, win::INFINITE);
    }
    win::CloseHandle(done);
}

// ---- readers ----

template <class F>
auto CBSWorker::WithReader(F&& f) {
    // f is instantiated for all three reader types and must return the same type for each, as the
    // return type is deduced. The closing lambdas return a plain 0, whatever CloseDB returns. An
    // unlisted generation goes to the first reader.
    switch (m_generation.load()) {
    case BSW_GENERATION_SECOND: return f(*m_pGastrel);
    case BSW_GENERATION_THIRD: return f(*m_pDornik);
    default: return f(*m_pFennick);
    }
}

int CBSWorker::OpenStore(uint32_t generation, const std::string& path) {
    int result = 0;
    RunOnWorker([&] {
        if (!m_pDornik) return;
        // The former reader is closed before m_generation changes, since afterwards WithReader
        // would no longer reach it and its store would stay open.
        WithReader([](auto& reader) {
            reader.CloseDB();
            return 0;
        });
        // Generation 0 is stored as the first one; CBackupDB hands on a 0 from its table when it
        // restores such a store.
        m_generation.store(generation == 0 ? BSW_GENERATION_FIRST : generation);
        result = WithReader([&](auto& reader) { return reader.OpenDB(path.c_str()); });
    });
    return result;
}

void CBSWorker::CloseStore() {
    RunOnWorker([&] {
        if (!m_pDornik) return;
        WithReader([](auto& reader) {
            reader.CloseDB();
            return 0;
        });
    });
}

int CBSWorker::GetStoreModelType() {
    // 0 is also what remains when no reader could be asked, so the answer counts only after a
    // successful OpenStore.
    int type = 0;
    RunOnWorker([&] {
        if (m_pDornik) type = WithReader([](auto& reader) { return reader.GetModelType(); });
    });
    return type;
}

int CBSWorker::GetStoreModelName(char* out, uint32_t size) {
    int result = 0;
    RunOnWorker([&] {
        if (m_pDornik) result = WithReader([&](auto& reader) { return reader.GetModelName(out, size); });
    });
    return result;
}

// ---- times and targets ----

uint32_t CBSWorker::ToReaderTime(uint32_t time) const {
    win::SYSTEMTIME st{};
    TIME32 out = time;
    // The time is taken apart into calendar fields by the owner's time zone rule and put together
    // again. If either step fails, the reader gets the time unchanged.
    if (m_owner.TimeTToSystemTimeTz(&st, time, 0) && SystemTimeToTimeT(st, &out, TRUE)) return out;
    return time;
}

uint32_t CBSWorker::LocalMidnight(int year, int month, int day) const {
    // The hour, minute and second stay zero, which makes this midnight. A failed conversion to UTC
    // gives 0.
    win::SYSTEMTIME local{};
    local.wYear = static_cast<win::WORD>(year);
    local.wMonth = static_cast<win::WORD>(month);
    local.wDay = static_cast<win::WORD>(day);
    win::SYSTEMTIME utc{};
    TIME32 out = 0;
    if (m_owner.LocalToUtcSystemTime(local, &utc)) SystemTimeToTimeT(utc, &out, TRUE);
    return out;
}

void CBSWorker::PostToView(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (m_ports.viewWindow) win::PostMessage(m_ports.viewWindow(), msg, wParam, lParam);
}

CTabEventDlgEx* CBSWorker::EventTab() const {
    // Null when there is no panel, no such page or a page of another class; the handlers have to
    // test for it.
    CTabDlg* panel = m_ports.panel ? m_ports.panel() : nullptr;
    return panel ? dynamic_cast<CTabEventDlgEx*>(panel->GetPage(TAB_EVENT)) : nullptr;
}

CTabAtmposDlgEx* CBSWorker::AtmPosTab() const {
    CTabDlg* panel = m_ports.panel ? m_ports.panel() : nullptr;
    return panel ? dynamic_cast<CTabAtmposDlgEx*>(panel->GetPage(TAB_ATMPOS)) : nullptr;
}

IBswSmartTab* CBSWorker::SmartTab() const {
    CTabDlg* panel = m_ports.panel ? m_ports.panel() : nullptr;
    return panel ? dynamic_cast<IBswSmartTab*>(panel->GetPage(TAB_SMART)) : nullptr;
}

// ---- the view ----

void CBSWorker::OnGetTimeTable(const win::SYSTEMTIME& date) {
    const int32_t day = static_cast<int32_t>(LocalMidnight(date.wYear, date.wMonth, date.wDay));
    tagTimeTable& table = *m_dayTable;
    std::memset(&table, 0, sizeof table);
    const int result = WithReader([&](auto& reader) {
        return reader.GetTimeTableInfo(&day, &table.byMinute[0][0], static_cast<uint32_t>(sizeof table));
    });
    if (result == 0) {
        if (m_ports.view) m_ports.view->OnTimeTableInfo(table);
        return;
    }
    if (IPlaybackPort* port = m_ports.host ? m_ports.host->GetPlaybackPort() : nullptr)
        port->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
    PostToView(WM_SHOW_RESULT, static_cast<win::WPARAM>(result), 0);
}

void CBSWorker::OnGetMonthInfo(int year, int month) {
    m_month = {};
    const int32_t first = static_cast<int32_t>(LocalMidnight(year, month, 1));
    uint8_t days[CDornik::kDayFlagsSize] = {};
    const int result = WithReader([&](auto& reader) { return reader.GetDayInfo(&first, days, sizeof days); });
    if (result == 0) {
        // The reader's flags start at index 0 and the month's days at 1, so the flag of the first
        // day goes from days[0] to day[1].
        for (uint32_t d = 0; d < CDornik::kDayFlagsSize; ++d) m_month.day[d + 1] = days[d];
        if (m_ports.view) m_ports.view->DispatchMonthInfo(m_month);
        return;
    }
    if (IPlaybackPort* port = m_ports.host ? m_ports.host->GetPlaybackPort() : nullptr)
        port->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
    PostToView(WM_SHOW_RESULT, static_cast<win::WPARAM>(result), 0);
}

// ---- the event and ATM/POS tabs ----

namespace {

uint32_t CommandNumber(const char* text) {
    uint32_t n = 0;
    // Reads up to three leading digits: "853" gives 853, "72x" gives 72, null or a text without a
    // leading digit gives 0.
    for (int i = 0; text && i < 3 && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n * 10 + static_cast<uint32_t>(text[i] - '0');
    return n;
}

}  // namespace

template <class Tab>
void CBSWorker::FinishWithoutRecords(Tab& tab) {
    // FinishSearch runs on the GUI thread while the worker waits for its answer; only a nonzero
    // answer brings the message in the view.
    if (ui::CallOnGuiThread<int>([&tab] { return tab.FinishSearch(); }, 0)) PostToView(WM_SHOW_RESULT, 6, 1);
}

void CBSWorker::OnGetEventLog(const tagBswEventRequest& request) {
    // The buffer is cleared and the reader is told one byte less than its size, so the last byte
    // stays zero. The ATM/POS search does the same.
    std::memset(m_pRecords.get(), 0, kRecordBufferSize);
    uint32_t command = 0;
    if (request.dwKind == BSW_EVENT_SEARCH) command = 721;
    else if (request.dwKind == BSW_EVENT_COMMAND) command = CommandNumber(request.pszCommand);
    else return;
    const int32_t from = static_cast<int32_t>(ToReaderTime(request.dwFrom));
    const int32_t to = static_cast<int32_t>(ToReaderTime(request.dwTo));
    const int count = WithReader([&](auto& reader) {
        return reader.GetEventLogInfo(command, &from, request.nChannel, static_cast<int>(request.dwEventType),
                                      m_pRecords.get(), kRecordBufferSize - 1, &to);
    });
    CTabEventDlgEx* tab = EventTab();
    if (!tab) return;
    if (count == 0) {
        // The page stops waiting at once rather than after its 30 s.
        tab->SetReplied();
        FinishWithoutRecords(*tab);
        return;
    }
    tab->ClearResultList();
    for (int i = 0; i < count; ++i) {
        tagEventLogRecord record;
        std::memcpy(&record, m_pRecords.get() + i * sizeof record, sizeof record);
        tab->AppendResult(record);
    }
    // Posted after the last record, so the page finds the whole list when it handles the message.
    win::PostMessage(tab->GetSafeHwnd(), WM_TAB_SEARCH_NEXT, 0, 0);
    tab->SetReplied();
}

void CBSWorker::OnGetAtmPos(const tagBswAtmPosRequest& request) {
    std::memset(m_pRecords.get(), 0, kRecordBufferSize);
    const uint32_t command = CommandNumber(request.pszCommand);
    const auto* condition = static_cast<const uint8_t*>(request.pCondition);
    CTabAtmposDlgEx* tab = AtmPosTab();
    const std::string text = tab ? tab->GetItemText() : std::string();
    const int count = WithReader([&](auto& reader) {
        return reader.GetAtmPosInfo(command, request.wSearchKind, static_cast<int>(request.dwChannelMask), condition,
                                    condition ? static_cast<uint32_t>(BSW_ATMPOS_CONDITION_SIZE) : 0, text,
                                    m_pRecords.get(), kRecordBufferSize - 1);
    });
    if (!tab) return;
    // An empty answer returns before FreeRecords, so that call does not clear the records already
    // listed.
    if (count == 0) {
        tab->SetReplyDone();
        FinishWithoutRecords(*tab);
        return;
    }
    tab->FreeRecords();
    for (int i = 0; i < count; ++i) {
        tagAtmPosRecord record;
        std::memcpy(&record, m_pRecords.get() + i * sizeof record, sizeof record);
        // Paging backwards, each record goes before the one returned before it.
        if (command == 853) tab->PrependRecord(record);
        else tab->AppendRecord(record);
    }
    win::PostMessage(tab->GetSafeHwnd(), WM_TAB_SEARCH_NEXT, 0, 0);
    tab->SetReplyDone();
}

// ---- smart search ----

void CBSWorker::OnSmartSearch(const tagBswSmartRequest& request, int stepMode) {
    std::memset(m_pHits.get(), 0, kHitBufferSize);
    const int32_t from = static_cast<int32_t>(ToReaderTime(request.dwFrom));
    const int32_t to = static_cast<int32_t>(ToReaderTime(request.dwTo));
    IBswSmartTab* tab = SmartTab();
    const uint32_t generation = m_generation.load();
    // The second-generation reader answers with one frame at a time, which is decoded and handed
    // to the tab at once. The other two answer with a list of times at which something was found.
    if (generation == BSW_GENERATION_SECOND) {
        if (!m_pSmartFrame) m_pSmartFrame.reset(new uint8_t[kFrameBufferSize]);
        // If the reader writes nothing, the cleared head has length 0 and DecodeSmartFrame rejects
        // it.
        std::memset(m_pSmartFrame.get(), 0, media::FRAME_PAYLOAD_OFFSET);
        uint8_t head[media::FRAME_HEAD_SIZE] = {};
        const int result =
            m_pGastrel->GetSmartSearchVideoData(&from, request.nChannel, 1, head, sizeof head, m_pSmartFrame.get(),
                                                kFrameBufferSize, stepMode, &m_lastFrame);
        if (result == 0) {
            DecodeSmartFrame(m_pSmartFrame.get(), kFrameBufferSize, m_lastFrame);
        } else {
            if (tab && tab->IsRunning()) ui::RunOnGuiThread([tab] { tab->OnSearchFinished(); });
            // The reader gets the address of this value with each request, so it outlives one
            // call; the reset lets the next search start from 0.
            m_lastFrame = 0;
        }
        return;
    }
    const uint8_t* area = request.pArea;
    const uint32_t areaSize = area ? static_cast<uint32_t>(BSW_SMART_AREA_SIZE) : 0;
    const uint32_t capacity = kHitBufferSize - 1;
    int count;
    if (generation == BSW_GENERATION_THIRD)
        count = m_pDornik->GetSmartSearchListEx(&from, &to, request.nChannel, static_cast<int>(request.dwSensitivity),
                                                static_cast<int>(request.dwVideoStandard), area, areaSize,
                                                m_pHits.get(), capacity, static_cast<int>(request.dwDirectionMask));
    else
        count = m_pFennick->GetSmartSearchList(&from, &to, request.nChannel, static_cast<int>(request.dwSensitivity),
                                               static_cast<int>(request.dwVideoStandard), area, areaSize, m_pHits.get(),
                                               capacity);
    if (!tab) return;
    if (count == 0) {
        // A minute without motion is no end of the search: the tab goes on
        // to its next step and ends at the end of its range.
        if (tab->IsRunning()) tab->PostSearchNext();
        return;
    }
    // A negative count adds no hits, but the tab still goes on to its next step below.
    if (count > 0) {
        uint32_t times[kHitBufferSize / 4];
        std::memcpy(times, m_pHits.get(), static_cast<size_t>(count) * 4);
        tab->AppendHits(times, static_cast<size_t>(count));
    }
    tab->PostSearchNext();
}

void CBSWorker::DecodeSmartFrame(const uint8_t* buffer, uint32_t capacity, int last) {
    media::tagFrameHeader head;
    std::memcpy(&head, buffer, sizeof head);
    // The head counts the 24-byte prefix; the payload follows the 36-byte block.
    if (head.length <= media::FRAME_MIN_LENGTH || head.length > kMaxFrameLength || head.kind == 0 ||
        (head.codec != 5 && head.codec != 6))
        return;
    IBswSmartTab* tab = SmartTab();
    const uint8_t* payload = buffer + media::FRAME_PAYLOAD_OFFSET;
    // The length test above keeps the subtraction from wrapping. With the 24-byte prefix a
    // head.length of 5024 gives 5000 payload bytes, and the result is capped at what the buffer
    // holds behind the payload offset.
    const uint32_t length =
        std::min(head.length - media::FRAME_MIN_LENGTH, capacity - static_cast<uint32_t>(media::FRAME_PAYLOAD_OFFSET));
    uint8_t* picture = m_pPictures[m_nPicture].get();
    int32_t width = 0, height = 0;
    const int decoded = m_pDecoder->Decode(head.camera + 1u, picture, kPictureSize, &width, &height, payload,
                                           static_cast<int32_t>(length), FALSE)
                            ? 1
                            : 0;
    // The last frame is reported at 60 past the tab's search end instead of at its own time: an
    // end of 1000 gives 1060.
    const uint32_t time = last && tab ? tab->GetSearchEnd() + 60 : head.time;
    // The tab also gets frames that failed to decode; the last argument tells them apart.
    if (tab) tab->OnSmartFrame(picture, time, width, height, payload, static_cast<int>(length), decoded);
    // Two pictures take turns, so the one just handed over stays untouched while the next frame is
    // decoded.
    m_nPicture ^= 1;
}

// ---- frames and audio ----

int CBSWorker::PostData(win::UINT mode, const tagBswDataRequest& request) {
    auto copy = std::make_unique<tagBswDataRequest>(request);
    if (!PostThreadMessage(WM_BSW_GET_DATA, mode, reinterpret_cast<win::LPARAM>(copy.get()))) return 0;
    // From here the message owns the copy. After a failed post the unique_ptr still owns it and
    // frees it.
    copy.release();
    return 1;
}

int CBSWorker::SendRequestAndWait(int mode, uint32_t position, uint32_t channelMask, int allChannels, int requestMode,
                                  int audioChannel) {
    uint32_t serial = m_nextSerial.fetch_add(1) + 1;
    // 0 means that nobody waits, so it is no valid serial: after 0xFFFFFFFF the sum wraps to 0 and
    // the second step gives 1.
    if (serial == 0) serial = m_nextSerial.fetch_add(1) + 1;
    const tagBswDataRequest request{position, channelMask, allChannels, requestMode, audioChannel, 1, serial};
    // The reset and the serial must come before the post. The worker may answer at once, and a
    // later reset would wipe that answer out, so the caller would wait the full kWaitMs.
    win::ResetEvent(m_hAnswered);
    m_busySerial.store(serial);
    m_waitStart.store(win::ClockGetTickCount());
    if (!PostData(static_cast<win::UINT>(mode), request)) {
        m_busySerial.store(0);
        return 0;
    }
    const bool answered = win::ClockPumpWaitFor([this] { return IsSet(m_hAnswered); }, kWaitMs) != 0;
    uint32_t expected = serial;
    // After a timeout the serial is withdrawn, so a late answer finds no match in ClearBusy. After
    // an answer it is already 0 and nothing changes.
    m_busySerial.compare_exchange_strong(expected, 0);
    return answered ? 1 : 0;
}

int CBSWorker::PostRequest(uint32_t position, uint32_t channelMask, int allChannels, int requestMode, int audioChannel,
                           int frameCount) {
    // The final 0 is the serial: nobody waits, and OnGetData drops read errors unless audio sync
    // is on.
    const tagBswDataRequest request{position, channelMask, allChannels, requestMode, audioChannel, frameCount, 0};
    PostData(1, request);
    return 1;
}

void CBSWorker::ClearBusy(uint32_t serial) {
    if (serial == 0) return;
    uint32_t expected = serial;
    // The exchange succeeds only for the serial now waiting, and once. With 8 waiting, a late
    // ClearBusy(7) changes nothing and wakes nobody.
    if (m_busySerial.compare_exchange_strong(expected, 0)) win::SetEvent(m_hAnswered);
}

void CBSWorker::OnGetData(uint32_t mode, const tagBswDataRequest& request) {
    const tagBswDataRequest r = request;
    // Whatever way the handler ends, a waiting caller is answered.
    struct Answer {
        CBSWorker& self;
        uint32_t serial;
        // After an explicit ClearBusy further down the serial is gone and this call does nothing.
        ~Answer() { self.ClearBusy(serial); }
    } answer{*this, r.dwWaitSerial};
    if (r.nFrameCount < 1) return;
    IPanelHost* host = m_ports.host;
    IPlaybackPort* port = host ? host->GetPlaybackPort() : nullptr;
    if (!port) return;
    const int site = m_owner.GetSiteStore().GetBackupSiteIndex();
    uint8_t* frame = m_pFrame.get();
    for (int i = 0; i < r.nFrameCount; ++i) {
        int32_t position = static_cast<int32_t>(ToReaderTime(r.dwPosition));
        std::memset(frame, 0, media::FRAME_MIN_LENGTH);
        // Tested in each round, so stopping the engine ends a request for many frames at the next
        // one.
        if (host->GetEngineState() == 0) return;
        host->AddPendingFrame();
        media::tagFrameHeader head{};
        const int result = WithReader([&](auto& reader) {
            return reader.GetData(mode, &position, static_cast<int>(r.dwChannelMask), r.nAllChannels, r.nRequestMode,
                                  r.nAudioChannel, reinterpret_cast<uint8_t*>(&head), sizeof head, frame,
                                  kFrameBufferSize);
        });
        // -3 is treated apart from the errors: the timing is reset and the view gets the head's
        // time, with no message.
        if (result == -3) {
            port->ResetTiming(1);
            PostToView(WM_PLAYBACK_TIME, head.time, 0);
            return;
        }
        const bool sync = port->IsAudioSync() != 0;
        // An error under audio sync ends the playback. Without sync it is reported only if the
        // caller of this very request still waits; one that has timed out has withdrawn its serial
        // and counts as a posted read.
        if (result != 0) {
            if (sync) {
                port->ClearPendingRequests();
                port->SetAudioSync(0);
            } else if (r.dwWaitSerial == 0 || m_busySerial.load() != r.dwWaitSerial) {
                return;  // a posted read: its errors are dropped
            }
            port->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 0);
            ClearBusy(r.dwWaitSerial);
            PostToView(WM_SHOW_RESULT, static_cast<win::WPARAM>(result), 0);
            if (sync) port->Stop(0);
            return;
        }
        if (head.kind == 0) continue;
        // The prefix holds little-endian 32-bit values: the stamp at 0 and 4, the width at 12 and
        // the height at 16.
        media::tagFrameStamp stamp{win::LoadLE32(frame), win::LoadLE32(frame + 4)};
        const uint32_t width = win::LoadLE32(frame + 12);
        const uint32_t height = win::LoadLE32(frame + 16);
        const uint32_t resolution = media::GetResolutionCode(static_cast<int>(width), static_cast<int>(height));
        int key;
        if (head.codec == 2 || head.codec == 4) key = 0;
        else if (head.codec >= 5 && head.codec <= 8) key = 1;
        else {
            port->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
            return;
        }
        // A frame whose size code has neither of the two low bits set is not decoded; the port
        // gets an empty stamp and the request ends.
        if ((resolution & 3) == 0) {
            port->OnFrameStamp(head.camera, media::tagFrameStamp{}, 0, 0, key, 1);
            return;
        }
        port->OnFrameStamp(head.camera, stamp, (resolution & 2) ? 1 : 0, 1, key, 1);
        // The caller is answered once the port has the stamp; queueing or decoding the frame
        // follows without it waiting.
        ClearBusy(r.dwWaitSerial);
        const int tile = host->TileForFrame(head);
        if (tile < 0) return;
        const media::tagFrameInfo info{{0, width, height, 0}};
        uint8_t* payload = frame + media::FRAME_MIN_LENGTH;
        if (head.length > kMaxFrameLength) return;
        // Under audio sync the frame goes into the port's queue; otherwise, or while the pending
        // count is negative, it is decoded to its tile at once.
        if (sync && port->GetPendingRequests() >= 0) {
            port->PushVideo(site, head, info, stamp, head.codec == 2 || head.codec == 4 ? 0 : 1, 0, payload);
            OnFrameQueued(stamp, 0);
        } else if (!host->DecodeFrame(head, info, payload, tile)) {
            return;
        }
        // The audio is fetched by a message of its own, so it is read after this request has
        // ended.
        if (r.nAudioChannel != -1 && WithReader([](auto& reader) { return reader.CheckAudioData(); }) == 1)
            PostThreadMessage(WM_BSW_GET_AUDIO, static_cast<win::WPARAM>(r.nAudioChannel), 0);
    }
}

void CBSWorker::OnFrameQueued(const media::tagFrameStamp& stamp, int flag) {
    IPlaybackPort* port = m_ports.host ? m_ports.host->GetPlaybackPort() : nullptr;
    // Before playout has started, each queued frame either starts it, when the port reports enough
    // backlog, or asks the host for another frame. Once it runs, nothing is done here.
    if (flag != 0 || !port || port->GetPlayoutState() != 0) return;
    if (port->IsPlayoutBacklogged(stamp)) port->StartPlayout();
    else m_ports.host->SendBackupPlayRequest(1);
}

void CBSWorker::OnGetAudio(int channel) {
    IPanelHost* host = m_ports.host;
    IPlaybackPort* port = host ? host->GetPlaybackPort() : nullptr;
    const int queued = WithReader([](auto& reader) { return reader.GetAudioQueueSize(); });
    uint8_t* audio = m_pAudio.get();
    CSiteInfo& store = m_owner.GetSiteStore();
    for (int i = 0; i < queued; ++i) {
        media::tagFrameHeader head{};
        std::memset(audio, 0, media::FRAME_MIN_LENGTH);
        const int got = WithReader([&](auto& reader) {
            return reader.GetAudioData(channel, reinterpret_cast<uint8_t*>(&head), sizeof head, audio,
                                       kAudioBufferSize);
        });
        // The lower bound keeps the size below from wrapping: with a 24-byte prefix a length of
        // 824 leaves 800 bytes of samples. A packet that fails the test ends the whole run.
        if (got == 0 || head.length == 0 || head.length > kMaxAudioLength || head.length < media::FRAME_MIN_LENGTH)
            return;
        const media::tagFrameStamp stamp{win::LoadLE32(audio), win::LoadLE32(audio + 4)};
        const media::tagFrameInfo format{{0, win::LoadLE32(audio + 12), win::LoadLE32(audio + 16), 0}};
        const uint8_t* samples = audio + media::FRAME_MIN_LENGTH;
        const uint32_t size = head.length - media::FRAME_MIN_LENGTH;
        int32_t play[4] = {};
        store.GetPlaybackAudio(play);
        // The packet has been read already, so skipping it lets the loop go on through the queue
        // instead of leaving old audio for later.
        if (!host || play[0] == 0) continue;
        // Taken for each packet and released in between, so other users of the lock get their turn
        // during a long queue.
        std::lock_guard<std::mutex> hold(m_owner.GetReceiveLock());
        if (port && port->IsAudioSync())
            port->PushAudio(store.GetBackupSiteIndex(), head, format, stamp, size, samples, 0);
        else host->PlayAudio(static_cast<int>(size), samples, head.codec, stamp, format);
    }
}

}  // namespace orvik
