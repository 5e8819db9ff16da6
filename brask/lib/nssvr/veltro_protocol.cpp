#include "nssvr/veltro_protocol.h"

#include "bclib/os_socket.h"
#include "bclib/proto_time.h"
#include "bclib/trace.h"
#include "nssvr/stream_request.h"
#include "platform/win/byte_order.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace brask {
namespace {

constexpr size_t kFixedBody = 1024;
constexpr int kTextMax = 255;  // description and file name, shorter than 256

constexpr const char* kCommandNames[REQUEST_TYPE_COUNT] = {
    "login",           "subsession_setup",   "subsession_teardown", "keepalive",
    "device_info",     "streaming_realtime", "streaming_pause",     "streaming_resume",
    "streaming_stop",  "app_data",           "status_notify_start", "status_notify_stop",
    "get_server_time", "set_server_time",    "file_upload",         "file_download",
    "up_streaming",    "streaming_playback",
};

int LookUp(std::string_view name, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (name == kCommandNames[i]) return i;
    return -1;
}

// Asks the server callback; the block pointer does not outlive the call.
int Ask(STREAM_SESSION& s, int type, void* params) {
    s.request.type = type;
    s.request.params = params;
    const int r = s.callback ? s.callback(&s.request) : -1;
    s.request.params = nullptr;
    return r;
}

int ReplyCode(STREAM_SESSION& s, int code) { return os_reply_text(s.sock, "errcode=%d", code) > 0 ? 0 : -1; }

int ReplyTime(STREAM_SESSION& s) {
    return os_reply_text(s.sock, "errcode=0\ntimestamp=%u\ndatetime=%" PRIu64, ServerTickCount(),
                         CurrentProtocolTime()) > 0
               ? 0
               : -1;
}

// Copies a text parameter when it is there and shorter than 256 characters.
bool TextParam(const VeltroMessage& m, std::string_view key, char (&out)[kTextMax + 1]) {
    std::string_view v;
    if (!m.Find(key, &v) || v.size() > kTextMax) return false;
    out[v.copy(out, v.size())] = '\0';
    return true;
}

int ReceiveFn(int sock, void* buffer, uint32_t n, int timeoutMs) { return os_recv_all(sock, buffer, n, timeoutMs); }

int SendFn(int sock, const void* bytes, uint32_t n, int timeoutMs) { return os_send_all(sock, bytes, n, timeoutMs); }

}  // namespace

struct VeltroProtocol::SessionData {
    bool holdsKey = false;
    int64_t heldKey = 0;
    bool upstreaming = false;
    std::vector<STREAM_CHLIST_ENTRY> upList;
};

const char* VeltroProtocol::CommandName(int type) {
    return type >= 0 && type < REQUEST_TYPE_COUNT ? kCommandNames[type] : nullptr;
}

VeltroProtocol::SessionData& VeltroProtocol::Data(STREAM_SESSION& s) {
    if (!s.protocolData) s.protocolData = new SessionData;
    return *static_cast<SessionData*>(s.protocolData);
}

void VeltroProtocol::HoldKey(STREAM_SESSION& s, int64_t key) {
    SessionData& d = Data(s);
    if (d.holdsKey && d.heldKey == key) return;
    ReleaseKey(s);
    std::lock_guard<std::mutex> g(m_keyLock);
    ++m_keys[{key, s.peerAddr}];
    d.holdsKey = true;
    d.heldKey = key;
}

void VeltroProtocol::ReleaseKey(STREAM_SESSION& s) {
    auto* d = static_cast<SessionData*>(s.protocolData);
    if (!d || !d->holdsKey) return;
    std::lock_guard<std::mutex> g(m_keyLock);
    auto it = m_keys.find({d->heldKey, s.peerAddr});
    if (it != m_keys.end() && --it->second <= 0) m_keys.erase(it);
    d->holdsKey = false;
}

bool VeltroProtocol::KeyLive(int64_t key, uint32_t peer) {
    std::lock_guard<std::mutex> g(m_keyLock);
    return m_keys.count({key, peer}) != 0;
}

