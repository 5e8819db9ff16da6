#pragma once
// A simulated recorder of the TK family on loopback: answers the log-in, the
// status chain and the keep-alive, streams live video and audio, sends its
// notices on command, injects the faults its scenario names and records
// every message a client sent it.
#include "common/blowfish/blowfish_cipher.h"
#include "tools/tk-recorder/tk_event_push.h"
#include "tools/tk-recorder/tk_message.h"
#include "tools/tk-recorder/tk_scenario.h"
#include "tools/tk-recorder/tk_search_content.h"
#include "tools/tk-recorder/tk_timeline.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tk_recorder {

struct TkReply;

struct TkReceived {
    int connection = 0;      // 1, 2, ... in the order connections were accepted
    bool audioLink = false;  // came on the audio-link listener
    std::string code;
    uint8_t flag = 0;
    uint32_t length = 0;        // the length word
    std::vector<uint8_t> body;  // plain body
    std::string error;          // non-empty: the message broke the frame and the connection was closed
};

class CTkRecorder {
public:
    explicit CTkRecorder(TkScenario scenario);
    ~CTkRecorder();
    CTkRecorder(const CTkRecorder&) = delete;
    CTkRecorder& operator=(const CTkRecorder&) = delete;

    // Binds (and listens, unless the scenario refuses connections) and starts
    // serving. False with a reason when the port cannot be had.
    bool Start(std::string* error);
    void Stop();

    // The source the search answers report from (default: the recorded
    // timeline's days and day tables, the rest the scenario's own); may be
    // set at any time.
    void SetSearchContent(std::shared_ptr<ITkSearchContent> content);

    int Port() const { return m_port; }
    int AudioPort() const { return m_audioPort; }
    const TkScenario& Scenario() const { return m_scenario; }
    // What the recorder recorded, as playback and the day tables report it.
    const CTkTimeline& Timeline() const { return *m_timeline; }

    std::vector<TkReceived> Received() const;
    std::vector<TkReceived> ReceivedWithCode(const std::string& code) const;
    // Waits until at least count messages of the code (empty: any message,
    // "error": broken frames) were received, at most timeoutMs.
    bool WaitForReceived(const std::string& code, size_t count, int timeoutMs) const;
    void ClearReceived();

    // The recorder's setup as it would send it now ("411"), and the log
    // line of each "413" taken or refused, in order.
    std::vector<struct TkSetupFile> SetupFiles() const;
    // Replaces the setup the next "411" is answered with (a damaged one, say).
    void ReplaceSetupFiles(std::vector<struct TkSetupFile> files);
    std::vector<std::string> SetupUploads() const;
    // The files of software updates, rebuilt from the "461" chunks received.
    std::map<std::string, std::vector<uint8_t>> UpdateFiles() const;

    // Connections accepted so far, and those still open.
    int AcceptedCount() const;
    int OpenCount() const;
    bool WaitForClosed(int connection, int timeoutMs) const;
    // Byte counts of the single writes on one connection, in order.
    std::vector<size_t> WriteSizes(int connection) const;

    // Sends a message to every logged-in connection; the number reached.
    int SendNotice(const std::string& code, const std::vector<uint8_t>& body);
    int SendMotion(uint32_t cameraBits);       // "833"
    int SendVideoLoss(uint32_t cameraBits);    // "831"
    int SendSensor(uint32_t input);            // "843"
    int SendDiskDamaged(uint32_t value);       // "837"
    int SendDiskChanged();                     // "870"
    int SendNoVideo(uint32_t camera);          // "811"
    int SendVideoPresence(uint32_t mask);      // "812"
    int SendPtzNotice(int status, int speed);  // "500"

