/*
 * Writes the engine's outgoing calls down through Record and hands the result back wherever the
 * port returns one. The three waiting sends all go through Wait, which raises the waiting flag,
 * records, may hold, runs the test's recorder callback and lowers the flag again.
 * SendPlay343NoWait bypasses that path and adds to the shared pending count instead. Callbacks,
 * the play table and the kept lists sit under each object's own mutex, while the flags that other
 * threads poll are atomics.
 */
#include "testing/client_host/playback_doubles.h"

#include <string>
#include <cstdio>
#include <thread>

#include "orvik/core/frame_flags.h"
#include "platform/win/clock.h"

namespace clienthost {

namespace {

// Upper-case digits without prefix or padding: 255 gives "FF" and 0 gives "0". A 32-bit value
// needs at most eight digits, so the buffer cannot truncate it.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

}  // namespace

// ---- transport ----

int CRecordingPlaybackTransport::StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode) {
    // The mask goes through Hex, so an expected text for mask 0x1F has to spell it 1F.
    return Record("StartPlayback", JoinArgs({site, time}) + " " + Hex(cameraMask) + " " + JoinArgs({speed, mode}));
}

int CRecordingPlaybackTransport::GetDuplicateCount(int site, int hour, int minute) {
    return Record("GetDuplicateCount", JoinArgs({site, hour, minute}));
}

void CRecordingPlaybackTransport::SelectDuplicate(int site, int choice) {
    Record("SelectDuplicate", JoinArgs({site, choice}));
}

// An empty function switches the callback step off. A Wait that has already taken its copy still
// runs the earlier callback.
void CRecordingPlaybackTransport::SetRecorder(std::function<void(int)> recorder) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_recorder = std::move(recorder);
}

// One-shot: the next call to Wait consumes it, whichever code that call carries. SendPlay343NoWait
// leaves it armed.
void CRecordingPlaybackTransport::HoldNextRequest() { m_bHoldNext.store(true); }
// Ends a hold without leaving a record, unlike ClearPlaybackWait. Called before the request has
// started it has no effect, because Wait raises the flag again.
void CRecordingPlaybackTransport::Release() { m_bWaiting.store(false); }
void CRecordingPlaybackTransport::ClearPlaybackWait() {
    Record("ClearPlaybackWait");
    m_bWaiting.store(false);
}

// Builds the recorded name from the code, so 343 becomes "SendPlay343"; a scripted result must be
// filed under that name.
int CRecordingPlaybackTransport::Wait(int code, const std::string& args) {
    const std::string name = "SendPlay" + std::to_string(code);
    // Raised before the call is recorded: a test thread that sees the record and then calls
    // Release would otherwise have its release overwritten here.
    m_bWaiting.store(true);
    // The result is taken before the hold and does not steer what follows; the callback runs for a
    // failing result too.
    const int result = Record(name, args);
    // The exchange reads and disarms in one step, so a single request is held. The loop sleeps at
    // least 1 ms up to 10000 times, about ten seconds or more; after a timeout the flag is still
    // up and the callback runs.
    if (m_bHoldNext.exchange(false)) {
        // Waits (real time, bounded) until the engine or the test ends the wait.
        for (int i = 0; i < 10000 && m_bWaiting.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::function<void(int)> recorder;
    {
        // Copied under the lock but called outside it, so the callback may itself call SetRecorder
        // without a deadlock.
        std::lock_guard<std::mutex> g(m_mutex);
        recorder = m_recorder;
    }
    // A lowered flag means the wait was ended during the hold, and a request that was given up
    // delivers no frames.
    if (recorder && m_bWaiting.load()) recorder(code);
    m_bWaiting.store(false);
    return result;
}

int CRecordingPlaybackTransport::SendPlay331(int site, uint32_t time, uint32_t mask, uint32_t allChannels) {
    return Wait(331, JoinArgs({site, time}) + " " + Hex(mask) + " " + std::to_string(allChannels));
}

int CRecordingPlaybackTransport::SendPlay343(int site, uint32_t time, uint32_t mask, uint32_t requestMode,
                                             uint32_t audioSite) {
    // The cast turns an audioSite of 0xFFFFFFFF into -1 before it is joined.
    return Wait(343, JoinArgs({site, time}) + " " + Hex(mask) + " " + JoinArgs({requestMode, int32_t(audioSite)}));
}

int CRecordingPlaybackTransport::SendPlay344(int site, uint32_t time, uint32_t mask, uint32_t requestMode) {
    return Wait(344, JoinArgs({site, time}) + " " + Hex(mask) + " " + std::to_string(requestMode));
}

int CRecordingPlaybackTransport::SendPlay343NoWait(int site, uint32_t time, uint32_t mask, uint32_t requestMode,
                                                   uint32_t audioSite, int count) {
    // Recorded directly rather than through Wait, so IsPlaybackWaiting stays as it was and no
    // callback runs.
    const int result = Record("SendPlay343NoWait", JoinArgs({site, time}) + " " + Hex(mask) + " " +
                                                       JoinArgs({requestMode, int32_t(audioSite), count}));
    // Only a result of 1 counts as sent: with count 3 the pending number grows by 3, while a
    // scripted 0 leaves it alone. Without flags nothing is counted.
    if (m_pFlags && result == 1) m_pFlags->m_nPendingPlayRequests.fetch_add(count);
    return result;
}

// ---- host ----

CRecordingPlaybackHost::CRecordingPlaybackHost() : m_table(TILE_COUNT) {}

void CRecordingPlaybackHost::SetPaneFrameTime(const win::SYSTEMTIME& time) {
    {
        // The scope ends before Record, so this mutex is not held while the call is recorded.
        std::lock_guard<std::mutex> g(m_mutex);
        m_frameTimes.push_back(time);
    }
    // The text carries the time of day alone; a test that needs the date or milliseconds reads
    // FrameTimes.
    Record("SetPaneFrameTime", JoinArgs({time.wHour, time.wMinute, time.wSecond}));
}

void CRecordingPlaybackHost::SetPaneBusy(bool busy, bool send) { Record("SetPaneBusy", JoinArgs({busy, send})); }

// Keeps the key and drops the default text. The key must not be null, since a std::string is built
// from it.
void CRecordingPlaybackHost::ShowMessage(const char* key, const char16_t*) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_messages.push_back(key);
    }
    Record("ShowMessage", key);
}

