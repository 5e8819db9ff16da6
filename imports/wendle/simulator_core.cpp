/*
 * Runs a simulated recorder as a queue of tasks worked off by one thread. A client's call is
 * logged by Record, which queues the recorder's answer and then the test's reactions; Run takes
 * them in order, and their events reach the clients through Deliver. One mutex guards the script,
 * sessions, call log and queue, and one condition variable announces their changes to the various
 * waiters. The mutex is released around tasks and callbacks, because both may call back into the
 * core. Close has to stop the thread before the state goes away, and a registry of weak references
 * lets clients find a recorder by address and port.
 */
#include "imports/wendle/simulator_core.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace wendle {

namespace {

// The picture of a camera that was given none: 176 x 144, one grey level
// per camera, so that tests can tell the cameras apart.
std::shared_ptr<const SimulatedPicture> DefaultPicture(int camera) {
    auto picture = std::make_shared<SimulatedPicture>();
    picture->width = 176;
    picture->height = 144;
    // Camera 0 gets grey 16 and camera 1 gets 23; the remainder keeps the level at 239 or below,
    // so it fits a byte. A row is 176 * 3 = 528 bytes, a multiple of 4, so it needs no padding.
    picture->rows.assign(size_t(176) * 144 * 3, uint8_t(16 + (camera * 7) % 224));
    return picture;
}

// Weak references keep the registry from prolonging a recorder's life; an entry whose recorder has
// gone counts as free.
struct Registry {
    std::mutex lock;
    std::map<std::pair<std::string, int>, std::weak_ptr<CSimulatorCore>> cores;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

SimulatorState::SimulatorState() {
    std::fill(std::begin(audioLinks), std::end(audioLinks), -1);
    version.byPresent = 1;
    version.wChannelCount = 16;
    version.wAlarmInCount = 16;
    version.wAlarmOutCount = 4;
    std::strcpy(version.szVersion, "1.0.0");
    std::strcpy(profile.szProfileName, "QD16");
    // Both blocks start at full size because their events carry a bare pointer without a length.
    // Unscripted steps thus hand out zeroed data, 36 bytes for a month and 1440 * 72 = 103680 for
    // a day.
    monthInfo.assign(36, 0);
    minuteTable.assign(size_t(1440) * 72, 0);
}

// m_thread is the last member declared, so the lock, the queue and the state are all constructed
// before Run can touch them.
CSimulatorCore::CSimulatorCore() : m_thread([this] { Run(); }) {}

CSimulatorCore::~CSimulatorCore() {
    Close();
    // Close has joined the thread by now, so the state is read without the lock. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    if (m_state.ownFileFolder) {
        std::error_code error;
        std::filesystem::remove_all(m_state.fileFolder, error);
    }
}

void CSimulatorCore::Close() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_closing && !m_thread.joinable()) return;
        m_closing = true;
        // With the sessions gone, a Deliver still in progress skips its remaining targets.
        m_sessions.clear();
        m_changed.notify_all();
    }
    // Joined without the lock, since Run needs it to finish its current task and see m_closing. A
    // thread cannot join itself, hence the check.
    if (m_thread.joinable() && !OnOwnThread()) m_thread.join();
    std::lock_guard<std::mutex> g(m_lock);
    m_tasks.clear();
    // Counts the dropped tasks as done, which releases any thread still waiting in Flush.
    m_done = m_posted;
    m_changed.notify_all();
}

int CSimulatorCore::ResultOf(const std::string& name, int answer) const {
    const auto it = m_state.results.find(name);
    return it == m_state.results.end() ? answer : it->second;
}

// ---- sessions ----

uint64_t CSimulatorCore::Attach(WendleClient* client, WENDLE_CALLBACK callback, void* user, uint32_t param) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_closing) return 0;
    // Ids start at 1 and are not reused. That leaves 0 free to mean a refused attach here, every
    // logged-in session in Deliver and no running callback in m_delivering.
    const uint64_t id = m_nextSession++;
    m_sessions.push_back({id, client, callback, user, param, false});
    return id;
}

