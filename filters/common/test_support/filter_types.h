#pragma once
// Media types as a player gives them to a filter, for the filters' tests.
#include <cstdint>

#include "platform/media/gst_bridge/transform_filter.h"

namespace zr_filters_test {

// A video type of the bitmap compression `code` (its subtype, not examined
// by the filters, is another value); aspect ratio in VIDEOINFOHEADER2 and
// MPEG2VIDEOINFO blocks.
dshow::CMediaType VideoType(uint32_t code, int32_t width, int32_t height,
                            dshow::FormatType format = dshow::FormatType::VideoInfo, int32_t aspectX = 0,
                            int32_t aspectY = 0);

// An audio type with the whole WAVEFORMATEX.
dshow::CMediaType WaveType(uint16_t tag, uint16_t channels, uint32_t samplesPerSec, uint32_t avgBytesPerSec,
                           uint16_t blockAlign, uint16_t bitsPerSample);

// Connects the filter's input with `input` and its output with its own type
// at `position`; false when either is refused.
bool Connect(dshow::CTransformFilter& filter, const dshow::CMediaType& input, int position);

}  // namespace zr_filters_test
