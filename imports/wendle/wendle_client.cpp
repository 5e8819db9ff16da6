/*
 * Forwards client calls to an in-process recorder core and returns an answer from the core's
 * state. A typical call goes through Ask, which computes the answer under the core's mutex, lets a
 * scripted result replace it, and then records the call; Call is the form for calls that change no
 * state here. Login picks the core by address and port, swaps it in together with its session
 * number, and replays the calls kept until then. AttachCallback belongs before Login, because
 * Login is where the callback is handed to the core. The client's members are guarded by m_lock,
 * the recorder's state by the core's own mutex.
 */
#include "imports/wendle/wendle_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "imports/wendle/simulator_core.h"
#include "platform/win/text_codec.h"

namespace {

// The arguments of a call as text, separated by blanks.
template <typename... T>
std::string Args(const T&... values) {
    std::ostringstream out;
    // The comma fold runs left to right and clears the flag after each value, so a blank goes
    // before every value but the first: 3, 5 gives "3 5". An empty string still takes its place,
    // so "h", "", 80 gives "h", two blanks and "80".
    bool first = true;
    ((out << (first ? "" : " ") << values, first = false), ...);
    return out.str();
}

// Building a std::string from a null pointer is undefined, so null is turned into an empty text
// here; callers that must tell null from empty test the pointer themselves.
std::string Text(const char* text) { return text ? text : ""; }
std::string Text(const char16_t* text) { return text ? win::Utf16ToUtf8(text) : std::string(); }

// Guards the indexing of the state's camera array: 0 to 31 pass, -1 and 32 do not.
bool ValidCamera(int camera) { return camera >= 0 && camera < WENDLE_CAMERAS; }

}  // namespace

WendleClient::WendleClient() = default;

// A client that never reached a recorder has nothing to detach, and its kept calls go with it.
WendleClient::~WendleClient() {
    uint64_t session = 0;
    const std::shared_ptr<wendle::CSimulatorCore> core = Core(&session);
    if (!core) return;
    core->Record("~WendleClient", {});
    core->Detach(session, true);
}

// Core and session are read under one lock, so the number belongs to the recorder returned even
// while another thread logs in. The returned pointer keeps the core alive after a later Login
// replaces m_core.
std::shared_ptr<wendle::CSimulatorCore> WendleClient::Core(uint64_t* session) {
    std::lock_guard<std::mutex> g(m_lock);
    if (session) *session = m_session;
    return m_core;
}

void WendleClient::Record(const char* name, std::string args) {
    std::shared_ptr<wendle::CSimulatorCore> core;
    {
        std::lock_guard<std::mutex> g(m_lock);
        core = m_core;
        // The test and the append share one lock with the swap in Login: a call is either in
        // m_early before Login takes the list, or it sees the new core. None falls between the
        // two.
        if (!core) {
            m_early.emplace_back(name, std::move(args));
            return;
        }
    }
    // Done after m_lock is released, so the recorder's handling of the call never runs under this
    // client's lock.
    core->Record(name, args);
}

// Answers 1 once there is a core, unless a script says otherwise, and 0 before that.
int WendleClient::Call(const char* name, std::string args) {
    return Ask(name, std::move(args), [](wendle::SimulatorState&) { return 1; });
}

// Answers from the recorder's state (the scripted result of the call when
// there is one; 0 before the log-in), then records the call: the reactions
// the record starts on the recorder's thread see the state the call left.
template <typename Answer>
int WendleClient::Ask(const char* name, std::string args, Answer answer) {
    int result = 0;
    if (const std::shared_ptr<wendle::CSimulatorCore> core = Core(nullptr)) {
        // The core's mutex is held while answer runs and is not recursive, so an answer must not
        // call Ask or another method that takes it.
        std::lock_guard<std::mutex> g(core->Lock());
        // The answer is evaluated before ResultOf sees it, so its changes to the state stand even
        // when the result is scripted: SetImageFormat scripted to 0 still sets imageFormat.
        result = core->ResultOf(name, answer(core->State()));
    }
    // The core's mutex is free again here. Before the log-in only this step has an effect: the
    // call is kept for replay, but no state is set by it.
    Record(name, std::move(args));
    return result;
}

// ---- set-up and log-in ----

int WendleClient::InitAudioPlay() { return Call("InitAudioPlay", {}); }

void WendleClient::TermAudioPlay() { Record("TermAudioPlay", {}); }

// Only stores the three values; Login passes them to the core, so a change made during a session
// counts from the next Login. A null callback is stored too, and gives 0.
int WendleClient::AttachCallback(void* user, uint32_t param, WENDLE_CALLBACK callback) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_user = user;
        m_param = param;
        m_callback = callback;
    }
    Record("AttachCallback", Args(param));
    return callback ? 1 : 0;
}

