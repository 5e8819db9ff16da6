#pragma once
// The MPEG-4 decoder of TKV1 streams: a group of 1, 2 or 4 sub-pictures of
// 352 x 240 or 288 per sample, of which only the first is shown. Each
// sub-picture names the sequence number of the one it refers to; a stream
// whose standard changes gets a video object layer header of the new size
// made up for it when its data bring none.
//
// Results: TRUE, or FALSE with the code in the thread's last error: 8 no
// decoder, -1 the library made no picture of the size, -2 a malformed group
// or sub-picture, -3 a reference that is not the last picture decoded.
#include <cstdint>

#include "filters/common/wrapper_lock.h"
#include "filters/common/wrapper_result.h"
#include "imports/avdecode/decoded_picture.h"
#include "platform/win/win_types.h"

namespace zr_filters {

// The pictures of TKV1 streams.
constexpr int32_t kTkv1Width = 352;
constexpr int32_t kTkv1MaxHeight = 288;

// The video object layer header given to the decoder for 352 x 240 (standard
// 0) or 352 x 288 (standard 1).
constexpr int kSyntheticVolBytes = 19;
const uint8_t* SyntheticVol(int standard);

class CTkv1Mpeg4Decoder {
public:
    CTkv1Mpeg4Decoder() = default;
    ~CTkv1Mpeg4Decoder();
    CTkv1Mpeg4Decoder(const CTkv1Mpeg4Decoder&) = delete;
    CTkv1Mpeg4Decoder& operator=(const CTkv1Mpeg4Decoder&) = delete;

    win::BOOL Open();
    win::BOOL Close();

    // Decodes the group's first sub-picture (the others are not decoded).
    // With a destination (kTkv1Width x kTkv1MaxHeight x 3 / 2 bytes at
    // least) the picture is copied there tightly and deblocked; `*picture`
    // then describes the copy.
    win::BOOL DecodeGroup(uint8_t* destination, const uint8_t* data, int32_t length, tagDecodedPicture* picture);

    // One sub-picture (its 8-byte header and data); with `copy` the picture
    // goes tightly into `destination`, deblocked. Bytes used on success.
    int32_t DecodeSubPicture(uint8_t* destination, uint8_t checkValue, const uint8_t* data, int32_t length,
                             int standard, bool copy, tagDecodedPicture* picture);

    int Standard() const { return m_standard; }
    int32_t LastSequence() const { return m_lastSequence; }

private:
    CCriticalSectionLock m_lock;
    void* m_decoder = nullptr;
    int m_standard = -1;          // none at first
    int32_t m_lastSequence = -1;  // none at first
};

}  // namespace zr_filters
