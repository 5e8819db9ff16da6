#pragma once
// The inside of a simulated QD recorder, shared by the clients that reach it
// and the test's CQdSimulator: the scripted state, the sessions of the
// clients, the record of their calls and the recorder's own thread, which
// runs the queued tasks (answers, pictures, events) in order and makes every
// callback. Internal to the library.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imports/wendle/wendle_records.h"

namespace wendle {

// How the recorder answers a log-in.
enum class LoginAnswer {
    Accounts,  // accepted for a scripted account, else refused with the refusal code
    Refuse,    // always refused with the refusal code
    Silent,    // connected, but no result ever comes
};

// One call of a client: its name and its arguments as text ("SelectChannel 5").
struct WendleCall {
    std::string name;
    std::string args;
    bool operator==(const WendleCall&) const = default;
};

// What a camera of the recorder tells about itself.
struct SimulatedCamera {
    std::string name;
    int videoType = 0;
    int enabled = 1;
    int quality = 2;
    int hidden = 0;
};

// A picture as the recorder sends it: 24-bit RGB, bottom-up rows.
struct SimulatedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows;
};

// The recorder as the test scripts it; read and written under the core's lock.
struct SimulatorState {
    std::vector<std::pair<std::string, std::string>> accounts;  // user, password
    LoginAnswer loginAnswer = LoginAnswer::Accounts;
    int refusalCode = 2;
    WENDLE_VERSION version{};
    HWSPEC profile{};
    USER user{};
    SimulatedCamera cameras[WENDLE_CAMERAS];
    int audioSupported = 0;
    int audioLinks[WENDLE_AUDIO_LINKS];
    // The status the clients read now; every record given stays until the
    // recorder goes, so that a pointer handed out never dangles.
    const REMOTESTATUS* status = nullptr;
    std::deque<std::unique_ptr<REMOTESTATUS>> statusRecords;
    std::shared_ptr<const SimulatedPicture> pictures[WENDLE_CAMERAS];
    uint32_t imageFormat = WENDLE_FORMAT_NATIVE;
    uint32_t selectedChannels = 0;
    int activeAudioOn = 0;
    int activeAudioCamera = -1;
    int talking = 0;
    win::SYSTEMTIME systemTime{};
    int timeValue1 = 0;
    int timeValue2 = 0;
    // Results of calls by name, in place of their ordinary answer.
    std::map<std::string, int> results;

    // Search and playback. Unless answerSteps is 0, SetMonth is answered
    // with event 6 carrying monthInfo and SetDate with event 7 carrying
    // minuteTable. A play request with a direction sends playPictures
    // played pictures of the shown camera from the play position, a second
    // apart, then event 10 when playEndNotice is set.
    int answerSteps = 1;
    std::vector<uint8_t> monthInfo;
    std::vector<uint8_t> minuteTable;
    int playPictures = 0;
    int playEndNotice = 0;
    int displayCamera = -1;  // SetDisplayMode 0 shows one camera; -1 all
    win::SYSTEMTIME playPosition{};

    // Files the recorder writes (setup and event log) go into fileFolder.
    std::string fileFolder;
    bool ownFileFolder = false;
    std::string uploadedSetup;  // the file of the last SendSetupData
    std::string logDays;        // answer of StartSearchEventlog (event 47)
    std::string logText;        // the log file of SearchEventlog (event 48)

    // The AVI writer: a started writer writes aviFrames pictures of the
    // requested camera once play (2, 3) comes, with event 16 (the frame
    // number) after each and event 16 (0) at the end; with aviStall it
    // writes and sends nothing.
    int aviFrames = 3;
    int aviStall = 0;
    int aviPending = 0;
    AVICONV aviRequest{};
    std::string aviWritten;  // path of the file written last

    SimulatorState();
};

class CSimulatorCore {
public:
    CSimulatorCore();
    // Close, then free.
    ~CSimulatorCore();
    CSimulatorCore(const CSimulatorCore&) = delete;
    CSimulatorCore& operator=(const CSimulatorCore&) = delete;

    // Stops the thread (tasks not yet run are dropped) and ends every
    // session. Not from the recorder's own thread.
    void Close();

    // The scripted state; hold Lock() while using it.
    std::mutex& Lock() { return m_lock; }
    SimulatorState& State() { return m_state; }
    // The scripted result of a call, or `answer` (hold Lock()).
    int ResultOf(const std::string& name, int answer) const;

    // ---- sessions ----
    uint64_t Attach(WendleClient* client, WENDLE_CALLBACK callback, void* user, uint32_t param);
    // No callback reaches the session after this; with `wait`, also waits
    // until one that another thread is running now has returned.
    void Detach(uint64_t session, bool wait);
    // Until `count` threads wait in Detach for a callback to return.
    bool WaitForDetachWaiters(int count, unsigned realMs);
    bool IsLoggedIn(uint64_t session);
    // Decides the log-in now and queues its answer.
    void StartLogin(uint64_t session, const std::string& user, const std::string& password);
    // The clients lose their link: not logged in any more, event 2 to each.
    void DropSessions();
    int SessionCount();

    // ---- calls ----
    void Record(const std::string& name, const std::string& args);
    // The folder the recorder writes its files into (made when first asked).
    std::string FileFolder();
    // The setup file of a load, written there; its path ("" failed).
    std::string WriteSetupFile(const std::string& text) { return WriteFile("setup.ini", text); }
    // Runs after every later call of that name, on the recorder's thread.
    void AddReaction(const std::string& name, std::function<void(const WendleCall&)> reaction);
    std::vector<WendleCall> Calls();
    void ClearCalls();
    bool WaitForCalls(const std::string& name, size_t count, unsigned realMs);

    // ---- the recorder's thread ----
    // Queued; runs on the recorder's thread in posting order.
    void Post(std::function<void()> task);
    // On the recorder's thread: the callback of one session (0: of every
    // logged-in session).
    void Deliver(uint64_t session, int event, intptr_t value);
    // Live or played pictures of these cameras in that format.
    void DeliverPictures(int event, uint32_t cameraMask, uint32_t format, const win::SYSTEMTIME* time);
    // Until every task posted before has run; false after realMs.
    bool Flush(unsigned realMs);
    bool OnOwnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct Session {
        uint64_t id;
        WendleClient* client;
        WENDLE_CALLBACK callback;
        void* user;
        uint32_t param;
        bool loggedIn;
    };
    void Run();
    std::shared_ptr<const SimulatedPicture> PictureOf(int camera);
    // The recorder's own answer to a call, on its thread (recorder_side.cpp).
    void Answer(const WendleCall& call);
    void PlayPictures();
    void WriteAvi();
    // A file written into the file folder; its path, "" when it failed.
    std::string WriteFile(const std::string& name, const std::string& text);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    SimulatorState m_state;
    std::vector<Session> m_sessions;
    uint64_t m_nextSession = 1;
    uint64_t m_delivering = 0;  // the session whose callback runs now
    int m_detachWaiters = 0;
    std::vector<WendleCall> m_calls;
    std::multimap<std::string, std::function<void(const WendleCall&)>> m_reactions;
    std::deque<std::function<void()>> m_tasks;
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
    bool m_closing = false;
    std::thread m_thread;
};

// The recorders reachable in this process, by address and port.
bool RegisterSimulator(const std::string& address, int port, const std::shared_ptr<CSimulatorCore>& core);
void UnregisterSimulator(const CSimulatorCore* core);
std::shared_ptr<CSimulatorCore> FindSimulator(const std::string& address, int port);

}  // namespace wendle
