/*
 * Turns the first sub-picture of a group into a 4:2:0 picture 352 pixels wide. DecodeGroup checks
 * the 4-byte group header and hands the rest to DecodeSubPicture, which checks size and reference,
 * decodes and, on request, copies and deblocks. The last standard and sequence number live on
 * between calls and decide whether the next picture needs a made-up header or is refused. Open has
 * to succeed before the first decoding; one lock guards opening, closing and decoding.
 */
#include "filters/common/tkv1_mpeg4_decoder.h"

#include <cstring>

#include "filters/common/deblock_picture.h"
#include "filters/common/wrapper_result.h"
#include "imports/tk9855_mpeg4/tk9855_mpeg4.h"
#include "platform/win/byte_order.h"

namespace zr_filters {
namespace {

// Visual object and layer start codes, simple object type, square pixels,
// 4:2:0, low delay, rectangular, 30 ticks a second, variable rate,
// 352 x 240 or 288, progressive.
constexpr uint8_t kVol240[kSyntheticVolBytes] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4,
                                                 0x8D, 0x88, 0x00, 0xF5, 0x0B, 0x04, 0x1E, 0x14, 0x63};
constexpr uint8_t kVol288[kSyntheticVolBytes] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4,
                                                 0x8D, 0x88, 0x00, 0xF5, 0x0B, 0x04, 0x24, 0x14, 0x63};

// Data size in 4 bytes, then sequence and reference number in 2 each, all little-endian.
constexpr int32_t kSubPictureHeader = 8;

}  // namespace

const uint8_t* SyntheticVol(int standard) { return standard == 1 ? kVol288 : kVol240; }

CTkv1Mpeg4Decoder::~CTkv1Mpeg4Decoder() {
    if (m_decoder) ffmpeg4_delete_decoder(m_decoder);
}

win::BOOL CTkv1Mpeg4Decoder::Open() {
    CWrapperLockHold hold(m_lock);
    if (!m_decoder) m_decoder = ffmpeg4_create_decoder();
    return m_decoder ? WrapperSucceed() : WrapperFail(kWrapperNoDecoder);
}

win::BOOL CTkv1Mpeg4Decoder::Close() {
    CWrapperLockHold hold(m_lock);
    if (m_decoder) ffmpeg4_delete_decoder(m_decoder);
    // Null makes later decoding fail with kWrapperNoDecoder and keeps the destructor from deleting
    // the decoder twice.
    m_decoder = nullptr;
    return WrapperSucceed();
}

win::BOOL CTkv1Mpeg4Decoder::DecodeGroup(uint8_t* destination, const uint8_t* data, int32_t length,
                                         tagDecodedPicture* picture) {
    if (!data || length < 4 || data[0] > 1 || data[1] > 2) return WrapperFail(kWrapperMalformed);
    const int standard = data[0];
    // The check value in byte 2 counts when byte 3 is not 0; otherwise 0 lets the picture pass
    // without a reference check.
    const uint8_t checkValue = data[3] > 0 ? data[2] : 0;
    if (length - 4 <= 4) return WrapperFail(kWrapperMalformed);
    return DecodeSubPicture(destination, checkValue, data + 4, length - 4, standard, destination != nullptr, picture) >
           0;
}

int32_t CTkv1Mpeg4Decoder::DecodeSubPicture(uint8_t* destination, uint8_t checkValue, const uint8_t* data,
                                            int32_t length, int standard, bool copy, tagDecodedPicture* picture) {
    CWrapperLockHold hold(m_lock);
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    if (!data || length <= kSubPictureHeader) return WrapperFail(kWrapperMalformed);
    const uint32_t field = win::LoadLE32(data);
    // Compared unsigned, so a size with its top bit set is refused before the cast to int32_t.
    // With 100 bytes in all, the size can be 1 to 92.
    if (field == 0 || field > uint32_t(length - kSubPictureHeader)) return WrapperFail(kWrapperMalformed);
    const uint16_t sequence = win::LoadLE16(data + 4);
    const uint16_t reference = win::LoadLE16(data + 6);
    // Before the first decoded picture m_lastSequence is -1, which no 16-bit number equals, so a
    // picture that needs a reference is refused.
    if (checkValue != 0 && int32_t(reference) != m_lastSequence) return WrapperFail(kWrapperReferenceRefused);

    const int32_t height = standard == 1 ? 288 : 240;
    const uint8_t* bits = data + kSubPictureHeader;
    const int32_t size = int32_t(field);
    // The made-up header goes to the decoder in a call of its own, ahead of the picture, and its
    // result is ignored because it brings no picture to show.
    if (standard != m_standard) {
        static constexpr uint8_t kObjectStart[4] = {0x00, 0x00, 0x01, 0x00};
        if (size < 4 || std::memcmp(bits, kObjectStart, 4) != 0) {
            tagDecodedPicture ignored{};
            ffmpeg4_decode_frame(m_decoder, &ignored, SyntheticVol(standard), kSyntheticVolBytes);
        }
        m_standard = standard;
    }
    tagDecodedPicture decoded{};
    // A picture of another size than the group announces cannot be copied.
    if (ffmpeg4_decode_frame(m_decoder, &decoded, bits, size) <= 0 || decoded.width != kTkv1Width ||
        decoded.height != height)
        return WrapperFail(kWrapperLibraryError);
    // At 352 x 288 the U plane starts at byte 101376 and V at 126720, and the picture ends at
    // 152064.
    if (copy && destination) {
        uint8_t* y = destination;
        uint8_t* u = y + size_t(kTkv1Width) * height;
        uint8_t* v = u + size_t(kTkv1Width / 2) * (height / 2);
        for (int r = 0; r < height; ++r)
            std::memcpy(y + size_t(r) * kTkv1Width, decoded.y + size_t(r) * decoded.yStride, kTkv1Width);
        for (int r = 0; r < height / 2; ++r) {
            std::memcpy(u + size_t(r) * (kTkv1Width / 2), decoded.u + size_t(r) * decoded.uStride, kTkv1Width / 2);
            std::memcpy(v + size_t(r) * (kTkv1Width / 2), decoded.v + size_t(r) * decoded.vStride, kTkv1Width / 2);
        }
        // Deblocking runs on the copy, so the decoder's own picture stays as decoded. Without
        // quantizers the copy is left undeblocked.
        if (const uint8_t* quants = ffmpeg4_get_quants(m_decoder)) DeblockPicture(y, u, v, kTkv1Width, height, quants);
        decoded.y = y;
        decoded.u = u;
        decoded.v = v;
        decoded.yStride = kTkv1Width;
        decoded.uStride = decoded.vStride = kTkv1Width / 2;
    }
    if (picture) *picture = decoded;
    // With a check value above 1 the number is not kept: after picture 7, a picture 8 with check
    // value 2 leaves 7 as the one a later reference must name.
    if (checkValue <= 1) m_lastSequence = sequence;
    WrapperSucceed();
    return size + kSubPictureHeader;
}

}  // namespace zr_filters
