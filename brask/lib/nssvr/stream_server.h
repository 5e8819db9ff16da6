#pragma once
// The streaming server: one listener thread, one plain thread per connection,
// per-session stream slots that frames reach by reference, and status queues.
// What a session says on the wire is left to a SessionProtocol; the server
// gives it the greeting, bounded request reading, the senders and teardown.
#include "bclib/brask_api.h"
#include "bclib/flexbuf.h"
#include "bclib/os_thread.h"
#include "bclib/squeue.h"
#include "nssvr/stream_frame.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brask {

enum SESSION_STATE : int {
    SESSION_STATE_NEW = -3,
    SESSION_STATE_LOGGED_IN = -2,
    SESSION_STATE_ATTACHED = -1,
    SESSION_STATE_TEARDOWN = 2,
    SESSION_STATE_REALTIME = 5,
    SESSION_STATE_PAUSED = 6,
    SESSION_STATE_STATUS = 10,
    SESSION_STATE_UPSTREAM = 16,
    SESSION_STATE_PLAYBACK = 17,
};

// Request types (the command numbers of the protocol).
enum STREAM_REQUEST_TYPE : int {
    REQUEST_LOGIN = 0,
    REQUEST_SUBSESSION_SETUP = 1,
    REQUEST_SUBSESSION_TEARDOWN = 2,
    REQUEST_KEEPALIVE = 3,
    REQUEST_DEVICE_INFO = 4,
    REQUEST_STREAMING_REALTIME = 5,
    REQUEST_STREAMING_PAUSE = 6,
    REQUEST_STREAMING_RESUME = 7,
    REQUEST_STREAMING_STOP = 8,
    REQUEST_APP_DATA = 9,
    REQUEST_STATUS_NOTIFY_START = 10,
    REQUEST_STATUS_NOTIFY_STOP = 11,
    REQUEST_GET_SERVER_TIME = 12,
    REQUEST_SET_SERVER_TIME = 13,
    REQUEST_FILE_UPLOAD = 14,
    REQUEST_FILE_DOWNLOAD = 15,
    REQUEST_UP_STREAMING = 16,
    REQUEST_STREAMING_PLAYBACK = 17,
    REQUEST_TYPE_COUNT = 18,
};

enum STREAM_KIND : int { STREAM_KIND_VIDEO = 0, STREAM_KIND_AUDIO = 1, STREAM_KIND_TEXT = 2, STREAM_KIND_COUNT = 3 };

constexpr char kGreetingWord[] = "Veltro";
constexpr unsigned kVersionMajor = 1, kVersionMinor = 0;
constexpr int kRequestMaxChars = 255;
constexpr int kSenderTableSize = 48;
constexpr uint32_t kSlotStorage[STREAM_KIND_COUNT] = {409600, 16384, 1024};
constexpr uint32_t kStatusQueueBytes = 4096;
// Frames go out in pieces of this size: 4 KiB pieces cost a system call each,
// and a piece larger than the session's locked 52 KiB send buffer stalls
// loopback TCP for tens of milliseconds.
constexpr size_t kFrameSendPiece = 32 * 1024;
constexpr uint32_t kMaxFrameBytes = 16u << 20;  // header + payload
constexpr int kDefaultMaxSessions = 256;
// Connections over the session limit that are still answered with a refusal
// (beyond these they are closed at once).
constexpr int kMaxRefusedSessions = 16;
constexpr int kMaxTimeoutSeconds = 3600;

// Frame header bytes the distributor reads.
constexpr uint8_t kFrameTypeVideo = 0x10, kFrameTypeAudio = 0x20, kFrameTypeText = 0x30;
constexpr int kFrameIdOffset = 11, kRefIdOffset = 13, kVideoIdsEnd = 15;

struct STREAM_CHLIST_ENTRY {
    int16_t kind;  // STREAM_KIND, -1 when refused
    uint16_t channel;
};
struct STREAM_CHLIST {
    int count;
    STREAM_CHLIST_ENTRY* entry;
};

struct STREAM_REQUEST {
    void* user;           // user data given at start
    uint32_t subsession;  // sub-session handle
    int type;             // STREAM_REQUEST_TYPE
    void* params;         // parameter block of the type, or null
};
using SERVER_CALLBACK = int (*)(STREAM_REQUEST* request);

struct STREAM_TEARDOWN_PARAMS {
    int64_t key;
    uint32_t session;  // session identity
    uint32_t subsession;
};

