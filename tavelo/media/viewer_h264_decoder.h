#pragma once
// The viewer's H.264 decoder: the main program's decoding rules (stream key,
// key-frame wait after a gap, re-creation on a new picture size, 8-byte frame
// wrappers) with the viewer's picture output: planar I420, packed YUY2 or
// 24-bit BGR, 480- and 576-line pictures de-interlaced for the packed forms.
#include <cstdint>
#include <vector>

#include "common/media/h264_decoder.h"
#include "tavelo/core/event_lock.h"

namespace tavelo {

enum E_VIEWER_PICTURE_FORMAT : int {
    VIEWER_PICTURE_I420 = 0,
    VIEWER_PICTURE_YUY2 = 1,
    VIEWER_PICTURE_BGR24 = 2,  // and every other value
};

// Last errors of the viewer's decoders (0 after success).
enum E_VIEWER_DECODE_ERROR : int32_t {
    VIEWER_DECODE_OK = 0,
    VIEWER_DECODE_NO_UNIT = -1,       // no NAL unit, or a Motion-JPEG frame that does not decode
    VIEWER_DECODE_NO_PICTURE = -2,    // the library produced no picture
    VIEWER_DECODE_WAIT_KEY = -3,      // predicted slice while waiting for a key frame, or a gap
    VIEWER_DECODE_CREATE_FAILED = 8,  // no library decoder could be made
};

// Writes a decoder's picture in the viewer's output format. For the packed
// formats `deinterlace` filters the Y plane into `scratch` on the way (the
// decoder's planes are left as they are). False when the size is out of
// range or the output does not fit.
bool WriteViewerPicture(const tagDecodedPicture& picture, int format, bool deinterlace, uint8_t* out, uint32_t capacity,
                        std::vector<uint8_t>& scratch);

class CViewerH264Decoder : public CEventLock {
public:
    CViewerH264Decoder();
    ~CViewerH264Decoder() override;

    win::BOOL Open();
    void Close();
    void SetStuffing(win::BOOL flag);
    win::BOOL GetStuffing() const { return m_bStuffing; }
    void SetOutputFormat(int format);

    // With stuffing on, the data begin with the 8-byte wrapper.
    win::BOOL IsKeyFrame(const uint8_t* data, int32_t length);
    win::BOOL HasPicture(const uint8_t* data, int32_t length);

    // Decodes one frame into `out` (capacity bytes); width and height of the
    // picture out, (0, 0) on failure. checkGaps: frame_num must follow on.
    win::BOOL Decode(int streamKey, uint8_t* out, uint32_t capacity, int32_t* width, int32_t* height,
                     const uint8_t* data, int32_t length, win::BOOL checkGaps);

    int32_t GetLastDecodeError() const { return m_nLastError; }

private:
    // Where the NAL data of a frame begin and how long they are.
    bool Unwrap(const uint8_t*& data, int32_t& length) const;

    media::CH264Decoder m_decoder;
    win::BOOL m_bStuffing = FALSE;
    int m_nFormat = VIEWER_PICTURE_YUY2;
    int32_t m_nLastError = 0;
    std::vector<uint8_t> m_scratch;  // the planes gathered for conversion
};

}  // namespace tavelo