void CSimulatorCore::Detach(uint64_t session, bool wait) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Erased before any waiting, so Deliver, which checks the list again before each callback,
    // cannot start another one for this session.
    std::erase_if(m_sessions, [&](const Session& s) { return s.id == session; });
    // The recorder's own thread is the one running that callback: it
    // returns into Deliver once this is done.
    if (!wait || OnOwnThread() || m_delivering != session) return;
    // The count is raised before the wait, so WaitForDetachWaiters can tell that a thread has
    // really got this far.
    ++m_detachWaiters;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_delivering != session; });
    --m_detachWaiters;
}

bool CSimulatorCore::WaitForDetachWaiters(int count, unsigned realMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return m_detachWaiters >= count; });
}

bool CSimulatorCore::IsLoggedIn(uint64_t session) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const Session& s : m_sessions)
        if (s.id == session) return s.loggedIn;
    return false;
}

void CSimulatorCore::StartLogin(uint64_t session, const std::string& user, const std::string& password) {
    bool answer = true, accepted = false;
    int32_t value = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        switch (m_state.loginAnswer) {
        case LoginAnswer::Accounts:
            accepted = std::any_of(m_state.accounts.begin(), m_state.accounts.end(),
                                   [&](const auto& a) { return a.first == user && a.second == password; });
            break;
        case LoginAnswer::Refuse: break;
        case LoginAnswer::Silent: answer = false; break;
        }
        if (!accepted) value = WendleRefusalValue(m_state.refusalCode);
    }
    Post([this, session, answer, accepted, value] {
        // Sent whatever the outcome, even for Silent. The session is named by id, so if the client
        // detached in the meantime the event finds no target.
        Deliver(session, QD_EVT_CONNECTED, 0);
        if (!answer) return;
        if (accepted) {
            std::lock_guard<std::mutex> g(m_lock);
            // Set before the result event goes out, so a callback that asks about the log-in on
            // that event already sees it.
            for (Session& s : m_sessions)
                if (s.id == session) s.loggedIn = true;
        }
        Deliver(session, QD_EVT_LOGIN_RESULT, value);
    });
}

void CSimulatorCore::DropSessions() {
    Post([this] {
        // The ids are collected because Deliver(0, ...) reaches logged-in sessions only, and none
        // is left once the flags are cleared. Sessions that never logged in get the event too.
        std::vector<uint64_t> ids;
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (Session& s : m_sessions) {
                s.loggedIn = false;
                ids.push_back(s.id);
            }
        }
        for (uint64_t id : ids) Deliver(id, QD_EVT_STATE, 0);
    });
}

int CSimulatorCore::SessionCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_sessions.size());
}

// ---- calls ----

void CSimulatorCore::Record(const std::string& name, const std::string& args) {
    std::vector<std::function<void(const WendleCall&)>> reactions;
    WendleCall call{name, args};
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.push_back(call);
        const auto range = m_reactions.equal_range(name);
        // Copied under the lock and posted after it, as Post takes the same lock. The recorder's
        // own answer is posted first, so reactions run after it, in the order they were added.
        for (auto it = range.first; it != range.second; ++it) reactions.push_back(it->second);
        m_changed.notify_all();
    }
    Post([this, call] { Answer(call); });
    for (auto& reaction : reactions) Post([reaction = std::move(reaction), call] { reaction(call); });
}

void CSimulatorCore::AddReaction(const std::string& name, std::function<void(const WendleCall&)> reaction) {
    std::lock_guard<std::mutex> g(m_lock);
    m_reactions.emplace(name, std::move(reaction));
}

std::vector<WendleCall> CSimulatorCore::Calls() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
}

void CSimulatorCore::ClearCalls() {
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.clear();
}

// Counts calls since the last ClearCalls, including those made before the wait began. It does not
// wait for their answers; that takes Flush.
bool CSimulatorCore::WaitForCalls(const std::string& name, size_t count, unsigned realMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] {
        return size_t(std::count_if(m_calls.begin(), m_calls.end(),
                                    [&](const WendleCall& c) { return c.name == name; })) >= count;
    });
}

// ---- the recorder's thread ----

void CSimulatorCore::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> g(m_lock);
    // A task refused here is not counted in m_posted either, so Flush does not wait for it.
    if (m_closing) return;
    m_tasks.push_back(std::move(task));
    ++m_posted;
    m_changed.notify_all();
}

