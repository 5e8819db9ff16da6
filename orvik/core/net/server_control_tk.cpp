/*
 * Turns each operation on a recorder into a little-endian request body, frames and optionally
 * enciphers it in Send(), and hands it to m_pTamsin under the site's connection number. Requests
 * that carry a time pass through the conversions near the end first, because the recorder may be
 * asked in UTC, in the server's zone or in the site's own zone. The plain senders return once the
 * request is handed over, while Login and SendPlayAndWait then watch shared state (the site's
 * log-in stage, m_bPlaybackWaiting) until it changes or time runs out. SetNetworkParts must come
 * before StartNetwork, which reads the thread makers, and StopNetwork raises the stop flag that
 * also ends a playback wait.
 */
#include "orvik/core/net/server_control_tk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/site_info.h"
#include "orvik/core/site_notice.h"
#include "common/media/frame_format.h"
#include "common/media/h264_decoder.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"
#include "platform/win/tick_math.h"
#include "platform/win/win_time.h"

namespace orvik {

namespace {

constexpr int kHeaderSize = static_cast<int>(sizeof(TK_MSG_HEADER));
// The largest request built here ("872" with a whole block), padded.
constexpr int kMaxRequest = kHeaderSize + TK_IPCAM_BLOCK_MAX + 8;
constexpr int kLoginFieldSize = 32;
// Four leading bytes, then the user and password fields: 4 + 2 * 32 = 68.
constexpr int kLoginBodySize = 68;

// A little-endian body built field by field.
class BodyWriter {
public:
    // The buffer stays the caller's; sizing it to the exact layout makes a changed layout show up
    // as Size() == -1 rather than as an overrun.
    BodyWriter(uint8_t* out, int capacity) : m_out(out), m_capacity(capacity) {}
    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) {
        uint8_t b[2];
        win::StoreLE16(b, v);
        Put(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        win::StoreLE32(b, v);
        Put(b, 4);
    }
    // Walks the struct as eight consecutive 16-bit words from wYear, so TK_TIME must keep exactly
    // that shape; the result is 16 bytes in the struct's own field order.
    void Time(const TK_TIME& t) {
        const uint16_t* w = &t.wYear;
        for (int i = 0; i < 8; ++i) U16(w[i]);
    }
    // Keeps the field order of a Windows SYSTEMTIME, with the day of the week between month and
    // day, also 16 bytes.
    void System(const win::SYSTEMTIME& t) {
        U16(t.wYear);
        U16(t.wMonth);
        U16(t.wDayOfWeek);
        U16(t.wDay);
        U16(t.wHour);
        U16(t.wMinute);
        U16(t.wSecond);
        U16(t.wMilliseconds);
    }
    void Bytes(const void* p, int n) { Put(p, n); }
    // Gives -1 once a write did not fit, so a cut body is not mistaken for a shorter valid one.
    int Size() const { return m_ok ? m_size : -1; }

private:
    // A failure sticks: after one write that does not fit, later smaller ones are refused too, so
    // no field can land at the offset of a missing one. The room is compared by subtraction, which
    // keeps m_size + n from being formed before it is known to fit.
    void Put(const void* p, int n) {
        if (!m_ok || n > m_capacity - m_size) {
            m_ok = false;
            return;
        }
        std::memcpy(m_out + m_size, p, static_cast<size_t>(n));
        m_size += n;
    }
    uint8_t* m_out;
    int m_capacity;
    int m_size = 0;
    bool m_ok = true;
};

// Copies text into a fixed field, cut at a character boundary.
void PutTextField(char* field, int size, std::string_view text) {
    const std::string cut = win::CutAtCharBoundary(text, static_cast<size_t>(size));
    // Clears the whole field first, so the bytes after a short text are zero and not stack
    // remains.
    std::memset(field, 0, static_cast<size_t>(size));
    std::memcpy(field, cut.data(), cut.size());
}

}  // namespace

CServerControlTK::CServerControlTK(CSiteInfo& store, std::u16string loginFailText, std::u16string siteNameLabel)
    : m_store(store),
      m_pTamsin(std::make_unique<CTamsin>()),
      m_strLoginFail(std::move(loginFailText)),
      m_strSiteNameLabel(std::move(siteNameLabel)) {
    // The same cipher serves every enciphered request, so its key has to be set before the first
    // Send.
    m_cipher.SetProtocolKey();
}

CServerControlTK::~CServerControlTK() {
    if (m_bNetworkStarted) StopNetwork();
    // Also needed when the network was not started, since Login can open connections without
    // StartNetwork having run.
    m_pTamsin->CloseAllConnection();
}

void CServerControlTK::SetLoginFailText(std::u16string text, std::u16string siteNameLabel) {
    std::lock_guard<std::mutex> g(m_textLock);
    m_strLoginFail = std::move(text);
    m_strSiteNameLabel = std::move(siteNameLabel);
}

void CServerControlTK::SetLog(std::function<void(const std::string&)> log) {
    std::lock_guard<std::mutex> g(m_textLock);
    m_log = std::move(log);
}

void CServerControlTK::Log(const std::string& line) {
    std::function<void(const std::string&)> log;
    {
        std::lock_guard<std::mutex> g(m_textLock);
        // Copies the function and calls it after the lock is released, so a log function may
        // itself call SetLog or Log without blocking on m_textLock.
        log = m_log;
    }
    if (log) log(line);
    else std::fprintf(stderr, "orvik: %s\n", line.c_str());
}

// ---- framing ----

int CServerControlTK::Send(win::UINT connection, int code, const void* body, int bodyLength, bool encipher) {
    // Connection 0 means "not connected" throughout; senders that build their body without looking
    // at it rely on this test.
    if (connection == 0) return 0;
    uint8_t message[kMaxRequest];
    const int n = BuildTkMessage(code, body, bodyLength, encipher ? &m_cipher : nullptr, message, sizeof message);
    int sent = 0;
    // WSASendData reports success as 0, which is turned round here into the 1 that the senders
    // return.
    if (n > 0) sent = m_pTamsin->WSASendData(connection, reinterpret_cast<const char*>(message), n) == 0 ? 1 : 0;
    win::WipeMemory(message, sizeof message);  // may hold a log-in or a deciphered request
    return sent;
}

// Enciphers a framed message in place, leaving the header readable. A message without a body gives
// -1, and so does a body whose padded size exceeds the room; both are found before a byte is
// changed, so the buffer needs spare space behind the plain body.
int CServerControlTK::EncryptMessage(uint8_t* message, int total, int capacity) const {
    if (!message || total <= kHeaderSize) return -1;
    const int plain = total - kHeaderSize;
    const int padded = common::CBlowfishCipher::EncryptedSize(plain);
    if (padded > capacity - kHeaderSize) return -1;
    // The length word is derived from the unpadded total, rounded down to 8 and raised by 4: a
    // total of 76 gives 72 + 4 = 76, and so does 79, while 80 gives 84.
    win::StoreLE32(message, static_cast<uint32_t>(total / 8 * 8 + 4));
    // Marks the body as enciphered in the header, which itself stays in plain form.
    message[7] = 1;
    if (m_cipher.Encrypt(message + kHeaderSize, plain) != padded) return -1;
    return kHeaderSize + padded;
}

// ---- log-in ----

int CServerControlTK::Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) {
    // The two range checks on the site stand beside the null check because the site number is used
    // for the stage and handle tables below as well.
    SITE_INFO* info = m_store.GetSiteInfo(site);
    if (!info || site < 0 || site >= MAX_SITES) return 0;

    // One byte longer than the stored fields and zeroed, so that a field filled to its last byte
    // still ends in a terminator. The copies are taken under the table lock and used after it, as
    // connecting may take seconds.
    char address[sizeof info->szAddress + 1] = {};
    char port[sizeof info->szPort + 1] = {};
    {
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        std::memcpy(address, info->szAddress, sizeof info->szAddress);
        std::memcpy(port, info->szPort, sizeof info->szPort);
    }
    if (port[0] == '\0') std::memcpy(port, kDefaultPort, sizeof kDefaultPort);

    uint8_t body[kLoginBodySize] = {};
    body[0] = 0;
    body[1] = '3';  // client version "3.0.0"
    body[2] = '0';
    body[3] = '0';
    PutTextField(reinterpret_cast<char*>(body + 4), kLoginFieldSize, user);
    PutTextField(reinterpret_cast<char*>(body + 4 + kLoginFieldSize), kLoginFieldSize, password);

    // Set before connecting because the wait below treats any other stage as the answer; a stage
    // left from an earlier log-in would end it at once.
    m_store.SetLoginStage(site, LOGIN_CONNECTING);
    char* end = nullptr;
    const long portNumber = std::strtol(port, &end, 10);
    win::UINT connection = 0;
    // The whole text must be a number from 1 to 65535: "80x" stops at the x and is refused, and an
    // empty text was replaced by the default port above.
    if (end && *end == '\0' && portNumber > 0 && portNumber <= 65535)
        connection = m_pTamsin->ConnectEx(address, static_cast<int>(portNumber), connectTimeoutSeconds);
    if (connection == 0) {
        win::WipeMemory(body, sizeof body);
        ShowLoginFailure(site);
        return 0;
    }

    // Ties the connection to the site before anything is sent, so that FindSiteByHandle can
    // already find the site when the answer arrives.
    m_store.SetConnectHandle(connection, site);
    // Counted as waiting before the request goes, so that no answer comes unseen.
    const CLoginWaker::CWaiting waiting(m_loginWaker);
    // The read for the first 4 bytes is armed before the request goes out; if that fails nothing
    // is sent and the log-in counts as failed.
    const bool posted = m_pTamsin->PostReceive(connection, 4) == 0;
    const int sent = posted ? Send(connection, TK_LOGIN, body, sizeof body, true) : 0;
    // The body holds the password in plain form, so it is wiped on the successful path and the
    // failing one alike, before any waiting or message box.
    win::WipeMemory(body, sizeof body);
    if (!sent) {
        m_store.SetLoginStage(site, LOGIN_FAILED);
        ShowLoginFailure(site);
        return 0;
    }

    // The receive side moves the stage on: 3 accepted, 2 refused.
    win::ClockPumpWaitFor(
        [&] {
            // IsValidConnection gives 0 for a usable connection, so "!= 0" here means the link is
            // gone and waiting longer is pointless.
            return m_store.GetLoginStage(site) != LOGIN_CONNECTING || m_pTamsin->IsValidConnection(connection) != 0;
        },
        kLoginWaitMs);
    // No valid answer in time (silence, a broken or closed stream, bytes
    // that are no message): a refusal was told by its own box, this is not.
    if (m_store.GetLoginStage(site) == LOGIN_CONNECTING) {
        m_store.SetLoginStage(site, LOGIN_FAILED);
        ShowLoginFailure(site);
    }
    // Reads the stage once more instead of keeping a result, so a refusal set by the receive side
    // and the time-out just above both come out as 0.
    return m_store.GetLoginStage(site) == LOGIN_DONE ? 1 : 0;
}

