#pragma once
// The stored layout of exported (.exp) files: the head, the info block, the
// extension of versions 3-5, the record header and its trailer, their sizes
// and file offsets, and where the records begin. The export writer, the
// viewer's reader, the converter's reader and the tests' writer all take the
// layout from here; how each one reads or fixes up a field stays with it.
//
// A file is the head, the info block (absent in models without one, see
// common/exp_model), in versions 3-5 the extension, in version 5 one word
// that no reader interprets, then the records back to back. Numbers are in
// the byte order of the file's model unless a field says otherwise.
#include <cstddef>
#include <cstdint>

#include "common/exp_model/exp_model.h"
#include "common/time_zone/time_zone_words.h"

namespace zr_exp {

// ---- Head, info block and extension ---------------------------------------

constexpr size_t kExpModelNameSize = 8;
constexpr size_t kExpTitleCount = 24;  // one title per channel 0-23
constexpr size_t kExpTitleWidth = 32;  // UTF-8, NUL-terminated
constexpr size_t kExpDigestSize = 16;  // MD5

// File bytes 0-15.
struct tagEXP_HEADER {
    uint32_t dwRecordCount;           // fixed up by the writer when the file is closed
    uint32_t dwLowerCount;            // never above the record count
    char szModel[kExpModelNameSize];  // NUL-padded, compared as 8 whole bytes
};

// File bytes 16-63.
struct tagEXP_INFO {
    uint32_t dwVersion;         // 0-5
    uint32_t dwKeyFrameExtra;   // bytes stored in front of a key frame's payload
    uint32_t dwCameraWords[2];  // carried unchanged into an AVI's camera information
    union {
        char szTag[4];           // versions 0-2: "IPCH", "BANK", "VERS", ...
        uint32_t dwChannelMask;  // versions 3-5: bit n for channel n of the export, bits 0-23
    };
    uint8_t data[28];  // versions 0-2: the tag's data; 3-5: the start of the title table
};

// File bytes 64-927, versions 3-5. The title table begins in the info block.
struct tagEXP_EXT_INFO {
    char szTitlesRest[kExpTitleCount * kExpTitleWidth - sizeof(tagEXP_INFO::data)];
    // The time-zone flag: non-zero when the recorder's time zone applies (the
    // recorder-time option); the writer stores it when the file is closed.
    uint32_t dwTimeZoneFlag;
    uint8_t timeZone[kTimeZoneWordsSize];  // tagTimeZoneWords, always little-endian
    char szSecondText[12];                 // second overlay text, 8-bit
    uint32_t dwFirstIpChannel;             // channels at or above it are IP cameras
    uint8_t reserved1[8];
    uint32_t dwPasswordFlag;                 // version 5: 1 when protected; always little-endian
    uint8_t passwordDigest[kExpDigestSize];  // version 5: MD5 of the export password
    uint8_t reserved2[32];
    uint8_t headDigest[kExpDigestSize];  // versions 4 and 5: MD5 of file bytes 0-911
};

// The whole head of a version 3-5 file, as the writer reads it at close.
struct tagEXP_FILE_HEAD {
    tagEXP_HEADER head;
    tagEXP_INFO info;
    tagEXP_EXT_INFO ext;
};

constexpr size_t kExpHeadSize = sizeof(tagEXP_HEADER);
constexpr size_t kExpInfoSize = sizeof(tagEXP_INFO);
constexpr size_t kExpExtensionSize = sizeof(tagEXP_EXT_INFO);
constexpr size_t kExpFileHeadSize = sizeof(tagEXP_FILE_HEAD);
constexpr size_t kExpVersionWordSize = 4;  // version 5, behind the extension
// The most a reader takes in front of the records (version 5).
constexpr size_t kExpMaxPreamble = kExpFileHeadSize + kExpVersionWordSize;

// File offsets of the fields.
constexpr size_t kExpRecordCountOffset = offsetof(tagEXP_FILE_HEAD, head.dwRecordCount);
constexpr size_t kExpLowerCountOffset = offsetof(tagEXP_FILE_HEAD, head.dwLowerCount);
constexpr size_t kExpModelOffset = offsetof(tagEXP_FILE_HEAD, head.szModel);
constexpr size_t kExpVersionOffset = offsetof(tagEXP_FILE_HEAD, info.dwVersion);
constexpr size_t kExpKeyFrameExtraOffset = offsetof(tagEXP_FILE_HEAD, info.dwKeyFrameExtra);
constexpr size_t kExpCameraWordsOffset = offsetof(tagEXP_FILE_HEAD, info.dwCameraWords);
constexpr size_t kExpTagOffset = offsetof(tagEXP_FILE_HEAD, info.szTag);
constexpr size_t kExpChannelMaskOffset = offsetof(tagEXP_FILE_HEAD, info.dwChannelMask);
constexpr size_t kExpTagDataOffset = offsetof(tagEXP_FILE_HEAD, info.data);
constexpr size_t kExpTagDataSize = sizeof(tagEXP_INFO::data);
constexpr size_t kExpTitlesOffset = kExpTagDataOffset;
constexpr size_t kExpTimeZoneFlagOffset = offsetof(tagEXP_FILE_HEAD, ext.dwTimeZoneFlag);
constexpr size_t kExpTimeZoneOffset = offsetof(tagEXP_FILE_HEAD, ext.timeZone);
constexpr size_t kExpSecondTextOffset = offsetof(tagEXP_FILE_HEAD, ext.szSecondText);
constexpr size_t kExpSecondTextWidth = sizeof(tagEXP_EXT_INFO::szSecondText);
constexpr size_t kExpFirstIpChannelOffset = offsetof(tagEXP_FILE_HEAD, ext.dwFirstIpChannel);
constexpr size_t kExpPasswordFlagOffset = offsetof(tagEXP_FILE_HEAD, ext.dwPasswordFlag);
constexpr size_t kExpPasswordDigestOffset = offsetof(tagEXP_FILE_HEAD, ext.passwordDigest);
constexpr size_t kExpHeadDigestOffset = offsetof(tagEXP_FILE_HEAD, ext.headDigest);
constexpr size_t kExpVersionWordOffset = kExpFileHeadSize;

// "BANK" (versions 0-2): two overlay texts in the tag's data.
constexpr size_t kExpBankText1Width = 16;
constexpr size_t kExpBankText2Width = 8;

// ---- Versions ---------------------------------------------------------------

constexpr uint32_t kExpMaxVersion = 5;
constexpr bool ExpHasExtension(uint32_t version) { return version >= 3; }
constexpr bool ExpHasHeadDigest(uint32_t version) { return version == 4 || version == 5; }
constexpr bool ExpHasPassword(uint32_t version) { return version == 5; }
constexpr bool ExpHasVersionWord(uint32_t version) { return version == 5; }
// Records carry a trailer, and their check element trails the payload.
constexpr bool ExpHasTrailers(uint32_t version) { return version >= 4; }

// Where the records begin: 16 without an info block, 64 for versions 0-2,
// 928 for versions 3 and 4, 932 for version 5.
constexpr size_t ExpRecordsOffset(bool hasInfo, uint32_t version) {
    if (!hasInfo) return kExpHeadSize;
    if (!ExpHasExtension(version)) return kExpHeadSize + kExpInfoSize;
    return ExpHasVersionWord(version) ? kExpMaxPreamble : kExpFileHeadSize;
}

// ---- Records ------------------------------------------------------------------

constexpr uint8_t EXP_RECORD_VIDEO = 1;
constexpr uint8_t EXP_RECORD_AUDIO = 2;
constexpr uint8_t EXP_FRAME_KEY = 0;  // frame kind of a key frame; 1 and 2 are other frames

// Record header; 48-byte headers end before szCodec.
struct tagEXP_RECORD {
    uint32_t dwTime;      // seconds since 1970 (UTC)
    uint32_t dwMicros;    // seconds-and-microseconds models: microseconds of the time pair
    uint8_t byType;       // EXP_RECORD_VIDEO, EXP_RECORD_AUDIO, else skipped
    uint8_t byStandard;   // 0 NTSC-type, 1 PAL-type
    uint8_t byFrameKind;  // EXP_FRAME_KEY, others not
    uint8_t reserved1;
    uint32_t dwChannel;      // camera channel, 0-based
    uint32_t dwMode;         // recording mode 1-8
    uint32_t dwCounter;      // frame-counter models: frame counter (first word of the pair)
    uint32_t dwCounter2;     // frame-counter models: second word of the pair
    uint32_t dwLength;       // payload length
    uint32_t dwCodedLength;  // video: bytes handed to the decoder
    uint32_t dwWidth;
    uint32_t dwHeight;
    uint32_t reserved2;
    // 64-byte headers: codec name, NUL-padded; its last byte carries the
    // codec number that the converter reads.
    char szCodec[8];
    uint16_t wAudioParam2;  // the audio sample rate to the converter
    uint16_t wAudioParam1;  // its bits per sample (low byte)
    uint8_t reserved3[4];
};

// Behind the payload in versions 4 and 5.
struct tagEXP_LINKS {
    uint32_t dwPrevious;  // link of the stream's previous record
    uint32_t dwThis;      // link of this record
};

constexpr size_t kExpShortRecordHeader = offsetof(tagEXP_RECORD, szCodec);
constexpr size_t kExpMaxRecordHeader = sizeof(tagEXP_RECORD);
constexpr size_t kExpRecordCodecNumber = offsetof(tagEXP_RECORD, szCodec) + sizeof(tagEXP_RECORD::szCodec) - 1;
constexpr size_t kExpTrailerSize = sizeof(tagEXP_LINKS);
constexpr size_t kExpCheckWordSize = 2;  // CRC-16/ARC

// The header's eleven 32-bit fields, stored in the file's byte order.
inline constexpr size_t kExpRecordWords[] = {
    offsetof(tagEXP_RECORD, dwTime),   offsetof(tagEXP_RECORD, dwMicros),      offsetof(tagEXP_RECORD, dwChannel),
    offsetof(tagEXP_RECORD, dwMode),   offsetof(tagEXP_RECORD, dwCounter),     offsetof(tagEXP_RECORD, dwCounter2),
    offsetof(tagEXP_RECORD, dwLength), offsetof(tagEXP_RECORD, dwCodedLength), offsetof(tagEXP_RECORD, dwWidth),
    offsetof(tagEXP_RECORD, dwHeight), offsetof(tagEXP_RECORD, reserved2),
};

// ---- The numbers files already carry --------------------------------------

static_assert(sizeof(tagEXP_HEADER) == 16);
static_assert(sizeof(tagEXP_INFO) == 48);
static_assert(sizeof(tagEXP_EXT_INFO) == 864);
static_assert(sizeof(tagEXP_FILE_HEAD) == 928 && kExpMaxPreamble == 932);
static_assert(kExpModelOffset == 8 && kExpVersionOffset == 16 && kExpKeyFrameExtraOffset == 20);
static_assert(kExpCameraWordsOffset == 24 && kExpChannelMaskOffset == 32 && kExpTagOffset == 32);
static_assert(kExpTitlesOffset == 36 && kExpTitlesOffset + kExpTitleCount * kExpTitleWidth == kExpTimeZoneFlagOffset);
static_assert(kExpTimeZoneFlagOffset == 804 && kExpTimeZoneOffset == 808 && kExpSecondTextOffset == 836);
static_assert(kExpFirstIpChannelOffset == 848 && kExpPasswordFlagOffset == 860 && kExpPasswordDigestOffset == 864);
static_assert(kExpHeadDigestOffset == 912 && kExpHeadDigestOffset + kExpDigestSize == kExpFileHeadSize);
static_assert(kExpBankText1Width + kExpBankText2Width <= kExpTagDataSize);
static_assert(ExpRecordsOffset(false, 0) == 16 && ExpRecordsOffset(true, 2) == 64);
static_assert(ExpRecordsOffset(true, 4) == 928 && ExpRecordsOffset(true, 5) == 932);
static_assert(sizeof(tagEXP_RECORD) == 64 && kExpShortRecordHeader == 48);
static_assert(offsetof(tagEXP_RECORD, byType) == 8 && offsetof(tagEXP_RECORD, byStandard) == 9);
static_assert(offsetof(tagEXP_RECORD, byFrameKind) == 10 && offsetof(tagEXP_RECORD, dwChannel) == 12);
static_assert(offsetof(tagEXP_RECORD, dwCounter) == 20 && offsetof(tagEXP_RECORD, dwLength) == 28);
static_assert(offsetof(tagEXP_RECORD, dwCodedLength) == 32 && offsetof(tagEXP_RECORD, dwWidth) == 36);
static_assert(offsetof(tagEXP_RECORD, dwHeight) == 40 && kExpRecordCodecNumber == 55);
static_assert(offsetof(tagEXP_RECORD, wAudioParam2) == 56 && offsetof(tagEXP_RECORD, wAudioParam1) == 58);
static_assert(sizeof(tagEXP_LINKS) == 8);

}  // namespace zr_exp
