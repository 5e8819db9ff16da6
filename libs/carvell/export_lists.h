#pragma once
// What the export library and its host share: the export job record, the
// queue item in which the host hands over the recorder's export stream, the
// chunk that drives the file writer, job statuses, result codes and the
// messages between the library, its dialog and the host window.
#include <cstddef>
#include <cstdint>

#include "platform/win/win_types.h"

namespace carvell {

// One export job. Whole records are copied with a plain memory copy.
struct tagEXPORT_LISTS {
    char16_t szServerName[32];  // NUL-terminated, at most 31 characters
    uint32_t dwChannelMask;     // bit n = channel n+1
    uint32_t dwStatus;          // EXPORT_STATUS_*
    uint32_t dwStartTime;       // seconds since 1970
    uint32_t dwEndTime;
    char16_t szDestFolder[260];  // folder, or a disc-writer drive address
    char16_t szHostFilePath[260];
    uint32_t dwFormat;         // EXPORT_FORMAT_*
    uint32_t dwAudio;          // 0 off, 1 on
    uint32_t dwDstChoice;      // 0 "DST on", 1 "DST off", 2 not asked
    uint32_t dwModelIndex;     // 0..13; 11 and 12: the host writes the export itself
    uint32_t dwResult;         // EXPORT_RESULT_*
    uint32_t dwProgressStart;  // recorder time; 0 = not set
    uint32_t dwProgressEnd;
    int32_t nProgress;  // per cent 0..99, -1 none
    uint32_t dwPasswordCapable;
    uint32_t dwPasswordOn;
    uint8_t password[16];  // multibyte code page, NUL-terminated
    uint8_t reserved[4];
};
static_assert(sizeof(tagEXPORT_LISTS) == 1180);
static_assert(offsetof(tagEXPORT_LISTS, dwFormat) == 1120);
static_assert(offsetof(tagEXPORT_LISTS, password) == 1160);

// One item of the export stream (in memory only).
struct tagEXPORTITEM {
    uint32_t dwChannel;       // from 1; 0 = the recorder has no data
    uint32_t dwIpCameraMask;  // bit n = channel n+1 is an IP camera
    uint32_t dwChunkType;     // low byte: EXPORT_CHUNK_*
    uint8_t* pData;           // heap copy of the payload, owned by the item
    uint32_t dwLength;
    uint32_t dwTimeStamp;  // first payload word in host order (progress)
};

// One chunk handed to the file writer, by value.
struct _tagExportChunk {
    uint32_t dwLength;
    uint32_t dwChunkType;
    uint32_t dwChannel;    // from 1
    uint32_t dwStartTime;  // job start: names the file and its day folder
    char16_t szDestFolder[260];
    uint32_t dwFormat;
    uint32_t dwDstChoice;
    char16_t szServerName[32];  // with \ / : * ? " < > replaced by _
    uint32_t dwChannelMask;
};

// The queue's two words: 0 open, 1 stopped.
enum EXPQUSTATE : uint32_t {
    EXPQU_OPEN = 0,
    EXPQU_STOPPED = 1,
};

enum : uint32_t {
    EXPORT_CHUNK_DATA = 0,
    EXPORT_CHUNK_FILE_START = 1,
    EXPORT_CHUNK_FILE_CLOSE = 16,
    EXPORT_CHUNK_FINISHED = 17,
    EXPORT_CHUNK_HEAD_REWRITE = 18,
};

enum : uint32_t {
    EXPORT_FORMAT_EXP = 0,
    EXPORT_FORMAT_AVI_ZR = 1,
    EXPORT_FORMAT_AVI = 2,
};

enum : uint32_t {
    EXPORT_STATUS_COMPLETE = 0,
    EXPORT_STATUS_FAILED = 1,
    EXPORT_STATUS_RUNNING = 2,
    EXPORT_STATUS_READY = 3,
    EXPORT_STATUS_CANCELLED = 7,
    EXPORT_STATUS_MEDIA_WRITE = 10,
};

enum : uint32_t {
    EXPORT_RESULT_OK = 0,
    EXPORT_RESULT_OUT_OF_MEMORY = 1,
    EXPORT_RESULT_NO_DATA = 3,
    EXPORT_RESULT_FINISHED = 4,
    EXPORT_RESULT_WRITE_FAILED = 5,
    EXPORT_RESULT_CREATE_FAILED = 6,
    EXPORT_RESULT_DISCONNECTED = 7,
    EXPORT_RESULT_IN_USE = 8,
    EXPORT_RESULT_NO_FOLDER = 9,
    EXPORT_RESULT_STOPPED = 10,
    EXPORT_RESULT_NO_DISC_SPACE = 12,
    EXPORT_RESULT_DISC_FAILED = 13,
    // The job asked for an export password and the recorder's file carries
    // none (its export version has no password field).
    EXPORT_RESULT_NOT_PROTECTED = 14,
};

constexpr win::UINT WM_EXPORT_JOB_START = 3724;
constexpr win::UINT WM_EXPORT_CURRENT_JOB = 3924;
constexpr win::UINT WM_EXPORT_UPDATE_LIST = 3929;
constexpr win::UINT WM_EXPORT_NEXT_JOB = 3930;
constexpr win::UINT WM_EXPORT_DIALOG_CLOSED = 3931;
// The registered thread message "_WM_EXPORT": wParam 2 export the current
// job, 3 stop and flush the queue.
constexpr const char16_t* kExportMessageName = u"_WM_EXPORT";
constexpr win::WPARAM EXPORT_MSG_EXPORT = 2;
constexpr win::WPARAM EXPORT_MSG_STOP = 3;

// lParam of WM_EXPORT_JOB_START, wParam of WM_EXPORT_NEXT_JOB.
constexpr win::LPARAM EXPORT_JOB_START = 6;
constexpr win::LPARAM EXPORT_JOB_CANCELLED = 7;
constexpr win::WPARAM EXPORT_NEXT_START = 1;
constexpr win::WPARAM EXPORT_NEXT_CANCEL = 3;

// The chunk of one item of `job`: the job's folder, format and DST choice,
// its server name with the characters a file name cannot hold replaced.
_tagExportChunk MakeExportChunk(const tagEXPORT_LISTS& job, const tagEXPORTITEM& item);

// The registered number of "_WM_EXPORT".
win::UINT ExportThreadMessage();

}  // namespace carvell