// Only a connection the user asked for tells the user; the worker does not
// wait for the box.
void CServerControlTK::ShowLoginFailure(int site) {
    // The atomics are loaded once into locals, so the pointers tested are the same ones used below
    // even if they are replaced meanwhile.
    CConnectionQueue* queue = m_pQueue.load();
    IViewHost* view = m_pViewHost.load();
    if (!queue || !view || queue->GetJobKind(site) != JOB_MANUAL || IsStopping()) return;
    std::u16string name;
    {
        // The table lock and the text lock are taken one after the other, not nested, and both are
        // released before the message box is asked for. Holding either during the box could block
        // other threads that read the tables or set the texts.
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return;
        name.assign(info->szName, std::char_traits<char16_t>::length(info->szName));
    }
    std::u16string text;
    {
        std::lock_guard<std::mutex> g(m_textLock);
        text = SiteNoticeText(m_strSiteNameLabel, name, m_strLoginFail);
    }
    view->ShowMessageBox(text, box::OK);
}

// ---- plain senders ----

int CServerControlTK::SendCommand(win::UINT connection, int code) { return Send(connection, code, nullptr, 0, false); }

int CServerControlTK::SendCommandValue(win::UINT connection, int code, uint32_t value) {
    uint8_t body[4];
    win::StoreLE32(body, value);
    return Send(connection, code, body, sizeof body, false);
}

