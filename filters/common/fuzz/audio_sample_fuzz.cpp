// Audio samples of the private tags through the three decoder filters, as
// the player hands them over: the output as large as the player makes it
// for the input. The first byte picks the filter (bits 0-1: 0x414C OKI,
// 0x434C G.721, 0x424C IMA blocks) and a preroll sample (bit 2); the rest
// is the sample. The filters live across inputs, as in a stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/tk25xx_audio/g721_audio_decoder.h"
#include "filters/tk68xx_audio/ima_audio_decoder.h"
#include "filters/tk9855_audio/adpcm2_audio_decoder.h"

namespace {

using namespace dshow;

struct tagAudioFilter {
    CTransformFilter* (*create)(HRESULT*);
    CMediaType input;
    int32_t bufferBytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zr_filters_test::WaveType;
    if (size < 1 || size > 1 << 16) return 0;
    static const tagAudioFilter kFilters[3] = {
        {tk9855_audio::CAdpcm2AudioDecoder::CreateInstance, WaveType(0x414C, 1, 8000, 8000, 1, 8), 8000},
        {tk25xx_audio::CG721AudioDecoder::CreateInstance, WaveType(0x434C, 1, 8000, 4000, 1, 4), 16000},
        {tk68xx_audio::CImaAudioDecoder::CreateInstance, WaveType(0x424C, 1, 5120, 5120, 1, 8), 8000},
    };
    static std::unique_ptr<CTransformFilter> filters[3];

    const int which = std::min(data[0] & 3, 2);
    const bool preroll = (data[0] & 4) != 0;
    std::unique_ptr<CTransformFilter>& filter = filters[which];
    if (!filter) {
        HRESULT hr = E_FAIL;
        filter.reset(kFilters[which].create(&hr));
        if (!filter || !zr_filters_test::Connect(*filter, kFilters[which].input, 0)) return 0;
    }
    const std::vector<uint8_t> sample(data + 1, data + size);
    const int32_t room = std::max(kFilters[which].bufferBytes, filter->OutputBytesFor(int32_t(sample.size())));
    zr_filters_test::CTestSample in(sample, preroll);
    zr_filters_test::CTestSample out = zr_filters_test::CTestSample::Output(size_t(room));
    if (SUCCEEDED(filter->Transform(&in, &out)) && (out.GetActualDataLength() < 0 || out.GetActualDataLength() > room))
        __builtin_trap();
    if (in.Data() != sample) __builtin_trap();
    return 0;
}