void VeltroProtocol::SessionEnded(STREAM_SESSION& s) {
    ReleaseKey(s);
    delete static_cast<SessionData*>(s.protocolData);
    s.protocolData = nullptr;
}

void VeltroProtocol::CommandLoopEnded(STREAM_SESSION& s) {
    auto* d = static_cast<SessionData*>(s.protocolData);
    if (d && d->upstreaming) EndUpstream(s);
}

int VeltroProtocol::LoginRequest(STREAM_SESSION& s, char* text, int length) {
    VeltroMessage m;
    if (!m.Parse(std::string_view(text, static_cast<size_t>(length)))) return -1;
    char peer[32];
    s.PeerText(peer, sizeof peer);
    brask_trace("host:%s, cmd=%.*s\n", peer, static_cast<int>(m.Command().size()), m.Command().data());
    // A new connection may log in or attach; a logged-in one only attach.
    const bool loggedIn = s.state.load() == SESSION_STATE_LOGGED_IN;
    switch (LookUp(m.Command(), loggedIn ? REQUEST_SUBSESSION_SETUP : REQUEST_LOGIN, REQUEST_SUBSESSION_SETUP)) {
    case REQUEST_LOGIN: return Login(s, m);
    case REQUEST_SUBSESSION_SETUP: return Setup(s, m);
    default:
        // Any other request on the log-in connection is refused, and the
        // log-in (with its key) stays until the connection attaches or its
        // time runs out.
        if (loggedIn) return ReplyCode(s, 1);
        return -1;
    }
}

int VeltroProtocol::Login(STREAM_SESSION& s, const VeltroMessage& m) {
    STREAM_LOGIN_PARAMS p{};
    std::string_view id, pw;
    m.Find("id", &id);
    m.Find("pw", &pw);
    if (id.size() > kLoginTextMax || pw.size() > kLoginTextMax) return -1;
    id.copy(p.id, id.size());
    pw.copy(p.pw, pw.size());
    p.session = s.id;
    const int r = Ask(s, REQUEST_LOGIN, &p);
    std::memset(p.pw, 0, sizeof p.pw);
    if (r != 0 && p.errcode == 0) p.errcode = 1;
    if (p.errcode != 0 || p.key < 0) {
        ReplyCode(s, p.errcode ? p.errcode : 1);
        return -1;
    }
    // The key is live before the client reads it: it may attach a second
    // connection the moment the reply arrives.
    s.key = p.key;
    HoldKey(s, p.key);
    if (os_reply_text(s.sock, "errcode=0\nkey=%" PRIx64 "\ntimeout=%u", static_cast<uint64_t>(p.key),
                      static_cast<unsigned>(s.timeout)) <= 0) {
        ReleaseKey(s);
        return -1;
    }
    s.server->SetState(s, SESSION_STATE_LOGGED_IN);
    return 0;
}

int VeltroProtocol::Setup(STREAM_SESSION& s, const VeltroMessage& m) {
    const bool ownLogin = s.state.load() == SESSION_STATE_LOGGED_IN;
    STREAM_SETUP_PARAMS p{};
    p.key = static_cast<int64_t>(m.Hex("key"));
    p.session = s.id;
    // A key attaches only connections of the peer that logged in, while a
    // connection of that log-in is alive.
    if (!KeyLive(p.key, s.peerAddr)) {
        char peer[32];
        s.PeerText(peer, sizeof peer);
        brask_trace("host:%s, key refused\n", peer);
        ReplyCode(s, 1);
        return -1;
    }
    const int r = Ask(s, REQUEST_SUBSESSION_SETUP, &p);
    if (r != 0 || p.errcode != 0) {
        ReplyCode(s, 1);
        return -1;
    }
    s.key = p.key;
    s.request.subsession = p.subsession;
    HoldKey(s, p.key);
    // Attached before the reply, so that the host can end the client as soon
    // as the client knows it is attached. A reply that fails ends the session
    // at its next read, with its teardown.
    s.server->SetState(s, SESSION_STATE_ATTACHED);
    if (ownLogin) ReplyCode(s, 0);
    else os_reply_text(s.sock, "errcode=0\ntimeout=%u", static_cast<unsigned>(s.timeout));
    return 0;
}

