#pragma once
// The TK25XX G.721 audio decoder: tag 0x434C, two 4-bit G.721 codes a
// byte, low nibble first, 8,000 samples a second. The decoder state runs on
// for the life of the filter.
#include "common/audio_codecs/g72x.h"
#include "filters/common/audio_filter_base.h"

namespace tk25xx_audio {

class CG721AudioDecoder final : public zr_filters::CAudioFilterBase {
public:
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

    dshow::HRESULT Transform(dshow::IMediaSample* in, dshow::IMediaSample* out) override;
    int32_t OutputBytesFor(int32_t inputLength) const override;

private:
    CG721AudioDecoder();

    G72X_STATE m_state;
};

}  // namespace tk25xx_audio
