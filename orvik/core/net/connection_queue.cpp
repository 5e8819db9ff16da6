/*
 * Holds the list of sites waiting for a login and drives it from a worker thread. A job is a
 * snapshot of a site's record. ProcessNextJob works on a copy of it while the entry stays listed,
 * so other threads can replace or remove the entry during a login. For that reason each outcome
 * looks the entry up again before erasing or re-queuing it. The job lock guards the list and the
 * store's table lock guards the site records. The two are taken one after the other, not nested,
 * and the queue holds neither while it logs in.
 */
#include "orvik/core/net/connection_queue.h"

#include <algorithm>
#include <cstring>

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"
#include "platform/win/message_target.h"
#include "platform/win/secret_store.h"
#include "platform/win/tick_math.h"

namespace orvik {

namespace {

// The blocked and idle pauses come on top of this step pause, so with an empty queue a new job can
// wait about 600 ms before it is seen.
constexpr win::DWORD kStepPauseMs = 100;
constexpr win::DWORD kBlockedPauseMs = 200;
constexpr win::DWORD kIdlePauseMs = 500;

// The length is bounded by the array, so a field filled to its last byte without a terminator is
// still read correctly. The view points into the field and must not outlive it.
std::string_view FieldView(const char* field, size_t size) { return {field, strnlen(field, size)}; }

}  // namespace

// ---- CONNECT_JOB ----

CONNECT_JOB::CONNECT_JOB() { std::memset(this, 0, sizeof *this); }
// Copying raw bytes, like the memset above, holds only while every member is plain data; a
// std::string member would break it.
CONNECT_JOB::CONNECT_JOB(const CONNECT_JOB& other) { std::memcpy(this, &other, sizeof *this); }
CONNECT_JOB& CONNECT_JOB::operator=(const CONNECT_JOB& other) {
    if (this != &other) std::memmove(this, &other, sizeof *this);
    return *this;
}
// Declaring the copy operations leaves the type without an implicit move, so a growing or
// shrinking vector copies its elements and destroys the old ones here, password included.
CONNECT_JOB::~CONNECT_JOB() { win::WipeMemory(this, sizeof *this); }

// ---- worker ----

int CConnectionWorker::Run() {
    while (!m_pOwner->IsStopping()) {
        m_pOwner->ProcessNextJob();
        // A login can take seconds, so the stop flag is read again before the links are looked at.
        if (!m_pOwner->IsStopping()) m_pOwner->SuperviseLinks();
        win::ClockPumpWaitFor([this] { return m_pOwner->IsStopping(); }, kStepPauseMs);
    }
    return 0;
}

// ---- queue ----

CConnectionQueue::CConnectionQueue(CSiteInfo& store, CFrameFlags& frameFlags, IConnectionFacade& facade)
    : m_store(store), m_frameFlags(frameFlags), m_facade(facade) {
    StartWorker(1);
}

CConnectionQueue::~CConnectionQueue() {
    StartWorker(0);  // the worker reads the jobs: it ends before they go
    std::lock_guard<std::mutex> g(m_lock);
    m_jobs.clear();
}

bool CConnectionQueue::IsWorkerRunning() const { return m_pWorker && m_pWorker->IsStillActive(); }

// Must not be called with 0 from the worker itself, which would then wait for its own end.
void CConnectionQueue::StartWorker(int start) {
    if (start) {
        if (IsWorkerRunning()) return;
        m_pWorker.reset();
        // Cleared before the thread is resumed, or Run would see the stop flag and leave at once.
        m_nStop.store(0);
        m_pWorker = std::make_unique<CConnectionWorker>(this);
        if (!m_pWorker->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_NORMAL)) {
            m_pWorker.reset();
            // Without a thread the queue counts as stopped; jobs can still be added and wait for a
            // later successful start.
            m_nStop.store(1);
            return;
        }
        m_pWorker->ResumeThread();
        return;
    }
    m_nStop.store(1);
    if (!m_pWorker) return;
    // Pumping messages lets a worker that is waiting on this thread finish its step; a plain join
    // could then block both.
    win::ClockPumpWaitFor([this] { return !m_pWorker->IsStillActive(); }, win::INFINITE, 10);
    m_pWorker->Join(win::INFINITE);
    m_pWorker.reset();
}

