/*
 * Fills in media types field by field, as format blocks at fixed offsets, and takes a filter
 * through the steps of a connection. Connect gives the filter its input type first and then asks
 * it for an output type, which it hands straight back.
 */
#include "filters/common/test_support/filter_types.h"

namespace zr_filters_test {

using namespace dshow;

CMediaType VideoType(uint32_t code, int32_t width, int32_t height, FormatType format, int32_t aspectX,
                     int32_t aspectY) {
    CMediaType t;
    t.majortype = MajorType::Video;
    t.subtype = 0x12345678;  // not examined
    t.formattype = format;
    t.cbFormat = format == FormatType::VideoInfo ? kVideoInfoSize : kVideoInfo2Size;
    const int h = format == FormatType::VideoInfo ? kVideoInfoHeaderAt : kVideoInfo2HeaderAt;
    // The MPEG-2 block begins with a VIDEOINFOHEADER2, so every format but VideoInfo shares these
    // offsets; a plain VideoInfo block has no aspect ratio and the arguments are dropped.
    if (format != FormatType::VideoInfo) {
        SetFormatInt32(&t, kVideoInfo2AspectXAt, aspectX);
        SetFormatInt32(&t, kVideoInfo2AspectYAt, aspectY);
    }
    SetFormatInt32(&t, h, kBitmapHeaderSize);
    SetFormatInt32(&t, h + kBiWidth, width);
    SetFormatInt32(&t, h + kBiHeight, height);
    SetFormatInt32(&t, h + kBiCompression, int32_t(code));
    return t;
}

CMediaType WaveType(uint16_t tag, uint16_t channels, uint32_t samplesPerSec, uint32_t avgBytesPerSec,
                    uint16_t blockAlign, uint16_t bitsPerSample) {
    CMediaType t;
    t.majortype = MajorType::Audio;
    t.subtype = tag;
    t.formattype = FormatType::WaveFormatEx;
    t.cbFormat = kWaveFormatSize;
    SetFormatUInt16(&t, kWaveTag, tag);
    SetFormatUInt16(&t, kWaveChannels, channels);
    SetFormatInt32(&t, kWaveRate, int32_t(samplesPerSec));
    SetFormatInt32(&t, kWaveBytesPerSecond, int32_t(avgBytesPerSec));
    SetFormatUInt16(&t, kWaveBlockAlign, blockAlign);
    SetFormatUInt16(&t, kWaveBits, bitsPerSample);
    return t;
}

bool Connect(CTransformFilter& filter, const CMediaType& input, int position) {
    if (filter.CheckInputType(&input) != S_OK) return false;
    filter.SetInputConnection(&input);
    filter.SetMediaType(PINDIR_INPUT, &input);
    CMediaType out;
    // Any result but S_OK counts as a refusal, including success codes such as S_FALSE.
    return filter.GetMediaType(position, &out) == S_OK && filter.SetMediaType(PINDIR_OUTPUT, &out) == S_OK;
}

}  // namespace zr_filters_test
