#pragma once
// The client of the TK recorder family: owns the program's one socket
// connection manager, logs in to recorders, builds and sends every TK
// request, waits for the answers of playback requests, starts and stops the
// receive threads and the backup search worker, and decodes the pictures of
// the smart search. Replies are read by the receive side, which reaches the
// state here through the accessors at the end.
//
// Senders take the connection id of the site first. A connection id of 0
// sends nothing and returns 0 (the playback requests -1). Unless stated, a
// sender returns 1 when the connection manager took the message, else 0; a
// failed send never closes the connection (the facade decides). Senders may
// run on any thread at the same time: the cipher only reads its key.
//
// Request times are sent in UTC. Time arguments named `time` are seconds
// since 1970; `date` and `localTime` are calendar times of the PC's (or,
// with the recorder-time display on, the recorder's) wall clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/blowfish/blowfish_cipher.h"
#include "libs/tamsin/tamsin.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/login_waker.h"
#include "orvik/core/net/received_frame_counter.h"
#include "orvik/core/net/tk_protocol.h"
#include "orvik/core/net/tk_reply_table.h"
#include "platform/win/worker_thread.h"

namespace media {
class CH264Decoder;
}  // namespace media

namespace orvik {

class CSiteInfo;
class CConnectionQueue;
class IConnectionFacade;
class IViewHost;
class ISearchTabsHost;
class CServerControlTK;

// The microphone capture of the two-way audio link; the client only owns it
// between StartNetwork and StopNetwork.
class IAudioCapture {
public:
    virtual ~IAudioCapture() = default;
    // On: records with the format that the codec (0 counts as 9) and the
    // rate flag choose; off: stops.
    virtual void Start(int on, int codec, int rateFlag) = 0;
};

// Makers of the parts StartNetwork starts. A thread maker returns a worker
// that is not yet created; the client creates it suspended, lets the maker
// have given it its owner and index, and resumes it. An empty maker starts
// nothing of that kind.
struct TkNetworkParts {
    int receiveThreads = 0;  // 0: 2 x logical processors + 2, at most 10
    std::function<std::unique_ptr<win::CWorkerThread>(CServerControlTK& owner, int index)> makeReceiveThread;
    std::function<std::unique_ptr<win::CWorkerThread>(CServerControlTK& owner)> makeBackupWorker;
    std::function<std::unique_ptr<IAudioCapture>(CServerControlTK& owner)> makeAudioCapture;
};

// The fields of an export job that "816" carries.
struct TK_EXPORT_JOB {
    uint32_t dwCameraMask;  // bit n = camera n
    uint32_t dwStartTime;   // seconds since 1970
    uint32_t dwEndTime;
    uint32_t dwExtra[5];  // sent with the second layout
};

// Sizes of the request parts that callers hand over.
constexpr int TK_SMART_AREA_SIZE = 99;  // 12 x 8 area grid, a u16 and a byte
constexpr int TK_ATMPOS_QUERY_SIZE = 176;
constexpr int TK_ATMPOS_EXTRA_SIZE = 52;
constexpr int TK_IPCAM_REPLY_SIZE = 780;
constexpr int TK_IPCAM_BLOCK_MAX = 780;
constexpr int TK_SMART_PICTURE_SIZE = 2592 * 1952 * 3 / 2;  // planar 4:2:0 at the largest size

// Login stages of a site.
enum : int { LOGIN_IDLE = 0, LOGIN_CONNECTING = 1, LOGIN_FAILED = 2, LOGIN_DONE = 3 };

class CServerControlTK {
public:
    static constexpr int kMaxReceiveThreads = 10;
    static constexpr win::DWORD kLoginWaitMs = 10000;
    static constexpr win::DWORD kPlaybackWaitMs = 60000;
    static constexpr win::DWORD kPlaybackExtendMs = 5000;
    static constexpr win::DWORD kStopJoinMs = 10000;
    static constexpr char kDefaultPort[] = "9001";