// The mask has one bit per camera and stands in the first four bytes; the other four stay zero.
// StopLiveVideo uses the same request with mask 0.
int CServerControlTK::RealTimeVideoRequest(win::UINT connection, uint32_t mask) {
    uint8_t body[8] = {};
    win::StoreLE32(body, mask);
    return Send(connection, TK_LIVE_VIDEO, body, sizeof body, false);
}

int CServerControlTK::StopLiveVideo(win::UINT connection) {
    RealTimeVideoRequest(connection, 0);
    // Reports 1 whether or not the request could be sent, so callers cannot learn of a dead link
    // from it.
    return 1;
}

int CServerControlTK::SendPtzCommand(win::UINT connection, int code, uint32_t value, int32_t value2) {
    uint8_t body[8];
    win::StoreLE32(body, value);
    win::StoreLE32(body + 4, static_cast<uint32_t>(value2));
    // A negative value2 stands for "no second value" and shortens the body to 4 bytes; 0 is a real
    // value and is sent in 8 bytes.
    return Send(connection, code, body, value2 >= 0 ? 8 : 4, false);
}

int CServerControlTK::RequestServerTime(win::UINT connection) {
    timeval now{};
    CCommonAPI::GetTimeofDay(&now);
    // Seconds and microseconds fill the first 8 of 56 bytes; the rest goes out as zeros.
    uint8_t body[56] = {};
    win::StoreLE32(body, static_cast<uint32_t>(now.tv_sec));
    win::StoreLE32(body + 4, static_cast<uint32_t>(now.tv_usec));
    return Send(connection, TK_SERVER_TIME, body, sizeof body, true);
}

// Sends local midnight of a day, converted to UTC. A positive `day` replaces the day of the date,
// 0 keeps it. With a zone two hours ahead of UTC and day 1, the request carries 22:00 of the last
// day of the previous month, so the recorder's answer is aligned to local and not to UTC days.
int CServerControlTK::SendMonthDate(win::UINT connection, int code, const win::SYSTEMTIME& date, int day,
                                    bool encipher) {
    if (connection == 0) return 0;
    win::SYSTEMTIME local{};
    local.wYear = date.wYear;
    local.wMonth = date.wMonth;
    local.wDay = static_cast<win::WORD>(day > 0 ? day : date.wDay);
    win::SYSTEMTIME utc{};
    if (!LocalToUtcSystemTime(local, &utc)) return 0;
    uint8_t body[16];
    BodyWriter w(body, sizeof body);
    w.System(utc);
    return Send(connection, code, body, w.Size(), encipher);
}

int CServerControlTK::SendRecordTable321(win::UINT connection, const win::SYSTEMTIME& date) {
    // Day 1 is forced, so any date within a month asks for the same table.
    return SendMonthDate(connection, TK_RECORD_TABLE, date, 1, true);
}

