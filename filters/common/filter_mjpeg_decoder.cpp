/*
 * Guards one library decoder with a lock and reports through the thread's last error. Motion-JPEG
 * pictures do not depend on each other, so a failed decode leaves no state behind that affects the
 * next one.
 */
#include "filters/common/filter_mjpeg_decoder.h"

#include "filters/common/wrapper_result.h"
#include "imports/fyrrel/fyrrel.h"
#include "platform/win/last_error.h"

namespace zr_filters {

CFilterMjpegDecoder::~CFilterMjpegDecoder() {
    if (m_decoder) Fyrrel_delete_decoder(m_decoder);
}

win::BOOL CFilterMjpegDecoder::Open() {
    CWrapperLockHold hold(m_lock);
    // Opening again keeps the existing decoder and succeeds.
    if (!m_decoder) m_decoder = Fyrrel_create_decoder();
    win::SetLastError(m_decoder ? 0 : kWrapperNoDecoder);
    return m_decoder ? TRUE : FALSE;
}

win::BOOL CFilterMjpegDecoder::Close() {
    CWrapperLockHold hold(m_lock);
    // Closing without a decoder also succeeds.
    if (m_decoder) Fyrrel_delete_decoder(m_decoder);
    m_decoder = nullptr;
    win::SetLastError(0);
    return TRUE;
}

win::BOOL CFilterMjpegDecoder::Decode(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    CWrapperLockHold hold(m_lock);
    if (!m_decoder) {
        win::SetLastError(kWrapperNoDecoder);
        return FALSE;
    }
    // Zero, meaning no picture, is reported as the same failure as a negative result.
    if (Fyrrel_decode_frame(m_decoder, picture, data, length) < 1) {
        win::SetLastError(kWrapperLibraryError);
        return FALSE;
    }
    win::SetLastError(0);
    return TRUE;
}

}  // namespace zr_filters