    // loginFailText: the language text "ID_MSG_LOGINFAIL" of section MESSAGE;
    // siteNameLabel: "ID_MENU_VIEW_OSD_SITE" of section MENU, which names
    // the site in the log-in failure box.
    CServerControlTK(CSiteInfo& store, std::u16string loginFailText = {}, std::u16string siteNameLabel = u"Site Name");
    // Stops the network when it still runs.
    ~CServerControlTK();
    CServerControlTK(const CServerControlTK&) = delete;
    CServerControlTK& operator=(const CServerControlTK&) = delete;

    // Seams set by the owner before the network starts (null: none).
    void SetConnectionQueue(CConnectionQueue* queue) { m_pQueue.store(queue); }
    void SetViewHost(IViewHost* host) { m_pViewHost.store(host); }
    void SetSearchTabsHost(ISearchTabsHost* host) { m_pSearchTabs.store(host); }
    void SetFrameFlags(CFrameFlags* flags) { m_pFrameFlags.store(flags); }
    // The facade the receive side disconnects lost sites through.
    void SetFacade(IConnectionFacade* facade) { m_pFacade.store(facade); }
    void SetLoginFailText(std::u16string text, std::u16string siteNameLabel = u"Site Name");
    // Log lines of the network layer (default: standard error).
    void SetLog(std::function<void(const std::string&)> log);

    // ---- log-in ----
    // Connects the site (an empty port text means 9001) within
    // connectTimeoutSeconds, sends "112" and waits up to 10 s of the clock
    // for the receive side to leave login stage 1. 1 when logged in (stage 3).
    // A manual job that fails without the recorder's refusal (no connection,
    // no valid answer in time) shows the log-in failure box naming the site.
    // User and password longer than 32 bytes are cut at a character boundary.
    int Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds);

    // ---- plain senders ----
    int SendCommand(win::UINT connection, int code);
    int SendCommandValue(win::UINT connection, int code, uint32_t value);
    int RealTimeVideoRequest(win::UINT connection, uint32_t mask);
    int StopLiveVideo(win::UINT connection);
    // PTZ code 501..540 (or any code the facade maps): value, and value2 when it is 0 or more.
    int SendPtzCommand(win::UINT connection, int code, uint32_t value, int32_t value2);
    int RequestServerTime(win::UINT connection);
    int SendRecordTable321(win::UINT connection, const win::SYSTEMTIME& date);
    int SendLogList742(win::UINT connection, const win::SYSTEMTIME& date);
    int SendTimeSearch327(win::UINT connection, const win::SYSTEMTIME& date);
    int SendLogSearch751(win::UINT connection, const win::SYSTEMTIME& localTime, uint32_t a, uint32_t b);
    int SendEventSearch721(win::UINT connection, uint32_t time, uint32_t a, uint32_t b);

    // ---- playback (wait for the first answer; -1 when the send failed) ----
    int SendPlay331(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value);
    int SendPlay344(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value);
    int SendPlay343(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value, uint32_t extra);
    // "343" count times without waiting; the sent ones are added to the
    // view's counter of pending play requests. 0 at the first failure.
    int SendPlay343NoWait(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value, uint32_t extra,
                          int count);

    // ---- smart search ----
    int SendSmartSearch351(win::UINT connection, uint32_t start, uint32_t end, uint32_t a, uint32_t b,
                           const uint8_t area[TK_SMART_AREA_SIZE]);
    int SendSmartSearch356(win::UINT connection, uint32_t start, uint32_t end, uint32_t a, uint32_t b, uint32_t c,
                           const uint8_t area[TK_SMART_AREA_SIZE]);
    int SendSmartSearch353(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value);
    int SendSmartSearch354(win::UINT connection, uint32_t time, uint32_t mask, uint32_t value);

    // ---- bookmarks, protection, ATM/POS, export, IP cameras ----
    int SendBookmark773(win::UINT connection, uint32_t time, uint32_t a, uint32_t b, int flag);
    int SendProtect785(win::UINT connection, uint32_t start, uint32_t end, uint32_t a, uint32_t b, int flag);
    // The query's start and end times (u32 at bytes 128 and 132) go out in
    // the recorder's reading; its pointer slot (bytes 136-139) goes out as 0
    // and the 52-byte second record follows it by value.
    int SendAtmPos851(win::UINT connection, uint16_t a, uint32_t b, const uint8_t query[TK_ATMPOS_QUERY_SIZE],
                      const uint8_t extra[TK_ATMPOS_EXTRA_SIZE]);
    int SendAtmPos852(win::UINT connection, uint32_t mask);
    int SendAtmPos853(win::UINT connection, uint32_t mask);
    int SendExport816(win::UINT connection, const TK_EXPORT_JOB& job, uint8_t flagByte);
    int SendExport816Ex(win::UINT connection, const TK_EXPORT_JOB& job, uint8_t flagByte);
    // The remote-setup library's block {u32 a, u32 b, u32 c, b x c bytes},
    // length bytes long (at most 780); it goes out plain, as recorders read it.
    int SendIpCamVerify(win::UINT connection, const uint8_t* block, int length);