int CServerControlTK::SendLogList742(win::UINT connection, const win::SYSTEMTIME& date) {
    return SendMonthDate(connection, TK_LOG_LIST, date, 1, true);
}

int CServerControlTK::SendTimeSearch327(win::UINT connection, const win::SYSTEMTIME& date) {
    // Day 0 keeps the date's own day; unlike the two month requests this one goes unenciphered.
    return SendMonthDate(connection, TK_TIME_SEARCH, date, 0, false);
}

int CServerControlTK::SendLogSearch751(win::UINT connection, const win::SYSTEMTIME& localTime, uint32_t a, uint32_t b) {
    if (connection == 0) return 0;
    win::SYSTEMTIME local = localTime;
    // Hours, minutes and seconds are kept, in contrast to SendMonthDate; just the milliseconds are
    // dropped. The body is 16 bytes of time and two words, 24 in all.
    local.wMilliseconds = 0;
    win::SYSTEMTIME utc{};
    if (!LocalToUtcSystemTime(local, &utc)) return 0;
    uint8_t body[24];
    BodyWriter w(body, sizeof body);
    w.System(utc);
    w.U32(a);
    w.U32(b);
    return Send(connection, TK_LOG_SEARCH, body, w.Size(), true);
}

// Shared layout of the time requests: 16 bytes of UTC time, mask and value, together 24 bytes, or
// 28 with `extra`. A buffer that is too small yields -1.
int CServerControlTK::TimeMaskBody(uint8_t* body, int capacity, uint32_t time, uint32_t mask, uint32_t value,
                                   const uint32_t* extra) const {
    BodyWriter w(body, capacity);
    w.Time(UtcTkTime(time));
    w.U32(mask);
    w.U32(value);
    if (extra) w.U32(*extra);
    return w.Size();
}

int CServerControlTK::SendTkTimeRequest(win::UINT connection, int code, uint32_t time, uint32_t mask, uint32_t value,
                                        const uint32_t* extra, bool encipher) {
    // Sized for the longer form; without `extra` 24 of the 28 bytes are used and sent.
    uint8_t body[28];
    return Send(connection, code, body, TimeMaskBody(body, sizeof body, time, mask, value, extra), encipher);
}

int CServerControlTK::SendEventSearch721(win::UINT connection, uint32_t time, uint32_t a, uint32_t b) {
    return SendTkTimeRequest(connection, TK_EVENT_SEARCH, time, a, b, nullptr, true);
}

// ---- playback ----

int CServerControlTK::SendPlayAndWait(win::UINT connection, int code, const void* body, int bodyLength) {
    if (connection == 0) return -1;
    // The start time and the flag are set before sending, because the answer may arrive before
    // Send returns; a flag set afterwards would overwrite its clearing and the wait would run to
    // its time-out.
    m_dwPlaybackWaitStart.store(win::ClockGetTickCount());
    m_bPlaybackWaiting.store(true);
    if (!Send(connection, code, body, bodyLength, false)) {
        m_bPlaybackWaiting.store(false);
        return -1;
    }
    bool timedOut = false;
    // Returns -1 when nothing was sent, 0 on a time-out and 1 otherwise. The 1 also covers a stop
    // and a broken connection, so it does not prove that pictures are coming.
    win::ClockPumpWaitFor(
        [&] {
            if (IsStopping() || m_pTamsin->IsValidConnection(connection) != 0 || !m_bPlaybackWaiting.load())
                return true;
            // The start is loaded afresh at every check because ExtendPlaybackWait may move it
            // while this loop runs; for the same reason the time limit is tested here and the wait
            // itself is given INFINITE.
            timedOut = win::TickElapsed(win::ClockGetTickCount(), m_dwPlaybackWaitStart.load()) >= kPlaybackWaitMs;
            return timedOut;
        },
        win::INFINITE, 1);
    if (timedOut) {
        m_bPlaybackWaiting.store(false);
        return 0;
    }
    return 1;
}

void CServerControlTK::ExtendPlaybackWait() { m_dwPlaybackWaitStart.fetch_add(kPlaybackExtendMs); }

int CServerControlTK::SendPlay331(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value) {
    uint8_t body[24];
    return SendPlayAndWait(connection, TK_PLAY, body, TimeMaskBody(body, sizeof body, time, mask, value, nullptr));
}

int CServerControlTK::SendPlay344(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value) {
    uint8_t body[24];
    return SendPlayAndWait(connection, TK_PLAY_BACK, body, TimeMaskBody(body, sizeof body, time, mask, value, nullptr));
}

int CServerControlTK::SendPlay343(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value, uint32_t extra) {
    uint8_t body[28];
    return SendPlayAndWait(connection, TK_PLAY_NEXT, body, TimeMaskBody(body, sizeof body, time, mask, value, &extra));
}

