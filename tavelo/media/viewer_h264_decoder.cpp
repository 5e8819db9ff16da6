#include "tavelo/media/viewer_h264_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "common/media/frame_pool.h"
#include "platform/media/color_convert.h"
#include "platform/media/pixel_filters.h"
#include "platform/win/last_error.h"

namespace tavelo {
bool WriteViewerPicture(const tagDecodedPicture& p, int format, bool deinterlace, uint8_t* out, uint32_t capacity,
                        std::vector<uint8_t>& scratch) {
    const int32_t width = p.width, height = p.height;
    const uint32_t planar = media::I420PictureSize(width, height);
    if (!out || planar == 0 || !p.y || !p.u || !p.v || p.yStride < width || p.uStride < width / 2 ||
        p.vStride < width / 2)
        return false;
    const size_t ySize = size_t(width) * size_t(height);
    const size_t cSize = ySize / 4;
    auto copyPlane = [](uint8_t* dst, const uint8_t* src, int32_t stride, int32_t w, int32_t rows) {
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(dst + size_t(r) * size_t(w), src + std::ptrdiff_t(r) * stride, size_t(w));
    };
    if (format == VIEWER_PICTURE_I420) {
        if (planar > capacity) return false;
        copyPlane(out, p.y, p.yStride, width, height);
        copyPlane(out + ySize, p.u, p.uStride, width / 2, height / 2);
        copyPlane(out + ySize + cSize, p.v, p.vStride, width / 2, height / 2);
        return true;
    }
    const media::PackedFormat packed =
        format == VIEWER_PICTURE_YUY2 ? media::PackedFormat::YUY2 : media::PackedFormat::BGR24;
    const int bpp = media::BytesPerPixel(packed);
    if (ySize * size_t(bpp) > capacity) return false;
    // The conversion reads the decoder's planes where they lie; chroma planes
    // of unequal strides are gathered into `scratch` first. A de-interlaced
    // Y plane is filtered into `scratch` and converted a strip of rows at a
    // time, so that the conversion reads each strip while it is still in the
    // cache; the decoder's planes stay as they are.
    media::PlanarPicture planes{p.y, p.u, p.v, p.yStride, p.uStride};
    const bool gatherChroma = p.uStride != p.vStride;
    // The 480- and 576-line pictures that are de-interlaced are whole numbers
    // of such strips, so one conversion context serves every strip.
    constexpr int kStripRows = 16;
    const size_t stripBytes = deinterlace ? size_t(width) * kStripRows : 0;
    if (scratch.size() < stripBytes + (gatherChroma ? 2 * cSize : 0))
        scratch.resize(stripBytes + (gatherChroma ? 2 * cSize : 0));
    if (gatherChroma) {
        uint8_t* chroma = scratch.data() + stripBytes;
        copyPlane(chroma, p.u, p.uStride, width / 2, height / 2);
        copyPlane(chroma + cSize, p.v, p.vStride, width / 2, height / 2);
        planes.u = chroma;
        planes.v = chroma + cSize;
        planes.uvStride = width / 2;
    }
    const int outStride = width * bpp;
    if (!deinterlace) return media::ConvertFromPlanar(planes, out, outStride, packed, width, height, false);
    for (int row = 0; row < height; row += kStripRows) {
        const int rows = std::min(kStripRows, height - row);
        media::CopyPlaneRowsMedianDeinterlaced(scratch.data(), p.y, p.yStride, width, height, row, rows);
        const size_t chromaRow = size_t(row / 2) * size_t(planes.uvStride);
        const media::PlanarPicture strip{scratch.data(), planes.u + chromaRow, planes.v + chromaRow, width,
                                         planes.uvStride};
        if (!media::ConvertFromPlanar(strip, out + size_t(row) * size_t(outStride), outStride, packed, width, rows,
                                      false))
            return false;
    }
    return true;
}

CViewerH264Decoder::CViewerH264Decoder() { m_decoder.SetPlanesOnly(true); }

CViewerH264Decoder::~CViewerH264Decoder() { Close(); }

win::BOOL CViewerH264Decoder::Open() {
    CEventLockGuard guard(*this);
    if (!IsOk()) {
        m_nLastError = int32_t(GetError());
        win::SetLastError(GetError());
        return FALSE;
    }
    if (!m_decoder.Open()) {
        m_nLastError = VIEWER_DECODE_CREATE_FAILED;
        win::SetLastError(VIEWER_DECODE_CREATE_FAILED);
        return FALSE;
    }
    m_decoder.SetStuffing(m_bStuffing ? 1 : 0);
    return TRUE;
}

void CViewerH264Decoder::Close() {
    CEventLockGuard guard(*this);
    m_decoder.Close();
}

void CViewerH264Decoder::SetStuffing(win::BOOL flag) {
    CEventLockGuard guard(*this);
    m_bStuffing = flag ? TRUE : FALSE;
    m_decoder.SetStuffing(m_bStuffing ? 1 : 0);
}

void CViewerH264Decoder::SetOutputFormat(int format) {
    CEventLockGuard guard(*this);
    m_nFormat = format;
}

bool CViewerH264Decoder::Unwrap(const uint8_t*& data, int32_t& length) const {
    if (!data || length <= 0) return false;
    if (!m_bStuffing) return true;
    int32_t payload = 0;
    if (!media::CH264Decoder::ReadWrapper(data, length, &payload, nullptr)) return false;
    data += 8;
    length = payload;
    return true;
}

win::BOOL CViewerH264Decoder::IsKeyFrame(const uint8_t* data, int32_t length) {
    CEventLockGuard guard(*this);
    if (!Unwrap(data, length)) return FALSE;
    return media::CH264Decoder::IsKeyFrame(data, length);
}

win::BOOL CViewerH264Decoder::HasPicture(const uint8_t* data, int32_t length) {
    CEventLockGuard guard(*this);
    if (!Unwrap(data, length)) return FALSE;
    return media::CH264Decoder::HasPicture(data, length);
}

win::BOOL CViewerH264Decoder::Decode(int streamKey, uint8_t* out, uint32_t capacity, int32_t* width, int32_t* height,
                                     const uint8_t* data, int32_t length, win::BOOL checkGaps) {
    CEventLockGuard guard(*this);
    if (width) *width = 0;
    if (height) *height = 0;
    int32_t w = 0, h = 0;
    win::BOOL ok = m_decoder.Decode(uint32_t(streamKey), nullptr, 0, &w, &h, data, length, checkGaps);
    int32_t code = ok ? VIEWER_DECODE_OK : int32_t(win::GetLastError());
    if (ok) {
        const bool interlaced = m_nFormat != VIEWER_PICTURE_I420 && (h == 480 || h == 576);
        if (!WriteViewerPicture(m_decoder.Picture(), m_nFormat, interlaced, out, capacity, m_scratch)) {
            ok = FALSE;
            code = VIEWER_DECODE_NO_PICTURE;
        }
    }
    if (ok) {
        if (width) *width = w;
        if (height) *height = h;
    }
    m_nLastError = code;
    win::SetLastError(win::DWORD(code));
    return ok;
}

}  // namespace tavelo