    // Enciphers the body of a message of `total` bytes (header included)
    // that others built, in a buffer of `capacity` bytes: the length word
    // becomes (total rounded down to a multiple of 8) + 4. Returns the bytes
    // to send; -1 without body or when the padded message does not fit.
    int EncryptMessage(uint8_t* message, int total, int capacity) const;

    // Closes the connection when it is still open; 1.
    int CloseConnection(win::UINT connection);

    // 15 when the site's recorder reports capability 0x80, else 11; 1, or 0
    // for a site outside the table.
    int GetExportFormat(int site, int* out);

    // Reply "355" of a site: frame = tagFrameHeader and picture, length bytes.
    void DecodeSmartSearchPicture(int site, const uint8_t* frame, int length, int kind);
    // A new smart search: pictures are decoded again from the next key picture on.
    void ResetSmartKeyFrame();

    // ---- time conversions of the senders ----
    // Local calendar time to UTC: through the recorder's zone when the
    // recorder-time display is on, else through the PC's. FALSE for an invalid time.
    win::BOOL LocalToUtcSystemTime(const win::SYSTEMTIME& local, win::SYSTEMTIME* out) const;
    // Calendar fields of a time: local (1) or UTC (0); UTC with the
    // recorder-time display on is the local calendar time read through the
    // recorder's zone.
    win::BOOL TimeTToSystemTimeTz(win::SYSTEMTIME* out, uint32_t time, int local) const;
    // The same, for UTC through the stored zone of the site of the
    // connection when that site has one.
    win::BOOL TimeTToSystemTimeSite(win::SYSTEMTIME* out, uint32_t time, int local, win::UINT connection) const;

    // ---- network start and stop ----
    void SetNetworkParts(TkNetworkParts parts);
    // 2 x logical processors + 2 receive threads (at most 10), the backup
    // search worker and the audio capture.
    void StartNetwork();
    // Closes the connections still open, wakes and joins every receive
    // thread and the backup worker. A thread still running after 10 s of
    // the clock is reported and awaited; nothing is freed while one runs.
    void StopNetwork();
    static int ReceiveThreadCount(int logicalProcessors);
    // The backup search worker between StartNetwork and StopNetwork, else null.
    win::CWorkerThread* GetBackupWorker() const { return m_pBackupWorker.get(); }