void CSimulatorCore::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [&] { return m_closing || !m_tasks.empty(); });
        if (m_closing) return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        // Destroys the captured objects while the lock is free, in case their destructors call
        // into the core, and before the task counts as done.
        task = nullptr;
        lock.lock();
        ++m_done;
        m_changed.notify_all();
    }
}

void CSimulatorCore::Deliver(uint64_t session, int event, intptr_t value) {
    std::vector<Session> targets;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const Session& s : m_sessions)
            if (s.callback && (session != 0 ? s.id == session : s.loggedIn)) targets.push_back(s);
    }
    for (const Session& target : targets) {
        {
            // The check and the mark share one lock. A concurrent Detach therefore either removes
            // the session first, and it is skipped, or sees it in m_delivering and waits.
            std::lock_guard<std::mutex> g(m_lock);
            const bool attached =
                std::any_of(m_sessions.begin(), m_sessions.end(), [&](const Session& s) { return s.id == target.id; });
            if (!attached) continue;
            m_delivering = target.id;
        }
        target.callback(target.client, target.user, target.param, event, value);
        std::lock_guard<std::mutex> g(m_lock);
        m_delivering = 0;
        m_changed.notify_all();
    }
}

// The caller holds m_lock and passes a valid camera index. A default picture is stored on first
// use, so later requests share it.
std::shared_ptr<const SimulatedPicture> CSimulatorCore::PictureOf(int camera) {
    std::shared_ptr<const SimulatedPicture>& picture = m_state.pictures[camera];
    if (!picture) picture = DefaultPicture(camera);
    return picture;
}

void CSimulatorCore::DeliverPictures(int event, uint32_t cameraMask, uint32_t format, const win::SYSTEMTIME* time) {
    // These references keep the pixels alive while callbacks run unlocked, even if a test replaces
    // a camera's picture. The record below lives only for its Deliver call, so a callback must
    // copy what it wants to keep.
    std::shared_ptr<const SimulatedPicture> pictures[WENDLE_CAMERAS];
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (int c = 0; c < WENDLE_CAMERAS; ++c)
            if (cameraMask & (1u << c)) pictures[c] = PictureOf(c);
    }
    for (int c = 0; c < WENDLE_CAMERAS; ++c) {
        if (!pictures[c]) continue;
        WENDLE_PICTURE record{};
        record.dwCamera = uint32_t(c);
        record.wWidth = uint16_t(pictures[c]->width);
        record.wHeight = uint16_t(pictures[c]->height);
        if (time) record.time = *time;
        record.dwFormat = format;
        record.dwDataSize = uint32_t(pictures[c]->rows.size());
        record.pPixels = pictures[c]->rows.data();
        Deliver(0, event, reinterpret_cast<intptr_t>(&record));
    }
}

bool CSimulatorCore::Flush(unsigned realMs) {
    // Waiting on the recorder's own thread would block the very task that has to finish.
    if (OnOwnThread()) return true;
    std::unique_lock<std::mutex> lock(m_lock);
    // Fixes the goal at entry: with 5 posted and 3 done it waits for 5, and tasks posted later,
    // even by those 5, do not extend the wait.
    const uint64_t target = m_posted;
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return m_done >= target; });
}

// ---- registry ----

bool RegisterSimulator(const std::string& address, int port, const std::shared_ptr<CSimulatorCore>& core) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    std::weak_ptr<CSimulatorCore>& slot = r.cores[{address, port}];
    // A new or expired entry locks to null and may be taken. Registering the same core again
    // succeeds; a different live core is refused.
    if (auto holder = slot.lock(); holder && holder != core) return false;
    slot = core;
    return true;
}

void UnregisterSimulator(const CSimulatorCore* core) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    std::erase_if(r.cores, [&](const auto& entry) {
        const auto held = entry.second.lock();
        // Expired entries are swept out along with the ones that belong to this core.
        return !held || held.get() == core;
    });
}

std::shared_ptr<CSimulatorCore> FindSimulator(const std::string& address, int port) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    const auto it = r.cores.find({address, port});
    return it == r.cores.end() ? nullptr : it->second.lock();
}

}  // namespace wendle