int WendleClient::Login(const char* address, const char* user, const char* password, int port, int timeoutSeconds,
                        int option1, int option2, int option3) {
    const std::string where = Text(address);
    // The password is left out of the recorded arguments; it goes to StartLogin alone.
    const std::string args = Args(where, Text(user), port, timeoutSeconds, option1, option2, option3);
    std::shared_ptr<wendle::CSimulatorCore> core = wendle::FindSimulator(where, port);
    // A refused attempt leaves m_core and m_session as they were, so an earlier session goes on.
    // With no earlier core, this Login joins the kept calls and is replayed at the next one that
    // succeeds.
    if (!core) {
        Record("Login", args);
        const std::string reason =
            "no simulated QD recorder at " + where + ":" + std::to_string(port) + "; QD recorders cannot be reached";
        std::fprintf(stderr, "%s\n", reason.c_str());
        WENDLE_CALLBACK callback;
        void* callbackUser;
        uint32_t param;
        {
            // The error text is set before the callback runs, and the callback is copied out and
            // called without the lock, so it can call GetLastErrorText without deadlock.
            std::lock_guard<std::mutex> g(m_lock);
            m_error = reason;
            callback = m_callback;
            callbackUser = m_user;
            param = m_param;
        }
        // Reason 40 is shifted left by 13 to 0x50000 and joined with the top bit, giving
        // 0x80050000: negative as an int32_t, and WendleRefusalCode reads 40 back from it.
        if (callback)
            callback(this, callbackUser, param, QD_EVT_LOGIN_RESULT, WendleRefusalValue(WENDLE_REFUSED_UNREACHABLE));
        return 0;
    }

    std::shared_ptr<wendle::CSimulatorCore> previous;
    uint64_t previousSession = 0;
    std::vector<std::pair<std::string, std::string>> early;
    uint64_t session;
    {
        // Attach and both exchanges happen under one lock, so other threads see the old core with
        // the old session or the new with the new.
        std::lock_guard<std::mutex> g(m_lock);
        session = core->Attach(this, m_callback, m_user, m_param);
        previous = std::exchange(m_core, core);
        previousSession = std::exchange(m_session, session);
        early = std::move(m_early);
        // A moved-from vector has no promised content, so it is emptied explicitly.
        m_early.clear();
        m_error.clear();
    }
    // Must stay outside m_lock: this detach waits for a running callback, and that callback may
    // itself need m_lock to finish.
    if (previous) previous->Detach(previousSession, true);
    // The kept calls go in before "Login", so the record holds them in the order they were made.
    for (const auto& call : early) core->Record(call.first, call.second);
    core->Record("Login", args);
    core->StartLogin(session, Text(user), Text(password));
    // Session number 0 stands for no session and is reported as failure.
    return session != 0 ? 1 : 0;
}

int WendleClient::IsConnected() {
    uint64_t session = 0;
    const std::shared_ptr<wendle::CSimulatorCore> core = Core(&session);
    Record("IsConnected", {});
    // Read after the call is recorded, the reverse of Ask's order, and without passing through
    // ResultOf.
    return core && core->IsLoggedIn(session) ? 1 : 0;
}

// m_core stays set after the log-out, so later calls still reach this recorder until another Login
// replaces it.
int WendleClient::Logout() {
    uint64_t session = 0;
    const std::shared_ptr<wendle::CSimulatorCore> core = Core(&session);
    Record("Logout", {});
    if (!core) return 0;
    // A callback under way on the recorder's thread runs to its end; no
    // further one starts.
    core->Detach(session, false);
    return 1;
}

std::string WendleClient::GetLastErrorText() {
    std::lock_guard<std::mutex> g(m_lock);
    // Login alone writes this text: it sets it when no recorder matches and clears it once one is
    // attached.
    return m_error;
}

// ---- live video, audio and talk ----

int WendleClient::SetImageFormat(int format) {
    return Ask("SetImageFormat", Args(format), [&](wendle::SimulatorState& s) {
        s.imageFormat = uint32_t(format);
        return 1;
    });
}

int WendleClient::SelectChannel(uint32_t mask) {
    return Ask("SelectChannel", Args(mask), [&](wendle::SimulatorState& s) {
        s.selectedChannels = mask;
        return 1;
    });
}

int WendleClient::SetCaptureChannel(uint32_t mask) {
    return Ask("SetCaptureChannel", Args(mask), [&](wendle::SimulatorState& s) {
        // Shares selectedChannels with SelectChannel, so the later of the two calls decides the
        // mask.
        s.selectedChannels = mask;
        return 1;
    });
}

