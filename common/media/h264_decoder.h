#pragma once
// Per-channel H.264 decoding: decides when a stream may be decoded (key
// pictures, frame_num continuity, stream changes), re-creates the library
// decoder when the picture size changes and writes pictures straight into
// the caller's buffer. Results: BOOL, detail code as the thread's last error.
#include <cstdint>
#include <mutex>

#include "common/media/decoder_library.h"
#include "common/media/frame_pool.h"
#include "common/media/picture_writer.h"

namespace media {

class CH264Decoder {
public:
    explicit CH264Decoder(const tagVideoLibrary& library = ElvaneLibrary());
    ~CH264Decoder();
    CH264Decoder(const CH264Decoder&) = delete;
    CH264Decoder& operator=(const CH264Decoder&) = delete;

    win::BOOL Open();
    void Close();
    // 0 I420, 1 YUY2, anything else RGB24.
    void SetOutputFormat(int format);
    // Decode writes nothing: the caller takes the planes from Picture(),
    // valid until the next call.
    void SetPlanesOnly(bool on);
    // Pictures of an interlaced height (IsInterlacedHeight) are written with
    // their luma median-deinterlaced, in the copy out of the decoder.
    void SetMedianDeinterlace(bool on);
    const tagDecodedPicture& Picture() const { return m_picture; }
    // 0: start-code byte stream; 1: every frame has an 8-byte wrapper in front.
    void SetStuffing(int flag);

    static win::BOOL IsKeyFrame(const uint8_t* data, int32_t size);
    static win::BOOL HasPicture(const uint8_t* data, int32_t size);
    // The 8-byte wrapper: where the H.264 data starts and how long it is, and
    // whether the frame is a key frame. False when the wrapper does not fit.
    static bool ReadWrapper(const uint8_t* data, int32_t size, int32_t* payloadSize, bool* key);

    // Decodes one frame of stream `key` into `out` (outCapacity bytes).
    // check: frame_num must follow on from the last decoded picture.
    win::BOOL Decode(uint32_t key, uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                     const uint8_t* data, int32_t size, win::BOOL check);

private:
    int32_t DecodeLocked(uint32_t key, uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                         const uint8_t* data, int32_t size, bool check);
    bool OpenLocked();

    std::mutex m_lock;
    CLibraryDecoder m_decoder;
    PictureFormat m_format = PictureFormat::I420;
    bool m_bPlanesOnly = false;
    bool m_bMedianDeinterlace = false;
    uint32_t m_key = 0;
    int m_stuffing = 0;
    int m_log2MaxFrameNum = 4;
    bool m_resync = true;
    int32_t m_lastFrameNum = -1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_failures = 0;
    tagDecodedPicture m_picture{};
};

}  // namespace media
