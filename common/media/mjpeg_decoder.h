#pragma once
// Per-channel Motion-JPEG decoding. Results: BOOL, detail code as the
// thread's last error.
#include <cstdint>
#include <mutex>

#include "common/media/decoder_library.h"
#include "common/media/picture_writer.h"

namespace media {

class CMjpegDecoder {
public:
    explicit CMjpegDecoder(const tagVideoLibrary& library = FyrrelLibrary());
    ~CMjpegDecoder();
    CMjpegDecoder(const CMjpegDecoder&) = delete;
    CMjpegDecoder& operator=(const CMjpegDecoder&) = delete;

    win::BOOL Open();
    void Close();
    // 0 I420, 1 YUY2, anything else RGB24.
    void SetOption(int format);
    // Decode writes nothing: the caller takes the planes from Picture(),
    // valid until the next call.
    void SetPlanesOnly(bool on);
    const tagDecodedPicture& Picture() const { return m_picture; }
    win::BOOL Decode(uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height, const uint8_t* data,
                     int32_t size);

private:
    std::mutex m_lock;
    CLibraryDecoder m_decoder;
    PictureFormat m_format = PictureFormat::I420;
    bool m_bPlanesOnly = false;
    tagDecodedPicture m_picture{};
};

}  // namespace media
