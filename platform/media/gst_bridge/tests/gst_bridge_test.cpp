/*
 * Tests how GStreamer elements drive a transform filter, by registering small filters as elements
 * and pushing buffers through them in a GstHarness. The first byte of an input buffer steers what
 * the filter answers, and a test reads the outcome from the flow return, the buffers that arrive
 * and the output caps. The video filter also notes what it was asked in a shared record, which the
 * fixture clears before each of its tests. Two tests need no element and check only how caps text
 * becomes a media type. An element has to be registered before a harness can make it by name.
 */
#include <gtest/gtest.h>
#include <gst/check/gstharness.h>
#include <gst/video/video.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/media/gst_bridge/filter_registration.h"
#include "testing/gst/gst_test_env.h"

namespace dshow {
namespace {

// In caps strings this code is the number 1414743380, or 0x54534554, with the first letter in the
// lowest byte. The row's caps, the harness caps and this constant have to agree, or the input type
// is refused.
constexpr uint32_t kTestCode = MakeFourCC('T', 'E', 'S', 'T');

// What the test filter saw, kept across its objects.
struct Seen {
    // One entry per Transform call, in call order: whether the output buffer was handed out for
    // the first time.
    std::vector<bool> newBuffers;
    // Counts the calls that drop or fail too, since Transform raises it before it looks at the
    // input.
    int transforms = 0;
    // The last subtype set on the output pin; a second harness in the same test overwrites it.
    uint32_t outputSubtype = 0;
    // The buffer size the allocator granted, not the one requested.
    int32_t askedBuffer = 0;
};
// Global because the element creates the filter itself, so a test holds no pointer to ask for
// these values.
Seen g_seen;

// Takes TEST video; the first input byte says what Transform answers:
// 0 drop (S_FALSE), 1 deliver a picture of that byte, 2 fail.
class CTestFilter final : public CTransformFilter {
public:
    HRESULT CheckInputType(const CMediaType* type) override {
        return type->majortype == MajorType::Video && type->subtype == kTestCode ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
    // Each offer is the input type with only subtype and compression changed, so the picture size
    // comes from the input. The order of the list is the order of preference that the bridge
    // follows.
    HRESULT GetMediaType(int position, CMediaType* type) override {
        static const uint32_t order[] = {kSubtypeYUY2, kSubtypeIYUV, kSubtypeRGB24};
        if (position < 0) return E_INVALIDARG;
        // A success code but not S_OK; the bridge's loop over positions ends on anything other
        // than S_OK.
        if (position > 2) return VFW_S_NO_MORE_ITEMS;
        *type = InputMediaType();
        type->subtype = order[position];
        // Writes at 48 + 16 = 64, which is right for a VIDEOINFOHEADER block. The caps pushed
        // through this filter give no pixel aspect, so the block is not the larger one with its
        // header at 72. RGB24 gets compression 0 because its subtype is no FOURCC.
        SetFormatInt32(type, kVideoInfoHeaderAt + kBiCompression,
                       int32_t(order[position] == kSubtypeRGB24 ? 0 : order[position]));
        return S_OK;
    }
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
        if (direction == PINDIR_OUTPUT) g_seen.outputSubtype = type->subtype;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override {
        properties->cBuffers = 1;
        // 3072 bytes, more than a frame here needs (32 x 16 in YUY2 takes 1024), so that a test
        // can tell the pool's buffer size from the size of the frame delivered.
        properties->cbBuffer = 4 * 16 * 16 * 3;
        ALLOCATOR_PROPERTIES actual{};
        const HRESULT hr = allocator->SetProperties(properties, &actual);
        g_seen.askedBuffer = actual.cbBuffer;
        return FAILED(hr) || actual.cbBuffer < properties->cbBuffer ? E_FAIL : S_OK;
    }
    // Streams without a size in their caps: a sample whose first byte is 4
    // says 32 x 16; the others do not tell.
    HRESULT StreamSizeFromSample(const CMediaType&, const uint8_t* data, int32_t length, int32_t* width,
                                 int32_t* height) override {
        // The null check also serves the bridge's question without a sample: S_FALSE instead of
        // E_NOTIMPL tells it that this filter can find a size, so caps without one are accepted.
        if (!data || length < 1 || data[0] != 4) return S_FALSE;
        *width = 32;
        *height = 16;
        return S_OK;
    }
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
        ++g_seen.transforms;
        g_seen.newBuffers.push_back(out->IsNewBuffer());
        uint8_t* src = nullptr;
        uint8_t* dst = nullptr;
        if (in->GetPointer(&src) != S_OK || out->GetPointer(&dst) != S_OK || in->GetActualDataLength() < 1)
            return E_FAIL;
        // Comes before the checks of the byte, so a decode-only input is counted but gives no
        // picture, whatever byte it carries.
        if (in->IsPreroll() == S_OK) return S_FALSE;
        if (src[0] == 0) return S_FALSE;
        if (src[0] == 2) return E_FAIL;
        // Every byte of the output repeats the input's first byte, which lets a test tell from a
        // delivered frame which input made it.
        std::memset(dst, src[0], size_t(out->GetSize()));
        // The bridge reads this mark after Transform and clears the delta flag of the output
        // buffer; the output format test looks at that flag.
        out->SetSyncPoint(true);
        return S_OK;
    }
};

CTransformFilter* CreateTestFilter(HRESULT* result) {
    *result = S_OK;
    return new CTestFilter;
}

// The first string is the name a harness makes the element by; the next two come back as the long
// name and the about text in ElementCarriesTheAboutText.
const tagFilterRegistration kRows[] = {
    {"zrbridgetestdec", "Bridge Test Decoder", "Bridge Test Decoder (about)", GST_RANK_MARGINAL,
     "video/x-avi-unknown, fourcc = (int) 1414743380", FilterKind::Video, CreateTestFilter},
};

gboolean PluginInit(GstPlugin* plugin) { return RegisterFilterElement(plugin, kRows[0]); }

// Gives each test an initialised GStreamer, the registered video element and an empty record.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        gst_test::InitGst({});
        // Static, so the plug-in is registered once per process however often SetUp runs, while
        // the kept result is asserted for each test.
        static const bool registered =
            gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "zrbridgetest", "bridge test", PluginInit,
                                       "1.0", "Proprietary", "test", "test", "https://zr-security.invalid/");
        ASSERT_TRUE(registered);
        g_seen = Seen{};
    }

    // Returns a harness whose element has already been sent caps for 16 x 16 at 25 frames a
    // second; the caller tears it down. With a null sinkCaps downstream sets no limit on the
    // format.
    GstHarness* Harness(const char* sinkCaps) {
        GstHarness* h = gst_harness_new("zrbridgetestdec");
        // The input caps reach the element at once: downstream's caps first.
        if (sinkCaps) gst_harness_set_sink_caps_str(h, sinkCaps);
        gst_harness_set_src_caps_str(h,
                                     "video/x-avi-unknown, fourcc = (int) 1414743380, width = (int) 16, height = (int) "
                                     "16, framerate = (fraction) 25/1");
        return h;
    }

    // Makes eight bytes of the same value, of which the filter reads the first. gst_harness_push
    // takes over the reference, so the tests do not release what they push.
    static GstBuffer* Input(uint8_t first, bool decodeOnly = false) {
        GstBuffer* b = gst_buffer_new_allocate(nullptr, 8, nullptr);
        gst_buffer_memset(b, 0, first, 8);
        if (decodeOnly) GST_BUFFER_FLAG_SET(b, GST_BUFFER_FLAG_DECODE_ONLY);
        return b;
    }
};

