#pragma once
// The TK25XX H.264 video decoder: TKV3 streams, whose version-7 sample
// headers it reads as 72 bytes.
#include "filters/common/tkv3_video_filter.h"

namespace tk25xx_video {

class CTkv3VideoDecoder final : public zr_filters::CTkv3StreamFilter {
public:
    // The new filter, or null with E_OUTOFMEMORY in *result when a decoder
    // or a buffer cannot be made.
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

private:
    CTkv3VideoDecoder();
};

}  // namespace tk25xx_video
