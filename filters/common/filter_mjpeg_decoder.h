#pragma once
// The filters' Motion-JPEG decoder wrapper.
#include <cstdint>

#include "filters/common/wrapper_lock.h"
#include "imports/avdecode/decoded_picture.h"
#include "platform/win/win_types.h"

namespace zr_filters {

class CFilterMjpegDecoder {
public:
    CFilterMjpegDecoder() = default;
    ~CFilterMjpegDecoder();
    CFilterMjpegDecoder(const CFilterMjpegDecoder&) = delete;
    CFilterMjpegDecoder& operator=(const CFilterMjpegDecoder&) = delete;

    win::BOOL Open();
    win::BOOL Close();
    // FALSE with -1 when the library makes no picture.
    win::BOOL Decode(tagDecodedPicture* picture, const uint8_t* data, int32_t length);

private:
    CCriticalSectionLock m_lock;
    void* m_decoder = nullptr;
};

}  // namespace zr_filters