int VeltroProtocol::Command(STREAM_SESSION& s, char* text, int length) {
    VeltroMessage m;
    if (!m.Parse(std::string_view(text, static_cast<size_t>(length)))) return 0;
    char peer[32];
    s.PeerText(peer, sizeof peer);
    brask_trace("host:%s, cmd=%.*s\n", peer, static_cast<int>(m.Command().size()), m.Command().data());
    STREAM_SERVER& srv = *s.server;
    const int st = s.state.load();
    switch (LookUp(m.Command(), REQUEST_SUBSESSION_TEARDOWN, REQUEST_STREAMING_PLAYBACK)) {
    case REQUEST_SUBSESSION_TEARDOWN: srv.Teardown(s); return 0;
    case REQUEST_KEEPALIVE: return 0;
    case REQUEST_DEVICE_INFO: {
        STREAM_DEVICE_INFO_PARAMS p{};
        Ask(s, REQUEST_DEVICE_INFO, &p);
        const char* type = p.type ? p.type : "";
        const char* vendor = p.vendor ? p.vendor : "";
        const char* model = p.model ? p.model : "";
        const int r = p.details ? os_reply_text(s.sock, "type=%s\nvendir=%s\nmodel=%s\ndetails=%s", type, vendor, model,
                                                p.details)
                                : os_reply_text(s.sock, "type=%s\nvendir=%s\nmodel=%s", type, vendor, model);
        return r > 0 ? 0 : -1;
    }
    case REQUEST_STREAMING_REALTIME: return Realtime(s, m);
    case REQUEST_STREAMING_PAUSE:
        if (st == SESSION_STATE_REALTIME || st == SESSION_STATE_PLAYBACK) {
            Ask(s, REQUEST_STREAMING_PAUSE, nullptr);
            s.savedState = st;
            srv.SetState(s, SESSION_STATE_PAUSED);
        }
        return 0;
    case REQUEST_STREAMING_RESUME:
        if (st == SESSION_STATE_PAUSED && s.savedState) {
            Ask(s, REQUEST_STREAMING_RESUME, nullptr);
            srv.SetState(s, s.savedState);
            s.savedState = 0;
        }
        return 0;
    case REQUEST_STREAMING_STOP:
        Ask(s, REQUEST_STREAMING_STOP, nullptr);
        srv.Unsubscribe(s);
        s.savedState = 0;
        srv.SetState(s, SESSION_STATE_ATTACHED);
        return 0;
    case REQUEST_APP_DATA: return AppData(s, m);
    case REQUEST_STATUS_NOTIFY_START: return StatusStart(s, m);
    case REQUEST_STATUS_NOTIFY_STOP:
        Ask(s, REQUEST_STATUS_NOTIFY_STOP, nullptr);
        srv.StatusStop(s);
        srv.SetState(s, SESSION_STATE_ATTACHED);
        return 0;
    case REQUEST_GET_SERVER_TIME: return GetTime(s);
    case REQUEST_SET_SERVER_TIME: return SetTime(s, m);
    case REQUEST_FILE_UPLOAD: return Upload(s, m);
    case REQUEST_FILE_DOWNLOAD: return Download(s, m);
    case REQUEST_UP_STREAMING: return UpStreaming(s, m);
    case REQUEST_STREAMING_PLAYBACK:
        // No slots are made; a callback that does not handle playback
        // leaves the session where it is.
        if (Ask(s, REQUEST_STREAMING_PLAYBACK, nullptr) == 0) srv.SetState(s, SESSION_STATE_PLAYBACK);
        return 0;
    default: return 0;  // unknown commands are ignored
    }
}

