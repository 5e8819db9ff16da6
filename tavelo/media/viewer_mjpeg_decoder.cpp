#include "tavelo/media/viewer_mjpeg_decoder.h"

#include "common/media/frame_pool.h"
#include "platform/win/last_error.h"
#include "tavelo/media/viewer_h264_decoder.h"

namespace tavelo {

CViewerMjpegDecoder::~CViewerMjpegDecoder() { Close(); }

win::BOOL CViewerMjpegDecoder::Open() {
    CEventLockGuard guard(*this);
    win::BOOL ok = TRUE;
    if (!m_bOpen) {
        m_decoder.SetPlanesOnly(true);
        m_bOpen = m_decoder.Open() != FALSE;
        if (!m_bOpen) {
            m_nLastError = VIEWER_DECODE_CREATE_FAILED;
            win::SetLastError(VIEWER_DECODE_CREATE_FAILED);
            ok = FALSE;
        }
    }
    return ok;
}

void CViewerMjpegDecoder::Close() {
    CEventLockGuard guard(*this);
    m_decoder.Close();
    m_bOpen = false;
    m_nFormat = 0;
}

void CViewerMjpegDecoder::SetOutputFormat(int format) {
    CEventLockGuard guard(*this);
    m_nFormat = format;
}

uint32_t CViewerMjpegDecoder::Decode(uint8_t* out, uint32_t capacity, const uint8_t* data, int32_t length) {
    CEventLockGuard guard(*this);
    int32_t w = 0, h = 0;
    uint32_t result = 0;
    if (m_bOpen && m_decoder.Decode(nullptr, 0, &w, &h, data, length) &&
        WriteViewerPicture(m_decoder.Picture(), m_nFormat, false, out, capacity, m_scratch)) {
        m_nWidth = w;
        m_nHeight = h;
        result = (uint32_t(h) << 16) | uint32_t(w);
    }
    m_nLastError = result ? VIEWER_DECODE_OK : VIEWER_DECODE_NO_UNIT;
    win::SetLastError(win::DWORD(m_nLastError));
    return result;
}

}  // namespace tavelo
