#pragma once
// What the audio filters share: the one input format each takes (its
// WAVEFORMATEX compared field by field, where the type gives the field),
// 16-bit mono PCM at 8,000 Hz out, and the buffer size asked of the
// allocator.
#include <cstdint>

#include "platform/media/gst_bridge/transform_filter.h"

namespace zr_filters {

struct tagAudioInputFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

class CAudioFilterBase : public dshow::CTransformFilter {
public:
    dshow::HRESULT CheckInputType(const dshow::CMediaType* type) override;
    dshow::HRESULT CheckTransform(const dshow::CMediaType*, const dshow::CMediaType*) override { return dshow::S_OK; }
    dshow::HRESULT GetMediaType(int position, dshow::CMediaType* type) override;
    dshow::HRESULT SetMediaType(dshow::PIN_DIRECTION direction, const dshow::CMediaType* type) override;
    dshow::HRESULT DecideBufferSize(dshow::IMemAllocator* allocator, dshow::ALLOCATOR_PROPERTIES* properties) override;

protected:
    CAudioFilterBase(const tagAudioInputFormat& input, int32_t bufferBytes);

    // The opening of a Transform: both data pointers and the input's length,
    // the output holding what OutputBytesFor gives for it; false (the sample
    // is dropped) when any of them fails.
    bool OpenSamples(dshow::IMediaSample* in, dshow::IMediaSample* out, const uint8_t** input, int32_t* length,
                     int16_t** output) const;

private:
    tagAudioInputFormat m_input;
    int32_t m_bufferBytes;
};

}  // namespace zr_filters
