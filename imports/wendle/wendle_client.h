#pragma once
// WendleClient: the protocol client of one QD-family recorder. Its protocol
// is not available here, so a client reaches only a simulated recorder
// (wendle::CQdSimulator) registered in this process under the address and
// port it logs in to; any other address is refused at once (event 3 with
// reason 40) and the reason is written to standard error and kept as the
// client's error text. Nothing goes to the network.
//
// Results are 1 (or a count, a value) for success and 0 for failure unless
// told otherwise. The callback runs on the recorder's own thread; a refusal
// without a recorder comes back inside Login, on the caller's thread. Every
// call is recorded by the recorder reached (calls made before the log-in
// are handed to it at the log-in). Any thread may call; the destructor waits
// for a callback into this client that another thread is running.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imports/wendle/wendle_records.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace wendle {
class CSimulatorCore;
}

class ZR_EXPORT WendleClient {
public:
    WendleClient();
    ~WendleClient();
    WendleClient(const WendleClient&) = delete;
    WendleClient& operator=(const WendleClient&) = delete;

    // ---- set-up and log-in ----
    int InitAudioPlay();
    void TermAudioPlay();
    // The callback gets user and param back with every event.
    int AttachCallback(void* user, uint32_t param, WENDLE_CALLBACK callback);
    // Starts the log-in; the outcome arrives as events 1 and 3. 0 when the
    // attempt was refused at once (after event 3).
    int Login(const char* address, const char* user, const char* password, int port, int timeoutSeconds, int option1,
              int option2, int option3);
    int IsConnected();
    int Logout();
    // The reason of the last failure ("" when none).
    std::string GetLastErrorText();

    // ---- live video, audio and talk ----
    int SetImageFormat(int format);
    int SelectChannel(uint32_t mask);
    int SetCaptureChannel(uint32_t mask);
    int StartCaptureMode();
    int SetEventFilter(uint32_t filter);
    int SetDisplayMode(int mode, int camera);
    int SetActiveAudio(int on, int camera);
    int IsSupportAudio();
    // The camera of audio link 0..15, negative when the link has none.
    int GetAudioLink_Channel(int link);
    int AudioStreamingStart();
    int AudioStreamingStop();

    // ---- the recorder and its cameras ----
    // The status record, valid for the life of the recorder; null when the
    // recorder gives none.
    const REMOTESTATUS* GetRemoteStatus();
    int GetHardwareProfile(HWSPEC* out);
    int GetServerVersion(WENDLE_VERSION* out);
    // Non-zero when a name was written (zero-terminated, at most size bytes).
    int GetCameraName(int camera, char* buffer, int size);
    int GetCameraVideoType(int camera);
    int IsCameraEnabled(int camera);
    int GetRecordingQuality(int camera);
    int IsCameraHide(int camera);
    int GetUserInformation(USER* out);
    int GetSystemTimeInfo(win::SYSTEMTIME* time, int* value1, int* value2);
    int SetAlarmStat(int output, int on);

    // ---- PTZ ----
    int PtzControl(int camera, int code, int speed);
    int ptz_preset_add(int camera, const PRESET_DATA& preset);
    int ptz_preset_clear(int camera, int preset);
    int ptz_preset_go(int camera, int preset);
    int ptz_tour_go(int camera, int tour);

    // ---- search and playback ----
    int StartSearchMode();
    int SetMonth(int year, int month);
    int SetDate(int year, int month, int day);
    int SetMinuteEx(int hour, int minute, int duplicateIndex);
    int GetDuplicatedIndexCount(int a, int b);
    int play(int direction, int speed);
    int SetPlayTime(const win::SYSTEMTIME& time);
    int StartAviWriter(const AVICONV& request);
    int StopAviWriter();

    // ---- setup, event log and software update ----
    int SendSetupData(const char* path);
    int StartSearchEventlog();
    int SearchEventlog(int year, int month, int day);
    int SetVersionUpdateInfo(const char16_t* info);
    int SetVersionUpdate(const char16_t* file);

private:
    // The recorder reached (null before the log-in) and this client's session there.
    std::shared_ptr<wendle::CSimulatorCore> Core(uint64_t* session);
    // Records the call with the recorder, or keeps it for the log-in.
    void Record(const char* name, std::string args);
    int Call(const char* name, std::string args);
    template <typename Answer>
    int Ask(const char* name, std::string args, Answer answer);

    std::mutex m_lock;
    std::shared_ptr<wendle::CSimulatorCore> m_core;
    uint64_t m_session = 0;
    void* m_user = nullptr;
    uint32_t m_param = 0;
    WENDLE_CALLBACK m_callback = nullptr;
    std::string m_error;
    std::vector<std::pair<std::string, std::string>> m_early;  // calls before the log-in
};
