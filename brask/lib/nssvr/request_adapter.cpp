/*
 * Translates the server's typed requests into calls of the single host callback and writes the
 * host's answer back into the request's parameter block. Session threads enter through
 * RequestAdapter, which picks a case by request type; device information and a few
 * acknowledgements are answered here without asking the host. The outcome for the client travels
 * in the block's errcode, while the return value only tells whether the request was handled at
 * all. The callback is shared by all sessions and is set by BRASK_init before the server starts.
 */
#include "nssvr/request_adapter.h"

#include "bclib/trace.h"

#include "nssvr/stream_request.h"

#include <atomic>
#include <cstdio>

namespace brask {
namespace {

// Atomic because session threads read it while another thread may set it.
std::atomic<BRASK_CALLBACK> g_host{nullptr};

constexpr char kDeviceType[] = "DVR";
constexpr char kDeviceVendor[] = "Quillmark system";
constexpr char kDeviceModel[] = "Corran-port";

// Without a callback the result is -1. Where nonzero means success, the caller must therefore also
// test g_host, or a missing host would look like consent.
int Host(int code, int handle, void* data) {
    const BRASK_CALLBACK cb = g_host.load();
    return cb ? cb(code, handle, data) : -1;
}

int Unhandled(STREAM_REQUEST* r) {
    brask_trace("Warning : unknown command\n");
    // The error code of the block says refused, so that no client is told a
    // request succeeded that nobody carried out.
    if (!r->params) return kRequestUnhandled;
    switch (r->type) {
    case REQUEST_APP_DATA: static_cast<STREAM_BODY_PARAMS*>(r->params)->errcode = 1; break;
    case REQUEST_SET_SERVER_TIME: static_cast<STREAM_SET_TIME_PARAMS*>(r->params)->errcode = 1; break;
    case REQUEST_FILE_UPLOAD: static_cast<STREAM_UPLOAD_PARAMS*>(r->params)->errcode = 1; break;
    case REQUEST_FILE_DOWNLOAD: static_cast<STREAM_DOWNLOAD_PARAMS*>(r->params)->errcode = 1; break;
    case REQUEST_UP_STREAMING: static_cast<STREAM_UPSTREAM_PARAMS*>(r->params)->errcode = 1; break;
    default: break;
    }
    return kRequestUnhandled;
}

}  // namespace

void SetHostCallback(BRASK_CALLBACK callback) { g_host.store(callback); }

int RequestAdapter(STREAM_REQUEST* r) {
    if (!r) return -1;
    const auto handle = static_cast<int>(r->subsession);
    switch (r->type) {
    case REQUEST_LOGIN: {
        auto* p = static_cast<STREAM_LOGIN_PARAMS*>(r->params);
        BRASK_LOGIN login{p->session, 0, p->id, p->pw};
        const int key = Host(BRASK_CB_SESSION, 0, &login);
        // Any key from 0 up is a successful log-in; a negative answer, or no host, refuses it.
        if (key >= 0) {
            p->errcode = 0;
            p->key = key;
        } else {
            p->errcode = 1;
        }
        return 0;
    }
    case REQUEST_SUBSESSION_SETUP: {
        auto* p = static_cast<STREAM_SETUP_PARAMS*>(r->params);
        uint32_t scratch = 0;
        // The host knows a session by an int, so the low 32 bits of the key become the subsession,
        // which later requests pass back as the handle.
        const auto low = static_cast<uint32_t>(p->key);
        if (Host(BRASK_CB_SESSION, static_cast<int>(low), &scratch) != 0 && g_host.load()) {
            p->subsession = low;
            p->errcode = 0;
        } else {
            p->errcode = 1;
        }
        return 0;
    }
    case REQUEST_SUBSESSION_TEARDOWN: {
        auto* p = static_cast<STREAM_TEARDOWN_PARAMS*>(r->params);
        uint32_t session = p ? p->session : 0;
        // The answer is ignored, since a teardown cannot be refused.
        Host(BRASK_CB_TEARDOWN, handle, &session);
        return 0;
    }
    case REQUEST_DEVICE_INFO: {
        auto* p = static_cast<STREAM_DEVICE_INFO_PARAMS*>(r->params);
        p->type = kDeviceType;
        p->vendor = kDeviceVendor;
        p->model = kDeviceModel;
        p->details = nullptr;
        return 0;
    }
    case REQUEST_STREAMING_REALTIME: {
        auto* p = static_cast<STREAM_REALTIME_PARAMS*>(r->params);
        uint64_t masks[STREAM_KIND_COUNT] = {};
        STREAM_CHLIST& list = *p->list;
        // A mask holds channels 0 to 63; the host cannot grant others.
        for (int i = 0; i < list.count; ++i) {
            STREAM_CHLIST_ENTRY& e = list.entry[i];
            // Marked entries stay in the list with kind -1, which Subscribe skips. The test also
            // keeps the shift below 64, where it would be undefined.
            if (e.kind < 0 || e.kind >= STREAM_KIND_COUNT || e.channel >= 64) e.kind = -1;
            else masks[e.kind] |= uint64_t{1} << e.channel;
        }
        uint64_t* ptrs[STREAM_KIND_COUNT] = {&masks[0], &masks[1], &masks[2]};
        // The host edits the masks in place through these pointers, and its return value is not
        // used.
        Host(BRASK_CB_STREAM_START, handle, ptrs);
        for (int i = 0; i < list.count; ++i) {
            STREAM_CHLIST_ENTRY& e = list.entry[i];
            // A cleared bit withdraws the channel. If video channels 0 and 2 were asked for, the
            // mask is 5; when the host leaves 4, channel 0 gets kind -1 and channel 2 stays.
            if (e.kind >= 0 && !(masks[e.kind] & (uint64_t{1} << e.channel))) e.kind = -1;
        }
        p->errcode = 0;
        return 0;
    }
    case REQUEST_STREAMING_PAUSE:
    case REQUEST_STREAMING_RESUME:
    case REQUEST_STATUS_NOTIFY_STOP: return 0;
    case REQUEST_STREAMING_STOP: {
        uint32_t scratch = 0;
        Host(BRASK_CB_STREAM_STOP, handle, &scratch);
        return 0;
    }
    case REQUEST_STATUS_NOTIFY_START: {
        auto* p = static_cast<STREAM_BODY_PARAMS*>(r->params);
        static const char kOk[] = "ok";
        p->reply = kOk;
        // The length is 3, as sizeof counts the terminator. The text is static because the reply
        // is read after this function returns.
        p->replyLength = sizeof kOk;
        p->errcode = 0;
        return 0;
    }
    case REQUEST_SET_SERVER_TIME: {
        auto* p = static_cast<STREAM_SET_TIME_PARAMS*>(r->params);
        BRASK_SET_TIME t{p->before, p->after};
        // Nonzero from the host means the time was set, hence the separate test for a callback.
        p->errcode = g_host.load() && Host(BRASK_CB_SET_TIME, handle, &t) != 0 ? 0 : 1;
        return 0;
    }
    default: return Unhandled(r);
    }
}

}  // namespace brask
