#pragma once
// Per-channel MPEG-4 part 2 decoding: ordinary streams with their own VOL
// header, and the quad-CIF container whose sub-pictures are decoded by this
// decoder and up to three linked sub-decoders and joined into one picture.
// Results: BOOL, detail code as the thread's last error.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/media/decoder_library.h"
#include "common/media/picture_writer.h"
#include "common/media/quad_container.h"

namespace media {

// Scratch a quad-CIF frame needs: four sub-pictures and the joined picture.
constexpr uint32_t kQuadScratchSize = uint32_t(8) * 352 * 288 * 3 / 2;

struct CDecoderLock {
    std::mutex section;
};

class CMpeg4Decoder {
public:
    explicit CMpeg4Decoder(const tagVideoLibrary& library = Tk9855Library());
    ~CMpeg4Decoder();
    CMpeg4Decoder(const CMpeg4Decoder&) = delete;
    CMpeg4Decoder& operator=(const CMpeg4Decoder&) = delete;

    win::BOOL Open();
    void Close();
    // 2 I420, 0 YUY2, 1 RGB24.
    void SetOption(int format);
    void SetDeblocking(win::BOOL flag);
    void LinkSubDecoders(CMpeg4Decoder* a, CMpeg4Decoder* b, CMpeg4Decoder* c);
    void ResetSync(win::BOOL clearSize);

    static win::BOOL HasVop(const uint8_t* data, int32_t size);
    static win::BOOL IsIntraVop(const uint8_t* data, int32_t size);
    static int GetPrefixFrameType(const uint8_t* container);

    // A quad-CIF frame (words already in order, prefix skipped). whole:
    // decode every sub-picture and join them; else only the first. scratch
    // must hold kQuadScratchSize bytes. The size written is GetWidth x
    // GetHeight.
    win::BOOL DecodePrefixed(uint8_t* out, uint32_t outCapacity, const uint8_t* container, int32_t size,
                             uint8_t* scratch, uint32_t scratchSize, win::BOOL whole);
    int32_t GetWidth() const;
    int32_t GetHeight() const;

    // An ordinary MPEG-4 frame; expected size from the frame's info block.
    win::BOOL Decode(uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height, const uint8_t* data,
                     int32_t size, int32_t expectedWidth, int32_t expectedHeight);

private:
    int32_t DecodePrefixedLocked(uint8_t* out, uint32_t outCapacity, const uint8_t* container, int32_t size,
                                 uint8_t* scratch, uint32_t scratchSize, bool whole);
    int32_t DecodeSubPictureLocked(int sizeMode, int pictureType, const tagQuadSubPicture& sub, uint8_t* dst);
    int32_t DecodeLocked(uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height, const uint8_t* data,
                         int32_t size, int32_t expectedWidth, int32_t expectedHeight);
    bool Recreate();
    void Deblock(uint8_t* picture, int32_t width, int32_t height);

    std::unique_ptr<CDecoderLock> m_lock;
    CLibraryDecoder m_decoder;
    PictureFormat m_format = PictureFormat::I420;
    std::atomic<bool> m_deblock{true};
    CMpeg4Decoder* m_sub[kQuadMaxSubPictures + 1] = {};  // slots 1..4; 1 is this decoder
    int m_volMode = -1;   // 0/1: quad-CIF sub-pictures of 240/288 lines; 2: ordinary stream
    int m_quadState = 3;  // 0: one sub-picture, 1: two, 2: four
    int m_sizeMode = 0;   // of the last quad-CIF frame
    int32_t m_lastSubId = -1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_resync = true;
    tagDecodedPicture m_picture{};
    std::vector<uint8_t> m_convert;  // I420 copy for the packed formats
};

}  // namespace media
