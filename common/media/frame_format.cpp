#include "common/media/frame_format.h"

#include "common/tile_draw/picture_size.h"
#include "platform/win/byte_order.h"

namespace media {

const char* CodecName(uint8_t codec) {
    static const char* const names[] = {"H264", "MPEG4", "MJPEG", "PCM", "ADPCM", "UNKNOWN",
                                        "G726", "PCMU",  "PCMA",  "AAC", "MPA",   "I_ADPCM"};
    if (codec < CODEC_H264 || codec > CODEC_I_ADPCM) return nullptr;
    return names[codec - CODEC_H264];
}

bool FrameWordsBigEndian(uint8_t codec, bool audio, bool siteLittleEndian) {
    if (!audio) {
        if (codec == CODEC_2) return true;
        if (codec == CODEC_4) return false;
    }
    return !siteLittleEndian;
}

FrameParseResult ParseMediaFrame(const uint8_t* body, size_t size, bool audio, bool siteLittleEndian,
                                 MediaFrameView* out) {
    if (!body || size < FRAME_PAYLOAD_OFFSET) return FrameParseResult::TooShort;
    tagFrameHeader head;
    head.time = win::LoadLE32(body);
    head.reserved = body[4];
    head.camera = body[5];
    head.codec = body[6];
    head.kind = body[7];
    head.length = win::LoadLE32(body + 8);
    // Below 24 there would be no room for stamp and info, and the payload
    // size would go negative.
    if (head.length < FRAME_MIN_LENGTH || head.length > FRAME_MAX_LENGTH) return FrameParseResult::BadLength;
    if (size - FRAME_HEAD_SIZE < head.length) return FrameParseResult::Truncated;
    if (!out) return FrameParseResult::Ok;

    const bool be = FrameWordsBigEndian(head.codec, audio, siteLittleEndian);
    out->head = head;
    out->stamp.word0 = win::Load32(body + 12, be);
    out->stamp.word1 = win::Load32(body + 16, be);
    for (int i = 0; i < 4; ++i) out->info.words[i] = win::Load32(body + 20 + 4 * i, be);
    out->payload = body + FRAME_PAYLOAD_OFFSET;
    out->payloadSize = head.length - FRAME_MIN_LENGTH;
    return FrameParseResult::Ok;
}

void StoreFramePrefix(const tagFrameHeader& head, const tagFrameStamp& stamp, const tagFrameInfo& info, bool audio,
                      bool siteLittleEndian, uint8_t* out) {
    win::StoreLE32(out, head.time);
    out[4] = head.reserved;
    out[5] = head.camera;
    out[6] = head.codec;
    out[7] = head.kind;
    win::StoreLE32(out + 8, head.length);
    const bool be = FrameWordsBigEndian(head.codec, audio, siteLittleEndian);
    win::Store32(out + 12, stamp.word0, be);
    win::Store32(out + 16, stamp.word1, be);
    for (int i = 0; i < 4; ++i) win::Store32(out + 20 + 4 * i, info.words[i], be);
}

uint32_t GetResolutionCode(int width, int height) { return tile_draw::ResolutionCode(width, height); }

bool IsHalfHeightSize(int width, int height) { return (GetResolutionCode(width, height) & (8u | 32u | 256u)) != 0; }

bool IsWideSize(int width, int height) {
    const uint32_t code = GetResolutionCode(width, height);
    return code == 4097 || code == 32769;
}

double FrameIntervalMs(uint32_t resolutionCode) {
    if (resolutionCode & 1) return 33.0;
    if (resolutionCode & 2) return 40.0;
    return 0.0;
}

int64_t StampDiffMs(const tagFrameStamp& a, const tagFrameStamp& b, int stampKind, double frameIntervalMs) {
    if (stampKind == STAMP_KIND_COUNTER) {
        const uint32_t frames = b.word0 - a.word0;  // forward distance, across a wrap too
        return static_cast<int64_t>(static_cast<double>(frames) * frameIntervalMs);
    }
    const int64_t seconds = static_cast<int32_t>(b.word1 - a.word1);
    if (seconds > 10 || seconds < -10) return seconds * 1000;
    const int64_t us = static_cast<int32_t>(b.word0 - a.word0);
    return seconds * 1000 + us / 1000;
}

}  // namespace media
