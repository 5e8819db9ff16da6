/*
 * Turns scenario settings into a timed list of event reports and pushes each as text over its own
 * loopback TCP connection. ApplyEventReportSetting fills the scenario; the CTkEventPush
 * constructor then copies target, sender and list out of it, so later changes to the scenario have
 * no effect. Start runs one thread that waits for each report's time, asks the clock, builds the
 * text and sends it. While it runs, the stop flag and the sent count are guarded by m_lock. A
 * failed report is logged and the next one still goes out.
 */
#include "tools/tk-recorder/tk_event_push.h"

#include "tools/tk-recorder/tk_loopback.h"
#include "tools/tk-recorder/tk_scenario.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tk_recorder {

namespace {

constexpr int kConnectWaitMs = 5000;
// One day, which also keeps the milliseconds (86,400,000) well inside an int.
constexpr int kMaxDelayMs = 86400 * 1000;

// Each kind: its scenario name, its subject word, the event line of the
// body and what the number names.
struct KindInfo {
    TkReportKind kind;
    const char* name;
    const char* subject;
    const char* event;
    // Null also makes the setting refuse a number for this kind.
    const char* numberLine;  // "Camera Channel", "Sensor", "Hard Num" or none
};
constexpr KindInfo kKinds[] = {
    {TkReportKind::Motion, "motion", "Motion Detected", "Motion Detected", "Camera Channel"},
    {TkReportKind::Sensor, "sensor", "Sensor On", "Sensor On", "Sensor"},
    {TkReportKind::VideoLoss, "video-loss", "Video loss", "Video loss", "Camera Channel"},
    {TkReportKind::Text, "text", "Text", "Text Detected", "Camera Channel"},
    {TkReportKind::DiskFull, "disk-full", "Disk full", "Hard Disk is full", nullptr},
    {TkReportKind::PowerOn, "power-on", "Power On", "Power on", nullptr},
    {TkReportKind::PowerOff, "power-off", "Power Off", "Power off", nullptr},
    {TkReportKind::BadDisk, "bad-disk", "BadHDD", "HDD Damaged", "Hard Num"},
    {TkReportKind::Password, "password", "Password", "Administrator's PW has been changed", nullptr},
};

const KindInfo& Info(TkReportKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    // A kind without a row falls back to the first one, so the returned reference is valid for any
    // value.
    return kKinds[0];
}

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Empty fields are kept: "5, motion," gives three, and the empty third then fails as a number.
std::vector<std::string> CommaFields(const std::string& value) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t comma = value.find(',', at);
        out.push_back(Trim(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

// Seconds, with a fraction, as whole milliseconds.
bool ParseDelay(const std::string& text, int* ms) {
    // Rules out signs, exponents, hex, "inf" and "nan", which strtod would otherwise accept.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    const double s = std::strtod(text.c_str(), &end);
    // The end check catches what the character test lets through, such as "1.2.3" or a lone dot.
    if (!end || *end || !(s >= 0) || s * 1000 > kMaxDelayMs) return false;
    *ms = static_cast<int>(std::lround(s * 1000));
    return true;
}

bool ParseNumber(const std::string& text, uint32_t* n) {
    // Four digits at most, so the conversion cannot overflow.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *n = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return *n >= 1 && *n <= 9999;
}

// HOST:PORT, or [::1]:PORT; loopback only, as the recorder itself.
bool ParseTarget(const std::string& text, std::string* host, int* port) {
    std::string h, p;
    if (!text.empty() && text[0] == '[') {
        // In "[::1]:9000" the match is at 4, which gives host "::1" and port text "9000".
        const size_t close = text.find("]:");
        if (close == std::string::npos) return false;
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        // The last colon splits, so "::1:9000" without brackets also yields host "::1".
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    // Storing the numeric form means no name lookup later, and SendOne can pick the address family
    // by comparing with "::1".
    if (h == "localhost") h = "127.0.0.1";
    if (h != "127.0.0.1" && h != "::1") return false;
    // The five-digit limit keeps atoi in range; the outputs are written after the last check, so a
    // bad target leaves them untouched.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::atoi(p.c_str());
    if (n < 1 || n > 65535) return false;
    *host = h;
    *port = n;
    return true;
}

}  // namespace

std::string BuildEventReport(const TkEventReport& report, const std::string& from, const uint16_t t[6]) {
    const KindInfo& k = Info(report.kind);
    // Six 16-bit fields of up to five digits and five separators need 35 characters, so any clock
    // value fits.
    char time[64];
    std::snprintf(time, sizeof time, "%04u/%02u/%02u %02u:%02u:%02u", unsigned{t[0]}, unsigned{t[1]}, unsigned{t[2]},
                  unsigned{t[3]}, unsigned{t[4]}, unsigned{t[5]});
    std::string text = std::string("Subject: Event Report : ") + k.subject + "\n";
    text += "From: " + from + "\n";
    text += "Message : DVR detected that an event has been occurred.\n";
    text += std::string("Event Time : ") + time + "\n";
    text += std::string("Event Type : ") + k.event + "\n";
    // Bad disk 1 prints as "Internal HDD0" and 8 as "Internal HDD7". The number must be at least
    // 1, since one is subtracted from an unsigned value.
    if (k.numberLine) {
        // Disks are named as the recorder counts them: internal ones from 0.
        const std::string number = report.kind == TkReportKind::BadDisk
                                       ? "Internal HDD" + std::to_string(std::min<uint32_t>(report.number, 8) - 1)
                                       : std::to_string(report.number);
        text += std::string(k.numberLine) + " : " + number + "\n";
    }
    return text;
}

bool ApplyEventReportSetting(TkScenario& s, const std::string& key, const std::string& value, std::string* error) {
    error->clear();
    if (key == "event-report-to") {
        if (value == "none") return s.eventReportTo.clear(), true;
        std::string host;
        int port = 0;
        if (!ParseTarget(value, &host, &port))
            return Fail(error, "event-report-to: expected HOST:PORT of loopback (127.0.0.1, [::1], localhost)");
        // Kept as text; the constructor of CTkEventPush parses it again.
        s.eventReportTo = value;
        return true;
    }
    if (key == "event-report-from") {
        // A line break here would add extra lines to the report after "From:".
        if (value.empty() || value.size() > 64 || value.find_first_of("\r\n") != std::string::npos)
            return Fail(error, "event-report-from: 1 to 64 characters on one line");
        s.eventReportFrom = value;
        return true;
    }
    if (key != "event-report") return false;
    // "none" drops the reports gathered so far; any other valid value appends one.
    if (value == "none") return s.eventReports.clear(), true;
    const std::vector<std::string> p = CommaFields(value);
    TkEventReport r;
    const KindInfo* kind = nullptr;
    if (p.size() >= 2)
        for (const KindInfo& k : kKinds)
            if (p[1] == k.name) kind = &k;
    // The order matters: the field count is tested before p[0] is read, and kind before it is
    // dereferenced. "2.5, sensor, 3" gives 2500 ms and number 3; without a third field the number
    // stays 1.
    if (p.size() < 2 || p.size() > 3 || !ParseDelay(p[0], &r.delayMs) || !kind ||
        (p.size() == 3 && (!kind->numberLine || !ParseNumber(p[2], &r.number))))
        return Fail(error,
                    "event-report: expected SECONDS, KIND[, NUMBER]; KIND motion, sensor, video-loss, text (with a "
                    "camera number), bad-disk (a disk number), disk-full, power-on, power-off or password");
    // Only the upper bound needs testing, as ParseNumber has already refused 0.
    if (r.kind = kind->kind; r.kind == TkReportKind::BadDisk && r.number > 8)
        return Fail(error, "event-report: bad-disk numbers 1..8");
    s.eventReports.push_back(r);
    return true;
}

CTkEventPush::CTkEventPush(const TkScenario& scenario, Logger log, Clock clock)
    : m_from(scenario.eventReportFrom),
      m_reports(scenario.eventReports),
      m_log(std::move(log)),
      m_clock(std::move(clock)) {
    // A target that does not parse, such as the empty one left by "none", empties the list, and
    // Start then does nothing.
    if (!ParseTarget(scenario.eventReportTo, &m_host, &m_port)) m_reports.clear();
    // Run waits for the reports in turn, so they must be in time order; the stable sort keeps
    // scenario order for equal delays.
    std::stable_sort(m_reports.begin(), m_reports.end(),
                     [](const TkEventReport& a, const TkEventReport& b) { return a.delayMs < b.delayMs; });
}

// Destroying a std::thread that is still joinable would end the process.
CTkEventPush::~CTkEventPush() { Stop(); }

void CTkEventPush::Start() {
    // The thread stays joinable after its last report, so another Start has no effect until Stop
    // has joined it.
    if (m_reports.empty() || m_thread.joinable()) return;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CTkEventPush::Stop() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Set under the lock so that the change cannot slip between Run's test of the flag and its
        // sleep, which would lose the wake-up.
        m_stop = true;
    }
    m_wake.notify_all();
    // Joins with the lock released, because Run needs it to finish. A send in progress is waited
    // for, and the logger and clock must not call Stop, as their thread would be joining itself.
    if (m_thread.joinable()) m_thread.join();
}

int CTkEventPush::Sent() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sent;
}

void CTkEventPush::Run() {
    // Delays count from this one moment, not from the previous report, so a slow send does not
    // shift the later ones; a time already past is sent at once.
    const auto start = std::chrono::steady_clock::now();
    const std::string target = (m_host == "::1" ? "[::1]" : m_host) + ":" + std::to_string(m_port);
    int n = 0;
    for (const TkEventReport& r : m_reports) {
        ++n;
        {
            std::unique_lock<std::mutex> g(m_lock);
            // Returns true when stopped and false when the time has come. The lock is released
            // before the clock, the send and the logger run, so Sent and Stop can take it
            // meanwhile.
            if (m_wake.wait_until(g, start + std::chrono::milliseconds(r.delayMs), [this] { return m_stop; })) return;
        }
        uint16_t local[6] = {};
        m_clock(local);
        const std::string text = BuildEventReport(r, m_from, local);
        std::string why;
        const std::string what = "event report " + std::to_string(n) + " (" + Info(r.kind).name + ") to " + target;
        if (SendOne(text, &why)) {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_sent;
        }
        // SendOne fills the reason only when it fails, so an empty one means success.
        m_log(why.empty() ? what + " sent" : what + " failed: " + why);
    }
}

bool CTkEventPush::SendOne(const std::string& text, std::string* why) const {
    const bool v6 = m_host == "::1";
    // Non-blocking, so that connect and send return at once and the waiting is left to poll with
    // its time limit.
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return *why = std::string("socket: ") + std::strerror(errno), false;
    sockaddr_storage addr{};
    const socklen_t len = LoopbackAddress(v6, m_port, &addr);
    // Every wait is bounded: a tray program that does not answer costs one
    // report, not the recorder.
    const auto wait = [fd](short events) {
        pollfd p{fd, events, 0};
        // A timeout gives 0 and a poll error -1, so both count as failure.
        return ::poll(&p, 1, kConnectWaitMs) == 1 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
    };
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 || (errno == EINPROGRESS && wait(POLLOUT));
    int soError = 0;
    socklen_t soLen = sizeof soError;
    // Becoming writable shows that the connection attempt has ended, not that it succeeded;
    // SO_ERROR holds the outcome.
    if (ok && (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLen) != 0 || soError != 0)) ok = false;
    if (!ok) {
        *why = std::string("connect: ") + std::strerror(soError ? soError : errno ? errno : ETIMEDOUT);
        ::close(fd);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // A peer that has closed gives an error here instead of a SIGPIPE, which would by default
        // end the recorder.
        const ssize_t w = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (w > 0) {
            // send may take just part of the text; the loop goes on from there.
            done += static_cast<size_t>(w);
        } else if (w < 0 && errno == EAGAIN && wait(POLLOUT)) {
            // The time limit starts afresh at each wait, so a slow reader that keeps taking data
            // is not cut off.
            continue;
        } else {
            *why = std::string("send: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return true;
}

}  // namespace tk_recorder