void CRecordingPlaybackHost::SetSearchDate(const win::SYSTEMTIME& date) {
    Record("SetSearchDate", JoinArgs({date.wYear, date.wMonth, date.wDay}));
}

void CRecordingPlaybackHost::PostViewResult(int code, int kind) { Record("PostViewResult", JoinArgs({code, kind})); }

void CRecordingPlaybackHost::CopyPlayTable(orvik::CHANNEL_PLAY_INFO* out) {
    std::lock_guard<std::mutex> g(m_mutex);
    // The caller's array needs room for TILE_COUNT entries. The lock keeps a concurrent SetMinutes
    // from being copied half done.
    std::copy(m_table.begin(), m_table.end(), out);
}

void CRecordingPlaybackHost::SetMinutes(int tile, int fromMinute, int toMinute, uint8_t flag) {
    std::lock_guard<std::mutex> g(m_mutex);
    // A tile outside the table throws std::out_of_range; a negative one becomes a huge index
    // through the cast and throws as well.
    orvik::CHANNEL_PLAY_INFO& info = m_table.at(static_cast<size_t>(tile));
    // Both ends are included: 60 to 62 marks three minutes. The upper end is clipped to the table,
    // the lower is not, so fromMinute must be 0 or more.
    for (int m = fromMinute; m <= toMinute && m < orvik::PLAY_MINUTE_SLOTS; ++m)
        orvik::SetPlayMinuteFlags(info, m, flag);
    // Set even when the range is empty, for example from 5 to 4, which gives a tile that has data
    // but no newly marked minute.
    info.hasData = 1;
}

std::vector<std::string> CRecordingPlaybackHost::Messages() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_messages;
}

std::vector<win::SYSTEMTIME> CRecordingPlaybackHost::FrameTimes() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frameTimes;
}

// ---- backup worker ----

int CRecordingBackupRequests::SendRequestAndWait(int kind, uint32_t time, uint32_t mask, int allChannels,
                                                 int requestMode, int audioSite) {
    const int result = Record("SendRequestAndWait", JoinArgs({kind, time}) + " " + Hex(mask) + " " +
                                                        JoinArgs({allChannels, requestMode, audioSite}));
    std::function<void(int)> worker;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        worker = m_worker;
    }
    // Runs on the calling thread before the answer is returned, so whatever the worker delivers is
    // in place when the caller goes on. It is called with the lock released.
    if (worker) worker(kind);
    return result;
}

int CRecordingBackupRequests::PostRequest(uint32_t time, uint32_t mask, int allChannels, int requestMode, int audioSite,
                                          int level) {
    // Does not run the worker: a posted request is recorded and answered at once.
    return Record("PostRequest", std::to_string(time) + " " + Hex(mask) + " " +
                                     JoinArgs({allChannels, requestMode, audioSite, level}));
}

void CRecordingBackupRequests::SetWorker(std::function<void(int)> worker) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_worker = std::move(worker);
}

}  // namespace clienthost
