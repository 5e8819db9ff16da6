/*
 * Turns H.264 frames into pictures through a library decoder and holds back frames whose
 * references may be missing. Decode takes m_lock and runs DecodeLocked, which strips the optional
 * wrapper, picks the NAL to start from, and lets a sequence parameter set re-create the decoder or
 * drops a non-IDR slice. m_resync carries the state between calls: a new key, a missing handle, a
 * frame_num gap or failed decodes raise it, and a decoded picture clears it. The static helpers
 * only inspect a buffer.
 */
#include "common/media/h264_decoder.h"

#include "common/media/h264_parser.h"
#include "platform/win/byte_order.h"

namespace media {

CH264Decoder::CH264Decoder(const tagVideoLibrary& library) : m_decoder(library, true) {}

CH264Decoder::~CH264Decoder() { Close(); }

// Expects m_lock to be held. The stuffing mode is set per library handle, so each newly created
// decoder must be given it again.
bool CH264Decoder::OpenLocked() {
    if (!m_decoder.Create()) return false;
    if (m_decoder.library().setStuffing) m_decoder.library().setStuffing(m_decoder.handle(), m_stuffing ? 0 : 1);
    return true;
}

win::BOOL CH264Decoder::Open() {
    std::lock_guard<std::mutex> guard(m_lock);
    return DecodeResult(OpenLocked() ? DECODE_OK : DECODE_CREATE_FAILED);
}

void CH264Decoder::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_decoder.Destroy();
}

void CH264Decoder::SetOutputFormat(int format) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_format = format == 0 ? PictureFormat::I420 : format == 1 ? PictureFormat::YUY2 : PictureFormat::RGB24;
}

void CH264Decoder::SetPlanesOnly(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPlanesOnly = on;
}

void CH264Decoder::SetMedianDeinterlace(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bMedianDeinterlace = on;
}

void CH264Decoder::SetStuffing(int flag) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The library takes the inverse of flag: wrapped input (nonzero) is passed as 0.
    if (m_decoder.handle() && m_decoder.library().setStuffing)
        m_decoder.library().setStuffing(m_decoder.handle(), flag == 0 ? 1 : 0);
    m_stuffing = flag;
}

win::BOOL CH264Decoder::IsKeyFrame(const uint8_t* data, int32_t size) {
    int32_t pos = FindH264Slice(data, size);
    // Without a slice, a packet still counts as key when its first NAL is a parameter set (7 or
    // 8).
    if (pos < 0) pos = FindH264Nal(data, size);
    if (pos < 0) return FALSE;
    const int type = H264NalType(data, size, pos);
    return type == 5 || type == 7 || type == 8;
}

win::BOOL CH264Decoder::HasPicture(const uint8_t* data, int32_t size) { return FindH264Slice(data, size) >= 0; }

bool CH264Decoder::ReadWrapper(const uint8_t* data, int32_t size, int32_t* payloadSize, bool* key) {
    if (!data || size < 8) return false;
    const uint32_t word = win::LoadLE32(data);
    // Bits 4 to 23 hold the length in 4-byte words, wrapper included: 0x190 gives 25 words, so 100
    // bytes and a payload of 92.
    const int32_t total = int32_t((word >> 2) & 0x3FFFFC);
    if (total < 8 || total > size) return false;
    if (payloadSize) *payloadSize = total - 8;
    if (key) *key = word <= 0x3FFFFFFF;
    return true;
}

win::BOOL CH264Decoder::Decode(uint32_t key, uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                               const uint8_t* data, int32_t size, win::BOOL check) {
    int32_t w = 0, h = 0;
    int32_t code;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        code = DecodeLocked(key, out, outCapacity, &w, &h, data, size, check != FALSE);
    }
    if (code != DECODE_OK) w = h = 0;
    if (width) *width = w;
    if (height) *height = h;
    return DecodeResult(code);
}

int32_t CH264Decoder::DecodeLocked(uint32_t key, uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                                   const uint8_t* data, int32_t size, bool check) {
    if (key != m_key || !m_decoder.handle()) {
        m_resync = true;
        m_key = key;
    }
    // With the size forgotten, the next sequence parameter set differs from it and forces a fresh
    // decoder.
    if (m_resync) m_width = m_height = 0;
    if (!data || size <= 0) return DECODE_MALFORMED;

    if (m_stuffing) {
        int32_t payload = 0;
        if (!ReadWrapper(data, size, &payload, nullptr)) return DECODE_MALFORMED;
        data += 8;
        size = payload;
    }

    const int32_t slice = FindH264Slice(data, size);
    int32_t start = slice;
    // A frame whose slice is IDR, or that has no slice, is passed on from its first NAL so that
    // parameter sets in front reach the decoder. Other frames start at the slice itself.
    if (slice < 0 || H264NalType(data, size, slice) == 5) start = FindH264Nal(data, size);
    if (start < 0) return DECODE_NOTHING;
    const int type = H264NalType(data, size, start);
    const int32_t body = H264NalPayload(data, size, start) + 1;  // after the NAL header byte

    if (type == 7) {
        H264_SPS_INFO sps;
        int32_t w = 0, h = 0;
        if (ParseH264Sps(&sps, data + body, size - body) < 0 || !H264SpsPictureSize(sps, &w, &h) ||
            w > kMaxFrameWidth || h > kMaxFrameHeight)
            return DECODE_MALFORMED;
        // Stored even when the size is unchanged, because the frame_num of later slices is read
        // and wrapped with it.
        m_log2MaxFrameNum = sps.log2_max_frame_num;
        if (w != m_width || h != m_height) {
            m_decoder.Destroy();
            if (!OpenLocked()) return DECODE_CREATE_FAILED;
            m_width = w;
            m_height = h;
            m_key = key;
            m_failures = 0;
        }
    } else if (type == 1) {
        if (m_resync) return DECODE_NOT_NOW;
        if (check) {
            const int32_t frameNum = ParseSliceFrameNum(data + body, size - body, m_log2MaxFrameNum);
            // frame_num wraps at 2^m_log2MaxFrameNum: with 4 bits, 15 is followed by 0.
            const int32_t expected = int32_t((int64_t(m_lastFrameNum) + 1) & ((int64_t(1) << m_log2MaxFrameNum) - 1));
            if (frameNum != expected) {
                m_resync = true;
                return DECODE_NOT_NOW;
            }
        }
    }

    if (!m_decoder.handle() && !OpenLocked()) return DECODE_CREATE_FAILED;
    tagDecodedPicture picture{};
    const int r = m_decoder.library().decode(m_decoder.handle(), &picture, data + start, size - start);
    if (r <= 0) {
        if (slice >= 0) {
            ++m_failures;
            // Without check one failed slice is tolerated; a second with no decoded picture in
            // between forces a resync.
            if (check || m_failures > 1) m_resync = true;
        }
        return (slice < 0 || r == 0) ? DECODE_MALFORMED : DECODE_NOTHING;
    }
    m_lastFrameNum = picture.frameNum;
    m_resync = false;
    m_failures = 0;
    // Stored before any writing, since planes-only callers get their result through Picture().
    m_picture = picture;
    const bool deinterlace = m_bMedianDeinterlace && IsInterlacedHeight(picture.height);
    if (!m_bPlanesOnly && !WritePicture(picture, m_format, out, outCapacity, deinterlace)) return DECODE_MALFORMED;
    *width = picture.width;
    *height = picture.height;
    return DECODE_OK;
}

}  // namespace media