int WendleClient::StartCaptureMode() { return Call("StartCaptureMode", {}); }
int WendleClient::SetEventFilter(uint32_t filter) { return Call("SetEventFilter", Args(filter)); }
int WendleClient::SetDisplayMode(int mode, int camera) { return Call("SetDisplayMode", Args(mode, camera)); }

int WendleClient::SetActiveAudio(int on, int camera) {
    return Ask("SetActiveAudio", Args(on, camera), [&](wendle::SimulatorState& s) {
        // A bad camera number changes nothing and gives 0, yet the call is still recorded.
        if (!ValidCamera(camera)) return 0;
        s.activeAudioOn = on ? 1 : 0;
        // The camera is stored when switching off as well: on 0 with camera 5 leaves 0 and 5.
        s.activeAudioCamera = camera;
        return 1;
    });
}

int WendleClient::IsSupportAudio() {
    return Ask("IsSupportAudio", {}, [](wendle::SimulatorState& s) { return s.audioSupported; });
}

int WendleClient::GetAudioLink_Channel(int link) {
    const std::shared_ptr<wendle::CSimulatorCore> core = Core(nullptr);
    Record("GetAudioLink_Channel", Args(link));
    // Ask would give 0 without a recorder, and 0 is a valid camera, so this method answers by
    // itself with -1.
    if (!core) return -1;
    std::lock_guard<std::mutex> g(core->Lock());
    return link >= 0 && link < WENDLE_AUDIO_LINKS ? core->State().audioLinks[link] : -1;
}

int WendleClient::AudioStreamingStart() {
    return Ask("AudioStreamingStart", {}, [](wendle::SimulatorState& s) {
        s.talking = 1;
        return 1;
    });
}

int WendleClient::AudioStreamingStop() {
    return Ask("AudioStreamingStop", {}, [](wendle::SimulatorState& s) {
        s.talking = 0;
        return 1;
    });
}

// ---- the recorder and its cameras ----

const REMOTESTATUS* WendleClient::GetRemoteStatus() {
    const std::shared_ptr<wendle::CSimulatorCore> core = Core(nullptr);
    Record("GetRemoteStatus", {});
    if (!core) return nullptr;
    // The lock covers fetching the pointer only; the record is not copied.
    std::lock_guard<std::mutex> g(core->Lock());
    return core->State().status;
}

int WendleClient::GetHardwareProfile(HWSPEC* out) {
    return Ask("GetHardwareProfile", {}, [&](wendle::SimulatorState& s) {
        if (!out) return 0;
        *out = s.profile;
        return 1;
    });
}

int WendleClient::GetServerVersion(WENDLE_VERSION* out) {
    return Ask("GetServerVersion", {}, [&](wendle::SimulatorState& s) {
        if (!out) return 0;
        *out = s.version;
        // The record is copied out even when byPresent is 0; the result tells whether it holds a
        // version.
        return int(s.version.byPresent != 0);
    });
}