// Returns false and leaves the job untouched when the site is out of range or has no record.
bool CConnectionQueue::MakeJob(int site, uint32_t kind, uint32_t tick, CONNECT_JOB* job) const {
    if (site < 0 || site >= MAX_SITES) return false;
    std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
    const SITE_INFO* info = m_store.GetSiteInfo(site);
    if (!info) return false;
    std::memcpy(job->szAddress, info->szAddress, sizeof job->szAddress);
    std::memcpy(job->szPort, info->szPort, sizeof job->szPort);
    std::memcpy(job->szLoginUserID, info->LoginUserID, sizeof job->szLoginUserID);
    std::memcpy(job->szLoginPassword, info->LoginPassword, sizeof job->szLoginPassword);
    job->nSite = site;
    job->dwKind = kind;
    job->dwLastAttempt = tick;
    return true;
}

void CConnectionQueue::AddJob(int site, uint32_t kind) {
    if (kind > JOB_RECONNECT) return;
    CONNECT_JOB job;
    if (!MakeJob(site, kind, 0, &job)) return;
    job.dwProtocol = static_cast<uint32_t>(m_store.GetProtocol(site));
    if (kind == JOB_MANUAL) m_bManualJob.store(1);

    bool replacedAutomatic = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // One job per site: sites that name the same recorder each get their own.
        auto queued = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const CONNECT_JOB& j) { return j.nSite == site; });
        if (queued != m_jobs.end()) {
            // Equal kinds are dropped too. With a reconnect job (2) queued, a manual one (0)
            // replaces it; with a manual one queued, an automatic one (1) is dropped.
            if (kind >= queued->dwKind) return;
            replacedAutomatic = queued->dwKind == JOB_AUTOMATIC;
            m_jobs.erase(queued);
        }
        m_jobs.push_back(job);
    }
    // Called after the lock is released, because CountJobs takes the same non-recursive mutex.
    if (replacedAutomatic) EndAutomaticWhenLast();
}

void CConnectionQueue::EndAutomaticWhenLast() {
    if (CountJobs(JOB_AUTOMATIC) == 0) win::PostMessage(m_frameFlags.m_hMainFrame.load(), WM_AUTO_CONNECT_DONE, 0, 0);
}

void CConnectionQueue::RemoveJob(int site) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const CONNECT_JOB& j) { return j.nSite == site; });
    if (it != m_jobs.end()) m_jobs.erase(it);
}

void CConnectionQueue::EraseJob(int site, uint32_t kind) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                           [&](const CONNECT_JOB& j) { return j.nSite == site && j.dwKind == kind; });
    if (it != m_jobs.end()) m_jobs.erase(it);
}

void CConnectionQueue::RequeueJob(int site, uint32_t kind, uint32_t tick) {
    CONNECT_JOB fresh;
    // Built before the job lock is taken, so the table lock is not acquired under it.
    const bool made = MakeJob(site, kind, tick, &fresh);
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                           [&](const CONNECT_JOB& j) { return j.nSite == site && j.dwKind == JOB_RECONNECT; });
    if (it == m_jobs.end()) return;  // taken out meanwhile (replaced, or the site went)
    m_jobs.erase(it);
    if (made) m_jobs.push_back(fresh);
}

// Hands out a copy and leaves the job queued. Within one kind the entry nearest the front wins, so
// re-queued jobs take turns.
int CConnectionQueue::PeekNextJob(CONNECT_JOB* out) const {
    std::lock_guard<std::mutex> g(m_lock);
    for (uint32_t kind = JOB_MANUAL; kind <= JOB_RECONNECT; ++kind) {
        auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const CONNECT_JOB& j) { return j.dwKind == kind; });
        if (it != m_jobs.end()) {
            if (out) *out = *it;
            return 1;
        }
    }
    return 0;
}

int CConnectionQueue::CountJobs(uint32_t kind) const {
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<int>(
        std::count_if(m_jobs.begin(), m_jobs.end(), [&](const CONNECT_JOB& j) { return j.dwKind == kind; }));
}

