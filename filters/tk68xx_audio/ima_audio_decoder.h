#pragma once
// The TK68XX ADPCM IMA audio decoder: tag 0x424C, IMA ADPCM in 16-byte
// blocks of 25 samples (5,120 bytes a second make 8,000 samples). Each
// block stands alone.
#include "filters/common/audio_filter_base.h"

namespace tk68xx_audio {

class CImaAudioDecoder final : public zr_filters::CAudioFilterBase {
public:
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;
    int32_t OutputBytesFor(int32_t inputLength) const override;

private:
    CImaAudioDecoder();

    bool m_bFirstSample = true;
};

}  // namespace tk68xx_audio
