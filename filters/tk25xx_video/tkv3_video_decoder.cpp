/*
 * Sets up the shared TKV3 stream filter for one stream code and 72-byte headers; the base class
 * does the decoding.
 */
#include "filters/tk25xx_video/tkv3_video_decoder.h"

#include <new>

#include "filters/common/filter_factory.h"

namespace tk25xx_video {

using namespace dshow;

CTkv3VideoDecoder::CTkv3VideoDecoder() : CTkv3StreamFilter({zr_filters::kCodeTkv3}, {72, false}) {}

CTransformFilter* CTkv3VideoDecoder::CreateInstance(HRESULT* result) {
    // A failed allocation arrives here as null, not as an exception.
    return zr_filters::ConstructedFilter(new (std::nothrow) CTkv3VideoDecoder, result);
}

}  // namespace tk25xx_video
