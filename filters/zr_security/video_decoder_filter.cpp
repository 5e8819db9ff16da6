/*
 * Turns one compressed sample into one output frame: Transform reads the metadata, decodes with
 * the decoder of the connected input code, draws the text if it is on and writes the picture out.
 * Text, decoding mode and decoder references last from sample to sample, so samples have to arrive
 * in stream order.
 */
#include "filters/zr_security/video_decoder_filter.h"

#include <new>

namespace zr_security {

using namespace dshow;
using namespace zr_filters;

CVideoDecoderFilter::CVideoDecoderFilter() : CVideoFilterBase({kCodeH264, kCodeFmp4, kCodeMjpg}) {}

CTransformFilter* CVideoDecoderFilter::CreateInstance(HRESULT* result) {
    CVideoDecoderFilter* filter = new (std::nothrow) CVideoDecoderFilter;
    if (!filter || !filter->Construct()) {
        delete filter;  // closes whatever decoders were opened
        if (result) *result = E_OUTOFMEMORY;
        return nullptr;
    }
    if (result) *result = S_OK;
    return filter;
}

bool CVideoDecoderFilter::Construct() {
    // Stops at the first failure. The MPEG-4 decoder is opened for streams with metadata;
    // ChooseDecodingMode opens it again if the first sample has none.
    return m_h264.Open() && m_mpeg4.Open(FALSE) && m_mjpeg.Open() && m_picture.Allocate(kFilterPictureBytes, 16) &&
           m_osdWork.Allocate(kOsdWorkBytes, 16) && m_osd.IsReady();
}

bool CVideoDecoderFilter::ChooseDecodingMode(bool hadMetadata) {
    // Set before the work is done, so a failed reopening is not tried again on the next sample.
    m_bModeChosen = true;
    if (InputCode() == kCodeH264) {
        // Streams without metadata are not checked for gaps, for good.
        m_h264.SetPlainMode(hadMetadata ? FALSE : TRUE);
    } else if (InputCode() == kCodeFmp4 && !hadMetadata) {
        m_mpeg4.Close();
        if (!m_mpeg4.Open(TRUE)) return false;
    }
    return true;
}

bool CVideoDecoderFilter::DecodeSample(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    switch (InputCode()) {
    case kCodeH264: return m_h264.Decode(picture, data, length);
    case kCodeFmp4: return m_mpeg4.Decode(picture, m_picture.Data(), data, length);
    case kCodeMjpg: return m_mjpeg.Decode(picture, data, length);
    default: return false;
    }
}

HRESULT CVideoDecoderFilter::Transform(IMediaSample* in, IMediaSample* out) {
    uint8_t* input;
    uint8_t* output;
    int32_t length;
    if (const HRESULT hr = OpenSamples(in, out, false, &input, &length, &output); hr != S_OK) return hr;

    const uint8_t* data = input;
    // Works on copies of pointer and length, which it can move past the block so that the decoder
    // gets the bare picture data.
    const bool hadMetadata = ParseFrameMetadata(&data, &length, InputCode(), &m_text);

    // A frame never written before starts black, so that a smaller picture
    // shows black around it.
    if (m_bFirstSample || out->IsNewBuffer()) ClearToBlack(output);
    if (!m_bModeChosen && !ChooseDecodingMode(hadMetadata)) return S_FALSE;

    const bool preroll = in->IsPreroll() == S_OK;
    tagDecodedPicture picture{};
    if (!preroll) {
        if (!DecodeSample(&picture, data, length)) return S_FALSE;
        // The buffers hold 2048 x 1536 at most.
        if (picture.width > kFilterMaxWidth || picture.height > kFilterMaxHeight) return S_FALSE;
        tagOsdDrawnPicture drawn;
        const bool textDrawn =
            m_text.osdOn && m_osd.DrawTwoStrips(picture, m_text, m_osdWork.Data(), m_osdWork.Size(), &drawn);
        // If the text is off or cannot be drawn, the plain picture is written, so a drawing
        // failure does not cost the frame.
        if (!(textDrawn ? PictureIntoOutput(output, drawn) : PictureIntoOutput(output, picture))) return S_FALSE;
    } else if (InputCode() != kCodeMjpg) {
        // Decoded only to keep the decoder's references.
        if (!DecodeSample(&picture, data, length)) return S_FALSE;
    }
    // Samples that returned earlier leave the flag set, so the next one is again cleared to black
    // first. A preroll sample that gets here uses the flag up.
    if (m_bFirstSample) {
        out->SetSyncPoint(true);
        m_bFirstSample = false;
    }
    return preroll ? S_FALSE : S_OK;
}

}  // namespace zr_security