int VeltroProtocol::Realtime(STREAM_SESSION& s, const VeltroMessage& m) {
    if (s.channels <= 0) return ReplyCode(s, 1);
    std::vector<STREAM_CHLIST_ENTRY> entries;
    ParseChannelList(m, s.channels, &entries);
    STREAM_CHLIST list{static_cast<int>(entries.size()), entries.data()};
    STREAM_REALTIME_PARAMS p{&list, 0};
    const int r = Ask(s, REQUEST_STREAMING_REALTIME, &p);
    int code = r != 0 ? 1 : p.errcode;
    // A list left without a stream (channels the server does not have, or
    // every one refused by the host) is refused: nothing would flow.
    bool any = false;
    for (const STREAM_CHLIST_ENTRY& e : entries) any = any || e.kind >= 0;
    if (code == 0 && !any) code = 1;
    if (code == 0) {
        s.server->Subscribe(s, list);  // refused entries (kind -1) are skipped
        s.savedState = 0;
        s.server->SetState(s, SESSION_STATE_REALTIME);
    }
    return ReplyCode(s, code);
}

struct VeltroProtocol::Body {
    uint8_t fixed[kFixedBody + 1];
    std::unique_ptr<uint8_t[]> owned;
    uint8_t* data = fixed;
    uint32_t length = 0;
};

int VeltroProtocol::ReadBody(STREAM_SESSION& s, int64_t length, Body& b) {
    b.fixed[0] = 0;
    if (length < 1) return 1;
    const int timeoutMs = s.timeout * 1000;
    const uint64_t n = static_cast<uint64_t>(length);
    if (n > kFixedBody) {
        // Capped before any allocation; n + 1 cannot overflow below the cap.
        if (n <= m_options.maxBodyBytes) b.owned.reset(new (std::nothrow) uint8_t[n + 1]);
        if (!b.owned) {
            // Dropped to stay in step; a body beyond that ends the session.
            if (n > m_options.maxDropBytes) {
                ReplyCode(s, 2);
                return -1;
            }
            if (os_recv_drop(s.sock, static_cast<size_t>(n), timeoutMs) < 0) return -1;
            return ReplyCode(s, 2);
        }
        b.data = b.owned.get();
    }
    if (os_recv_all(s.sock, b.data, static_cast<size_t>(n), timeoutMs) < 0) return -1;
    b.data[n] = 0;
    b.length = static_cast<uint32_t>(n);
    return 1;
}

int VeltroProtocol::AppData(STREAM_SESSION& s, const VeltroMessage& m) {
    Body b;
    const int got = ReadBody(s, m.Decimal("length"), b);
    if (got != 1) return got;
    STREAM_BODY_PARAMS p{};
    p.body = b.data;
    p.length = b.length;
    const int r = Ask(s, REQUEST_APP_DATA, &p);
    const int code = r != 0 ? 1 : p.errcode;
    const uint32_t replyLength = r == 0 && p.reply ? p.replyLength : 0;
    if (os_reply_text(s.sock, "errcode=%d\nlength=%u", code, replyLength) <= 0) return -1;
    if (replyLength && os_send_all(s.sock, p.reply, replyLength) < 0) return -1;
    return 0;
}

int VeltroProtocol::StatusStart(STREAM_SESSION& s, const VeltroMessage& m) {
    const int64_t length = m.Decimal("length");
    if (length < 1) return ReplyCode(s, 1);
    Body b;
    const int got = ReadBody(s, length, b);
    if (got != 1) return got;
    STREAM_BODY_PARAMS p{};
    p.body = b.data;
    p.length = b.length;
    const int r = Ask(s, REQUEST_STATUS_NOTIFY_START, &p);
    int code = r != 0 ? 1 : p.errcode;
    if (code == 0) {
        if (s.server->StatusStart(s) == 0) s.server->SetState(s, SESSION_STATE_STATUS);
        else code = 1;
    }
    return ReplyCode(s, code);
}

