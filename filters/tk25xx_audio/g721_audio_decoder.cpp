/*
 * Decodes G.721 codes to 16-bit PCM, one media sample at a time. m_state is set up once, in the
 * constructor, and each Transform continues from where the last one left it, so samples must come
 * in stream order.
 */
#include "filters/tk25xx_audio/g721_audio_decoder.h"

#include <new>

#include "filters/common/filter_factory.h"

namespace tk25xx_audio {

using namespace dshow;

CG721AudioDecoder::CG721AudioDecoder() : CAudioFilterBase({0x434C, 1, 8000, 4000, 1, 4}, 16000) {
    G721InitState(&m_state);
}

CTransformFilter* CG721AudioDecoder::CreateInstance(HRESULT* result) {
    return zr_filters::AllocatedFilter(new (std::nothrow) CG721AudioDecoder, result);
}

int32_t CG721AudioDecoder::OutputBytesFor(int32_t inputLength) const {
    // Four bytes out for each byte in: 400 make 1,600. The upper bound keeps the product within
    // int32_t.
    return inputLength > 0 && inputLength <= INT32_MAX / 4 ? 4 * inputLength : 0;
}

HRESULT CG721AudioDecoder::Transform(IMediaSample* in, IMediaSample* out) {
    const uint8_t* input = nullptr;
    int16_t* output = nullptr;
    int32_t n = 0;
    if (!OpenSamples(in, out, &input, &n, &output)) return S_FALSE;
    out->SetActualDataLength(n > 0 ? G721Decode(&m_state, output, input, n) : 0);
    // Preroll is decoded as well, so that the state moves on, but S_FALSE keeps it from being
    // delivered.
    return in->IsPreroll() == S_OK ? S_FALSE : S_OK;
}

}  // namespace tk25xx_audio
