#pragma once
// The TK9855 ADPCM2 audio decoder: tag 0x414C, one 8-bit OKI-type ADPCM
// code a byte, 8,000 samples a second, decoded by the OKI decoder kit.
#include "filters/common/audio_filter_base.h"

namespace tk9855_audio {

class CAdpcm2AudioDecoder final : public zr_filters::CAudioFilterBase {
public:
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;
    int32_t OutputBytesFor(int32_t inputLength) const override;

private:
    CAdpcm2AudioDecoder();

    bool m_bStarted = false;
};

}  // namespace tk9855_audio
