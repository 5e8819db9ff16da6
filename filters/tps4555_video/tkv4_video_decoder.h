#pragma once
// The TPS4555 series video decoder: TKV3 and TKV4 streams, whose version-7
// sample headers it reads as 76 bytes and whose frame records with flag 0x40
// (the recorder's record head behind them) as 72 bytes.
#include "filters/common/tkv3_video_filter.h"

namespace tps4555_video {

class CTkv4VideoDecoder final : public zr_filters::CTkv3StreamFilter {
public:
    // The new filter, or null with E_OUTOFMEMORY in *result when a decoder
    // or a buffer cannot be made.
    static dshow::CTransformFilter* CreateInstance(dshow::HRESULT* result);

private:
    CTkv4VideoDecoder();
};

}  // namespace tps4555_video