// Sends the same request `count` times without waiting and stops at the first failure. The number
// really sent is added to the pending requests even then: with count 3 and a failing third send, 2
// are added and 0 is returned. A count of 0 sends nothing and returns 1.
int CServerControlTK::SendPlay343NoWait(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value,
                                        uint32_t extra, int count) {
    if (connection == 0) return -1;
    int sent = 0;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        if (!SendTkTimeRequest(connection, TK_PLAY_NEXT, time, mask, value, &extra, false)) {
            result = 0;
            break;
        }
        ++sent;
    }
    if (CFrameFlags* flags = m_pFrameFlags.load()) flags->m_nPendingPlayRequests.fetch_add(sent);
    return result;
}

// ---- smart search ----

int CServerControlTK::SendSmartSearch351(win::UINT connection, uint32_t start, uint32_t end, uint32_t a, uint32_t b,
                                         const uint8_t area[TK_SMART_AREA_SIZE]) {
    if (!area) return 0;
    // Two times and two words take 40 bytes, which leaves 99 for the area.
    uint8_t body[139];
    BodyWriter w(body, sizeof body);
    w.Time(UtcTkTime(start));
    w.Time(UtcTkTime(end));
    w.U32(a);
    w.U32(b);
    w.Bytes(area, TK_SMART_AREA_SIZE);
    return Send(connection, TK_SMART_SEARCH, body, w.Size(), false);
}

int CServerControlTK::SendSmartSearch356(win::UINT connection, uint32_t start, uint32_t end, uint32_t a, uint32_t b,
                                         uint32_t c, const uint8_t area[TK_SMART_AREA_SIZE]) {
    if (!area) return 0;
    // Four bytes more than the 351 body, for the additional word c ahead of the area.
    uint8_t body[143];
    BodyWriter w(body, sizeof body);
    w.Time(UtcTkTime(start));
    w.Time(UtcTkTime(end));
    w.U32(a);
    w.U32(b);
    w.U32(c);
    w.Bytes(area, TK_SMART_AREA_SIZE);
    return Send(connection, TK_SMART_SEARCH_3, body, w.Size(), false);
}

int CServerControlTK::SendSmartSearch353(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value) {
    return SendTkTimeRequest(connection, TK_SMART_SEARCH_2, time, mask, value, nullptr, false);
}

int CServerControlTK::SendSmartSearch354(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value) {
    return SendTkTimeRequest(connection, TK_SMART_CONTINUE, time, mask, value, nullptr, false);
}

// ---- bookmarks, protection, ATM/POS, export, IP cameras ----

int CServerControlTK::SendBookmark773(win::UINT connection, uint32_t time, uint32_t a, uint32_t b, int flag) {
    uint8_t body[28];
    BodyWriter w(body, sizeof body);
    // The first word is inverted against the parameter: flag 1 is sent as 0, any other value as 1.
    // SendProtect785 does the same.
    w.U32(flag == 1 ? 0 : 1);
    w.U32(a);
    w.U32(b);
    w.Time(UtcTkTime(time));
    return Send(connection, TK_BOOKMARK, body, w.Size(), false);
}

int CServerControlTK::SendProtect785(win::UINT connection, uint32_t start, uint32_t end, uint32_t a, uint32_t b,
                                     int flag) {
    uint8_t body[44];
    BodyWriter w(body, sizeof body);
    w.U32(flag == 1 ? 0 : 1);
    w.U32(a);
    w.U32(b);
    w.Time(UtcTkTime(start));
    w.Time(UtcTkTime(end));
    return Send(connection, TK_PROTECT, body, w.Size(), false);
}

int CServerControlTK::SendAtmPos851(win::UINT connection, uint16_t a, uint32_t b,
                                    const uint8_t query[TK_ATMPOS_QUERY_SIZE],
                                    const uint8_t extra[TK_ATMPOS_EXTRA_SIZE]) {
    if (!query || !extra) return 0;
    constexpr int kStartAt = 128, kEndAt = 132, kPointerAt = 136;
    uint8_t record[TK_ATMPOS_QUERY_SIZE];
    // Works on a copy, since the times and the pointer field are rewritten below and the caller's
    // query must stay as it was.
    std::memcpy(record, query, sizeof record);
    TK_TIME times[2];
    for (int i = 0; i < 2; ++i) {
        const int at = i == 0 ? kStartAt : kEndAt;
        win::SYSTEMTIME utc{};
        // Each time is sent twice: inside the record as seconds at offsets 128 and 132, and as
        // broken-down TK_TIME at the end of the body. Both are derived from the same converted
        // value, so that they agree after a server-zone shift.
        TimeTToSystemTimeTz(&utc, win::LoadLE32(record + at), 0);
        times[i] = ToTkTime(utc);
        win::SYSTEMTIME asRead{};
        asRead.wYear = times[i].wYear;
        asRead.wMonth = times[i].wMonth;
        asRead.wDay = times[i].wDay;
        asRead.wHour = times[i].wHour;
        asRead.wMinute = times[i].wMinute;
        asRead.wSecond = times[i].wSecond;
        // The seconds are rebuilt from the fields of times[i], so the milliseconds and day of the
        // week do not take part.
        win::StoreLE32(record + at, static_cast<uint32_t>(CCommonAPI::GetTime(asRead, 1)));
    }
    std::memset(record + kPointerAt, 0, 4);  // a pointer of ours means nothing to the recorder
    uint8_t body[266];
    BodyWriter w(body, sizeof body);
    w.U16(a);
    w.U32(b);
    w.Bytes(record, sizeof record);
    w.Bytes(extra, TK_ATMPOS_EXTRA_SIZE);
    w.Time(times[0]);
    w.Time(times[1]);
    return Send(connection, TK_ATMPOS_SEARCH, body, w.Size(), true);
}

