#pragma once
// Exported stills carry, right behind the JPEG's last end-of-image marker,
// a 62-byte trailer: "XX", the MD5 of the file up to and including that
// marker, and the picture's 44-byte information record (little-endian).
#include "common/time_zone/time_zone_words.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Information record of a still.
struct tagJpegInfo {
    uint32_t dwTime;          // picture time, seconds since 1970 (UTC)
    uint8_t byVideoStandard;  // 0 NTSC-type, 1 PAL-type
    uint8_t byTimeZone;       // 1 in the stills the main program writes
    uint8_t byFlags;          // bit 0: the time shown is the recorder's
    uint8_t byStandardHidden;
    uint32_t dwChannel;
    uint32_t dwMode;
    uint8_t zone[28];  // "IPCH" + u32 IP-camera number, or tagTimeZoneWords
};
static_assert(sizeof(tagJpegInfo) == 44);

struct tagJpegTrailer {
    char mark[2];  // "XX"
    uint8_t digest[16];
    uint8_t info[44];  // tagJpegInfo as stored
};
static_assert(sizeof(tagJpegTrailer) == 62);

constexpr size_t kJpegInfoSize = sizeof(tagJpegInfo);
constexpr size_t kJpegTrailerSize = sizeof(tagJpegTrailer);

std::array<uint8_t, kJpegInfoSize> StoreJpegInfo(const tagJpegInfo& info);
tagJpegInfo LoadJpegInfo(const uint8_t bytes[kJpegInfoSize]);

// True with the IP-camera number when the zone field holds "IPCH".
bool JpegInfoIpCamera(const tagJpegInfo& info, uint32_t& number);

// Offset of the 0xFF of the last 0xFF 0xD9 pair; 0 when there is none.
int FindJpegEndMarker(const uint8_t* data, int length);

// The trailer for `jpeg` (which ends with its end-of-image marker).
std::array<uint8_t, kJpegTrailerSize> BuildJpegTrailer(const uint8_t* jpeg, size_t length, const tagJpegInfo& info);

// Whether a still file carries a trailer that holds, right behind its last
// 0xFF 0xD9 pair: "XX" and the MD5 of the file up to and including that
// pair. True with the stored record in `info`. Bytes after the trailer do
// not matter unless they hold an 0xFF 0xD9 pair themselves; a trailer whose
// digest or record happens to hold one does not verify.
bool VerifyJpegTrailer(const uint8_t* data, size_t length, tagJpegInfo* info);
