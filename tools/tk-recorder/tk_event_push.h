#pragma once
// Event reports that the recorder pushes to a tray program, as its event
// setup would have it: each report is a UTF-8 text ("Subject: ...",
// "From: ...", then the body's lines) written on a TCP connection of its
// own, which is then closed. The scenario says where they go, as whom, and
// what goes when (README.md, "Event reports").
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tk_recorder {

struct TkScenario;

enum class TkReportKind { Motion, Sensor, VideoLoss, Text, DiskFull, PowerOn, PowerOff, BadDisk, Password };

struct TkEventReport {
    int delayMs = 0;  // after the recorder starts serving
    TkReportKind kind = TkReportKind::Motion;
    uint32_t number = 1;  // the camera, sensor or disk it names (from 1)
};

// The report pushed for an event at the recorder's local time (SYSTEMTIME
// fields year, month, day, hour, minute, second).
std::string BuildEventReport(const TkEventReport& report, const std::string& from, const uint16_t localTime[6]);

// The keys event-report, event-report-to and event-report-from; false when
// `key` is none of them (*error empty) or its value is bad (*error says why).
bool ApplyEventReportSetting(TkScenario& scenario, const std::string& key, const std::string& value,
                             std::string* error);

// Sends the scenario's reports at their times on a thread of its own until
// the last one is out or it is stopped.
class CTkEventPush {
public:
    using Logger = std::function<void(const std::string& line)>;
    // localTime: the recorder's local time now, as BuildEventReport takes it.
    using Clock = std::function<void(uint16_t localTime[6])>;
    CTkEventPush(const TkScenario& scenario, Logger log, Clock clock);
    ~CTkEventPush();
    CTkEventPush(const CTkEventPush&) = delete;
    CTkEventPush& operator=(const CTkEventPush&) = delete;

    void Start();
    void Stop();
    // Reports sent so far (written whole and closed).
    int Sent() const;

private:
    void Run();
    bool SendOne(const std::string& text, std::string* why) const;

    std::string m_host;
    int m_port = 0;
    std::string m_from;
    std::vector<TkEventReport> m_reports;
    Logger m_log;
    Clock m_clock;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_sent = 0;
};

}  // namespace tk_recorder
