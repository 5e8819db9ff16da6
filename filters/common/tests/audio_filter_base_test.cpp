/*
 * Checks the type and buffer negotiation that CAudioFilterBase provides, through a subclass whose
 * Transform does nothing. The first test starts from one accepted wave format and changes single
 * properties of it. The second follows a connection in order: the input type has to be connected
 * before an output type or a buffer size can be had.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "filters/common/audio_filter_base.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"

namespace zr_filters {
namespace {

using namespace dshow;
using zr_filters_test::CTestAllocator;
using zr_filters_test::WaveType;

// The skeleton with the G.721 filter's input format.
class CFormatOnlyFilter final : public CAudioFilterBase {
public:
    // The braces hold tag, channels, rate, byte rate, block size and sample bits of the accepted
    // input; 16000 is the buffer size in bytes that DecideBufferSize later asks for.
    CFormatOnlyFilter() : CAudioFilterBase({0x434C, 1, 8000, 4000, 1, 4}, 16000) {}
    HRESULT Transform(IMediaSample*, IMediaSample*) override { return S_OK; }
};

// The first 16 bytes of the WAVEFORMATEX must match the table; cbSize and
// the subtype are not looked at, and fields the type does not give are not
// compared.
TEST(AudioFilterBase, InputFormat) {
    const CMediaType exact = WaveType(0x434C, 1, 8000, 4000, 1, 4);
    auto with = [&](int at, int value, bool wide = false) {
        CMediaType t = exact;
        if (wide) SetFormatInt32(&t, at, value);
        else SetFormatUInt16(&t, at, uint16_t(value));
        return t;
    };
    CMediaType tagOnly = WaveType(0x434C, 0, 0, 0, 0, 0);
    // The zeros would mismatch the table, but with the mask cleared they count as not given, so of
    // the wave fields only the tag decides.
    tagOnly.waveGiven = 0;
    CMediaType rateGiven = tagOnly;
    // Marks the rate alone as given, so 5120 is compared with 8000 and refused while the remaining
    // zeros are still skipped.
    rateGiven.waveGiven = kWaveGivesRate;
    SetFormatInt32(&rateGiven, kWaveRate, 5120);
    CMediaType video = exact;
    video.majortype = MajorType::Video;
    CMediaType otherBlock = exact;
    otherBlock.formattype = FormatType::VideoInfo;
    CMediaType subtype = exact;
    subtype.subtype = 0x99;
    const struct {
        const char* name;
        CMediaType type;
        HRESULT result;
    } cases[] = {
        {"the table's format", exact, S_OK},
        {"cbSize set", with(16, 22), S_OK},
        {"another subtype", subtype, S_OK},
        {"another tag", with(kWaveTag, 0x424C), VFW_E_TYPE_NOT_ACCEPTED},
        {"two channels", with(kWaveChannels, 2), VFW_E_TYPE_NOT_ACCEPTED},
        {"another rate", with(kWaveRate, 8001, true), VFW_E_TYPE_NOT_ACCEPTED},
        {"another byte rate", with(kWaveBytesPerSecond, 8000, true), VFW_E_TYPE_NOT_ACCEPTED},
        {"another block", with(kWaveBlockAlign, 2), VFW_E_TYPE_NOT_ACCEPTED},
        {"another sample size", with(kWaveBits, 8), VFW_E_TYPE_NOT_ACCEPTED},
        {"only the tag given", tagOnly, S_OK},
        {"a given rate that differs", rateGiven, VFW_E_TYPE_NOT_ACCEPTED},
        {"video", video, VFW_E_TYPE_NOT_ACCEPTED},
        {"no WAVEFORMATEX", otherBlock, VFW_E_TYPE_NOT_ACCEPTED},
    };
    CFormatOnlyFilter f;
    for (const auto& c : cases) EXPECT_EQ(f.CheckInputType(&c.type), c.result) << c.name;
}

TEST(AudioFilterBase, OutputTypeAndBuffer) {
    CFormatOnlyFilter f;
    CMediaType out;
    CTestAllocator allocator(16000);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f.GetMediaType(0, &out), E_UNEXPECTED);
    EXPECT_EQ(f.DecideBufferSize(&allocator, &props), E_UNEXPECTED);
    const CMediaType in = WaveType(0x434C, 1, 8000, 4000, 1, 4);
    ASSERT_EQ(f.CheckInputType(&in), S_OK);
    f.SetInputConnection(&in);
    EXPECT_EQ(f.GetMediaType(-1, &out), E_INVALIDARG);
    EXPECT_EQ(f.GetMediaType(1, &out), VFW_S_NO_MORE_ITEMS);
    ASSERT_EQ(f.GetMediaType(0, &out), S_OK);
    // 8000 samples a second of 2 bytes each make 16000 bytes a second and a block of 2.
    const CMediaType pcm = WaveType(1, 1, 8000, 16000, 2, 16);
    EXPECT_EQ(out.subtype, kSubtypePCM);
    // 18 bytes take in cbSize as well, which the input check leaves out.
    EXPECT_EQ(std::memcmp(out.pbFormat.data(), pcm.pbFormat.data(), 18), 0);
    EXPECT_EQ(f.SetMediaType(PINDIR_OUTPUT, &out), S_OK);
    CMediaType stereo = out;
    SetFormatUInt16(&stereo, kWaveChannels, 2);
    EXPECT_EQ(f.SetMediaType(PINDIR_OUTPUT, &stereo), S_FALSE);
    CMediaType notPcm = out;
    notPcm.subtype = 0x434C;
    EXPECT_EQ(f.SetMediaType(PINDIR_OUTPUT, &notPcm), S_FALSE);
    // The type just refused for the output passes here, because the input direction is not held
    // against the offered PCM format.
    EXPECT_EQ(f.SetMediaType(PINDIR_INPUT, &notPcm), S_OK);

    EXPECT_EQ(f.DecideBufferSize(&allocator, &props), S_OK);
    EXPECT_EQ(allocator.asked.cBuffers, 1);
    EXPECT_EQ(allocator.asked.cbBuffer, 16000);
    EXPECT_EQ(allocator.asked.cbPrefix, 0);
    // One byte below the required 16000 fails the negotiation, although the allocator itself
    // reports success.
    CTestAllocator small(15999);
    EXPECT_EQ(f.DecideBufferSize(&small, &props), E_FAIL);
}

}  // namespace
}  // namespace zr_filters