// The second case names BGR before I420 and still gets I420, because the filter's order decides
// and downstream only rules formats out. The first case has no limit and gets the filter's first
// offer.
TEST_F(BridgeTest, OutputFormatIsTheFirstOfTheFilterOrderDownstreamTakes) {
    const struct {
        const char* sink;
        uint32_t subtype;
        const char* format;
        gsize size;
    } cases[] = {
        {nullptr, kSubtypeYUY2, "YUY2", 16 * 16 * 2},
        {"video/x-raw, format = (string) { BGR, I420 }", kSubtypeIYUV, "I420", 16 * 16 * 3 / 2},
        {"video/x-raw, format = (string) BGR", kSubtypeRGB24, "BGR", 16 * 16 * 3},
    };
    for (const auto& c : cases) {
        GstHarness* h = Harness(c.sink);
        ASSERT_EQ(gst_harness_push(h, Input(1)), GST_FLOW_OK);
        GstBuffer* out = gst_harness_pull(h);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(g_seen.outputSubtype, c.subtype);
        // The pool's buffers hold at least 3072 bytes, yet a delivered frame has to be cut to its
        // own size, for example 16 * 16 * 3 / 2 = 384 bytes for I420.
        EXPECT_EQ(gst_buffer_get_size(out), c.size) << c.format;
        EXPECT_GE(g_seen.askedBuffer, 4 * 16 * 16 * 3);
        EXPECT_FALSE(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_DELTA_UNIT));
        GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
        EXPECT_STREQ(gst_structure_get_string(gst_caps_get_structure(caps, 0), "format"), c.format);
        gst_caps_unref(caps);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }
}