int CConnectionQueue::GetJobKind(int site) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find_if(m_jobs.rbegin(), m_jobs.rend(), [&](const CONNECT_JOB& j) { return j.nSite == site; });
    return it == m_jobs.rend() ? -1 : static_cast<int>(it->dwKind);
}

int CConnectionQueue::MatchSiteAddress(std::string_view address, std::string_view port, int site) const {
    if (site < 0 || site >= MAX_SITES) return 0;
    std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
    const SITE_INFO* info = m_store.GetSiteInfo(site);
    if (!info) return 0;
    return FieldView(info->szAddress, sizeof info->szAddress) == address &&
                   FieldView(info->szPort, sizeof info->szPort) == port
               ? 1
               : 0;
}

void CConnectionQueue::Pause(win::DWORD milliseconds) {
    win::ClockPumpWaitFor([this] { return IsStopping(); }, milliseconds);
}

// Uses the user and password stored in the job, not the site's current ones.
int CConnectionQueue::LoginJob(const CONNECT_JOB& job, int connectTimeoutSeconds) {
    m_store.SetLoginStage(job.nSite, 0);
    const int ok =
        m_facade.Login(FieldView(job.szLoginUserID, sizeof job.szLoginUserID),
                       FieldView(job.szLoginPassword, sizeof job.szLoginPassword), job.nSite, connectTimeoutSeconds);
    m_store.SetLoginStage(job.nSite, 0);
    return ok;
}

void CConnectionQueue::ProcessNextJob() {
    if (IsStopping() || m_frameFlags.IsConnectPaused()) {
        Pause(kBlockedPauseMs);
        return;
    }
    CONNECT_JOB job;
    if (!PeekNextJob(&job)) {
        Pause(kIdlePauseMs);
        return;
    }
    const int site = job.nSite;
    // The site was edited or removed since the job was made, so its stored login no longer belongs
    // to this address.
    if (!MatchSiteAddress(FieldView(job.szAddress, sizeof job.szAddress), FieldView(job.szPort, sizeof job.szPort),
                          site)) {
        RemoveJob(site);
        if (job.dwKind == JOB_AUTOMATIC) EndAutomaticWhenLast();
        return;
    }

    switch (job.dwKind) {
    case JOB_MANUAL:
    case JOB_AUTOMATIC: {
        const bool manual = job.dwKind == JOB_MANUAL;
        if (LoginJob(job, manual ? kManualConnectTimeout : kOtherConnectTimeout)) m_store.SetConnectState(site, 3);
        else m_facade.DisconnectSite(site, 0);
        // If a manual job replaced this automatic one during the login, the kind no longer matches
        // and the manual job stays to run next.
        EraseJob(site, job.dwKind);
        if (manual) {
            if (CountJobs(JOB_MANUAL) == 0) m_bManualJob.store(0);
        } else {
            EndAutomaticWhenLast();
        }
        return;
    }
    case JOB_RECONNECT: {
        const win::DWORD now = win::ClockGetTickCount();
        if (job.dwLastAttempt == 0) {
            RequeueJob(site, JOB_RECONNECT, now);  // the first attempt comes a minute later
            return;
        }
        if (win::TickElapsed(now, job.dwLastAttempt) < kReconnectPeriodMs) {
            // Keeps the old tick, so the wait goes on. First seen at tick 500000, a job is still
            // waiting at 530000 and logs in from 560000. The move to the back lets other sites'
            // reconnect jobs be checked.
            RequeueJob(site, JOB_RECONNECT, job.dwLastAttempt);
            return;
        }
        if (LoginJob(job, kOtherConnectTimeout)) {
            m_store.SetConnectState(site, 3);
            EraseJob(site, JOB_RECONNECT);
        } else {
            m_facade.DisconnectSite(site, 0);
            // The tick was read before the login, so the minute runs from the start of the
            // attempt: after a 3-second failure about 57 seconds remain.
            RequeueJob(site, JOB_RECONNECT, now);
        }
        return;
    }
    default: RemoveJob(site); return;
    }
}

}  // namespace orvik
