#pragma once
// The reference video filter: decodes the standard stream codes of exported
// AVI files (H264, FMP4, MJPG), reads the metadata block of every sample and
// draws the camera title and the recording time onto the pictures.
#include "filters/common/aligned_memory.h"
#include "filters/common/filter_h264_decoder.h"
#include "filters/common/filter_mjpeg_decoder.h"
#include "filters/common/filter_mpeg4_decoder.h"
#include "filters/common/frame_metadata_reader.h"
#include "filters/common/osd_draw.h"
#include "filters/common/video_filter_base.h"

namespace zr_security {

class CVideoDecoderFilter final : public zr_filters::CVideoFilterBase {
public:
    // The new filter, or null with E_OUTOFMEMORY in *result when a decoder
    // or a buffer cannot be made.
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;

    const zr_filters::tagOsdTextState& TextState() const { return m_text; }

private:
    CVideoDecoderFilter();
    bool Construct();
    // Decides once, from the first sample, how the decoders run.
    bool ChooseDecodingMode(bool hadMetadata);
    bool DecodeSample(tagDecodedPicture* picture, const uint8_t* data, int32_t length);

    bool m_bFirstSample = true;
    zr_filters::CFilterH264Decoder m_h264;
    zr_filters::CFilterMpeg4Decoder m_mpeg4;
    zr_filters::CFilterMjpegDecoder m_mjpeg;
    zr_filters::CAlignedBlock m_picture;  // the MPEG-4 decoder's deblocked copy
    zr_filters::CAlignedBlock m_osdWork;  // text strips and the drawn copy
    zr_filters::tagOsdTextState m_text;
    bool m_bModeChosen = false;
    zr_filters::COsdDrawer m_osd;
};

}  // namespace zr_security
