#pragma once
/*
 * Brask, the streaming server library: the interface for its host.
 *
 * The host starts the server with BRASK_init, feeds it media and status text
 * with the BRASK_set_ functions, ends the connections of one client with
 * BRASK_term_client and stops everything with BRASK_term. Exports return 1
 * for success and 0 for failure unless said otherwise.
 *
 * Binary interface (64-bit): records use natural alignment; pointers and the
 * fields that hold them are 8 bytes. Offsets are given beside each field and
 * checked at compile time.
 *
 * The host callback runs on the server's session threads, several at a time;
 * the host makes it safe for that. The BRASK_set_ functions may be called
 * from any thread; they copy what they are given before they return.
 */
#include <stddef.h>
#include <stdint.h>

#include "platform/win/zr_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Codes of the host callback. */
enum {
    /* handle 0, data -> BRASK_LOGIN: a result of 0 or more is the client's
     * key, a negative one refuses the log-in.
     * handle = low 32 bits of the key a connection presents, data -> a
     * 32-bit scratch word: non-zero accepts the key, 0 refuses it. */
    BRASK_CB_SESSION = 0,
    /* handle = sub-session, data -> the 32-bit session identity. */
    BRASK_CB_TEARDOWN = 1,
    /* handle = sub-session, data -> an array of three pointers to 64-bit
     * channel masks (video, audio, text; bit n = channel n). The host refuses
     * a stream by clearing its bit. Result ignored. */
    BRASK_CB_STREAM_START = 3,
    /* handle = sub-session, data -> a 32-bit scratch word. Result ignored. */
    BRASK_CB_STREAM_STOP = 4,
    /* A client asks to set the server's clock. handle = sub-session,
     * data -> BRASK_SET_TIME. Non-zero lets the server set its clock, 0
     * refuses; the clock is never set without the host's consent. */
    BRASK_CB_SET_TIME = 5,
};

/* BRASK_CB_SESSION log-in record. The texts are NUL-terminated, at most 64
 * characters, and live only during the call. */
typedef struct BRASK_LOGIN {
    uint32_t session;     /* @0: unique among the connections alive */
    uint32_t reserved;    /* @4 */
    const char* id;       /* @8 */
    const char* password; /* @16 */
} BRASK_LOGIN;            /* 24 bytes */

/* BRASK_CB_SET_TIME: milliseconds since 0001-01-01 00:00 UTC, with a leap day
 * in every year divisible by 4 (the protocol's own count). */
typedef struct BRASK_SET_TIME {
    uint64_t before; /* @0: the server's time now */
    uint64_t after;  /* @8: the time the client asks for */
} BRASK_SET_TIME;    /* 16 bytes */

typedef int (*BRASK_CALLBACK)(int code, int handle, void* data);

/* Frame types of BRASK_FRAME_DESC.type. */
enum {
    BRASK_FRAME_INTRA = 0, /* video key frame */
    BRASK_FRAME_VIDEO = 1, /* also 6 and 7: other video frames */
    BRASK_FRAME_AUDIO = 2,
    BRASK_FRAME_TEXT = 3,
};

/* Sub-type of a video frame predicted from the last intra frame. */
#define BRASK_SUBTYPE_FROM_INTRA 3

typedef struct BRASK_FRAME_DESC {
    uint8_t type;         /* @0: BRASK_FRAME_ */
    uint8_t reserved1;    /* @1 */
    uint8_t channel;      /* @2: from 0 */
    uint8_t attr1;        /* @3: video header byte 15; audio bytes 13-14 */
    uint32_t length;      /* @4: payload bytes */
    uint32_t timestamp;   /* @8 */
    uint32_t reserved2;   /* @12 */
    const void* payload;  /* @16: coded frame, audio block or NUL-ended text */
    uint8_t reserved3[8]; /* @24 */
    uint16_t attr2;       /* @32: video header bytes 17-18; audio 15-16 */
    uint16_t attr3;       /* @34: video header bytes 19-20 */
    uint8_t reserved4;    /* @36 */
    uint8_t subtype;      /* @37: video sub-type */
    uint8_t reserved5[2]; /* @38 */
} BRASK_FRAME_DESC;       /* 40 bytes */

/* Starts the server on the port (low 16 bits) of every local address with
 * the client time-out in seconds (above 0) and the channel count. 1 started,
 * 0 failed (nothing stays running). One server at a time. */
ZR_EXPORT int BRASK_init(int port, int timeout, int channels, void* user, BRASK_CALLBACK callback);
/* Stops the listener and every session, then returns 1. */
ZR_EXPORT int BRASK_term(void);
/* Ends every attached connection holding the key: the number closed. */
ZR_EXPORT int BRASK_term_client(int key);
/* Offers a frame with a header of the host's making (type 0x10 video, 0x20
 * audio or 0x30 text at byte 0, the channel at byte 1, the kind at byte 2;
 * for video of kinds 0 to 2 the frame id at 11 and reference id at 13). */
ZR_EXPORT int BRASK_set_common_frame(const uint8_t* header, int headerLength, const void* payload, int payloadLength);
ZR_EXPORT int BRASK_set_video_data(const BRASK_FRAME_DESC* frame, short frameId, short referenceId);
ZR_EXPORT int BRASK_set_audio_data(const BRASK_FRAME_DESC* frame, short sequence);
/* Queues the text (channel prefix, at most 1,023 characters) for every
 * session that takes status notifications. */
ZR_EXPORT int BRASK_set_text_data(const BRASK_FRAME_DESC* frame);

#ifdef __cplusplus
}

static_assert(sizeof(BRASK_LOGIN) == 24 && offsetof(BRASK_LOGIN, id) == 8 && offsetof(BRASK_LOGIN, password) == 16);
static_assert(sizeof(BRASK_SET_TIME) == 16);
static_assert(sizeof(BRASK_FRAME_DESC) == 40);
static_assert(offsetof(BRASK_FRAME_DESC, length) == 4 && offsetof(BRASK_FRAME_DESC, timestamp) == 8);
static_assert(offsetof(BRASK_FRAME_DESC, payload) == 16 && offsetof(BRASK_FRAME_DESC, attr2) == 32);
static_assert(offsetof(BRASK_FRAME_DESC, attr3) == 34 && offsetof(BRASK_FRAME_DESC, subtype) == 37);
#endif