TEST_F(BridgeTest, TransformResultsDeliverDropAndFail) {
    GstHarness* h = Harness(nullptr);
    EXPECT_EQ(gst_harness_push(h, Input(1)), GST_FLOW_OK);
    EXPECT_EQ(gst_harness_push(h, Input(0)), GST_FLOW_OK);        // dropped
    EXPECT_EQ(gst_harness_push(h, Input(1, true)), GST_FLOW_OK);  // decode-only: transformed, kept back
    EXPECT_EQ(gst_harness_push(h, Input(3)), GST_FLOW_OK);
    // Bytes 1 and 3 arrive. The input of byte 0 and the decode-only one reach Transform but give
    // no buffer, hence 4 calls and 2 buffers.
    EXPECT_EQ(gst_harness_buffers_received(h), 2u);
    EXPECT_EQ(g_seen.transforms, 4);
    GstBuffer* first = gst_harness_pull(h);
    GstBuffer* second = gst_harness_pull(h);
    guint8 byte = 0;
    gst_buffer_extract(second, 0, &byte, 1);
    EXPECT_EQ(byte, 3);
    gst_buffer_unref(first);
    gst_buffer_unref(second);
    // E_FAIL has to come back as a flow error, unlike S_FALSE, which is a success without a
    // picture.
    EXPECT_EQ(gst_harness_push(h, Input(2)), GST_FLOW_ERROR);
    gst_harness_teardown(h);
}

// The filter asks for one buffer, but the pool has no upper limit and would add another while the
// first is held downstream. Releasing each output before the next push makes the same buffer go
// round, so only its first use may count as new.
TEST_F(BridgeTest, EachPoolBufferIsNewOnlyTheFirstTime) {
    GstHarness* h = Harness(nullptr);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(gst_harness_push(h, Input(1)), GST_FLOW_OK);
        gst_buffer_unref(gst_harness_pull(h));  // back to the pool before the next frame
    }
    ASSERT_EQ(g_seen.newBuffers.size(), 6u);
    EXPECT_TRUE(g_seen.newBuffers[0]);
    for (size_t i = 1; i < 6; ++i) EXPECT_FALSE(g_seen.newBuffers[i]) << i;
    gst_harness_teardown(h);
}

