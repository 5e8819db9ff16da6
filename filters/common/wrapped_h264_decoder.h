#pragma once
// The H.264 wrapper of TKV2 streams, whose frames come in an 8-byte
// wrapper: the frame's total length (bits 4-23 of the first word, in units
// of 4 bytes) and a 24-bit frame counter. Besides the checks of the plain
// wrapper, a predicted picture more than 15 counts after the last picture
// decoded starts the wait for the next IDR picture. Its lock is recursive:
// a decode holds it across the plain wrapper's own operations.
#include <cstdint>

#include "filters/common/filter_h264_decoder.h"

namespace zr_filters {

class CWrappedH264Decoder final : public CFilterH264Decoder {
public:
    CWrappedH264Decoder();

    // Open (of the plain wrapper) also tells the library decoder that the
    // wrappers are taken off, when it offers the setting; FALSE with -1 when
    // the decoder library is not loaded.
    // `data` from the wrapper's first word; FALSE with -2 when the wrapper
    // does not fit the data or names more than they hold.
    win::BOOL DecodeWrapped(tagDecodedPicture* picture, const uint8_t* data, int32_t length);

    uint32_t LastCounter() const { return m_lastCounter; }

private:
    win::BOOL AcceptSlice(bool idr) override;
    void PictureDecoded() override;
    win::BOOL DecoderCreated(void* decoder) override;

    uint32_t m_lastCounter = 0;
    uint32_t m_counter = 0;  // of the frame being decoded
};

}  // namespace zr_filters
