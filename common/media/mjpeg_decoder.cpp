/*
 * Decodes Motion-JPEG frames one at a time through a library decoder. Open has to succeed first,
 * because Decode does not create a decoder itself. Decode holds m_lock while the library fills a
 * picture, keeps that picture for Picture() and, unless only planes are wanted, writes it to the
 * caller's buffer in the chosen format. Earlier frames play no part in whether a frame is
 * accepted.
 */
#include "common/media/mjpeg_decoder.h"

namespace media {

CMjpegDecoder::CMjpegDecoder(const tagVideoLibrary& library) : m_decoder(library, true) {}

CMjpegDecoder::~CMjpegDecoder() { Close(); }

win::BOOL CMjpegDecoder::Open() {
    std::lock_guard<std::mutex> guard(m_lock);
    return DecodeResult(m_decoder.Create() ? DECODE_OK : DECODE_CREATE_FAILED);
}

void CMjpegDecoder::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_decoder.Destroy();
}

void CMjpegDecoder::SetOption(int format) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_format = format == 0 ? PictureFormat::I420 : format == 1 ? PictureFormat::YUY2 : PictureFormat::RGB24;
}

void CMjpegDecoder::SetPlanesOnly(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPlanesOnly = on;
}

win::BOOL CMjpegDecoder::Decode(uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                                const uint8_t* data, int32_t size) {
    // Remains the result for a closed decoder, empty input or a frame the library rejects; the
    // reported size is then 0 x 0.
    int32_t code = DECODE_NOTHING;
    int32_t w = 0, h = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        tagDecodedPicture picture{};
        if (m_decoder.handle() && data && size > 0 &&
            m_decoder.library().decode(m_decoder.handle(), &picture, data, size) > 0) {
            m_picture = picture;
            if (m_bPlanesOnly || WritePicture(picture, m_format, out, outCapacity)) {
                code = DECODE_OK;
                w = picture.width;
                h = picture.height;
            } else {
                code = DECODE_MALFORMED;
            }
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    return DecodeResult(code);
}

}  // namespace media
