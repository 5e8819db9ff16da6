#pragma once
// Every wish to connect a site becomes a CONNECT_JOB in the queue; one
// worker thread takes the jobs one at a time, in kind order (manual, then
// automatic, then reconnect), and logs in through the facade. A reconnect
// job is first tried a minute after it was queued and then every minute
// until it succeeds, the site's address or port changes, or another job
// connects the site. Each site has at most one job: a new job of a lower
// kind replaces the queued one, any other is dropped.
//
// Every pause and sleep of the worker runs on the replaceable clock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/win/worker_thread.h"

namespace orvik {

class CSiteInfo;
class CFrameFlags;
class CConnectionQueue;

enum : uint32_t { JOB_MANUAL = 0, JOB_AUTOMATIC = 1, JOB_RECONNECT = 2 };

// What the worker needs of the recorder-control facade.
class IConnectionFacade {
public:
    // Logs in to the site's recorder with the job's user and password; 1 when logged in.
    virtual int Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) = 0;
    // Reason 0: no reconnection follows; 1 or 3 (a lost link) queue one.
    // 1, or 0 when the user chose to keep the site.
    virtual int DisconnectSite(int site, int reason) = 0;
    // Treats the links that have gone silent as lost; the worker calls it
    // once a step.
    virtual void SuperviseLinks() {}

protected:
    ~IConnectionFacade() = default;
};

// One queued connection; in memory only. The password copy is wiped when
// the job goes.
struct CONNECT_JOB {
    char szAddress[64];  // ANSI, the site's address when the job was made
    char szPort[6];      // the site's port text
    char szLoginUserID[32];
    char szLoginPassword[32];
    uint32_t dwProtocol;  // GetProtocol of the site when added (0 in a re-queued copy)
    int32_t nSite;
    uint32_t dwKind;         // JOB_MANUAL, JOB_AUTOMATIC or JOB_RECONNECT
    uint32_t dwLastAttempt;  // tick of the last reconnect attempt, 0 = none yet

    CONNECT_JOB();
    CONNECT_JOB(const CONNECT_JOB& other);
    CONNECT_JOB& operator=(const CONNECT_JOB& other);
    ~CONNECT_JOB();
};

// The worker thread: one step of the queue and one look at the links every
// 100 ms of the clock until the queue's stop flag is set.
class CConnectionWorker : public win::CWorkerThread {
public:
    explicit CConnectionWorker(CConnectionQueue* owner) : m_pOwner(owner) {}
    int Run() override;

    CConnectionQueue* m_pOwner;
};

class CConnectionQueue {
public:
    static constexpr win::DWORD kReconnectPeriodMs = 60000;
    static constexpr int kManualConnectTimeout = 10;  // seconds
    static constexpr int kOtherConnectTimeout = 3;

    // Starts the worker.
    CConnectionQueue(CSiteInfo& store, CFrameFlags& frameFlags, IConnectionFacade& facade);
    // Stops and joins the worker before the jobs go.
    ~CConnectionQueue();
    CConnectionQueue(const CConnectionQueue&) = delete;
    CConnectionQueue& operator=(const CConnectionQueue&) = delete;

    // start 1: runs the worker when none runs; 0: stops it and waits,
    // pumping the caller's messages, until it has ended.
    void StartWorker(int start);
    bool IsWorkerRunning() const;

    // A site outside 0..299 or without record gets no job.
    void AddJob(int site, uint32_t kind);
    void RemoveJob(int site);
    // Takes the site's reconnect job out and appends a fresh copy of the
    // site's current record with this kind and tick.
    void RequeueJob(int site, uint32_t kind, uint32_t tick);
    // The first job of the lowest kind; 1 when one was found.
    int PeekNextJob(CONNECT_JOB* out) const;
    int CountJobs(uint32_t kind) const;
    // The kind of the site's job, -1 when none.
    int GetJobKind(int site) const;
    // 1 while a manual job was added and not all manual jobs are done.
    int HasManualJob() const { return m_bManualJob.load(); }
    // 1 when the site is 0..299, has a record and still has this address and port.
    int MatchSiteAddress(std::string_view address, std::string_view port, int site) const;

    // One step of the worker.
    void ProcessNextJob();
    // The facade's look at the links, between steps.
    void SuperviseLinks() { m_facade.SuperviseLinks(); }

    bool IsStopping() const { return m_nStop.load() == 1; }

private:
    bool MakeJob(int site, uint32_t kind, uint32_t tick, CONNECT_JOB* job) const;
    // Sleeps on the clock unless the queue stops meanwhile.
    void Pause(win::DWORD milliseconds);
    int LoginJob(const CONNECT_JOB& job, int connectTimeoutSeconds);
    // Removes the site's job of that kind only: a job that replaced the one
    // being run while it logged in stays.
    void EraseJob(int site, uint32_t kind);
    // The automatic connection ends with its last job, however that job
    // went: run, dropped or replaced. Tells the main frame then.
    void EndAutomaticWhenLast();

    CSiteInfo& m_store;
    CFrameFlags& m_frameFlags;
    IConnectionFacade& m_facade;

    std::unique_ptr<CConnectionWorker> m_pWorker;
    std::atomic<uint32_t> m_nStop{1};
    std::atomic<int> m_bManualJob{0};
    mutable std::mutex m_lock;
    std::vector<CONNECT_JOB> m_jobs;
};

}  // namespace orvik
