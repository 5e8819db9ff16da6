#pragma once
// The video samples of exported AVI files as the viewer reads them: private
// samples (levels 1-4: a header of version 0-7, the frame record, the
// digest, check word or raw record head the level and flags call for) and
// standard samples (H264, FMP4, MJPG: a metadata block in the picture's own
// container, whose record may carry displaced bytes, tail bytes, the raw
// record head with its trailer, and the digest or check word).
//
// Parsing finds the picture data, rebuilds it in place (word reversal of
// level 1, displaced and tail bytes, emulation-prevention bytes of level-2
// recorders, the level-2 wrapper) and describes the check the sample calls
// for; the caller runs the check. Every offset and length taken from a
// sample is checked against the sample first; a sample that does not hold
// together comes back Malformed and is not to be decoded.
#include <cstdint>

#include "tavelo/core/viewer_frame_queue.h"

namespace tavelo {

// What an AVI sample's frame record tells of its picture.
struct AviPictureInfo {
    uint32_t dwTime;  // seconds since 1970 (UTC)
    uint8_t byCamera;
    uint8_t byMode;
    uint8_t byFlags;  // bit 0: PAL-type
};

// Room a sample buffer keeps writable before and after the sample: the
// level-2 wrapper and displaced bytes go in front, tail bytes behind.
constexpr uint32_t kAviSampleFront = 64;
constexpr uint32_t kAviSampleBack = 8;

// Frame-record flag bits.
constexpr uint8_t kAviFlagPal = 0x01;
constexpr uint8_t kAviFlagDigest = 0x02;
constexpr uint8_t kAviFlagRecorderTime = 0x04;
constexpr uint8_t kAviFlagCheckWord = 0x08;
constexpr uint8_t kAviFlagZone = 0x10;
constexpr uint8_t kAviFlagHidden = 0x20;
constexpr uint8_t kAviFlagRawRecord = 0x40;

constexpr uint32_t kAviDefaultDigestSize = 16;

// Header size of a private sample version, 0 for a version above 7.
uint32_t AviPrivateHeaderSize(uint32_t version);

// What the stream is: its level (1-4; for standard streams the recorder
// level of the opening record, 0 unknown), the standard handler or 0, the
// digest size D of "EXT1".
struct AviStreamFacts {
    int level = 0;
    uint32_t standardHandler = 0;
    uint32_t digestSize = kAviDefaultDigestSize;
    // Check words and raw record lengths in the recorder's byte order.
    bool BigEndian() const { return level == 1 || level == 3; }
};

enum class AviSampleStatus { Ok, Malformed, NoSlice };
enum class AviCheckKind { None, Digest, CheckWord };

struct AviSample {
    AviSampleStatus status = AviSampleStatus::Ok;
    uint8_t* data = nullptr;  // the picture data to decode
    uint32_t length = 0;
    bool key = false;         // the sample carried a digest
    bool hasBlock = false;    // standard samples: a metadata block was found
    uint16_t recordType = 0;  // of that block
    int codec = 0;            // the sample's own codec number, 0 none
    bool clearPanel = false;  // version-1 private samples
    bool hasInfo = false;
    bool timeOnly = false;  // a record that carries only the time
    AviPictureInfo info{};
    bool hasZone = false;  // the recorder's zone came with the sample
    uint8_t zone[28] = {};
    bool hasTitle = false;
    char title[33] = {};
    uint16_t ipCamera = 0;  // standard key records of level-3 recorders
    // The check: digest or check word over `covered`, with the raw record
    // (header as stored and trailer) when raw.dwValid.
    AviCheckKind check = AviCheckKind::None;
    const uint8_t* covered = nullptr;
    uint32_t coveredLength = 0;
    uint8_t digest[16] = {};
    uint16_t checkWord = 0;
    ExpRawRecord raw{};
};

// `sample` has kAviSampleFront writable bytes before it and kAviSampleBack
// after its `length` bytes. `reversed` (length + 4 bytes) receives the
// word-reversed data of level-1 samples.
void ParsePrivateSample(const AviStreamFacts& stream, uint8_t* sample, uint32_t length, uint8_t* reversed,
                        AviSample* out);
void ParseStandardSample(const AviStreamFacts& stream, uint8_t* sample, uint32_t length, AviSample* out);

// Where the fields stand in a decoded record of the block (0: the record
// has no such field).
struct AviRecordLayout {
    uint16_t type;
    uint16_t length;   // of the block's payload
    uint32_t version;  // of the file that writes it
    uint16_t flagsAt, levelAt;
    uint16_t titleAt, zoneAt, cameraAt;  // key records
};
// Null for a record type the viewer does not take.
const AviRecordLayout* FindAviRecordLayout(uint16_t type);

// The block at the start of a standard sample, as opening reads it: false
// when there is none the viewer accepts. `record` (at least 164 bytes)
// receives the decoded or raw record.
bool FindAviMetadata(uint32_t standardHandler, const uint8_t* sample, uint32_t length, uint16_t* type, uint8_t* record,
                     uint32_t* recordLength, uint32_t* blockBytes);

// Offset of the two zero bytes before the 01 of the first H.264 slice (NAL
// type 1 or 5), -1 when there is none.
int32_t FindSliceStart(const uint8_t* data, int32_t length);
// Copies `length` bytes, dropping every 03 that follows two or more zero
// bytes (the count starts again after it); `out` may be `in`. Bytes written.
int32_t RemoveEmulationBytes(uint8_t* out, const uint8_t* in, int32_t length);

}  // namespace tavelo