// The demuxer names no size for codes it does not know: the output waits
// for the sample that tells it, and what comes before is dropped.
TEST_F(BridgeTest, SizeFromTheStreamWhenTheCapsNameNone) {
    GstHarness* h = gst_harness_new("zrbridgetestdec");
    gst_harness_set_src_caps_str(h, "video/x-avi-unknown, fourcc = (int) 1414743380");
    // Byte 1 tells no size, so the frame is dropped before Transform, and the flow still has to be
    // OK for the stream to reach a sample that does.
    EXPECT_EQ(gst_harness_push(h, Input(1)), GST_FLOW_OK);
    // Byte 4 gives 32 x 16, and the same frame is then decoded as well. Together with byte 5 that
    // makes 2 calls and 2 buffers.
    EXPECT_EQ(gst_harness_push(h, Input(4)), GST_FLOW_OK);
    EXPECT_EQ(gst_harness_push(h, Input(5)), GST_FLOW_OK);
    EXPECT_EQ(g_seen.transforms, 2);
    ASSERT_EQ(gst_harness_buffers_received(h), 2u);
    GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
    GstVideoInfo info;
    ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
    EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), 32);
    EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&info), 16);
    gst_caps_unref(caps);
    gst_harness_teardown(h);
}

// Code 1 is neither in the element's caps nor accepted by the filter. The test asks only for a
// result other than OK and leaves open which error it is.
TEST_F(BridgeTest, RefusedInputTypeDoesNotNegotiate) {
    GstHarness* h = gst_harness_new("zrbridgetestdec");
    gst_harness_set_src_caps_str(h, "video/x-avi-unknown, fourcc = (int) 1, width = (int) 16, height = (int) 16");
    EXPECT_NE(gst_harness_push(h, Input(1)), GST_FLOW_OK);
    gst_harness_teardown(h);
}

TEST_F(BridgeTest, ElementCarriesTheAboutText) {
    GstElement* e = gst_element_factory_make("zrbridgetestdec", nullptr);
    ASSERT_NE(e, nullptr);
    gchar* about = nullptr;
    g_object_get(e, "about", &about, nullptr);
    EXPECT_STREQ(about, "Bridge Test Decoder (about)");
    g_free(about);
    // The factory is borrowed from the element and not released here, whereas the string from
    // g_object_get is a copy that has to be freed.
    GstElementFactory* f = gst_element_get_factory(e);
    EXPECT_STREQ(gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_DESCRIPTION), "Bridge Test Decoder (about)");
    EXPECT_STREQ(gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_LONGNAME), "Bridge Test Decoder");
    gst_object_unref(e);
}

