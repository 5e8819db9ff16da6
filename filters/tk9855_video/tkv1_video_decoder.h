#pragma once
// The TK9855 MPEG-4 video decoder: TKV1 streams, whose samples carry a
// group of MPEG-4 sub-pictures of 352 x 240 or 288 behind a frame record,
// stored as big-endian words where the record says so. The recording time
// is drawn at the bottom of the picture in the computer's zone.
#include <vector>

#include "filters/common/aligned_memory.h"
#include "filters/common/osd_draw.h"
#include "filters/common/tkv1_mpeg4_decoder.h"
#include "filters/common/video_filter_base.h"

namespace tk9855_video {

class CTkv1VideoDecoder final : public zr_filters::CVideoFilterBase {
public:
    // The new filter, or null with E_OUTOFMEMORY in *result.
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;
    dshow::HRESULT StreamSizeFromSample(const dshow::CMediaType& type, const uint8_t* data, int32_t length,
                                        int32_t* width, int32_t* height) override;

    const zr_filters::CTkv1Mpeg4Decoder& Decoder() const { return m_decoder; }

private:
    CTkv1VideoDecoder();
    // The decoder and the buffers, made with the first sample.
    bool Initialise();
    bool DecodeShown(const uint8_t* group, int32_t length, bool text, uint8_t* output);

    bool m_bInitialised = false;
    bool m_bFirstSample = true;
    zr_filters::CTkv1Mpeg4Decoder m_decoder;
    zr_filters::CAlignedBlock m_work;        // a decoded picture for packed outputs
    zr_filters::CAlignedBlock m_osdPicture;  // a decoded picture the text is drawn on
    zr_filters::CAlignedBlock m_osdWork;
    uint32_t m_time = 0;
    std::vector<uint8_t> m_sample;  // the sample with its words in host order
    zr_filters::COsdDrawer m_osd;
};

}  // namespace tk9855_video