    // The PTZ codes received so far, decoded, in order (others left out).
    std::vector<struct TkPtzCommand> ReceivedPtz() const;
    // The "851" requests received, as read.
    std::vector<struct TkAtmPosQuery> ReceivedAtmPosQueries() const;
    int SendQuery();                                                               // "241", answered with "240"
    int SendQuietKeepAlive();                                                      // "804"
    int SendEventStates(const std::vector<uint8_t>& states);                       // "442", 24 bytes
    int SendRecordSettings();                                                      // "820" from the scenario's cameras
    int SendCallUp(uint8_t state, uint8_t region, uint8_t area, uint8_t address);  // "845"
    // Stands still as a stopped process does: nothing is read or sent on
    // any connection until it is let go again; the connections stay open.
    void Freeze(bool frozen);

    // One command line of the program ("motion 0x3", "send 241", ...); false
    // with a reason for a line it does not know.
    bool RunCommand(const std::string& line, std::string* reply);

    // The recorder's clock (UTC seconds and microseconds).
    void Now(int64_t* seconds, uint32_t* microseconds) const;
    // Event reports pushed to the scenario's tray program so far.
    int EventReportsSent() const;

    struct Connection;

private:
    void AcceptLoop();
    void ReadLoop(const std::shared_ptr<Connection>& c);
    void TickLoop(const std::shared_ptr<Connection>& c);
    void Handle(const std::shared_ptr<Connection>& c, const TkMessage& m);
    void HandleLogin(const std::shared_ptr<Connection>& c, const TkMessage& m);
    void HandleAudioLink(const std::shared_ptr<Connection>& c, const TkMessage& m);
    void HandleExport(const std::shared_ptr<Connection>& c, const TkMessage& m);
    void HandleSearch(const std::shared_ptr<Connection>& c, const TkMessage& m);
    // Sends a playback start's answer with its position ahead of or behind
    // its pictures, as the scenario's play-position and play-position-delay-ms say.
    void SendStartInOrder(const std::shared_ptr<Connection>& c, std::vector<TkReply> replies);
    void HandlePlayback(const std::shared_ptr<Connection>& c, const TkMessage& m);
    void HandleUpdateChunk(const std::shared_ptr<Connection>& c, const TkMessage& m);
    void HandleSetupUpload(const std::shared_ptr<Connection>& c, const TkMessage& m);
    // "212" with the camera names of the recorder's setup.
    std::vector<uint8_t> CameraTable() const;
    void Send(const std::shared_ptr<Connection>& c, const std::string& code, const std::vector<uint8_t>& body);
    bool Write(const std::shared_ptr<Connection>& c, const uint8_t* data, size_t n, size_t piece);
    void Close(const std::shared_ptr<Connection>& c, const std::string& why);
    void Record(TkReceived r);
    void Log(const std::string& line) const;
    void ReapClosed();
    void SendLiveFrame(const std::shared_ptr<Connection>& c, int camera);
    void SendAudioBlock(const std::shared_ptr<Connection>& c, int camera, int codec);
    int LoggedInCount() const;

    TkScenario m_scenario;
    common::CBlowfishCipher m_cipher;
    int m_port = 0;
    int m_audioPort = 0;
    int m_listenFd = -1;
    int m_audioFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_frozen{false};
    std::atomic<int> m_exportsAnswered{0};  // "816" requests answered so far
    bool m_started = false;
    std::thread m_acceptThread;

    mutable std::mutex m_connLock;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::map<int, std::vector<size_t>> m_writes;
    int m_nextId = 1;

    mutable std::mutex m_recordLock;
    mutable std::condition_variable m_recordCv;
    std::vector<TkReceived> m_received;
    mutable std::mutex m_logLock;
    std::mutex m_searchLock;
    std::shared_ptr<ITkSearchContent> m_search;
    std::shared_ptr<const CTkTimeline> m_timeline;
    std::unique_ptr<CTkEventPush> m_eventPush;
    std::unique_ptr<class CTkSetupStore> m_setup;
    std::string m_setupError;  // the scenario's setup design could not be made
    mutable std::mutex m_setupLogLock;
    std::vector<std::string> m_setupUploads;
    mutable std::mutex m_updateLock;
    std::map<std::string, std::vector<uint8_t>> m_updateFiles;
};

}  // namespace tk_recorder