int CServerControlTK::SendAtmPos852(win::UINT connection, uint32_t mask) {
    uint8_t body[4];
    win::StoreLE32(body, mask);
    return Send(connection, TK_ATMPOS_NEXT, body, sizeof body, true);
}

int CServerControlTK::SendAtmPos853(win::UINT connection, uint32_t mask) {
    uint8_t body[4];
    win::StoreLE32(body, mask);
    return Send(connection, TK_ATMPOS_PAGE, body, sizeof body, true);
}

int CServerControlTK::SendExport(win::UINT connection, const TK_EXPORT_JOB& job, uint8_t flagByte, bool second) {
    if (connection == 0) return 0;
    win::SYSTEMTIME start{}, end{};
    // Converts by the zone of the site behind this connection, where the other time requests use
    // the general server zone.
    TimeTToSystemTimeSite(&start, job.dwStartTime, 0, connection);
    TimeTToSystemTimeSite(&end, job.dwEndTime, 0, connection);
    // The common part is 4 + 16 + 16 + 4 = 40 bytes, which leaves 20 for the extra words of the
    // second layout.
    uint8_t body[60];
    BodyWriter w(body, sizeof body);
    w.U32(job.dwCameraMask);
    w.Time(ToTkTime(start));
    w.Time(ToTkTime(end));
    w.U8(flagByte);
    // Tells the two layouts apart: 5 announces that the extra words follow, 4 that the body ends
    // after the next two bytes.
    w.U8(second ? 5 : 4);
    w.U8(CCommonAPI::GetCheckServerTime() ? 1 : 0);
    w.U8(0);
    if (second)
        for (uint32_t word : job.dwExtra) w.U32(word);
    const int sent = Send(connection, TK_EXPORT, body, w.Size(), true);
    win::WipeMemory(body, sizeof body);  // the second layout holds the export password
    return sent;
}

int CServerControlTK::SendExport816(win::UINT connection, const TK_EXPORT_JOB& job, uint8_t flagByte) {
    return SendExport(connection, job, flagByte, false);
}

int CServerControlTK::SendExport816Ex(win::UINT connection, const TK_EXPORT_JOB& job, uint8_t flagByte) {
    return SendExport(connection, job, flagByte, true);
}

int CServerControlTK::SendIpCamVerify(win::UINT connection, const uint8_t* block, int length) {
    if (connection == 0 || !block || length < 12 || length > TK_IPCAM_BLOCK_MAX) return 0;
    // Row count and row size are widened to 64 bits before multiplying, so 12 + rows * rowSize
    // cannot wrap round and slip past the length test. Two rows of 100 bytes need a length of at
    // least 212.
    const uint64_t rows = win::LoadLE32(block + 4);
    const uint64_t rowSize = win::LoadLE32(block + 8);
    if (12 + rows * rowSize > static_cast<uint64_t>(length)) return 0;
    // Clears the block that NextIpCamReplyBlock will hand out next, so a reply shorter than the
    // block is not followed by data of an earlier one.
    std::memset(m_IpCamReply[m_nIpCamNext.load() % kIpCamReplyBlocks], 0, TK_IPCAM_REPLY_SIZE);
    // The length word is the block's length + 3, so its last byte stays
    // behind: the recorders read the request so.
    return Send(connection, TK_IPCAM_VERIFY, block, length - 1, false);
}

uint8_t* CServerControlTK::NextIpCamReplyBlock() { return m_IpCamReply[m_nIpCamNext.fetch_add(1) % kIpCamReplyBlocks]; }

// The counter already points past the block handed out last, so the newest reply is one step
// behind it.
uint8_t* CServerControlTK::GetIpCamReply() { return m_IpCamReply[(m_nIpCamNext.load() - 1) % kIpCamReplyBlocks]; }

// Leaves the disconnecting to the facade when the connection belongs to a site, and closes the
// bare connection when there is no site or no facade.
void CServerControlTK::DisconnectLostLink(win::UINT connection) {
    if (connection == 0) return;
    const int site = m_store.FindSiteByHandle(connection);
    IConnectionFacade* facade = m_pFacade.load();
    if (site >= 0 && facade) facade->DisconnectSite(site, 3);
    else CloseConnection(connection);
}

int CServerControlTK::CloseConnection(win::UINT connection) {
    // Closes only a connection still reported usable (0), so a repeated call does nothing; the
    // result is 1 in every case.
    if (connection != 0 && m_pTamsin->IsValidConnection(connection) == 0) m_pTamsin->CloseConnection(connection);
    return 1;
}