int VeltroProtocol::GetTime(STREAM_SESSION& s) {
    if (ReplyTime(s) < 0) return -1;
    char answer[kRequestMaxChars + 1];
    const int n = s.server->ReadRequest(s, answer, sizeof answer);
    if (n <= 0) return -1;
    VeltroMessage a;
    a.ParseFields(std::string_view(answer, static_cast<size_t>(n)));
    return a.Has("timestamp") ? ReplyTime(s) : ReplyCode(s, 1);
}

int VeltroProtocol::SetTime(STREAM_SESSION& s, const VeltroMessage& m) {
    const auto t1 = static_cast<uint32_t>(m.Decimal("timestamp"));
    std::string_view dv;
    int64_t datetime = -1;
    if (m.Find("datetime", &dv) && !ParseVeltroDecimal(dv, &datetime)) datetime = -1;
    if (os_reply_text(s.sock, "errcode=0\ntimestamp=%u", ServerTickCount()) <= 0) return -1;
    char answer[kRequestMaxChars + 1];
    const int n = s.server->ReadRequest(s, answer, sizeof answer);
    if (n <= 0) return -1;
    VeltroMessage a;
    a.ParseFields(std::string_view(answer, static_cast<size_t>(n)));
    if (!a.Has("timestamp") || datetime < 0) return ReplyCode(s, 1);
    const auto t2 = static_cast<uint32_t>(a.Decimal("timestamp"));
    // The host decides before the clock is touched.
    STREAM_SET_TIME_PARAMS p{};
    p.before = CurrentProtocolTime();
    p.after = static_cast<uint64_t>(datetime) + static_cast<uint32_t>(t2 - t1);
    const int r = Ask(s, REQUEST_SET_SERVER_TIME, &p);
    if (r != 0 || p.errcode != 0) return ReplyCode(s, 1);
    if (win32_set_system_time(p.after) != 0) return ReplyCode(s, 1);
    return ReplyTime(s);
}

int VeltroProtocol::Upload(STREAM_SESSION& s, const VeltroMessage& m) {
    char name[kTextMax + 1], description[kTextMax + 1];
    const bool hasName = TextParam(m, "filename", name);
    const bool hasDescription = TextParam(m, "description", description);
    const int64_t length = m.Decimal("length");
    if (!hasName || length < 1 || length > INT32_MAX || !ValidTransferName(name)) return ReplyCode(s, 1);
    STREAM_UPLOAD_PARAMS p{};
    p.filename = name;
    p.description = hasDescription ? description : nullptr;
    p.length = static_cast<uint32_t>(length);
    p.phase = TRANSFER_PHASE_OPEN;
    p.sock = s.sock;
    p.timeoutMs = s.timeout * 1000;
    p.receive = &ReceiveFn;
    int r = Ask(s, REQUEST_FILE_UPLOAD, &p);
    int code = r != 0 ? 1 : p.errcode;
    if (ReplyCode(s, code) < 0) return -1;
    // The client sends the file only after a success.
    if (code != 0) return 0;
    p.phase = TRANSFER_PHASE_TRANSFER;
    r = Ask(s, REQUEST_FILE_UPLOAD, &p);
    code = r != 0 ? 1 : p.errcode;
    return ReplyCode(s, code);
}