// One stream (kind, channel) of one session.
struct STREAM_SLOT {
    int32_t keyFrameId = -1;
    int32_t lastFrameId = -1;
    squeue queue;  // records hold one StreamFrame* each
    // keyPending and used change under the lock; the sender's look for a
    // frame and the distributor's look for room read them without it.
    std::atomic<int> keyPending{0};
    uint32_t keyLength = 0;
    StreamFrame* keyFrame = nullptr;  // the pending key frame (a reference)
    std::mutex lock;
    uint32_t budget = 0;            // frame bytes the queue may hold
    std::atomic<uint32_t> used{0};  // frame bytes it holds (record sizes)
    std::vector<uint8_t> storage;   // room for the reference records
};

class STREAM_SERVER;

struct STREAM_SESSION {
    STREAM_SESSION* attachedPrev = nullptr;
    STREAM_SESSION* attachedNext = nullptr;
    STREAM_SESSION* streamPrev = nullptr;
    STREAM_SESSION* streamNext = nullptr;
    STREAM_SESSION* statusPrev = nullptr;
    STREAM_SESSION* statusNext = nullptr;
    std::mutex lock;
    uint32_t peerAddr = 0;  // IPv4, host order
    uint16_t peerPort = 0;
    int sock = -1;
    bool sendWaitBounded = false;  // the socket's send time-out is set
    // Over the session limit: greeted, and its first request refused.
    bool overLimit = false;
    int64_t key = 0;
    STREAM_SERVER* server = nullptr;
    STREAM_REQUEST request{};
    SERVER_CALLBACK callback = nullptr;
    int timeout = 0;  // seconds
    int command = 0;
    int paramStatus = 0;
    uint8_t params[130]{};
    int savedState = 0;
    std::atomic<int> state{SESSION_STATE_NEW};
    int channels = 0;
    std::vector<STREAM_SLOT*> slots[STREAM_KIND_COUNT];
    int streamCount = 0;
    std::vector<squeue*> queues;  // 3 x N, in subscription order
    squeue* statusQueue = nullptr;
    FLEXBUF work;
    STREAM_SLOT* sender[kSenderTableSize]{};

    // The identity the host sees: a table id, unique among live sessions.
    uint32_t id = 0;
    // Owned by the session protocol; it frees it in SessionEnded.
    void* protocolData = nullptr;

    // Internal bookkeeping.
    int wakeFd = -1;  // written when frames or texts arrive, or on stop
    // Set while the frame sender waits for frames: the distributor writes
    // wakeFd only then, not for every frame it queues.
    std::atomic<bool> senderIdle{false};
    bool wakeDue = false;  // the distributor's own, under the streaming list's lock
    std::mutex sockLock;
    std::thread thread;
    std::atomic<bool> finished{false};
    bool inAttached = false, inStreaming = false, inStatus = false;

    // "a.b.c.d" of the peer.
    void PeerText(char* out, size_t size) const;
};

// The conversation of a session, above the server.
class BRASK_API SessionProtocol {
public:
    virtual ~SessionProtocol() = default;
    // One request while the session is SESSION_STATE_NEW or _LOGGED_IN. The
    // protocol attaches it with STREAM_SERVER::SetState. Negative: the
    // connection ends without teardown.
    virtual int LoginRequest(STREAM_SESSION& s, char* text, int length) = 0;
    // One request of an attached session. Negative: the session ends.
    virtual int Command(STREAM_SESSION& s, char* text, int length) = 0;
    // Runs a state the server has no sender for (such as the upstream):
    // >0 a request waits, 0 go on, <0 the session ends.
    virtual int RunState(STREAM_SESSION& s);
    // The command loop of an attached session ended (stop, failure or
    // teardown); runs before the teardown.
    virtual void CommandLoopEnded(STREAM_SESSION&) {}
    // Last call for every session, attached or not, before its record goes.
    virtual void SessionEnded(STREAM_SESSION&) {}
};

struct STREAM_SERVER_OPTIONS {
    uint32_t bindAddr = 0;  // IPv4, host order; 0 = every local address
    int maxSessions = kDefaultMaxSessions;
};

class BRASK_API STREAM_SERVER {
public:
    STREAM_SERVER();
    ~STREAM_SERVER();
    STREAM_SERVER(const STREAM_SERVER&) = delete;
    STREAM_SERVER& operator=(const STREAM_SERVER&) = delete;