// Chooses 15 for a site whose device has CAP_TIME_REPLY and 11 otherwise, also when the site has
// no entry. A site out of range or a null `out` gives 0 and writes nothing.
int CServerControlTK::GetExportFormat(int site, int* out) {
    if (site < 0 || site >= MAX_SITES || !out) return 0;
    std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
    const SITE_INFO* info = m_store.GetSiteInfo(site);
    *out = info && (info->Device.dwCapability & CAP_TIME_REPLY) ? 15 : 11;
    return 1;
}

// ---- smart-search pictures ----

void CServerControlTK::DecodeSmartSearchPicture(int site, const uint8_t* frame, int length, int kind) {
    if (kind == 16 || !frame || length <= 0) return;
    // Only the head is read here (always little-endian); the site's byte
    // order would matter for stamp and info only.
    (void)site;
    media::MediaFrameView view;
    if (media::ParseMediaFrame(frame, static_cast<size_t>(length), false, true, &view) != media::FrameParseResult::Ok)
        return;
    // Only codecs 5 and 6 reach the decoder; other pictures are dropped without telling the search
    // tabs.
    if (view.head.kind == 0 || (view.head.codec != 5 && view.head.codec != 6)) return;
    const uint8_t* data = view.payload;
    const auto size = static_cast<int32_t>(view.payloadSize);
    const uint32_t time = view.head.time;

    // Held until the host's OnSmartFrame returns. The mutex is not recursive, so the host must not
    // call ResetSmartKeyFrame or this method from within that call on the same thread.
    std::lock_guard<std::mutex> g(m_smartLock);
    // The decoder and its two picture buffers are made with the first usable picture, so a client
    // that never searches does not pay for them.
    if (!m_pSmartDecoder) {
        m_pSmartDecoder = std::make_unique<media::CH264Decoder>();
        for (auto& buffer : m_pSmartPicture) buffer.reset(new uint8_t[TK_SMART_PICTURE_SIZE]);
    }
    if (media::CH264Decoder::IsKeyFrame(data, size)) {
        m_pSmartDecoder->Close();  // a new run starts at each key picture
        m_bSmartKeySeen = m_pSmartDecoder->Open() != 0;
    }
    int32_t width = 0, height = 0;
    int decoded = 0;
    uint8_t* picture = m_pSmartPicture[m_nSmartBuffer].get();
    // Until a key picture has opened the decoder, pictures are passed on with decoded = 0 and a
    // size of 0 x 0; the host must look at `decoded` before it uses the picture buffer.
    if (m_bSmartKeySeen) {
        decoded =
            m_pSmartDecoder->Decode(0, picture, TK_SMART_PICTURE_SIZE, &width, &height, data, size, FALSE) ? 1 : 0;
        if (!decoded) m_bSmartKeySeen = false;  // wait for the next key picture
    }
    if (ISearchTabsHost* tabs = m_pSearchTabs.load())
        tabs->OnSmartFrame(picture, time, width, height, data, size, decoded);
    // The two buffers take turns, so the picture just handed out is not overwritten until the
    // second call after it.
    m_nSmartBuffer ^= 1;
}

void CServerControlTK::ResetSmartKeyFrame() {
    std::lock_guard<std::mutex> g(m_smartLock);
    // The decoder stays open, but its output is not used again until a key picture reopens it, so
    // a new search does not build on pictures of the old one.
    m_bSmartKeySeen = false;
}

// ---- time conversions ----

win::BOOL CServerControlTK::LocalToUtcSystemTime(const win::SYSTEMTIME& local, win::SYSTEMTIME* out) const {
    if (!out) return FALSE;
    // With server-time checking on, the wall time is read as the server's zone; otherwise the null
    // zone makes Windows use this computer's own.
    if (CCommonAPI::GetCheckServerTime()) {
        win::TIME_ZONE_INFORMATION zone{};
        CCommonAPI::GetServerTimeZone(zone);
        return win::TzSpecificLocalTimeToSystemTime(&zone, &local, out);
    }
    return win::TzSpecificLocalTimeToSystemTime(nullptr, &local, out);
}

// Converts Unix seconds to local time, or to the UTC the recorder is asked with. With server-time
// checking, the wall time seen here is kept and reread as the server's: with this computer at
// UTC+1 and the server at UTC+9, 12:00 UTC becomes 13:00 on the wall, and 13:00 there is 04:00
// UTC. On failure before the last step the result is all zero.
win::BOOL CServerControlTK::TimeTToSystemTimeTz(win::SYSTEMTIME* out, uint32_t time, int local) const {
    if (!out) return FALSE;
    *out = win::SYSTEMTIME{};
    win::SYSTEMTIME utc{};
    if (!win::UnixSecondsToSystemTime(time, &utc)) return FALSE;
    if (!local && !CCommonAPI::GetCheckServerTime()) {
        *out = utc;
        out->wMilliseconds = 0;
        return TRUE;
    }
    win::SYSTEMTIME wall{};
    if (!win::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &wall)) return FALSE;
    wall.wMilliseconds = 0;
    if (local) {
        *out = wall;
        return TRUE;
    }
    return LocalToUtcSystemTime(wall, out);
}

