/*
 * Turns TKV2 samples into pictures of the stream's size. Transform leads each sample through
 * reading the record, decoding, halving, drawing the time and copying to the output; the decoder
 * and the drawing buffers are made on first use and the buffers are checked again on each later
 * sample.
 */
#include "filters/tk68xx_video/tkv2_video_decoder.h"

#include <new>

#include "filters/common/filter_factory.h"
#include "filters/common/frame_metadata_reader.h"
#include "filters/common/picture_fitting.h"
#include "filters/common/tkv_samples.h"

namespace tk68xx_video {

using namespace dshow;
using namespace zr_filters;

CTkv2VideoDecoder::CTkv2VideoDecoder() : CVideoFilterBase({kCodeTkv2}) {}

CTransformFilter* CTkv2VideoDecoder::CreateInstance(HRESULT* result) {
    return zr_filters::AllocatedFilter(new (std::nothrow) CTkv2VideoDecoder, result);
}

HRESULT CTkv2VideoDecoder::StreamSizeFromSample(const CMediaType& type, const uint8_t* data, int32_t length,
                                                int32_t* width, int32_t* height) {
    return StreamSizeForType(type, data, length, {}, width, height);
}

bool CTkv2VideoDecoder::Initialise() {
    if (!m_h264.Open()) return false;
    if (!FitOsdBuffers()) {
        // Closed again so that the next sample, with m_bInitialised still false, can start from
        // the beginning.
        m_h264.Close();
        return false;
    }
    return true;
}

bool CTkv2VideoDecoder::FitOsdBuffers() {
    const size_t pixels = size_t(Width()) * size_t(Height());
    if (pixels <= m_osdPixels) return true;
    // Set to 0 before allocating: if either block fails, the next call tries again instead of
    // trusting the old size. 352 x 240 is 84,480 pixels, giving 126,720 and 464,640 bytes; 352 x
    // 288 then needs larger blocks, while a smaller size keeps those it has.
    m_osdPixels = 0;
    if (!m_osdPicture.Allocate(pixels * 3 / 2, 16) || !m_osdWork.Allocate(pixels * 11 / 2, 16)) return false;
    m_osdPixels = pixels;
    return true;
}

HRESULT CTkv2VideoDecoder::Transform(IMediaSample* in, IMediaSample* out) {
    uint8_t* input;
    uint8_t* output;
    int32_t length;
    if (const HRESULT hr = OpenSamples(in, out, false, &input, &length, &output); hr != S_OK) return hr;
    if (!m_bInitialised) {
        if (!Initialise()) return S_FALSE;
        m_bInitialised = true;
    } else if (!FitOsdBuffers()) {
        return S_FALSE;
    }
    // Comes before the sample is read, so that a sample without picture leaves black and not old
    // buffer contents.
    if (m_bFirstSample || out->IsNewBuffer()) ClearToBlack(output);

    tagTkv2SampleInfo info;
    if (!ReadTkv2Sample(input, length, &info)) return S_FALSE;
    // A sample without frame record shows the text too.
    const bool text = !info.picture || (info.flags & kRecordText) != 0;
    if (info.picture) m_time = info.time;
    const bool preroll = in->IsPreroll() == S_OK;
    tagDecodedPicture picture{};
    if (!preroll) {
        if (!info.picture) return S_OK;  // the output as it is
        if (!m_h264.DecodeWrapped(&picture, info.data, info.length) || !IsSupportedPictureSize(picture)) return S_FALSE;
        ScaleToHalf(&picture, Width(), Height(), m_osdPicture.Data());
        if (text) {
            char time[64];
            FormatLocalOsdTime(m_time, time, sizeof time);
            m_osd.DrawFullPicture(&picture, time, m_osdWork.Data(), m_osdWork.Size());
        }
        // A preroll picture is decoded but not shown, because later pictures may be predicted from
        // it; S_FALSE at the end keeps it from being delivered.
        if (!PictureIntoOutput(output, picture)) return S_FALSE;
    } else if (info.picture && !m_h264.DecodeWrapped(&picture, info.data, info.length)) {
        return S_FALSE;
    }
    if (m_bFirstSample) {
        out->SetSyncPoint(true);
        m_bFirstSample = false;
    }
    return preroll ? S_FALSE : S_OK;
}

}  // namespace tk68xx_video