int WendleClient::GetCameraName(int camera, char* buffer, int size) {
    return Ask("GetCameraName", Args(camera, size), [&](wendle::SimulatorState& s) {
        // On any of these failures the buffer is left untouched.
        if (!buffer || size <= 0 || !ValidCamera(camera) || s.cameras[camera].name.empty()) return 0;
        const std::string& name = s.cameras[camera].name;
        // One byte is kept for the terminator: "Entrance" with size 5 copies 4 bytes and gives
        // "Entr"; size 1 gives an empty text and still counts as written.
        const size_t n = std::min(name.size(), size_t(size) - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
        return 1;
    });
}

// As in the three camera queries below, 0 may mean a bad camera number as well as a stored 0.
int WendleClient::GetCameraVideoType(int camera) {
    return Ask("GetCameraVideoType", Args(camera),
               [&](wendle::SimulatorState& s) { return ValidCamera(camera) ? s.cameras[camera].videoType : 0; });
}

int WendleClient::IsCameraEnabled(int camera) {
    return Ask("IsCameraEnabled", Args(camera),
               [&](wendle::SimulatorState& s) { return ValidCamera(camera) ? s.cameras[camera].enabled : 0; });
}

int WendleClient::GetRecordingQuality(int camera) {
    return Ask("GetRecordingQuality", Args(camera),
               [&](wendle::SimulatorState& s) { return ValidCamera(camera) ? s.cameras[camera].quality : 0; });
}

int WendleClient::IsCameraHide(int camera) {
    return Ask("IsCameraHide", Args(camera),
               [&](wendle::SimulatorState& s) { return ValidCamera(camera) ? s.cameras[camera].hidden : 0; });
}

int WendleClient::GetUserInformation(USER* out) {
    return Ask("GetUserInformation", {}, [&](wendle::SimulatorState& s) {
        if (!out) return 0;
        *out = s.user;
        return 1;
    });
}

int WendleClient::GetSystemTimeInfo(win::SYSTEMTIME* time, int* value1, int* value2) {
    return Ask("GetSystemTimeInfo", {}, [&](wendle::SimulatorState& s) {
        if (!time) return 0;
        *time = s.systemTime;
        // The two values are optional; only the time is required.
        if (value1) *value1 = s.timeValue1;
        if (value2) *value2 = s.timeValue2;
        return 1;
    });
}

int WendleClient::SetAlarmStat(int output, int on) { return Call("SetAlarmStat", Args(output, on)); }

// ---- PTZ ----

int WendleClient::PtzControl(int camera, int code, int speed) { return Call("PtzControl", Args(camera, code, speed)); }
int WendleClient::ptz_preset_add(int camera, const PRESET_DATA& preset) {
    return Call("ptz_preset_add", Args(camera, preset.nPreset, preset.nReserved));
}
int WendleClient::ptz_preset_clear(int camera, int preset) { return Call("ptz_preset_clear", Args(camera, preset)); }
int WendleClient::ptz_preset_go(int camera, int preset) { return Call("ptz_preset_go", Args(camera, preset)); }
int WendleClient::ptz_tour_go(int camera, int tour) { return Call("ptz_tour_go", Args(camera, tour)); }

// ---- search and playback ----

int WendleClient::StartSearchMode() { return Call("StartSearchMode", {}); }
int WendleClient::SetMonth(int year, int month) { return Call("SetMonth", Args(year, month)); }
int WendleClient::SetDate(int year, int month, int day) { return Call("SetDate", Args(year, month, day)); }
int WendleClient::SetMinuteEx(int hour, int minute, int duplicateIndex) {
    return Call("SetMinuteEx", Args(hour, minute, duplicateIndex));
}

int WendleClient::GetDuplicatedIndexCount(int a, int b) {
    return Ask("GetDuplicatedIndexCount", Args(a, b), [](wendle::SimulatorState&) { return 0; });
}

int WendleClient::play(int direction, int speed) { return Call("play", Args(direction, speed)); }

int WendleClient::SetPlayTime(const win::SYSTEMTIME& t) {
    return Call("SetPlayTime", Args(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond));
}

int WendleClient::StartAviWriter(const AVICONV& r) {
    // The path may fill all 256 bytes without a terminator, so its length is bounded by the field.
    const std::string path(r.szPath, strnlen(r.szPath, sizeof r.szPath));
    return Ask("StartAviWriter",
               Args(r.dwMode, r.dwCamera, r.dwStartHour, r.dwStartMinute, r.dwEndHour, r.dwEndMinute, r.dwSizeLimit,
                    r.dwCodec, path),
               [&](wendle::SimulatorState& s) {
                   // The script is looked up here as well because ResultOf acts only after the
                   // state has changed. A scripted 0 must leave aviPending at 0 and the former
                   // aviRequest in place. Testing count first keeps operator[] from adding an
                   // entry.
                   const int started = s.results.count("StartAviWriter") ? s.results["StartAviWriter"] : 1;
                   s.aviPending = started ? 1 : 0;
                   if (started) s.aviRequest = r;
                   return started;
               });
}

int WendleClient::StopAviWriter() { return Call("StopAviWriter", {}); }

// ---- setup, event log and software update ----

int WendleClient::SendSetupData(const char* path) {
    return Ask("SendSetupData", Text(path), [&](wendle::SimulatorState& s) {
        if (!path) return 0;
        // The recorder takes the file as it is now.
        std::ifstream in(win::AnsiToUtf8(path), std::ios::binary);
        std::ostringstream text;
        // Reading through rdbuf leaves the flags of in alone, so the result depends on the
        // opening: an empty file gives 1, while one that cannot be opened gives 0 and leaves
        // uploadedSetup empty.
        text << in.rdbuf();
        s.uploadedSetup = text.str();
        return in ? 1 : 0;
    });
}

int WendleClient::StartSearchEventlog() { return Call("StartSearchEventlog", {}); }
int WendleClient::SearchEventlog(int year, int month, int day) {
    return Call("SearchEventlog", Args(year, month, day));
}

int WendleClient::SetVersionUpdateInfo(const char16_t* info) {
    // Null and an empty text are recorded alike; only the result tells them apart.
    return Ask("SetVersionUpdateInfo", Text(info), [&](wendle::SimulatorState&) { return info ? 1 : 0; });
}

int WendleClient::SetVersionUpdate(const char16_t* file) {
    return Ask("SetVersionUpdate", Text(file), [&](wendle::SimulatorState&) { return file ? 1 : 0; });
}
