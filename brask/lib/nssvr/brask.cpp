// The exports of the library: one server at a time, fed by the host.
#include "brask.h"

#include "bclib/trace.h"
#include "nssvr/request_adapter.h"
#include "nssvr/veltro_protocol.h"
#include "platform/win/byte_order.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <shared_mutex>

namespace brask {
namespace {

// Longest text message in characters, channel prefix included; the buffer in BRASK_set_text_data
// has one byte more for the terminator.
constexpr int kTextMax = 1023;
constexpr int kVideoHeaderBytes = 21;
constexpr int kAudioHeaderBytes = 17;

std::shared_mutex g_lock;  // shared by the feeders, exclusive for start and stop
std::unique_ptr<STREAM_SERVER> g_server;
VeltroProtocol g_protocol;
STREAM_SERVER_OPTIONS g_options;

// Returns 1 when the server accepts the frame, even if no session takes it (Distribute gives 0),
// and 0 without a server or when Distribute rejects it. The shared lock is held through the call,
// so BRASK_term cannot take the server away in the middle of a frame.
int Offer(const uint8_t* header, int headerLength, const void* payload, int payloadLength) {
    std::shared_lock<std::shared_mutex> g(g_lock);
    if (!g_server) return 0;
    return g_server->Distribute(header, headerLength, payload, payloadLength) >= 0 ? 1 : 0;
}

bool PayloadOk(const BRASK_FRAME_DESC* f) {
    // The length is later cast to int, so anything above INT32_MAX is rejected here. A null
    // payload passes only with length 0.
    return f->length <= static_cast<uint32_t>(INT32_MAX) && (f->length == 0 || f->payload);
}

}  // namespace

void SetServerOptions(const STREAM_SERVER_OPTIONS& options) {
    std::unique_lock<std::shared_mutex> g(g_lock);
    g_options = options;
}

STREAM_SERVER* CurrentServer() {
    std::shared_lock<std::shared_mutex> g(g_lock);
    return g_server.get();
}

}  // namespace brask

using namespace brask;

extern "C" {

int BRASK_init(int port, int timeout, int channels, void* user, BRASK_CALLBACK callback) {
    std::unique_lock<std::shared_mutex> g(g_lock);
    if (g_server) return 0;
    // The callback is in place before Start, because clients can connect and make requests before
    // Start returns. The check above leaves a running server's callback alone.
    SetHostCallback(callback);
    auto srv = std::make_unique<STREAM_SERVER>();
    if (srv->Start(port, timeout, channels, &RequestAdapter, user, &g_protocol, g_options) != 1) return 0;
    g_server = std::move(srv);
    return 1;
}

int BRASK_term(void) {
    std::unique_ptr<STREAM_SERVER> srv;
    {
        // The server is moved out under the exclusive lock but stopped after its release. Stop
        // waits for the session threads, and one of them may be in a host callback that feeds a
        // frame and so needs the shared lock; holding the lock here would block both.
        std::unique_lock<std::shared_mutex> g(g_lock);
        srv = std::move(g_server);
    }
    if (srv) srv->Stop();
    return 1;
}

int BRASK_term_client(int key) {
    std::shared_lock<std::shared_mutex> g(g_lock);
    return g_server ? g_server->CloseByKey(static_cast<int64_t>(key)) : 0;
}

int BRASK_set_common_frame(const uint8_t* header, int headerLength, const void* payload, int payloadLength) {
    // Distribute reads the type, channel and chain kind from the first three bytes.
    if (!header || headerLength < 3) return 0;
    if (header[0] != kFrameTypeVideo && header[0] != kFrameTypeAudio && header[0] != kFrameTypeText) return 0;
    return Offer(header, headerLength, payload, payloadLength);
}

int BRASK_set_video_data(const BRASK_FRAME_DESC* f, short frameId, short referenceId) {
    if (!f || !PayloadOk(f)) return 0;
    if (f->type != 0 && f->type != 1 && f->type != 6 && f->type != 7) return 0;
    uint8_t h[kVideoHeaderBytes];
    h[0] = kFrameTypeVideo;
    h[1] = f->channel;
    // Distribute takes this byte as the chain rule: 0 replaces the key frame, 1 needs the
    // reference to equal the last queued id, 2 needs it to equal the key frame's id. For example,
    // type 1 with BRASK_SUBTYPE_FROM_INTRA gives 2.
    h[2] = f->type == 0 ? 0 : f->subtype == BRASK_SUBTYPE_FROM_INTRA ? 2 : 1;
    win::StoreLE32(h + 3, f->timestamp);
    win::StoreLE32(h + 7, f->length);
    win::StoreLE16(h + 11, static_cast<uint16_t>(frameId));
    win::StoreLE16(h + 13, static_cast<uint16_t>(referenceId));
    h[15] = f->attr1;
    h[16] = f->subtype;
    win::StoreLE16(h + 17, f->attr2);
    win::StoreLE16(h + 19, f->attr3);
    return Offer(h, sizeof h, f->payload, static_cast<int>(f->length));
}

int BRASK_set_audio_data(const BRASK_FRAME_DESC* f, short sequence) {
    if (!f || !PayloadOk(f) || f->type != 2) return 0;
    uint8_t h[kAudioHeaderBytes];
    h[0] = kFrameTypeAudio;
    h[1] = f->channel;
    h[2] = 0xFF;  // audio never waits for a key frame
    win::StoreLE32(h + 3, f->timestamp);
    win::StoreLE32(h + 7, f->length);
    win::StoreLE16(h + 11, static_cast<uint16_t>(sequence));
    win::StoreLE16(h + 13, f->attr1);
    win::StoreLE16(h + 15, f->attr2);
    return Offer(h, sizeof h, f->payload, static_cast<int>(f->length));
}

int BRASK_set_text_data(const BRASK_FRAME_DESC* f) {
    if (!f || f->type != 3 || !f->payload) return 0;
    char text[kTextMax + 1];
    const int prefix = std::snprintf(text, sizeof text, "%02x", f->channel);
    // After a two-digit channel prefix 1021 characters remain; longer text is cut there, which
    // leaves a byte for the terminator.
    const size_t room = static_cast<size_t>(kTextMax - prefix);
    const size_t n = strnlen(static_cast<const char*>(f->payload), room);
    std::memcpy(text + prefix, f->payload, n);
    const int length = prefix + static_cast<int>(n);
    text[length] = '\0';
    brask_trace("TEXT:%d>>%s\n", length, text);
    std::shared_lock<std::shared_mutex> g(g_lock);
    if (g_server) g_server->PushStatus(text, length);
    return 1;
}

}  // extern "C"
