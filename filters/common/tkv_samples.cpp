/*
 * Finds the picture data, time and flags in TKV1 to TKV4 samples and works out a stream's size
 * from one sample. The readers fill an info structure whose pointers lead into the caller's
 * sample, so they last as long as that buffer. StreamSizeOfSample picks the reader by stream code,
 * then takes the size from the group header, an H.264 sequence header, an MPEG-4 layer header or a
 * JPEG frame header. TKV1 data must be located before SwapTkv1Words, which needs the position
 * found.
 */
#include "filters/common/tkv_samples.h"

#include <algorithm>

#include "filters/common/filter_h264_decoder.h"
#include "filters/common/mpeg4_syntax.h"
#include "platform/win/byte_order.h"

namespace zr_filters {
namespace {

int32_t Tkv3HeaderBytes(uint32_t version, const tagTkv3Reading& reading) {
    switch (version) {
    case 0:
    case 1:
    case 2: return 4;
    case 3: return 8;
    case 4: return 12;
    case 5: return 40;
    case 6: return 72;
    default: return reading.version7HeaderBytes;
    }
}

// The order decides when flags combine: flags 0x42 give 72 bytes with long records and 24 without,
// and 0x0A gives 24, not 10.
int32_t Tkv3RecordBytes(uint8_t flags, const tagTkv3Reading& reading) {
    if (reading.longRecords && (flags & kRecordRawHead)) return 72;
    if (flags & kRecordKey) return 24;
    if (flags & kRecordCheckWord) return 10;
    return 8;
}

// The H.264 picture of a stream that is 352 pixels wide: its height, halved
// above 288 lines.
bool HalvedH264Size(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    // A height of 576 becomes 288, while 288 and 240 stay. The width is 352 whatever the sequence
    // header says.
    if (!FindSequenceSize(data, length, &w, &h)) return false;
    *width = 352;
    *height = h > 288 ? h / 2 : h;
    return true;
}

// C4, C8 and CC lie in the range of the frame markers but do not start a frame: they are Huffman
// tables, a reserved marker and arithmetic coding conditions.
bool IsFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

bool ReadTkv3Sample(const uint8_t* sample, int32_t length, const tagTkv3Reading& reading, tagTkv3SampleInfo* info) {
    *info = tagTkv3SampleInfo{};
    if (!sample || length < 4) return false;
    const uint32_t version = win::LoadLE32(sample);
    const int32_t header = Tkv3HeaderBytes(version, reading);
    // Checked before the fields below are read, since codec, zone and title lie inside the header
    // of their versions.
    if (header > length) return false;
    info->version = version;
    if (version >= 3) info->codec = win::LoadLE32(sample + 4);
    if (version >= 5) info->zone = sample + 12;
    if (version >= 6) info->title = sample + 40;
    if (version == 0) {
        info->data = sample + header;
        info->length = length - header;
        return true;
    }
    // The flags are the last of the record's first 8 bytes and decide its full size, so these 8
    // are checked first and the full size after.
    if (length - header < 8) return false;
    info->time = win::LoadLE32(sample + header);
    info->flags = sample[header + 7];
    const int32_t at = header + Tkv3RecordBytes(info->flags, reading);
    if (at > length) return false;
    info->data = sample + at;
    info->length = length - at;
    // Version 3 ends before byte 8 and has no length field. The unsigned comparison keeps a huge
    // stored length from turning negative; the bytes really there then win.
    if (version >= 4) info->length = int32_t(std::min<uint32_t>(uint32_t(info->length), win::LoadLE32(sample + 8)));
    return true;
}

bool ReadTkv2Sample(const uint8_t* sample, int32_t length, tagTkv2SampleInfo* info) {
    *info = tagTkv2SampleInfo{};
    if (!sample || length < 4) return false;
    if (win::LoadLE32(sample) == 0) {
        info->data = sample + 4;
        info->length = length - 4;
        return true;
    }
    if (length < 12) return false;
    info->picture = true;
    info->time = win::LoadLE32(sample + 4);
    info->flags = sample[11];
    // The check word flag does not move a TKV2 picture: without the key flag it starts at byte 12.
    const int32_t at = (info->flags & kRecordKey) ? 28 : 12;
    if (at > length) return false;
    info->data = sample + at;
    info->length = length - at;
    return true;
}

bool LocateTkv1Sample(const uint8_t* sample, int32_t length, tagTkv1SampleInfo* info) {
    *info = tagTkv1SampleInfo{};
    if (!sample || length < 4) return false;
    info->flagsWord = win::LoadLE32(sample);
    // Succeeds without a group, so callers must test flagsWord before they use groupAt.
    if (info->flagsWord == 0) return true;
    int32_t at = 4;
    if (info->flagsWord & kRecordKey) {
        if (length < 12) return false;
        info->hasRecord = true;
        info->time = win::LoadLE32(sample + 4);
        info->flags = sample[11];
        at = 12;
        const bool pal = (info->flags & kRecordPal) != 0;
        // With the key flag the swapped words begin at the group itself. With the check word they
        // begin 2 bytes behind the record, before the skipped 48 or 56 bytes: flags 0x09 give
        // swapFrom 14 and groupAt 70.
        if (info->flags & kRecordKey) {
            at += pal ? 72 : 64;
            info->swapFrom = at;
        } else if (info->flags & kRecordCheckWord) {
            at += 2;
            info->swapFrom = at;
            at += pal ? 56 : 48;
        }
    }
    info->groupAt = at;
    return int64_t(at) + 4 <= length;
}

void SwapTkv1Words(uint8_t* sample, int32_t length, const tagTkv1SampleInfo& info) {
    if (info.swapFrom < 0) return;
    // Words are counted from swapFrom, not from the start of the sample. Bytes 1 2 3 4 become 4 3
    // 2 1, so a second call would undo the first; up to three bytes at the end stay as they are.
    for (int32_t i = info.swapFrom; i + 4 <= length; i += 4) win::StoreLE32(sample + i, win::LoadBE32(sample + i));
}

bool StreamSizeOfSample(uint32_t code, const uint8_t* sample, int32_t length, const tagTkv3Reading& reading,
                        int32_t* width, int32_t* height) {
    if (code == kCodeTkv1) {
        tagTkv1SampleInfo info;
        if (!LocateTkv1Sample(sample, length, &info) || info.flagsWord == 0) return false;
        // The group header is one word: its first byte is the last stored one
        // when the words are big-endian.
        const uint8_t standard = sample[info.groupAt + (info.swapFrom >= 0 ? 3 : 0)];
        if (standard > 1) return false;
        *width = 352;
        *height = standard == 1 ? 288 : 240;
        return true;
    }
    if (code == kCodeTkv2) {
        tagTkv2SampleInfo info;
        // The H.264 data of a TKV2 picture begin behind 8 bytes of their own header, so more than
        // 8 must be there.
        if (!ReadTkv2Sample(sample, length, &info) || !info.picture || info.length <= 8) return false;
        return HalvedH264Size(info.data + 8, info.length - 8, width, height);
    }
    if (code != kCodeTkv3 && code != kCodeTkv4) return false;
    tagTkv3SampleInfo info;
    if (!ReadTkv3Sample(sample, length, reading, &info) || info.version == 0) return false;
    if (info.version <= 2) return HalvedH264Size(info.data, info.length, width, height);
    switch (info.codec) {
    case 5:
    case 6: return FindSequenceSize(info.data, info.length, width, height);
    case 7: {
        const int32_t vol = FindLastVol(info.data, info.length);
        return vol >= 0 && ParseVolSize(info.data + vol, info.length - vol, width, height);
    }
    case 8: return JpegPictureSize(info.data, info.length, width, height);
    default: return false;
    }
}

dshow::HRESULT StreamSizeForType(const dshow::CMediaType& type, const uint8_t* sample, int32_t length,
                                 const tagTkv3Reading& reading, int32_t* width, int32_t* height) {
    const int header = dshow::BitmapHeaderOffset(type);
    if (!sample || header < 0 || !width || !height) return dshow::S_FALSE;
    const uint32_t code = uint32_t(dshow::FormatInt32(type, header + dshow::kBiCompression));
    return StreamSizeOfSample(code, sample, length, reading, width, height) ? dshow::S_OK : dshow::S_FALSE;
}

bool JpegPictureSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    int32_t at = 2;
    // Four bytes cover a marker and its segment length, the most that is read before the frame
    // header's own check.
    while (at + 4 <= length) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // End of image or start of scan: a frame header would have come before either.
        if (marker == 0xD9 || marker == 0xDA) return false;
        // These markers stand alone, without a length field to skip by.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (IsFrameHeader(marker)) {
            // Marker and length take 4 bytes, precision 1, height and width 2 each: 9 in all.
            if (at + 9 > length) return false;
            *height = win::LoadBE16(data + at + 5);
            *width = win::LoadBE16(data + at + 7);
            return *width > 0 && *height > 0;
        }
        const int32_t segment = win::LoadBE16(data + at + 2);
        // The length counts its own two bytes but not the marker, so a segment at byte 2 with
        // length 16 leads to byte 20.
        if (segment < 2) return false;
        at += 2 + segment;
    }
    return false;
}

}  // namespace zr_filters
