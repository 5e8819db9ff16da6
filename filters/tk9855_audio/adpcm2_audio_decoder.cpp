/*
 * Decodes OKI ADPCM, one code a byte, to 16-bit samples. Transform resets the kit before the first
 * sample only, as the codes of each later sample continue from the state the previous one left.
 */
#include "filters/tk9855_audio/adpcm2_audio_decoder.h"

#include <new>

#include "filters/common/filter_factory.h"
#include "imports/oki_adpcm/oki_adpcm.h"

namespace tk9855_audio {

using namespace dshow;

CAdpcm2AudioDecoder::CAdpcm2AudioDecoder() : CAudioFilterBase({0x414C, 1, 8000, 8000, 1, 8}, 8000) {}

CTransformFilter* CAdpcm2AudioDecoder::CreateInstance(HRESULT* result) {
    return zr_filters::AllocatedFilter(new (std::nothrow) CAdpcm2AudioDecoder, result);
}

// Each input byte becomes one 2-byte sample: 800 bytes need 1600. Lengths that are not positive,
// or whose double would overflow int32_t, give 0.
int32_t CAdpcm2AudioDecoder::OutputBytesFor(int32_t inputLength) const {
    return inputLength > 0 && inputLength <= INT32_MAX / 2 ? 2 * inputLength : 0;
}

HRESULT CAdpcm2AudioDecoder::Transform(IMediaSample* in, IMediaSample* out) {
    const bool first = !m_bStarted;
    if (first) {
        // The kit's one state starts afresh with the stream.
        OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
        m_bStarted = true;
    }
    const uint8_t* input = nullptr;
    int16_t* output = nullptr;
    int32_t n = 0;
    if (!OpenSamples(in, out, &input, &n, &output)) return S_FALSE;
    const int samples = OkiAdpcmDecode(kOkiCommandDecode, kOkiMonoChannel, kOkiCodePerByte, input, n, output);
    out->SetActualDataLength(2 * samples);
    if (first) out->SetSyncPoint(true);
    return in->IsPreroll() == S_OK ? S_FALSE : S_OK;
}

}  // namespace tk9855_audio