int VeltroProtocol::Download(STREAM_SESSION& s, const VeltroMessage& m) {
    char name[kTextMax + 1], description[kTextMax + 1];
    const bool hasName = TextParam(m, "filename", name);
    const bool hasDescription = TextParam(m, "description", description);
    if (!hasName || !ValidTransferName(name)) return ReplyCode(s, 1);
    STREAM_DOWNLOAD_PARAMS p{};
    p.filename = name;
    p.description = hasDescription ? description : nullptr;
    p.phase = TRANSFER_PHASE_OPEN;
    p.sock = s.sock;
    p.timeoutMs = s.timeout * 1000;
    p.send = &SendFn;
    const int r = Ask(s, REQUEST_FILE_DOWNLOAD, &p);
    int code = p.errcode;
    if (r != 0 || p.length < 1 || !p.outFilename || !*p.outFilename) code = code ? code : 1;
    if (code != 0) return ReplyCode(s, code);
    int sent;
    if (hasDescription) {
        sent = os_reply_text(s.sock, "errcode=0\ndescription=%s\nfilename=%s\nlength=%d",
                             p.outDescription ? p.outDescription : description, p.outFilename, p.length);
    } else {
        sent = os_reply_text(s.sock, "errcode=0\nfilename=%s\nlength=%d", p.outFilename, p.length);
    }
    if (sent <= 0) return -1;
    char answer[kRequestMaxChars + 1];
    int n = s.server->ReadRequest(s, answer, sizeof answer);
    if (n <= 0) return -1;
    VeltroMessage a;
    a.ParseFields(std::string_view(answer, static_cast<size_t>(n)));
    if (a.Decimal("errcode") != 0) return 0;
    p.phase = TRANSFER_PHASE_TRANSFER;
    if (Ask(s, REQUEST_FILE_DOWNLOAD, &p) < 0) return -1;
    n = s.server->ReadRequest(s, answer, sizeof answer);  // the client's final answer
    return n < 0 ? -1 : 0;
}

int VeltroProtocol::UpStreaming(STREAM_SESSION& s, const VeltroMessage& m) {
    SessionData& d = Data(s);
    ParseChannelList(m, s.channels, &d.upList);
    STREAM_CHLIST list{static_cast<int>(d.upList.size()), d.upList.data()};
    STREAM_UPSTREAM_PARAMS p{};
    p.phase = UPSTREAM_PHASE_START;
    p.list = &list;
    const int r = Ask(s, REQUEST_UP_STREAMING, &p);
    const int code = r != 0 ? 1 : p.errcode;
    if (ReplyCode(s, code) < 0) return -1;
    // Only an accepted upstream reads media blocks.
    if (code == 0) {
        d.upstreaming = true;
        s.server->SetState(s, SESSION_STATE_UPSTREAM);
    }
    return 0;
}

int VeltroProtocol::EndUpstream(STREAM_SESSION& s) {
    SessionData& d = Data(s);
    d.upstreaming = false;
    STREAM_CHLIST list{static_cast<int>(d.upList.size()), d.upList.data()};
    STREAM_UPSTREAM_PARAMS p{};
    p.phase = UPSTREAM_PHASE_STOP;
    p.list = &list;
    const int r = Ask(s, REQUEST_UP_STREAMING, &p);
    FLEXBUF_resize(&s.work, 0);
    if (r != 0) return -1;
    if (s.state.load() == SESSION_STATE_UPSTREAM) s.server->SetState(s, SESSION_STATE_ATTACHED);
    return 0;
}

int VeltroProtocol::RunState(STREAM_SESSION& s) {
    if (s.state.load() != SESSION_STATE_UPSTREAM) return SessionProtocol::RunState(s);
    const int w = s.server->WaitSession(s, 100);
    if (w <= 0) return w;
    const int timeoutMs = s.timeout * 1000;
    uint8_t prefix[4];
    if (os_recv_all(s.sock, prefix, sizeof prefix, timeoutMs) < 0) return -1;
    const uint32_t n = win::LoadBE32(prefix);
    if (n == 0 || (n & 0x80000000u)) return EndUpstream(s);
    if (n > m_options.maxBodyBytes || FLEXBUF_expand(&s.work, n) != 0) {
        brask_trace_at("upstreaming", __LINE__);
        brask_trace("Warning : FLEXBUF_expand(%d) failed\n", static_cast<int>(n));
        if (n > m_options.maxDropBytes) return -1;
        return os_recv_drop(s.sock, n, timeoutMs) < 0 ? -1 : 0;
    }
    if (os_recv_all(s.sock, s.work.data, n, timeoutMs) < 0) return -1;
    STREAM_UPSTREAM_PARAMS p{};
    p.phase = UPSTREAM_PHASE_DATA;
    p.block = s.work.data;
    p.length = n;
    return Ask(s, REQUEST_UP_STREAMING, &p) == 0 ? 0 : -1;
}

}  // namespace brask
