#pragma once
// The filters' MPEG-4 part 2 decoder wrapper: makes a new library decoder
// when a video object layer header announces a new size, waits for an intra
// picture, and gives the caller a deblocked copy of each picture. In simple
// mode every buffer goes to the library's simple form unchecked.
//
// Results as the H.264 wrapper's; -6 for a refused picture (no VOP, no size
// known, waiting for an intra picture).
#include <cstddef>
#include <cstdint>

#include "filters/common/wrapper_result.h"
#include "filters/common/wrapper_lock.h"
#include "imports/avdecode/decoded_picture.h"
#include "platform/win/win_types.h"

namespace zr_filters {

// Largest picture the filters' buffers hold.
constexpr int32_t kFilterMaxWidth = 2048;
constexpr int32_t kFilterMaxHeight = 1536;
constexpr size_t kFilterPictureBytes = size_t(kFilterMaxWidth) * kFilterMaxHeight * 3 / 2;

class CFilterMpeg4Decoder {
public:
    CFilterMpeg4Decoder();
    ~CFilterMpeg4Decoder();
    CFilterMpeg4Decoder(const CFilterMpeg4Decoder&) = delete;
    CFilterMpeg4Decoder& operator=(const CFilterMpeg4Decoder&) = delete;

    // Simple mode uses the library's `_s` forms.
    win::BOOL Open(win::BOOL simple);
    win::BOOL Close();
    // With an output buffer (at least kFilterPictureBytes) the picture is
    // copied there, deblocked, and `picture` describes the copy; a picture
    // larger than the buffer's size is refused with -6.
    win::BOOL Decode(tagDecodedPicture* picture, uint8_t* output, const uint8_t* data, int32_t length);

    bool IsWaiting() const { return m_waiting != 0; }
    bool IsSimple() const { return m_simple != 0; }

private:
    win::BOOL DecodeChecked(tagDecodedPicture* picture, uint8_t* output, const uint8_t* data, int32_t length);
    win::BOOL DecodeSimple(tagDecodedPicture* picture, const uint8_t* data, int32_t length);
    win::BOOL Recreate();
    void CopyAndDeblock(tagDecodedPicture* picture, uint8_t* output);

    CCriticalSectionLock m_lock;
    void* m_decoder = nullptr;
    int m_waiting = 1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_simple = 0;
};

}  // namespace zr_filters
