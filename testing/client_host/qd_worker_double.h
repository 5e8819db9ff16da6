#pragma once
// A QD worker for tests: records every request (message and data bytes),
// message and direct call, takes requests at once (done flag 1) unless held,
// keeps a scripted state word and readiness, and can let WM_QUIT pass a
// number of times before it ends.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/net/qd_worker_port.h"
#include "testing/client_host/call_recorder.h"

namespace clienthost {

class CRecordingQdWorker : public orvik::CQDWorkerBase, public CCallRecorder {
public:
    // gone: counted up when the worker is deleted (null: not counted).
    explicit CRecordingQdWorker(std::atomic<int>* gone = nullptr) : m_pGone(gone) {}
    ~CRecordingQdWorker() override;

    struct Request {
        win::UINT message;
        std::vector<uint8_t> data;
    };

    int Run() override;
    void OnRequest(win::UINT msg, orvik::QD_REQUEST& request) override;
    void OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    int IsReady() override { return m_bReady.load(); }
    void SetEvent() override { Note("SetEvent"); }
    void StoreMonthInfo(const uint8_t* data) override;
    void StoreMinuteTable(const uint8_t* data) override;
    void StopWatchdog() override { Note("StopWatchdog"); }
    void ResetWatchdogCount() override { Note("ResetWatchdogCount"); }
    void OnLogDays(int count, const char* text) override;
    int GetSetupBlock(void* out) override;
    int PutSetupBlock(const void* in) override;
    int GetPtzRepeatInterval(int camera) override;
    // Bits 0-3 are exclusive, as in the real worker.
    void SetWorkerState(uint32_t bits, int on) override;
    uint32_t GetWorkerState() override { return m_state.load(); }
    int GetParserType() override { return m_nParserType.load(); }
    uint32_t GetLogDayFlags() override { return m_dayFlags.load(); }
    void SetMode(int mode) override;
    void StepMonth(int year, int month, int wait) override;
    void Seek(const win::SYSTEMTIME& position, int duplicateIndex, int force) override;

    // ---- scripting ----
    std::atomic<int> m_bReady{1};
    std::atomic<uint32_t> m_state{0};
    std::atomic<int> m_nParserType{-1};
    std::atomic<uint32_t> m_dayFlags{0};
    // WM_QUIT messages that go unheeded before the thread ends.
    std::atomic<int> m_nIgnoreQuits{0};
    // While held, the thread waits before taking the next request.
    void Hold(bool hold);

    std::vector<Request> Requests();
    std::vector<Request> RequestsOf(win::UINT message);
    // Waits (real time) for that many requests or recorded calls.
    bool WaitForRequests(size_t count, unsigned realMs = 10000);
    bool WaitForCall(const std::string& prefix, unsigned realMs = 10000);

private:
    // Records the call and wakes the waiters.
    int Note(const std::string& name, const std::string& args = {});

    std::atomic<int>* m_pGone;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    bool m_bHeld = false;
    uint8_t m_setup[23092] = {};
};

}  // namespace clienthost