win::BOOL CServerControlTK::TimeTToSystemTimeSite(win::SYSTEMTIME* out, uint32_t time, int local,
                                                  win::UINT connection) const {
    if (!out) return FALSE;
    win::TIME_ZONE_INFORMATION zone{};
    const int site = connection ? m_store.FindSiteByHandle(connection) : -1;
    // The site's zone applies only to UTC results of a known site that has one, and then
    // regardless of the server-time setting; every other case falls back to the general
    // conversion.
    if (local || site < 0 || !m_store.GetServerTimeZone(site, &zone)) return TimeTToSystemTimeTz(out, time, local);
    win::SYSTEMTIME utc{}, wall{};
    if (!win::UnixSecondsToSystemTime(time, &utc) || !win::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &wall))
        return FALSE;
    wall.wMilliseconds = 0;
    return win::TzSpecificLocalTimeToSystemTime(&zone, &wall, out);
}

TK_TIME CServerControlTK::UtcTkTime(uint32_t time) const {
    win::SYSTEMTIME utc{};
    // The result of the conversion is not tested; a failed one travels on as the zeros it left.
    TimeTToSystemTimeTz(&utc, time, 0);
    return ToTkTime(utc);
}

// ---- network start and stop ----

void CServerControlTK::SetNetworkParts(TkNetworkParts parts) { m_parts = std::move(parts); }

int CServerControlTK::ReceiveThreadCount(int logicalProcessors) {
    // For 4 processors this asks for 10 threads, cut to kMaxReceiveThreads. hardware_concurrency
    // may report 0, which counts as 1 and gives 4.
    return std::clamp(2 * std::max(logicalProcessors, 1) + 2, 1, kMaxReceiveThreads);
}

void CServerControlTK::StartNetwork() {
    if (m_bNetworkStarted) return;
    m_bNetworkStarted = true;
    // Lowered before the threads are made, because they could otherwise see the flag of an earlier
    // stop.
    m_bStop.store(false);
    const int threads = m_parts.receiveThreads > 0
                            ? std::min(m_parts.receiveThreads, kMaxReceiveThreads)
                            : ReceiveThreadCount(static_cast<int>(std::thread::hardware_concurrency()));
    if (m_parts.makeReceiveThread) {
        for (int i = 0; i < threads; ++i) {
            std::unique_ptr<win::CWorkerThread> worker = m_parts.makeReceiveThread(*this, i);
            // A thread that fails is logged and left out, and the others still start;
            // m_receiveThreads therefore holds only running ones, which StopNetwork relies on when
            // it counts its wake-ups.
            if (!worker || !worker->CreateThread(win::CREATE_SUSPENDED)) {
                Log("a receive thread could not be started");
                continue;
            }
            worker->ResumeThread();
            m_receiveThreads.push_back(std::move(worker));
        }
    }
    if (m_parts.makeBackupWorker) {
        m_pBackupWorker = m_parts.makeBackupWorker(*this);
        if (m_pBackupWorker && m_pBackupWorker->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_BELOW_NORMAL))
            m_pBackupWorker->ResumeThread();
        else m_pBackupWorker.reset();
    }
    if (m_parts.makeAudioCapture) m_pAudioCapture = m_parts.makeAudioCapture(*this);
}

void CServerControlTK::StopNetwork() {
    if (!m_bNetworkStarted) return;
    // Raised before anything is closed, so loops that ask IsStopping can leave by themselves; the
    // order of the following steps matters.
    m_bStop.store(true);
    m_pAudioCapture.reset();
    win::ClockSleep(50);
    // No read may stay armed into a receive area that its worker frees as it ends.
    m_pTamsin->CloseAllConnection();
    // One empty completion per thread, since each completion wakes a single waiting thread.
    for (size_t i = 0; i < m_receiveThreads.size(); ++i) m_pTamsin->PostCompletionStatus(0, 0, nullptr);
    if (m_pBackupWorker) m_pBackupWorker->PostThreadMessage(win::WM_QUIT, 0, 0);

    auto receiversEnded = [&] {
        return std::none_of(m_receiveThreads.begin(), m_receiveThreads.end(),
                            [](const auto& t) { return t->IsStillActive(); });
    };
    if (!win::ClockPumpWaitFor(receiversEnded, kStopJoinMs)) {
        Log("receive threads still running 10 s after the stop; waiting for them");
        // Goes on waiting without limit after the warning: the threads were made with a reference
        // to this object, so returning while one still runs would let it use freed memory.
        win::ClockPumpWaitFor(receiversEnded, win::INFINITE);
    }
    for (auto& t : m_receiveThreads) t->Join(win::INFINITE);
    m_receiveThreads.clear();
    if (m_pBackupWorker) {
        // Waits while pumping messages before the blocking Join, so this thread stays responsive
        // during a long backup step.
        win::ClockPumpWaitFor([&] { return !m_pBackupWorker->IsStillActive(); }, win::INFINITE);
        m_pBackupWorker->Join(win::INFINITE);
        m_pBackupWorker.reset();
    }
    // Cleared last, so StartNetwork cannot begin anew until the old threads are gone.
    m_bNetworkStarted = false;
}

}  // namespace orvik
