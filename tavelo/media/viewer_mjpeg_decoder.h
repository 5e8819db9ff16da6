#pragma once
// The viewer's Motion-JPEG decoder: one JPEG picture per frame, written in
// the viewer's output format (planar I420 until one is set).
#include <cstdint>
#include <vector>

#include "common/media/mjpeg_decoder.h"
#include "tavelo/core/event_lock.h"

namespace tavelo {

class CViewerMjpegDecoder : public CEventLock {
public:
    CViewerMjpegDecoder() = default;
    ~CViewerMjpegDecoder() override;

    win::BOOL Open();
    void Close();
    void SetOutputFormat(int format);
    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }

    // (height << 16) | width of the decoded picture, 0 on failure (last
    // error -1).
    uint32_t Decode(uint8_t* out, uint32_t capacity, const uint8_t* data, int32_t length);

    int32_t GetLastDecodeError() const { return m_nLastError; }

private:
    media::CMjpegDecoder m_decoder;
    bool m_bOpen = false;
    int m_nFormat = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nLastError = 0;
    std::vector<uint8_t> m_scratch;
};

}  // namespace tavelo
