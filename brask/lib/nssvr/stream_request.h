#pragma once
// Parameter blocks of the requests that the command executors hand to the
// server callback (STREAM_REQUEST::params). Each block lives on the
// executor's stack and is zeroed before it is filled; "out" fields are the
// callback's to write.
//
// Results of the server callback: 0 the request was handled (read the error
// code of the block), kRequestUnhandled when the callback does not handle
// the type (the executor answers with a failure code), negative when it
// failed.
#include "nssvr/stream_server.h"

#include <cstdint>

namespace brask {

constexpr int kRequestUnhandled = 2;
constexpr int kLoginTextMax = 64;  // characters of id and pw

struct STREAM_LOGIN_PARAMS {  // REQUEST_LOGIN
    char id[kLoginTextMax + 1];
    char pw[kLoginTextMax + 1];
    uint32_t session;
    int32_t errcode;  // out
    int64_t key;      // out
};

struct STREAM_SETUP_PARAMS {  // REQUEST_SUBSESSION_SETUP
    int64_t key;
    uint32_t session;
    int32_t errcode;      // out
    uint32_t subsession;  // out
};

// REQUEST_SUBSESSION_TEARDOWN: STREAM_TEARDOWN_PARAMS (stream_server.h).

struct STREAM_DEVICE_INFO_PARAMS {  // REQUEST_DEVICE_INFO, all out
    const char* type;
    const char* vendor;
    const char* model;
    const char* details;  // may stay null
};

struct STREAM_REALTIME_PARAMS {  // REQUEST_STREAMING_REALTIME
    STREAM_CHLIST* list;         // refused entries get kind -1
    int32_t errcode;             // out
};

struct STREAM_BODY_PARAMS {  // REQUEST_APP_DATA, REQUEST_STATUS_NOTIFY_START
    const uint8_t* body;     // NUL behind it, not counted
    uint32_t length;
    const void* reply;     // out, owned by the callback until the next request
    uint32_t replyLength;  // out
    int32_t errcode;       // out
};

struct STREAM_SET_TIME_PARAMS {  // REQUEST_SET_SERVER_TIME, before the change
    uint64_t before;             // protocol time now
    uint64_t after;              // protocol time asked for
    int32_t errcode;             // out: 0 lets the server set its clock
};

// Reads exactly n bytes from the connection within the time: n, or -1.
using STREAM_RECEIVE_FN = int (*)(int sock, void* buffer, uint32_t n, int timeoutMs);
// Sends n bytes to the connection within the time: n, or -1.
using STREAM_SEND_FN = int (*)(int sock, const void* bytes, uint32_t n, int timeoutMs);

enum : int { TRANSFER_PHASE_OPEN = 0, TRANSFER_PHASE_TRANSFER = 1 };

struct STREAM_UPLOAD_PARAMS {  // REQUEST_FILE_UPLOAD
    const char* filename;      // a plain name, checked by the server
    const char* description;   // may be null
    uint32_t length;           // bytes of the file
    int32_t phase;
    int32_t errcode;  // out
    int sock;
    int timeoutMs;  // for the receive function
    STREAM_RECEIVE_FN receive;
};

struct STREAM_DOWNLOAD_PARAMS {  // REQUEST_FILE_DOWNLOAD
    const char* filename;        // a plain name, checked by the server
    const char* description;     // may be null
    int32_t phase;
    int32_t errcode;             // out
    int32_t length;              // out
    const char* outFilename;     // out
    const char* outDescription;  // out, may stay null
    int sock;
    int timeoutMs;  // for the send function
    STREAM_SEND_FN send;
};

enum : int { UPSTREAM_PHASE_START = 0, UPSTREAM_PHASE_STOP = 1, UPSTREAM_PHASE_DATA = 2 };

struct STREAM_UPSTREAM_PARAMS {  // REQUEST_UP_STREAMING
    int32_t phase;
    STREAM_CHLIST* list;   // phases start and stop
    const uint8_t* block;  // phase data
    uint32_t length;       // phase data
    int32_t errcode;       // out, phase start
};

}  // namespace brask
