#pragma once
// The video filter of TKV3 and TKV4 streams: private sample headers of
// versions 0-7 with their frame records, H.264, MPEG-4 and Motion-JPEG
// pictures, full-width pictures halved to a 352-pixel stream, interlaced
// full-height pictures de-interlaced, and the camera title and recording
// time of the sample header drawn in two strips.
#include "filters/common/aligned_memory.h"
#include "filters/common/filter_h264_decoder.h"
#include "filters/common/filter_mjpeg_decoder.h"
#include "filters/common/filter_mpeg4_decoder.h"
#include "filters/common/osd_draw.h"
#include "filters/common/tkv_samples.h"
#include "filters/common/video_filter_base.h"

namespace zr_filters {

class CTkv3StreamFilter : public CVideoFilterBase {
public:
    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;
    dshow::HRESULT StreamSizeFromSample(const dshow::CMediaType& type, const uint8_t* data, int32_t length,
                                        int32_t* width, int32_t* height) override;

    const tagOsdTextState& TextState() const { return m_text; }
    // Opens the decoders and makes the buffers; false when any fails.
    bool Construct();

protected:
    CTkv3StreamFilter(std::initializer_list<uint32_t> codes, const tagTkv3Reading& reading);

private:
    // The header's title, zone and time, and this sample's text switch.
    void TakeTextState(const tagTkv3SampleInfo& info);
    bool DecodePicture(const tagTkv3SampleInfo& info, tagDecodedPicture* picture);
    // A preroll sample: decoded when its decoder keeps references.
    bool DecodePreroll(const tagTkv3SampleInfo& info);

    tagTkv3Reading m_reading;
    bool m_bFirstSample = true;
    CFilterH264Decoder m_h264;
    CFilterMpeg4Decoder m_mpeg4;
    CFilterMjpegDecoder m_mjpeg;
    CAlignedBlock m_picture;  // the MPEG-4 decoder's copy, halved and de-interlaced pictures
    CAlignedBlock m_osdWork;
    tagOsdTextState m_text;
    COsdDrawer m_osd;
};

}  // namespace zr_filters