    // ---- state the receive side reads and writes ----
    // Handlers of received codes; filled before StartNetwork.
    CTkReplyTable& GetReplyTable() { return m_replies; }
    // A lost or broken link: the site (if any) of the connection is
    // disconnected through the facade with reason 3, or the connection
    // is closed when there is no facade.
    void DisconnectLostLink(win::UINT connection);
    CTamsin& GetTamsin() { return *m_pTamsin; }
    CSiteInfo& GetSiteStore() { return m_store; }
    const common::CBlowfishCipher& GetCipher() const { return m_cipher; }
    std::mutex& GetReceiveLock() { return m_receiveLock; }
    bool IsStopping() const { return m_bStop.load(); }
    int GetReceiveThreadTotal() const { return static_cast<int>(m_receiveThreads.size()); }
    // The first answer of a playback request arrived ("340", "933", a recorded frame).
    void ClearPlaybackWait() { m_bPlaybackWaiting.store(false); }
    bool IsPlaybackWaiting() const { return m_bPlaybackWaiting.load(); }
    // "821": the recorder still seeks; the wait goes on 5 s longer.
    void ExtendPlaybackWait();
    // The IP-camera verification reply blocks: "873" fills the next of
    // four in turn, so that none is rewritten while the post that carries
    // it may still wait; "872" clears the one the next reply fills.
    static constexpr uint32_t kIpCamReplyBlocks = 4;
    uint8_t* NextIpCamReplyBlock();
    // The block the last "873" filled.
    uint8_t* GetIpCamReply();
    // The software-update worker's reading of the recorder's last answer:
    // 0 none yet, 1 chunk acknowledged, 2 failed, 3 finished.
    int GetUpdateReplyStatus() const { return m_nUpdateReplyStatus.load(); }
    void SetUpdateReplyStatus(int status) { m_nUpdateReplyStatus.store(status); }
    CConnectionQueue* GetConnectionQueue() const { return m_pQueue.load(); }
    // The receive side stored a log-in answer (the stage moved on).
    void WakeLogin() { m_loginWaker.Wake(); }
    IViewHost* GetViewHost() const { return m_pViewHost.load(); }
    CFrameFlags* GetFrameFlags() const { return m_pFrameFlags.load(); }
    // A received picture for the diagnostic frame rate.
    void CountReceivedFrame() { m_frameCounter.Count(GetFrameFlags(), GetViewHost()); }

private:
    // Builds and sends one request; 1 when sent.
    int Send(win::UINT connection, int code, const void* body, int bodyLength, bool encipher);
    // TK_TIME of the time, mask, value and the extra word when given; the size.
    int TimeMaskBody(uint8_t* body, int capacity, uint32_t time, uint32_t mask, uint32_t value,
                     const uint32_t* extra) const;
    int SendTkTimeRequest(win::UINT connection, int code, uint32_t time, uint32_t mask, uint32_t value,
                          const uint32_t* extra, bool encipher);
    int SendMonthDate(win::UINT connection, int code, const win::SYSTEMTIME& date, int day, bool encipher);
    int SendExport(win::UINT connection, const TK_EXPORT_JOB& job, uint8_t flagByte, bool second);
    // Sends and waits for the first answer of a playback request.
    int SendPlayAndWait(win::UINT connection, int code, const void* body, int bodyLength);
    TK_TIME UtcTkTime(uint32_t time) const;
    void ShowLoginFailure(int site);
    void Log(const std::string& line);

    CSiteInfo& m_store;
    CLoginWaker m_loginWaker;
    std::unique_ptr<CTamsin> m_pTamsin;
    common::CBlowfishCipher m_cipher;
    std::mutex m_receiveLock;
    std::atomic<bool> m_bStop{false};

    std::atomic<CConnectionQueue*> m_pQueue{nullptr};
    std::atomic<IViewHost*> m_pViewHost{nullptr};
    std::atomic<ISearchTabsHost*> m_pSearchTabs{nullptr};
    std::atomic<CFrameFlags*> m_pFrameFlags{nullptr};
    std::atomic<IConnectionFacade*> m_pFacade{nullptr};
    CTkReplyTable m_replies;
    std::mutex m_textLock;
    std::u16string m_strLoginFail;
    std::u16string m_strSiteNameLabel;
    std::function<void(const std::string&)> m_log;

    TkNetworkParts m_parts;
    std::vector<std::unique_ptr<win::CWorkerThread>> m_receiveThreads;
    std::unique_ptr<win::CWorkerThread> m_pBackupWorker;
    std::unique_ptr<IAudioCapture> m_pAudioCapture;
    bool m_bNetworkStarted = false;

    std::atomic<bool> m_bPlaybackWaiting{false};
    std::atomic<win::DWORD> m_dwPlaybackWaitStart{0};

    // Smart-search pictures: one decoder, two picture buffers used in turn.
    std::mutex m_smartLock;
    std::unique_ptr<media::CH264Decoder> m_pSmartDecoder;
    std::unique_ptr<uint8_t[]> m_pSmartPicture[2];
    int m_nSmartBuffer = 0;
    bool m_bSmartKeySeen = false;

    uint8_t m_IpCamReply[kIpCamReplyBlocks][TK_IPCAM_REPLY_SIZE] = {};
    std::atomic<uint32_t> m_nIpCamNext{0};
    std::atomic<int> m_nUpdateReplyStatus{0};
    CReceivedFrameCounter m_frameCounter;
};

}  // namespace orvik
