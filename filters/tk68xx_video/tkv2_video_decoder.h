#pragma once
// The TK6857 H.264 video decoder: TKV2 streams, whose samples carry an
// H.264 frame in an 8-byte wrapper behind a frame record. Full-width
// pictures are halved to the stream's 352 pixels; the recording time is
// drawn at the bottom of the picture in the computer's zone.
#include "filters/common/aligned_memory.h"
#include "filters/common/osd_draw.h"
#include "filters/common/video_filter_base.h"
#include "filters/common/wrapped_h264_decoder.h"

namespace tk68xx_video {

class CTkv2VideoDecoder final : public zr_filters::CVideoFilterBase {
public:
    // The new filter, or null with E_OUTOFMEMORY in *result.
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;
    dshow::HRESULT StreamSizeFromSample(const dshow::CMediaType& type, const uint8_t* data, int32_t length,
                                        int32_t* width, int32_t* height) override;

    const zr_filters::CWrappedH264Decoder& Decoder() const { return m_h264; }

private:
    CTkv2VideoDecoder();
    // The decoder and the buffers, made with the first sample.
    bool Initialise();
    // The buffers for the stream's size: made again when a later input type
    // makes it larger.
    bool FitOsdBuffers();

    bool m_bInitialised = false;
    bool m_bFirstSample = true;
    zr_filters::CWrappedH264Decoder m_h264;
    zr_filters::CAlignedBlock m_osdPicture;  // a halved picture
    zr_filters::CAlignedBlock m_osdWork;
    size_t m_osdPixels = 0;  // the picture size the two buffers hold
    uint32_t m_time = 0;
    zr_filters::COsdDrawer m_osd;
};

}  // namespace tk68xx_video