    // 1 running, 0 failed. The protocol (not owned) must outlive the server.
    int Start(int port, int timeout, int channels, SERVER_CALLBACK callback, void* user, SessionProtocol* protocol,
              const STREAM_SERVER_OPTIONS& options = {});
    // Ends every session (each attached one through its teardown) and joins
    // every thread before it returns. 1.
    int Stop();
    // Ends the connection of every attached session with this key: the count.
    int CloseByKey(int64_t key);

    // Offers one frame to every streaming session: sessions that took it, 0
    // when none streams, -1 for an invalid frame.
    int Distribute(const uint8_t* header, int headerLength, const void* payload, int payloadLength);
    // Queues a status text for every session in the status state: sessions
    // that took it, 0 when none, -1 for an empty text.
    int PushStatus(const void* text, int length);

    bool Running() const { return m_running.load(); }
    uint16_t Port() const { return m_port; }
    int Channels() const { return m_channels; }
    int Timeout() const { return m_timeout; }
    void* UserData() const { return m_user; }
    // Sessions alive, in any state.
    int SessionCount();

    // For protocols, on the session's own thread.
    void SetState(STREAM_SESSION& s, int state);
    int Subscribe(STREAM_SESSION& s, const STREAM_CHLIST& list);
    void Unsubscribe(STREAM_SESSION& s);
    int StatusStart(STREAM_SESSION& s);  // 0, or -1 when the queue cannot be made
    void StatusStop(STREAM_SESSION& s);
    // Tells the callback (request 2), releases the slots and the status
    // queue, and ends the session.
    void Teardown(STREAM_SESSION& s);
    // Reads one request (at most 255 characters) within the time-out in
    // total: its length, 0 at the limit or for an over-long request, -1 when
    // the connection failed or the server stops.
    int ReadRequest(STREAM_SESSION& s, char* buf, int size);
    // Waits up to ms for a request or a wake-up: 1 request, 0 nothing, -1 failed.
    int WaitSession(STREAM_SESSION& s, int ms);

private:
    struct SessionList {
        std::mutex lock;
        STREAM_SESSION* head = nullptr;
    };

    static void ListenerMain(void* self);
    static void SessionMain(STREAM_SESSION* s);
    void Accept();
    void Reap(bool all);
    void CommandLoop(STREAM_SESSION& s);
    bool LoginPhase(STREAM_SESSION& s);
    void EndSession(STREAM_SESSION& s);
    void FreeSession(STREAM_SESSION* s);
    void ShutdownSocket(STREAM_SESSION& s);
    void Wake(STREAM_SESSION& s);
    void WakeIdleSender(STREAM_SESSION& s);
    int WaitForFrames(STREAM_SESSION& s);
    static bool HasFrame(STREAM_SLOT& slot);
    int FrameSender(STREAM_SESSION& s);
    static int SendFrame(STREAM_SESSION& s, const StreamFrame& f);
    int StatusSender(STREAM_SESSION& s);
    StreamFrame* TakeFrame(STREAM_SLOT& slot);
    bool Offer(STREAM_SLOT& slot, int videoKind, int32_t id, int32_t ref, StreamFrame*& frame, const uint8_t* h,
               uint32_t hl, const void* p, uint32_t pl);
    StreamFrame* MakeFrame(StreamFrame*& frame, const uint8_t* h, uint32_t hl, const void* p, uint32_t pl);
    static void DrainSlot(STREAM_SLOT& slot);
    static void FreeSlot(STREAM_SLOT* slot);

    void AddAttached(STREAM_SESSION& s);
    void RemoveAttached(STREAM_SESSION& s);
    void AddStreaming(STREAM_SESSION& s);
    void RemoveStreaming(STREAM_SESSION& s);
    void AddStatus(STREAM_SESSION& s);
    void RemoveStatus(STREAM_SESSION& s);

    OS_THREAD* m_listener = nullptr;
    int m_listenSock = -1;
    std::atomic<bool> m_running{false};
    SERVER_CALLBACK m_callback = nullptr;
    void* m_user = nullptr;
    int m_timeout = 0;
    int m_channels = 0;
    SessionList m_streaming;
    SessionList m_status;
    SessionList m_attached;

    SessionProtocol* m_protocol = nullptr;
    STREAM_SERVER_OPTIONS m_options;
    uint16_t m_port = 0;
    std::mutex m_tableLock;  // every session from accept to release
    std::unordered_map<uint32_t, STREAM_SESSION*> m_table;
    uint32_t m_nextId = 1;
    FramePool m_frames;
};

}  // namespace brask
