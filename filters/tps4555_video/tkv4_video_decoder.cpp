/*
 * Sets up the shared TKV3 stream filter for two stream codes and 76-byte headers; the decoding
 * itself is inherited from that base class.
 */
#include "filters/tps4555_video/tkv4_video_decoder.h"

#include <new>

#include "filters/common/filter_factory.h"

namespace tps4555_video {

using namespace dshow;

CTkv4VideoDecoder::CTkv4VideoDecoder()
    : CTkv3StreamFilter({zr_filters::kCodeTkv3, zr_filters::kCodeTkv4}, {76, true}) {}

CTransformFilter* CTkv4VideoDecoder::CreateInstance(HRESULT* result) {
    return zr_filters::ConstructedFilter(new (std::nothrow) CTkv4VideoDecoder, result);
}

}  // namespace tps4555_video