// Caps as the AVI demuxer hands them on, read into the filters' type record.
TEST(BridgeMediaType, CapsBecomeFormatBlocks) {
    gst_test::InitGst({});
    // The aspect columns are compared only for VIDEOINFOHEADER2 blocks and are fillers elsewhere.
    // In the JPEG row, 720 x 576 pixels of aspect 16/15 give 720 * 16 : 576 * 15 = 11520 : 8640 =
    // 4 : 3. H.264 without a size is refused, while an unknown AVI code without one is taken.
    const struct {
        const char* caps;
        bool ok;
        uint32_t subtype;
        FormatType format;
        int32_t aspectX, aspectY;
    } cases[] = {
        {"video/x-h264, width=(int)704, height=(int)480", true, MakeFourCC('H', '2', '6', '4'), FormatType::VideoInfo,
         0, 0},
        {"video/mpeg, mpegversion=(int)4, width=(int)352, height=(int)240", true, MakeFourCC('F', 'M', 'P', '4'),
         FormatType::VideoInfo, 0, 0},
        {"image/jpeg, width=(int)720, height=(int)576, pixel-aspect-ratio=(fraction)16/15", true,
         MakeFourCC('M', 'J', 'P', 'G'), FormatType::VideoInfo2, 4, 3},
        {"video/x-avi-unknown, fourcc=(int)861293396, width=(int)352, height=(int)288", true,
         MakeFourCC('T', 'K', 'V', '3'), FormatType::VideoInfo, 0, 0},
        {"video/mpeg, mpegversion=(int)2, width=(int)352, height=(int)240", false, 0, FormatType::None, 0, 0},
        {"video/x-h264", false, 0, FormatType::None, 0, 0},
        {"video/x-avi-unknown, fourcc=(int)861293396", true, MakeFourCC('T', 'K', 'V', '3'), FormatType::VideoInfo, 0,
         0},
        {"audio/x-avi-unknown, codec_id=(int)16716, rate=(int)8000, channels=(int)1", true, 0x414C,
         FormatType::WaveFormatEx, 0, 0},
        {"audio/x-avi-unknown, codec_id=(int)17228", true, 0x434C, FormatType::WaveFormatEx, 0, 0},
    };
    for (const auto& c : cases) {
        GstCaps* caps = gst_caps_from_string(c.caps);
        CMediaType type;
        EXPECT_EQ(MediaTypeFromCaps(caps, &type), c.ok) << c.caps;
        gst_caps_unref(caps);
        if (!c.ok) continue;
        EXPECT_EQ(type.subtype, c.subtype) << c.caps;
        EXPECT_EQ(type.formattype, c.format) << c.caps;
        // Audio types have no bitmap header; BitmapHeaderOffset gives -1 for them, which must not
        // be used as an offset.
        if (type.majortype != MajorType::Video) continue;
        const int header = BitmapHeaderOffset(type);
        // A size only where the caps give one.
        EXPECT_EQ(FormatInt32(type, header + kBiWidth) != 0, std::strstr(c.caps, "width") != nullptr) << c.caps;
        EXPECT_EQ(uint32_t(FormatInt32(type, header + kBiCompression)), c.subtype) << c.caps;
        if (type.formattype != FormatType::VideoInfo2) continue;
        EXPECT_EQ(FormatInt32(type, kVideoInfo2AspectXAt), c.aspectX) << c.caps;
        EXPECT_EQ(FormatInt32(type, kVideoInfo2AspectYAt), c.aspectY) << c.caps;
    }
}

// The WAVEFORMATEX holds the fields the caps carry, and says which.
TEST(BridgeMediaType, WaveFieldsAsTheCapsGiveThem) {
    gst_test::InitGst({});
    // Caps give the bitrate in bits and the block holds bytes per second, so 32000 becomes 32000 /
    // 8 = 4000. A rate missing from the caps reads as 0 with its bit clear in waveGiven.
    const struct {
        const char* caps;
        uint32_t given;
        int at;
        int32_t value;
    } cases[] = {
        {"audio/x-avi-unknown, codec_id=(int)16972", 0, kWaveRate, 0},
        {"audio/x-avi-unknown, codec_id=(int)16972, rate=(int)8000", kWaveGivesRate, kWaveRate, 8000},
        {"audio/x-avi-unknown, codec_id=(int)17228, channels=(int)1, bitrate=(int)32000, block_align=(int)1, "
         "depth=(int)4",
         kWaveGivesChannels | kWaveGivesBytesPerSecond | kWaveGivesBlockAlign | kWaveGivesBits, kWaveBytesPerSecond,
         4000},
    };
    for (const auto& c : cases) {
        GstCaps* caps = gst_caps_from_string(c.caps);
        CMediaType type;
        EXPECT_TRUE(MediaTypeFromCaps(caps, &type)) << c.caps;
        gst_caps_unref(caps);
        EXPECT_EQ(type.waveGiven, c.given) << c.caps;
        EXPECT_EQ(FormatInt32(type, c.at), c.value) << c.caps;
    }
}

}  // namespace
}  // namespace dshow

