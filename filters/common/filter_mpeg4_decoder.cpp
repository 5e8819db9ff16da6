/*
 * Decodes MPEG-4 buffers through a library decoder, either directly in simple mode or with checks.
 * The checked path looks for a picture and a layer header, re-creates the decoder when the size
 * changes, decodes, and then copies and deblocks into the caller's buffer if there is one. Size
 * and waiting flag carry over between calls and decide whether a buffer without a header can be
 * accepted. The lock is taken in the public methods; the private ones rely on it being held.
 */
#include "filters/common/filter_mpeg4_decoder.h"

#include <atomic>
#include <cstring>

#include "filters/common/deblock_picture.h"
#include "filters/common/mpeg4_syntax.h"
#include "filters/common/optional_entry.h"
#include "imports/tk9855_mpeg4/tk9855_mpeg4.h"
#include "platform/win/last_error.h"

namespace zr_filters {
namespace {

using WorkaroundEntry = void (*)(void*, int);

// Bound by name when a wrapper opens; one value for the process.
std::atomic<WorkaroundEntry> g_workaround{nullptr};

void BindWorkaround() {
    g_workaround.store(reinterpret_cast<WorkaroundEntry>(
        BindOptionalEntry(reinterpret_cast<const void*>(&ffmpeg4_create_decoder), "ffmpeg4_workaround")));
}

}  // namespace

CFilterMpeg4Decoder::CFilterMpeg4Decoder() = default;

CFilterMpeg4Decoder::~CFilterMpeg4Decoder() {
    if (m_decoder) ffmpeg4_delete_decoder(m_decoder);
}

win::BOOL CFilterMpeg4Decoder::Open(win::BOOL simple) {
    CWrapperLockHold hold(m_lock);
    m_simple = simple ? 1 : 0;
    if (!m_decoder) m_decoder = m_simple ? ffmpeg4_create_decoder_s() : ffmpeg4_create_decoder();
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    // The entry is only looked up here; Recreate is what calls it.
    BindWorkaround();
    return WrapperSucceed();
}

win::BOOL CFilterMpeg4Decoder::Close() {
    CWrapperLockHold hold(m_lock);
    if (m_decoder) ffmpeg4_delete_decoder(m_decoder);
    m_decoder = nullptr;
    m_waiting = 1;
    // With the size at zero, the next checked decode needs a readable layer header, which then
    // differs from it and makes a new decoder.
    m_width = m_height = 0;
    return WrapperSucceed();
}

win::BOOL CFilterMpeg4Decoder::Decode(tagDecodedPicture* picture, uint8_t* output, const uint8_t* data,
                                      int32_t length) {
    CWrapperLockHold hold(m_lock);
    return m_simple ? DecodeSimple(picture, data, length) : DecodeChecked(picture, output, data, length);
}

win::BOOL CFilterMpeg4Decoder::DecodeSimple(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    const int result = ffmpeg4_decode_frame_s(m_decoder, picture, data, length);
    return WrapperLibraryResult(result);
}

win::BOOL CFilterMpeg4Decoder::Recreate() {
    // Set first, so that a failed creation also leaves the wrapper waiting.
    m_waiting = 1;
    if (m_decoder) ffmpeg4_delete_decoder(m_decoder);
    m_decoder = ffmpeg4_create_decoder();
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    // Loaded once into a local, so the pointer tested is the one called; a null entry is skipped.
    if (WorkaroundEntry workaround = g_workaround.load()) workaround(m_decoder, 1);
    return TRUE;
}

win::BOOL CFilterMpeg4Decoder::DecodeChecked(tagDecodedPicture* picture, uint8_t* output, const uint8_t* data,
                                             int32_t length) {
    const int32_t vop = FindLastVop(data, length);
    if (vop < 0) return WrapperFail(kWrapperMpeg4Refused);
    const int32_t vol = FindLastVol(data, length);
    int32_t width = 0, height = 0;
    // A header whose size cannot be read counts as none.
    if (vol >= 0 && ParseVolSize(data + vol, length - vol, &width, &height)) {
        if (width != m_width || height != m_height) {
            // The size is stored only after success, so after a failure the same header tries
            // again.
            if (!Recreate()) return FALSE;
            m_width = width;
            m_height = height;
        }
    } else {
        if (m_width == 0 || m_height == 0) return WrapperFail(kWrapperMpeg4Refused);
        // Coding type 0 is an intra picture. The type is tested only for buffers without a
        // readable header; with one, the buffer goes on to the library whatever its type.
        if (m_waiting && VopCodingType(data, length, vop) != 0) return WrapperFail(kWrapperMpeg4Refused);
    }
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    const int result = ffmpeg4_decode_frame(m_decoder, picture, data, length);
    if (result <= 0) {
        m_waiting = 1;
        return WrapperLibraryResult(result);
    }
    m_waiting = 0;
    // The library's own size replaces the header's, and the next header is compared with this one.
    m_width = picture->width;
    m_height = picture->height;
    if (output) {
        // The picture did decode, so refusing the copy leaves the wrapper out of waiting and later
        // predicted pictures are still accepted.
        if (picture->width > kFilterMaxWidth || picture->height > kFilterMaxHeight)
            return WrapperFail(kWrapperMpeg4Refused);
        CopyAndDeblock(picture, output);
    }
    return WrapperSucceed();
}

void CFilterMpeg4Decoder::CopyAndDeblock(tagDecodedPicture* picture, uint8_t* output) {
    const int w = picture->width, h = picture->height;
    uint8_t* y = output;
    // The planes lie without gaps: at 640x480, u starts at 307,200 and v at 307,200 + 76,800 =
    // 384,000.
    uint8_t* u = y + size_t(w) * h;
    uint8_t* v = u + size_t(w / 2) * (h / 2);
    // Copied row by row because the library's stride can differ from the width, while
    // DeblockPicture needs tight planes.
    for (int r = 0; r < h; ++r) std::memcpy(y + size_t(r) * w, picture->y + size_t(r) * picture->yStride, size_t(w));
    for (int r = 0; r < h / 2; ++r) {
        std::memcpy(u + size_t(r) * (w / 2), picture->u + size_t(r) * picture->uStride, size_t(w / 2));
        std::memcpy(v + size_t(r) * (w / 2), picture->v + size_t(r) * picture->vStride, size_t(w / 2));
    }
    // The quantisers are those of the decoder's latest picture, so this has to run before another
    // decode. Only the copy is smoothed; the library's planes stay as decoded.
    DeblockPicture(y, u, v, w, h, ffmpeg4_get_quants(m_decoder));
    // From here the picture points into the caller's buffer and is valid only as long as that is.
    picture->y = y;
    picture->u = u;
    picture->v = v;
    picture->yStride = w;
    picture->uStride = w / 2;
    picture->vStride = w / 2;
}

}  // namespace zr_filters
