/*
 * Decodes IMA ADPCM to 16-bit PCM, one media sample at a time, in blocks of 16 bytes. No decoder
 * state passes between calls; only m_bFirstSample does, which marks the start of the stream.
 */
#include "filters/tk68xx_audio/ima_audio_decoder.h"

#include <new>

#include "common/audio_codecs/ima_adpcm.h"
#include "filters/common/filter_factory.h"

namespace tk68xx_audio {

using namespace dshow;

namespace {

constexpr int kBlockBytes = 16;

}  // namespace

CImaAudioDecoder::CImaAudioDecoder() : CAudioFilterBase({0x424C, 1, 5120, 5120, 1, 8}, 8000) {}

CTransformFilter* CImaAudioDecoder::CreateInstance(HRESULT* result) {
    return zr_filters::AllocatedFilter(new (std::nothrow) CImaAudioDecoder, result);
}

int32_t CImaAudioDecoder::OutputBytesFor(int32_t inputLength) const {
    // 50 bytes (25 samples) for every whole block; a remainder makes none.
    return inputLength > 0 ? ImaAdpcmDecodedBytes(inputLength, kBlockBytes) : 0;
}

HRESULT CImaAudioDecoder::Transform(IMediaSample* in, IMediaSample* out) {
    const bool first = m_bFirstSample;
    // Cleared before the buffers are opened, so the first call uses up the mark even when it
    // returns early or is preroll.
    m_bFirstSample = false;
    const uint8_t* input = nullptr;
    int16_t* output = nullptr;
    int32_t n = 0;
    if (!OpenSamples(in, out, &input, &n, &output)) return S_FALSE;
    // The length set is what the decoder reports: 40 input bytes hold two whole blocks and give
    // 100 bytes.
    out->SetActualDataLength(ImaAdpcmDecode(output, input, n, kBlockBytes));
    if (first) out->SetSyncPoint(true);
    return in->IsPreroll() == S_OK ? S_FALSE : S_OK;
}

}  // namespace tk68xx_audio
