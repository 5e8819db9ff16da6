#pragma once
// The video samples of the older private stream codes as the filters read
// them (integers little-endian): where the picture data lie, the frame
// record's time and flags, the header fields of TKV3 and TKV4 samples, and
// the picture size a stream has, read from one of its samples for streams
// whose type names none. Nothing is read past the sample's end; a sample
// that ends before its parts is refused.
#include <cstdint>

#include "platform/media/gst_bridge/transform_filter.h"

namespace zr_filters {

constexpr uint32_t kCodeTkv1 = 0x31564B54;  // "TKV1"
constexpr uint32_t kCodeTkv2 = 0x32564B54;  // "TKV2"
constexpr uint32_t kCodeTkv3 = 0x33564B54;  // "TKV3"
constexpr uint32_t kCodeTkv4 = 0x34564B54;  // "TKV4"

// Frame record flags.
constexpr uint8_t kRecordPal = 0x01;
constexpr uint8_t kRecordKey = 0x02;
constexpr uint8_t kRecordText = 0x04;
constexpr uint8_t kRecordCheckWord = 0x08;
constexpr uint8_t kRecordZone = 0x10;
constexpr uint8_t kRecordRawHead = 0x40;

// How a filter reads TKV3 and TKV4 samples: the header of version 7 and up
// is 72 or 76 bytes; a frame record with flag 0x40 is 72 bytes or read by
// its other flags.
struct tagTkv3Reading {
    int32_t version7HeaderBytes;
    bool longRecords;
};

struct tagTkv3SampleInfo {
    uint32_t version = 0;
    uint32_t codec = 0;  // versions 3 and up: 5, 6 H.264, 7 MPEG-4, 8 Motion-JPEG
    uint32_t time = 0;   // of the frame record (every version but 0)
    uint8_t flags = 0;
    const uint8_t* zone = nullptr;   // versions 5 and up: the recorder's 28-byte time-zone record
    const uint8_t* title = nullptr;  // versions 6 and up: 32 bytes UTF-8
    const uint8_t* data = nullptr;   // the picture data
    int32_t length = 0;
};

// False when the sample ends inside its header or frame record.
bool ReadTkv3Sample(const uint8_t* sample, int32_t length, const tagTkv3Reading& reading, tagTkv3SampleInfo* info);

struct tagTkv2SampleInfo {
    bool picture = false;  // the first word is not 0
    uint32_t time = 0;
    uint8_t flags = 0;
    const uint8_t* data = nullptr;  // the 8-byte wrapper and the NAL units
    int32_t length = 0;
};

bool ReadTkv2Sample(const uint8_t* sample, int32_t length, tagTkv2SampleInfo* info);

struct tagTkv1SampleInfo {
    uint32_t flagsWord = 0;  // 0: no picture
    bool hasRecord = false;
    uint32_t time = 0;
    uint8_t flags = 0;
    int32_t swapFrom = -1;  // where the big-endian 32-bit words begin; -1 when none are
    int32_t groupAt = 0;    // the group header
};

// Where the parts of a TKV1 sample lie; false when it ends before its group
// header.
bool LocateTkv1Sample(const uint8_t* sample, int32_t length, tagTkv1SampleInfo* info);
// Brings the big-endian words of a located sample to host order, in place:
// every whole 32-bit word from swapFrom to the end of the sample (bytes of a
// last partial word stay as they are).
void SwapTkv1Words(uint8_t* sample, int32_t length, const tagTkv1SampleInfo& info);

// The size a stream of the code has, from one of its samples, by the export
// library's rule: TKV1 352 x the group's 240 or 288 lines; TKV2, and TKV3 or
// TKV4 samples of versions 1 and 2, 352 x the H.264 picture's height, halved
// above 288 lines; later TKV3 and TKV4 versions the picture's own size (from
// its sequence parameter set, video object layer or JPEG frame header).
// False when the sample does not tell (no picture, no header that gives it).
bool StreamSizeOfSample(uint32_t code, const uint8_t* sample, int32_t length, const tagTkv3Reading& reading,
                        int32_t* width, int32_t* height);

// The filters' answer to a stream whose type names no size (its code in the
// type's bitmap header): S_FALSE without a sample or when it does not tell.
dshow::HRESULT StreamSizeForType(const dshow::CMediaType& type, const uint8_t* sample, int32_t length,
                                 const tagTkv3Reading& reading, int32_t* width, int32_t* height);

// The size in the first frame header (SOF) of JPEG data; false when there
// is none before the data end.
bool JpegPictureSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);

}  // namespace zr_filters