namespace dshow {
namespace {

// Takes 8-bit codes of tag 0x414C and widens each into one 16-bit sample;
// an input whose first byte is 0 gives nothing.
class CTestAudioFilter final : public CTransformFilter {
public:
    HRESULT CheckInputType(const CMediaType* type) override {
        return type->majortype == MajorType::Audio && type->subtype == 0x414C ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
    // Offers a single type: the input's rate and channels stay, the tag at offset 0 becomes 1 for
    // PCM and the bits at offset 14 become 16.
    HRESULT GetMediaType(int position, CMediaType* type) override {
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *type = InputMediaType();
        type->subtype = kSubtypePCM;
        SetFormatUInt16(type, 0, 1);
        SetFormatUInt16(type, 14, 16);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override {
        properties->cBuffers = 1;
        // Room for 128 input codes, as each makes two bytes; if no more than this is granted,
        // Transform fails on a longer input.
        properties->cbBuffer = 256;
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(properties, &actual);
    }
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
        uint8_t* src = nullptr;
        uint8_t* dst = nullptr;
        in->GetPointer(&src);
        out->GetPointer(&dst);
        const int32_t n = in->GetActualDataLength();
        // The length is tested first, so the first byte of an empty input is never read.
        if (n < 1 || src[0] == 0) return S_FALSE;
        if (2 * n > out->GetSize()) return E_FAIL;
        for (int32_t i = 0; i < n; ++i) {
            dst[2 * i] = 0;
            // The code becomes the high byte of a little-endian sample: 7 gives 0x0700, which is
            // 1792.
            dst[2 * i + 1] = src[i];
        }
        // Reports only the bytes written: 10 codes make 20, though 256 were asked for. The element
        // has to deliver just these.
        return out->SetActualDataLength(2 * n);
    }
};

CTransformFilter* CreateTestAudioFilter(HRESULT* result) {
    *result = S_OK;
    return new CTestAudioFilter;
}

// The codec_id 16716 is 0x414C, the tag that CheckInputType asks for.
const tagFilterRegistration kAudioRow = {"zrbridgetestaudiodec",
                                         "Bridge Test Audio Decoder",
                                         "Bridge Test Audio",
                                         GST_RANK_MARGINAL,
                                         "audio/x-avi-unknown, codec_id = (int) 16716",
                                         FilterKind::Audio,
                                         CreateTestAudioFilter};

gboolean AudioPluginInit(GstPlugin* plugin) { return RegisterFilterElement(plugin, kAudioRow); }

TEST(BridgeAudio, DeliversTheBytesTheFilterReports) {
    gst_test::InitGst({});
    // There is no fixture here, so the test registers its element itself, under a plug-in name of
    // its own.
    static const bool registered = gst_plugin_register_static(
        GST_VERSION_MAJOR, GST_VERSION_MINOR, "zrbridgeaudiotest", "bridge audio test", AudioPluginInit, "1.0",
        "Proprietary", "test", "test", "https://zr-security.invalid/");
    ASSERT_TRUE(registered);
    GstHarness* h = gst_harness_new("zrbridgetestaudiodec");
    gst_harness_set_src_caps_str(h,
                                 "audio/x-avi-unknown, codec_id = (int) 16716, rate = (int) 8000, channels = (int) 1");
    // Bytes 7 and 9 give one buffer each. For 0 the filter answers S_FALSE, which has to pass as
    // OK with nothing delivered.
    for (const uint8_t first : {7, 0, 9}) {
        GstBuffer* in = gst_buffer_new_allocate(nullptr, 10, nullptr);
        gst_buffer_memset(in, 0, first, 10);
        GST_BUFFER_PTS(in) = 0;
        EXPECT_EQ(gst_harness_push(h, in), GST_FLOW_OK);
    }
    ASSERT_EQ(gst_harness_buffers_received(h), 2u);
    GstBuffer* out = gst_harness_pull(h);
    EXPECT_EQ(gst_buffer_get_size(out), 20u);
    guint8 bytes[2] = {};
    gst_buffer_extract(out, 0, bytes, 2);
    EXPECT_EQ(bytes[1], 7);
    gst_buffer_unref(out);
    GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    EXPECT_STREQ(gst_structure_get_string(s, "format"), "S16LE");
    int rate = 0;
    gst_structure_get_int(s, "rate", &rate);
    // The filter never sets a rate; it comes through from the input caps by way of the copied
    // input type.
    EXPECT_EQ(rate, 8000);
    gst_caps_unref(caps);
    gst_harness_teardown(h);
}

}  // namespace
}  // namespace dshow
