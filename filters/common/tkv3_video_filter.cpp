/*
 * Turns a stored sample into an output picture. Transform reads the private header, takes over the
 * text state, decodes, de-interlaces, draws the text and writes the output; preroll samples skip
 * drawing and output and go to the decoders for the sake of later pictures. m_picture is the
 * shared work buffer for MPEG-4 decoding, halving and de-interlacing, so its content lasts no
 * longer than the next of these steps. Construct must have succeeded before the first sample.
 */
#include "filters/common/tkv3_video_filter.h"

#include <algorithm>
#include <cstring>

#include "filters/common/frame_metadata_reader.h"
#include "filters/common/picture_fitting.h"

namespace zr_filters {

using namespace dshow;

namespace {

// The title fills bytes 40 to 71 of the header.
constexpr int32_t kTitleBytes = 32;

bool IsH264Codec(uint32_t codec) { return codec == 5 || codec == 6; }
constexpr uint32_t kCodecMpeg4 = 7;
constexpr uint32_t kCodecMjpeg = 8;

}  // namespace

CTkv3StreamFilter::CTkv3StreamFilter(std::initializer_list<uint32_t> codes, const tagTkv3Reading& reading)
    : CVideoFilterBase(codes), m_reading(reading) {
    m_text.timeKind = kOsdTimeFromUtc;
}

bool CTkv3StreamFilter::Construct() {
    return m_h264.Open() && m_mpeg4.Open(FALSE) && m_mjpeg.Open() && m_picture.Allocate(kFilterPictureBytes, 16) &&
           m_osdWork.Allocate(kOsdWorkBytes, 16) && m_osd.IsReady();
}

HRESULT CTkv3StreamFilter::StreamSizeFromSample(const CMediaType& type, const uint8_t* data, int32_t length,
                                                int32_t* width, int32_t* height) {
    return StreamSizeForType(type, data, length, m_reading, width, height);
}

void CTkv3StreamFilter::TakeTextState(const tagTkv3SampleInfo& info) {
    // The text follows each sample's own switch; the time is always shown in
    // the recorder's zone when the header brings it, else the computer's.
    m_text.osdOn = info.version != 0 && (info.flags & kRecordText) != 0;
    m_text.time = info.time;
    // Below version 5 the header has no zone, and the zone state of the earlier sample stays.
    if (info.zone) {
        m_text.zonePresent = (info.flags & kRecordZone) != 0;
        if (m_text.zonePresent) TimeZoneFromRecord(&m_text.zone, info.zone);
    }
    // Cleared for each sample, so one without a title does not show the title before it.
    std::memset(m_text.titleUtf8, 0, sizeof m_text.titleUtf8);
    if (info.title) std::memcpy(m_text.titleUtf8, info.title, kTitleBytes);
}

bool CTkv3StreamFilter::DecodePicture(const tagTkv3SampleInfo& info, tagDecodedPicture* picture) {
    // Version 0 must be handled before this call, or it would be decoded as H.264 here.
    if (info.version <= 2) {
        // Versions 1 and 2 always carry H.264.
        if (!m_h264.Decode(picture, info.data, info.length) || !IsSupportedPictureSize(*picture)) return false;
        ScaleToHalf(picture, Width(), Height(), m_picture.Data());
        return true;
    }
    bool decoded;
    if (IsH264Codec(info.codec)) decoded = m_h264.Decode(picture, info.data, info.length);
    else if (info.codec == kCodecMpeg4) decoded = m_mpeg4.Decode(picture, m_picture.Data(), info.data, info.length);
    else if (info.codec == kCodecMjpeg) decoded = m_mjpeg.Decode(picture, info.data, info.length);
    else return false;  // no picture of a codec the filter does not know
    // The limits apply to the coded size, before any halving.
    if (!decoded || picture->width > kFilterMaxWidth || picture->height > kFilterMaxHeight) return false;
    // A picture 704 pixels wide is halved for a 352-pixel stream but left whole for a wider one.
    if (Width() == 352 && picture->width > 352) {
        if (!IsSupportedPictureSize(*picture)) return false;
        ScaleToHalf(picture, Width(), Height(), m_picture.Data());
    }
    return true;
}

bool CTkv3StreamFilter::DecodePreroll(const tagTkv3SampleInfo& info) {
    tagDecodedPicture picture{};
    if (info.version == 0) return true;
    if (info.version <= 2 || IsH264Codec(info.codec)) return m_h264.Decode(&picture, info.data, info.length);
    // No buffer is passed for the picture, as none is shown.
    if (info.codec == kCodecMpeg4) return m_mpeg4.Decode(&picture, nullptr, info.data, info.length);
    return true;
}

HRESULT CTkv3StreamFilter::Transform(IMediaSample* in, IMediaSample* out) {
    uint8_t* input;
    uint8_t* output;
    int32_t length;
    if (const HRESULT hr = OpenSamples(in, out, true, &input, &length, &output); hr != S_OK) return hr;
    // An empty or version 0 sample leaves the output untouched, so a buffer not yet drawn must
    // start out black.
    if (m_bFirstSample || out->IsNewBuffer()) ClearToBlack(output);

    // An empty sample stands for the picture before, as version 0 does.
    tagTkv3SampleInfo info;
    if (length > 0) {
        if (!ReadTkv3Sample(input, length, m_reading, &info)) return S_FALSE;
        TakeTextState(info);
    }
    const bool preroll = in->IsPreroll() == S_OK;
    if (!preroll) {
        // m_bFirstSample stays set here, so the next sample clears its output again and the sync
        // point is left to a later one.
        if (info.version == 0) return S_OK;  // the output as it is
        tagDecodedPicture picture{};
        if (!DecodePicture(info, &picture)) return S_FALSE;
        // Tested after halving: a picture of 576 lines halved to 288 is not de-interlaced.
        if (picture.height == 480 || picture.height == 576)
            DeinterlaceLuma(&picture, m_picture.Data(), m_picture.Size());
        tagOsdDrawnPicture drawn;
        const bool textDrawn =
            m_text.osdOn && m_osd.DrawTwoStrips(picture, m_text, m_osdWork.Data(), m_osdWork.Size(), &drawn);
        if (!(textDrawn ? PictureIntoOutput(output, drawn) : PictureIntoOutput(output, picture))) return S_FALSE;
    } else if (!DecodePreroll(info)) {
        return S_FALSE;
    }
    if (m_bFirstSample) {
        out->SetSyncPoint(true);
        m_bFirstSample = false;
    }
    // S_FALSE keeps a preroll picture from being delivered.
    return preroll ? S_FALSE : S_OK;
}

}  // namespace zr_filters
