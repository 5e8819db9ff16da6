/*
 * Turns TKV1 samples into pictures of the connected output type. Transform copies the sample,
 * locates its parts, swaps the words the record marks, and passes the group to DecodeShown, which
 * decodes into the output itself or into a buffer on the way there. The decoder and its buffers
 * are made by the first Transform that gets its samples open. Decoder state carries over from
 * sample to sample, so samples must arrive in stream order.
 */
#include "filters/tk9855_video/tkv1_video_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "filters/common/filter_factory.h"
#include "filters/common/frame_metadata_reader.h"
#include "filters/common/tkv_samples.h"

namespace tk9855_video {

using namespace dshow;
using namespace zr_filters;

namespace {

constexpr size_t kWorkBytes = size_t(704) * 576 * 4;

}  // namespace

CTkv1VideoDecoder::CTkv1VideoDecoder()
    : CVideoFilterBase({kCodeTkv1}, {.videoInfoOutput = true, .refuseForeignOutput = true, .bufferFromWidth = true}) {}

CTransformFilter* CTkv1VideoDecoder::CreateInstance(HRESULT* result) {
    return zr_filters::AllocatedFilter(new (std::nothrow) CTkv1VideoDecoder, result);
}

HRESULT CTkv1VideoDecoder::StreamSizeFromSample(const CMediaType& type, const uint8_t* data, int32_t length,
                                                int32_t* width, int32_t* height) {
    return StreamSizeForType(type, data, length, {}, width, height);
}

// Stops at the first step that fails. m_bInitialised then stays false, and the next sample tries
// again.
bool CTkv1VideoDecoder::Initialise() {
    // Room for a picture of either standard, whatever size the type gave.
    const size_t w = size_t(std::max(Width(), kTkv1Width)), h = size_t(std::max(Height(), kTkv1MaxHeight));
    return m_decoder.Open() && m_work.Allocate(kWorkBytes, 32) && m_osdPicture.Allocate(w * h * 3 / 2, 32) &&
           m_osdWork.Allocate(w * h * 11 / 2, 32);
}

bool CTkv1VideoDecoder::DecodeShown(const uint8_t* group, int32_t length, bool text, uint8_t* output) {
    tagDecodedPicture picture{};
    if (text) {
        if (!m_decoder.DecodeGroup(m_osdPicture.Data(), group, length, &picture)) return false;
        char time[64];
        FormatLocalOsdTime(m_time, time, sizeof time);
        m_osd.DrawFullPicture(&picture, time, m_osdWork.Data(), m_osdWork.Size());
        return PictureIntoOutput(output, picture);
    }
    // Without an output format the group is still decoded, which keeps the decoder in step for the
    // pictures that follow.
    if (Format() == OutputFormat::None) return m_decoder.DecodeGroup(nullptr, group, length, &picture);
    // Planar output whose layout is the decoder's own takes the picture directly.
    const int32_t rows = group[0] == 1 ? 288 : 240;
    // All three conditions are needed, as the decoder writes its own layout: a 288-row group for a
    // 240-row output would run past the picture, so it takes the way through m_work.
    if (Format() == OutputFormat::IYUV && OutputStride() == kTkv1Width && Height() == rows)
        return m_decoder.DecodeGroup(output, group, length, &picture);
    return m_decoder.DecodeGroup(m_work.Data(), group, length, &picture) && PictureIntoOutput(output, picture);
}

HRESULT CTkv1VideoDecoder::Transform(IMediaSample* in, IMediaSample* out) {
    uint8_t* input;
    uint8_t* output;
    int32_t length;
    if (const HRESULT hr = OpenSamples(in, out, false, &input, &length, &output); hr != S_OK) return hr;
    if (!m_bInitialised) {
        if (!Initialise()) return E_OUTOFMEMORY;
        m_bInitialised = true;
    }
    // The words are brought to host order in a copy: the input stays as it came.
    if (m_sample.size() < size_t(length)) m_sample.resize(size_t(length));
    // Fetched after the resize, which may move the storage. The vector only grows, so it can be
    // longer than the sample; `length` is the bound to use.
    uint8_t* sample = m_sample.data();
    std::memcpy(sample, input, size_t(length));
    tagTkv1SampleInfo info;
    if (!LocateTkv1Sample(sample, length, &info) || info.flagsWord == 0) return S_FALSE;
    // Has to follow LocateTkv1Sample, whose findings say which words to swap, and come before the
    // group is read.
    SwapTkv1Words(sample, length, info);
    // A sample without frame record shows the text too.
    const bool text = !info.hasRecord || (info.flags & kRecordText) != 0;
    // Without a record the previous time stays, and that is what the text then shows.
    if (info.hasRecord) m_time = info.time;
    const uint8_t* group = sample + info.groupAt;
    const int32_t groupLength = length - info.groupAt;

    // Later pictures may refer to this one, so it is decoded without a destination. m_bFirstSample
    // is left alone, and the sync mark goes to the first picture delivered.
    if (in->IsPreroll() == S_OK) {
        tagDecodedPicture picture{};
        m_decoder.DecodeGroup(nullptr, group, groupLength, &picture);
        return S_FALSE;
    }
    if (!DecodeShown(group, groupLength, text, output)) return S_FALSE;
    if (m_bFirstSample) {
        out->SetSyncPoint(true);
        m_bFirstSample = false;
    }
    return S_OK;
}

}  // namespace tk9855_video
