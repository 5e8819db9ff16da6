// Video samples of the older private streams through the four decoder
// filters, as the player hands them over. The first byte picks the filter
// (bits 0-1 the stream code TKV1-TKV4; TKV3 with bit 2 or 3 goes to the
// TPS4555 decoder, which reads longer headers and records), the stream size
// (bits 4-5) and the output type, or a preroll sample (bits 6-7); the rest is
// the sample. The filters live across inputs, as in a stream; a new size
// connects a filter again, as new caps do.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/common/tkv_samples.h"
#include "filters/tk25xx_video/tkv3_video_decoder.h"
#include "filters/tk68xx_video/tkv2_video_decoder.h"
#include "filters/tk9855_video/tkv1_video_decoder.h"
#include "filters/tps4555_video/tkv4_video_decoder.h"

namespace {

using namespace dshow;

enum Kind { kTkv1, kTkv2, kTk25xx, kTps4555, kKinds };

struct tagConnected {
    std::unique_ptr<CTransformFilter> filter;
    int sizeIndex = -1;
};

CTransformFilter* NewFilter(Kind kind) {
    HRESULT hr = E_FAIL;
    switch (kind) {
    case kTkv1: return tk9855_video::CTkv1VideoDecoder::CreateInstance(&hr);
    case kTkv2: return tk68xx_video::CTkv2VideoDecoder::CreateInstance(&hr);
    case kTk25xx: return tk25xx_video::CTkv3VideoDecoder::CreateInstance(&hr);
    default: return tps4555_video::CTkv4VideoDecoder::CreateInstance(&hr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr_filters;
    if (size < 1 || size > 1 << 18) return 0;
    static const uint32_t kCodes[4] = {kCodeTkv1, kCodeTkv2, kCodeTkv3, kCodeTkv4};
    static const int32_t kSizes[4][2] = {{352, 240}, {352, 288}, {704, 480}, {704, 576}};
    static tagConnected filters[kKinds];

    const uint8_t select = data[0];
    const uint32_t code = kCodes[select & 3];
    const Kind kind = code == kCodeTkv1                      ? kTkv1
                      : code == kCodeTkv2                    ? kTkv2
                      : code == kCodeTkv4 || (select & 0x0C) ? kTps4555
                                                             : kTk25xx;
    const int sizeIndex = (select >> 4) & 3;
    const int32_t width = kSizes[sizeIndex][0], height = kSizes[sizeIndex][1];
    const int position = (select >> 6) == 2 ? 2 : (select >> 6) == 0 ? 0 : 1;  // YUY2, IYUV, RGB24
    const bool preroll = (select >> 6) == 3;

    tagConnected& c = filters[kind];
    if (!c.filter) c.filter.reset(NewFilter(kind));
    if (!c.filter) return 0;
    if (c.sizeIndex != sizeIndex) {
        if (!zr_filters_test::Connect(*c.filter, zr_filters_test::VideoType(code, width, height), position)) return 0;
        c.sizeIndex = sizeIndex;
    }
    // The output type rides on the sample, as a player's format change does.
    CMediaType outputType;
    if (c.filter->GetMediaType(position, &outputType) != S_OK) return 0;
    const std::vector<uint8_t> sample(data + 1, data + size);
    zr_filters_test::CTestSample in(sample, preroll);
    // One output buffer of each picture size for the whole run: making and
    // clearing megabytes for every input would cost more than the decoding.
    static std::unique_ptr<zr_filters_test::CTestSample> outputs[4];
    auto& out = outputs[sizeIndex];
    if (!out)
        out = std::make_unique<zr_filters_test::CTestSample>(
            zr_filters_test::CTestSample::Output(size_t(4) * width * height));
    out->SetActualDataLength(0);
    out->Attach(&outputType);
    c.filter->Transform(&in, out.get());
    // The player's input buffers are read-only.
    if (in.Data() != sample) __builtin_trap();
    return 0;
}
