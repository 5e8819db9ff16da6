#pragma once
// A simulated QD-family recorder inside this process, which WendleClient
// reaches in place of a real one. A test registers it under an address and
// port, scripts what the recorder knows and answers, and makes it send
// pictures and events; the clients logged in to it get them through their
// callbacks on the recorder's own thread, in the order they were asked for.
// Every call of a client is recorded.
//
// Scripting takes effect for what comes after it. Calls that answer at once
// (counts, names, the status record) read the scripted state; results of
// any call can be replaced by name (SetResult). Answers that the recorder
// sends later are hooked in with OnCall: the reaction runs on the
// recorder's thread after each call of that name and may send events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imports/wendle/simulator_core.h"
#include "imports/wendle/wendle_records.h"
#include "platform/win/zr_export.h"

namespace wendle {

class ZR_EXPORT CQdSimulator {
public:
    CQdSimulator();
    // Unregisters, stops the recorder's thread and ends the clients'
    // sessions (they stay usable and fail).
    ~CQdSimulator();
    CQdSimulator(const CQdSimulator&) = delete;
    CQdSimulator& operator=(const CQdSimulator&) = delete;

    // Clients logging in to address:port reach this recorder; false when
    // another recorder holds it.
    bool Register(const std::string& address, int port);
    void Unregister();

    // ---- log-in ----
    void AddAccount(const std::string& user, const std::string& password);
    // The refusal code goes into bits 13-20 of the refused result.
    void SetLoginAnswer(LoginAnswer answer, int refusalCode = 2);

    // ---- what the recorder knows ----
    void SetVersion(const WENDLE_VERSION& version);
    void SetHardwareProfile(const HWSPEC& profile);
    void SetUser(const USER& user);
    void SetCamera(int camera, const SimulatedCamera& facts);
    // Audio support and the camera of each link (-1 none).
    void SetAudioSupport(int supported);
    void SetAudioLink(int link, int camera);
    void SetRemoteStatus(const REMOTESTATUS& status);
    // GetRemoteStatus gives null from now on.
    void ClearRemoteStatus();
    void SetSystemTime(const win::SYSTEMTIME& time, int value1, int value2);
    // The camera's picture, given upright (top row first) as 24-bit RGB;
    // it goes out bottom-up.
    void SetCameraPicture(int camera, int width, int height, const std::vector<uint8_t>& rgbTopDown);
    // The format pictures go out in until a client asks for another one.
    void SetImageFormat(uint32_t format);
    // The result of every later call of that name (talk, update,
    // GetDuplicatedIndexCount, ...).
    void SetResult(const std::string& call, int result);

    // ---- search, playback, setup, event log and export ----
    // The 36 bytes of event 6 (answer of SetMonth) and the 103,680 bytes
    // of event 7 (answer of SetDate); shorter data is padded with zeros.
    void SetMonthInfo(std::vector<uint8_t> info);
    void SetMinuteTable(std::vector<uint8_t> table);
    // 0: month and day steps go unanswered.
    void SetStepAnswers(int answer);
    // A play request with a direction sends this many played pictures,
    // then the end notice (event 10) when asked for.
    void SetPlayback(int pictures, int endNotice);
    // Writes the setup file of a load into the recorder's file folder and
    // announces it (event 45).
    void SendSetupFile(const std::string& text);
    // The file the last SendSetupData named, as it was then.
    std::string UploadedSetup();
    // The day list that answers StartSearchEventlog (event 47) and the log
    // file that answers SearchEventlog (written, then event 48).
    void SetLogDays(std::string text);
    void SetLogFile(std::string text);
    // Pictures the AVI writer writes; with stall it writes nothing and
    // reports no progress.
    void SetAviWriter(int frames, int stall);
    // Path of the AVI file written last ("" none).
    std::string AviWritten();
    // Where the recorder writes its files.
    std::string FileFolder();

    // ---- what the recorder sends ----
    // One live picture (event 4) of every camera a client has selected now,
    // in the format asked for now.
    void SendLivePictures();
    // One played picture (event 5) of the camera with its time.
    void SendPlayPicture(int camera, const win::SYSTEMTIME& time);
    void SendEvent(int event, intptr_t value);
    // The value points at a copy of the bytes, or of the zero-terminated
    // text, kept until every callback has returned.
    void SendEventData(int event, std::vector<uint8_t> data);
    void SendEventText(int event, std::string text);
    // Event 47 with its day list.
    void SendLogDays(int count, std::string text);
    // The link is lost: every client gets event 2 and is logged out.
    void DropConnections();
    void OnCall(const std::string& call, std::function<void(const WendleCall&)> reaction);
    // Until everything asked for so far has been delivered; false after realMs.
    bool Flush(unsigned realMs = 10000);

    // ---- what the clients did ----
    std::vector<WendleCall> Calls();
    std::vector<std::string> ArgsOf(const std::string& call);
    void ClearCalls();
    // Until `count` calls of that name were made; false after realMs.
    bool WaitForCalls(const std::string& call, size_t count = 1, unsigned realMs = 10000);
    int SessionCount();
    // Until `count` threads wait for a callback into their client to return
    // before the client goes; false after realMs.
    bool WaitForDetachWaiters(int count, unsigned realMs = 10000);
    uint32_t SelectedChannels();
    uint32_t ImageFormat();

private:
    std::shared_ptr<CSimulatorCore> m_core;
};

}  // namespace wendle
