/*
 * Runs a worker thread's message loop and keeps what reaches it for a test to inspect. Requests
 * are copied into m_requests and finished at once, while other calls go through Note into the call
 * recorder. m_lock guards the requests, the hold flag and the setup block, and m_changed wakes
 * both a held request and the waiting test. The state word is atomic and is read without the lock.
 */
#include "testing/client_host/qd_worker_double.h"

#include <chrono>
#include <cstring>

#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"

namespace clienthost {

CRecordingQdWorker::~CRecordingQdWorker() {
    // The counter lives outside the worker, so a test can still read it once the object is gone.
    if (m_pGone) m_pGone->fetch_add(1);
}

int CRecordingQdWorker::Run() {
    win::MSG msg;
    for (;;) {
        // GetMessage gives 0 for WM_QUIT, a negative value on failure and a positive one for other
        // messages, hence the three cases.
        const win::BOOL got = win::GetMessage(&msg, 0, 0, 0);
        if (got == 0) {
            // With m_nIgnoreQuits at 2, the first two quits are recorded as "IgnoredQuit" and the
            // third leaves the loop.
            if (m_nIgnoreQuits.load() > 0) {
                m_nIgnoreQuits.fetch_sub(1);
                Note("IgnoredQuit");
                continue;
            }
            break;
        }
        // After a failure msg holds no message to dispatch.
        if (got < 0) continue;
        if (!PreTranslateMessage(&msg)) win::DispatchMessage(&msg);
    }
    return ExitInstance();
}

int CRecordingQdWorker::Note(const std::string& name, const std::string& args) {
    // Recorded before the waiters are woken, so that a woken WaitForCall can find the call.
    const int result = Record(name, args);
    std::lock_guard<std::mutex> g(m_lock);
    m_changed.notify_all();
    return result;
}

void CRecordingQdWorker::Hold(bool hold) {
    std::lock_guard<std::mutex> g(m_lock);
    m_bHeld = hold;
    m_changed.notify_all();
}

void CRecordingQdWorker::OnRequest(win::UINT msg, orvik::QD_REQUEST& request) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait gives up m_lock while held, which lets Hold(false) get in to release it.
    m_changed.wait(lock, [&] { return !m_bHeld; });
    // Bytes are copied and stored before Finish. Nothing of the request is read afterwards, and
    // whoever Finish releases will find it in the list.
    m_requests.push_back({msg, std::vector<uint8_t>(request.pData, request.pData + request.dwSize)});
    request.Finish(orvik::QD_REQUEST_TAKEN);
    m_changed.notify_all();
}

void CRecordingQdWorker::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    Note("Message", JoinArgs({(long long)msg, (long long)wParam, (long long)lParam}));
}

void CRecordingQdWorker::StoreMonthInfo(const uint8_t* data) {
    Note("StoreMonthInfo", data ? std::to_string(data[0]) : "null");
}

void CRecordingQdWorker::StoreMinuteTable(const uint8_t* data) {
    Note("StoreMinuteTable", data ? std::to_string(data[0]) : "null");
}

void CRecordingQdWorker::OnLogDays(int count, const char* text) {
    Note("OnLogDays", std::to_string(count) + " " + text);
}

int CRecordingQdWorker::GetSetupBlock(void* out) {
    std::lock_guard<std::mutex> g(m_lock);
    // Copies the full 23092 bytes, so `out` must have room for them. Before a first PutSetupBlock
    // they are zeros.
    std::memcpy(out, m_setup, sizeof m_setup);
    return 1;
}

int CRecordingQdWorker::PutSetupBlock(const void* in) {
    std::lock_guard<std::mutex> g(m_lock);
    std::memcpy(m_setup, in, sizeof m_setup);
    return 1;
}

int CRecordingQdWorker::GetPtzRepeatInterval(int camera) { return Note("GetPtzRepeatInterval", JoinArgs({camera})); }

void CRecordingQdWorker::SetWorkerState(uint32_t bits, int on) {
    Note("SetWorkerState", JoinArgs({bits, on}));
    uint32_t state = m_state.load();
    if (!on) {
        state &= ~bits;
    } else {
        // Setting a mode bit first drops everything outside the kept bits, so two modes can't stay
        // set together. Clearing takes away just the named bits.
        if (bits & orvik::QD_STATE_MODE_BITS) state &= orvik::QD_STATE_KEPT_BITS;
        state |= bits;
    }
    m_state.store(state);
}

void CRecordingQdWorker::SetMode(int mode) {
    Note("SetMode", JoinArgs({mode}));
    // The mode is merged in as bits; mode 0 leaves the kept bits alone.
    m_state.store((m_state.load() & orvik::QD_STATE_KEPT_BITS) | uint32_t(mode));
}

void CRecordingQdWorker::StepMonth(int year, int month, int wait) { Note("StepMonth", JoinArgs({year, month, wait})); }

void CRecordingQdWorker::Seek(const win::SYSTEMTIME& p, int duplicateIndex, int force) {
    Note("Seek", JoinArgs({p.wYear, p.wMonth, p.wDay, p.wHour, p.wMinute, p.wSecond, duplicateIndex, force}));
}

std::vector<CRecordingQdWorker::Request> CRecordingQdWorker::Requests() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests;
}

std::vector<CRecordingQdWorker::Request> CRecordingQdWorker::RequestsOf(win::UINT message) {
    std::vector<Request> out;
    // Requests() returns a copy, so moving out of it leaves the stored requests intact.
    for (Request& r : Requests())
        if (r.message == message) out.push_back(std::move(r));
    return out;
}

bool CRecordingQdWorker::WaitForRequests(size_t count, unsigned realMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Counts all requests since construction, not since this call. False means the time ran out
    // first.
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return m_requests.size() >= count; });
}

bool CRecordingQdWorker::WaitForCall(const std::string& prefix, unsigned realMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] {
        lock.unlock();
        const bool called = Called(prefix);
        lock.lock();
        return called;
    });
}

}  // namespace clienthost
