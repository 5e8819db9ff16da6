// The video manager: decoding by codec with the key-frame gate, where a
// picture goes by mode, the shared memories and the QD-family hand-off, and
// that one channel's blocked decode holds up nothing else.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "common/media/h264_decoder.h"
#include "common/media/picture_utils.h"
#include "orvik/media/pipeline/tests/pipeline_test_env.h"
#include "platform/win/pump_wait.h"
#include "testing/media/quad_stand_in.h"
#include "testing/pipeline/recording_output.h"

namespace orvik {
namespace {

using pipelinetest::Frame;
using pipelinetest::MakeFrame;
using pipelinetest::MemoryReader;
using pipelinetest::Pipeline;

// Upper bound in milliseconds for the waits in these tests. It is generous because the pictures
// arrive from another thread, and a passing wait ends as soon as its condition holds.
constexpr win::DWORD kWaitMs = 20000;

// The tests rely on the layout of this stream: units 0 and 12 must decode without earlier units,
// while units 1 and 5 must be predicted ones.
const test_media::EncodedVideo& Clip() { return test_media::CachedH264Stream(704, 480); }
// Decoded once, on first use, and then shared by the tests through a const reference.
const std::vector<test_media::Picture>& ClipPictures() {
    static const auto pictures = test_media::ReferenceDecode(test_media::VideoCodec::H264, Clip());
    return pictures;
}
// The frame time is 1000 + i, so a test can tell which unit a stored or painted picture came from:
// unit 3 shows up as time 1003. A kind of 0 means live, 1 recorded.
Frame ClipFrame(size_t i, uint8_t kind = 0) {
    return MakeFrame(media::CODEC_H264, kind, uint32_t(1000 + i), Clip().units[i], 704, 480);
}
// libavcodec's picture i after the manager's median deinterlace.
std::vector<uint8_t> Expected(size_t i) {
    // The deinterlace works in place, so it runs on this local vector and leaves the cached
    // reference pictures as decoded. The e-map test needs them in that state.
    std::vector<uint8_t> planes = pipelinetest::Planes(ClipPictures()[i]);
    MedianDeinterlace(planes.data(), 704, 480);
    return planes;
}

// The condition is evaluated repeatedly until it holds or the time is up, so it must have no side
// effects. A nonzero result means that it held in time.
bool WaitFor(const std::function<bool()>& done) { return win::PumpWaitFor(done, kWaitMs, 1) != 0; }

TEST(VideoManager, LivePicturesWaitForAKeyFrameAndArePaintedAsDecoded) {
    Pipeline p;
    EXPECT_FALSE(p.Decode(ClipFrame(1), 3)) << "a predicted frame before any key frame";
    // The units go in stream order because each predicted picture builds on the ones decoded
    // before it.
    for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(p.Decode(ClipFrame(i), 3, 2, 0, 77)) << i;
    // Waiting for the time of the last unit, not for a number of paints, makes sure that the
    // record and the picture read below belong to unit 3.
    ASSERT_TRUE(p.painter.WaitForFrameTime(3, 1003, kWaitMs));
    const auto r = p.painter.Record(3);
    EXPECT_EQ(r.width, 704);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.recorded, 0);
    EXPECT_EQ(r.overlayCount, 0) << "the GDI path is the default";
    EXPECT_TRUE(p.painter.Picture(3) == Expected(3));

    // A failed decode makes the channel wait for the next key frame again.
    Frame broken = ClipFrame(4);
    // Only the content is cleared. The payload keeps its size, so the frame still agrees with its
    // header and the failure comes from the decode itself.
    broken.payload.assign(broken.payload.size(), 0);
    EXPECT_FALSE(p.Decode(broken, 3));
    // Unit 5 is refused because the failure closed the gate again. Unit 12 opens it, being a key
    // frame.
    EXPECT_FALSE(p.Decode(ClipFrame(5), 3));
    EXPECT_TRUE(p.Decode(ClipFrame(12), 3));
}

TEST(VideoManager, OverlayRenderModeUsesTheOverlayPainter) {
    Pipeline p;
    p.flags.m_nRenderMode = RENDER_OVERLAY;
    ASSERT_TRUE(p.Decode(ClipFrame(0), 0));
    ASSERT_TRUE(p.painter.WaitForPaints(0, 1, kWaitMs));
    EXPECT_EQ(p.painter.Record(0).overlayCount, 1);
}

TEST(VideoManager, SuspendedDisplayStoresPicturesWithoutWakingTheWorker) {
    Pipeline p;
    p.flags.m_bSuspendDisplay = 1;
    ASSERT_TRUE(p.Decode(ClipFrame(0), 0));
    {
        // The picture is looked up in the pool, since nothing is painted while the display is
        // suspended. The inner scope ends the hold before the next decodes start.
        media::CFrameHold hold(p.pool, 0);
        EXPECT_NE(hold.picture(), nullptr);
        EXPECT_EQ(hold.frameTime(), 1000u);
    }
    p.flags.m_bSuspendDisplay = 0;
    ASSERT_TRUE(p.Decode(ClipFrame(0), 1));
    ASSERT_TRUE(p.painter.WaitForPaints(1, 1, kWaitMs));
    EXPECT_EQ(p.painter.Record(0).count, 0) << "a wake-up for channel 0 would have come first";
}

TEST(VideoManager, ScreenModesDecideWhereLivePicturesGo) {
    // Playback mode: live pictures are stored, not shown.
    {
        Pipeline p;
        p.flags.m_nScreenMode = SCREEN_PLAYBACK;
        ASSERT_TRUE(p.Decode(ClipFrame(0), 0));
        ASSERT_TRUE(p.Decode(ClipFrame(0, 1), 1));  // a recorded picture is shown, after channel 0's turn
        ASSERT_TRUE(p.painter.WaitForPaints(1, 1, kWaitMs));
        EXPECT_EQ(p.painter.Record(0).count, 0);
    }
    // Remote setup: only the preview channel, written into "ZRSetupMemMap".
    Pipeline p;
    p.flags.m_nScreenMode = SCREEN_REMOTE_SETUP;
    p.flags.m_nSetupPreviewChannel = 2;
    MemoryReader setup(p.setupName);
    ASSERT_NE(setup.view, nullptr);
    ASSERT_TRUE(p.Decode(ClipFrame(0), 1));
    ASSERT_TRUE(p.Decode(ClipFrame(0), 2));
    // The byte count is 0 until a picture has been written. The write may come after Decode has
    // returned, so the test polls for it.
    ASSERT_TRUE(WaitFor([&] { return setup.Head().dwPixelBytes != 0; }));
    const tagSharedFrameHeader head = setup.Head();
    EXPECT_EQ(head.dwPixelBytes, 704u * 480 * 3);
    EXPECT_EQ(head.nWidth, 704);
    // A negative height marks top-down rows, as in a Windows bitmap header: the first row in the
    // memory is the top one.
    EXPECT_EQ(head.nHeight, -480);
    EXPECT_EQ(head.dwReserved, 0u);
    std::vector<uint8_t> rgb(704 * 480 * 3);
    ASSERT_TRUE(media::ConvertYuv420ToRgb24(Expected(0).data(), rgb.data(), 704, 480));
    EXPECT_TRUE(setup.Pixels() == rgb);
    EXPECT_EQ(p.painter.TotalPaints(), 0) << "nothing is painted in remote setup";
}

TEST(VideoManager, ChannelsOnTheMultiWindowGoThereUnlessRecordedOutsideLiveMode) {
    Pipeline p;
    pipeline_doubles::CRecordingOutput output;
    p.manager->SetMultiWindowOutput(&output);
    CTileMap& tiles = p.store->GetTileMap();
    tiles.SetOutputEnabled(1);
    tiles.SetOutputPaneVisible(0, true);
    // The map is built after the output is enabled and its pane made visible, so that both
    // settings are taken into account when tiles are matched to panes.
    tiles.BuildOutputMap();  // split 16, page 1: tile 16 is output pane 0
    ASSERT_EQ(tiles.TileToOutputIndex(16), 0);

    ASSERT_TRUE(p.Decode(ClipFrame(0), 16));
    ASSERT_TRUE(p.Decode(ClipFrame(0), 0));
    ASSERT_TRUE(p.painter.WaitForPaints(0, 1, kWaitMs));
    // The live picture of channel 16 must be in the output before the recorded one is sent,
    // because the order of the two calls is checked at the end.
    ASSERT_TRUE(WaitFor([&] { return output.Calls().size() == 1; }));
    ASSERT_TRUE(p.Decode(ClipFrame(0, 1), 16));  // recorded, live mode: still the output
    ASSERT_TRUE(WaitFor([&] { return output.Calls().size() == 2; }));
    p.flags.m_nScreenMode = SCREEN_PLAYBACK;
    ASSERT_TRUE(p.Decode(ClipFrame(0, 1), 16));  // recorded, playback mode: the display window
    ASSERT_TRUE(p.painter.WaitForPaints(16, 1, kWaitMs));
    EXPECT_EQ(p.painter.Record(16).recorded, 1);
    EXPECT_EQ(p.flags.m_nChannelKind[16].load(), 1u);
    EXPECT_EQ(p.flags.m_nLastRecordedKind.load(), 1u);

    std::vector<int> recordedFlags;
    for (const auto& call : output.Calls()) {
        EXPECT_EQ(call.kind, pipeline_doubles::OutputCall::Video) << "tile 16 has no site, so no OSD record";
        EXPECT_EQ(call.outputIndex, 0);
        EXPECT_EQ(call.width, 704);
        recordedFlags.push_back(call.recorded);
    }
    // Three pictures were decoded for channel 16, but only the live one and the recorded one of
    // live mode are listed. The third, sent in playback mode, went to the painter and added no
    // call.
    EXPECT_EQ(recordedFlags, (std::vector<int>{0, 1}));
}

// Codec 2 through the quad-container stand-in: recorded frames carry a
// prefix of 48 bytes (60-Hz sizes) or 56 (50-Hz sizes) before the container.
TEST(VideoManager, Codec2RecordedPrefixFollowsTheLineCount) {
    struct Case {
        const char* name;
        uint8_t kind;
        int height;
        size_t prefix;
        bool decodes;
    };
    const Case cases[] = {
        {"live, no prefix", 0, 480, 0, true},
        {"recorded 704 x 480", 1, 480, 48, true},
        {"recorded 704 x 576", 1, 576, 56, true},
        {"recorded 704 x 480 with the 50-Hz prefix", 1, 480, 56, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoManagerOptions options;
        // Codec 2 is decoded through the MPEG-4 library slot, so replacing that library is enough
        // to test it without a real decoder.
        options.mpeg4 = &test_media::QuadStandInLibrary();
        Pipeline p(options);
        std::vector<uint8_t> payload(c.prefix, 0xEE);
        const auto container = test_media::QuadContainer(0, 0, 0, 1, {{0x00000005, 90, 100, 110}});
        payload.insert(payload.end(), container.begin(), container.end());
        // The reversal comes after the prefix and the container are joined, since it covers the
        // whole payload. Both prefix lengths are multiples of 4, so the container starts on a word
        // boundary.
        ReverseWordBytes(payload.data(), uint32_t(payload.size()));  // as the recorder sends it
        // The line count of the frame picks the prefix to skip. In the last case 480 lines mean 48
        // bytes, but 56 were put in front, so the container is looked for 8 bytes too early,
        // inside the 0xEE filler, and the decode fails.
        EXPECT_EQ(p.Decode(MakeFrame(media::CODEC_2, c.kind, 5, payload, 704, c.height), 4) != 0, c.decodes);
        if (!c.decodes) continue;
        media::CFrameHold hold(p.pool, 4);
        ASSERT_NE(hold.picture(), nullptr);
        // The stored size is that of the decoded container, 352 x 240, and not the 704 x 480 or
        // 704 x 576 given with the frame.
        EXPECT_EQ(hold.width(), 352u);
        EXPECT_EQ(hold.height(), 240u);
        EXPECT_EQ(hold.picture()[0], 90);
        EXPECT_EQ(hold.kind(), c.kind);
    }
}

TEST(VideoManager, Codec2LiveFramesOfOtherPictureTypesAreRefused) {
    VideoManagerOptions options;
    options.mpeg4 = &test_media::QuadStandInLibrary();
    Pipeline p(options);
    // The third argument is 2 here, where the accepted containers of the test above have 0. The
    // frame is live, so no prefix is added.
    auto payload = test_media::QuadContainer(0, 0, 2, 1, {{0x00000005, 90, 100, 110}});
    ReverseWordBytes(payload.data(), uint32_t(payload.size()));
    EXPECT_FALSE(p.Decode(MakeFrame(media::CODEC_2, 0, 5, payload, 352, 240), 0));
}

TEST(VideoManager, BadFramesAreDroppedWithoutAPaint) {
    Pipeline p;
    struct Case {
        const char* name;
        Frame frame;
        int ch;
    };
    // Each bad frame is a good key frame with one header field changed, so a refusal can only be
    // due to that field.
    Frame tooShort = ClipFrame(0);
    tooShort.head.length = 23;
    Frame tooLong = ClipFrame(0);
    tooLong.head.length = media::FRAME_MAX_LENGTH + 1;
    Frame audioCodec = ClipFrame(0);
    audioCodec.head.codec = media::CODEC_PCM;
    Frame unknown = ClipFrame(0);
    unknown.head.codec = 3;
    Frame empty = MakeFrame(media::CODEC_H264, 0, 1, {}, 704, 480);
    const Case cases[] = {
        {"length below the stamp and info", tooShort, 0},
        {"length above the largest frame", tooLong, 0},
        {"audio codec", audioCodec, 0},
        {"unknown codec", unknown, 0},
        {"no payload", empty, 0},
        {"negative channel", ClipFrame(0), -1},
        {"channel 64", ClipFrame(0), 64},
    };
    // The channels -1 and 64 lie just outside the valid range of 0 to 63.
    for (const Case& c : cases) EXPECT_FALSE(p.Decode(c.frame, c.ch)) << c.name;
    // A good frame is sent last and its paint awaited. The total of one then shows that none of
    // the refused frames led to a paint.
    ASSERT_TRUE(p.Decode(ClipFrame(0), 9));
    ASSERT_TRUE(p.painter.WaitForPaints(9, 1, kWaitMs));
    EXPECT_EQ(p.painter.TotalPaints(), 1);
}

TEST(VideoManager, WordReversalStaysInsideThePayload) {
    // The sizes 0 to 9 cover an empty payload, a partial word alone, whole words alone, and one or
    // two whole words followed by a partial one.
    for (uint32_t size = 0; size <= 9; ++size) {
        std::vector<uint8_t> data(size + 1);
        for (uint32_t i = 0; i < size; ++i) data[i] = uint8_t(i + 1);
        data[size] = 0xAB;  // the byte behind the payload
        ReverseWordBytes(data.data(), size);
        EXPECT_EQ(data[size], 0xAB) << size;
        // Within a whole word the bytes swap ends: 1 2 3 4 becomes 4 3 2 1. For i = 1 the formula
        // gives 0 + 4 - 1 = 3.
        for (uint32_t i = 0; i < (size & ~3u); ++i) EXPECT_EQ(data[i], uint8_t((i & ~3u) + 4 - (i & 3u))) << size;
        // A partial word is reversed as a zero-padded word: its bytes shift up.
        const uint32_t whole = size & ~3u, rest = size - whole;
        for (uint32_t i = 0; i < rest; ++i) {
            // With size 7 the rest 5 6 7 is padded to 5 6 7 0 and reversed to 0 7 6 5, of which
            // the first three bytes, 0 7 6, are kept. With one or two bytes left over, only zeros
            // remain.
            const uint32_t from = 3 - i;  // position in the padded word before reversal
            EXPECT_EQ(data[whole + i], from < rest ? uint8_t(whole + from + 1) : 0) << size;
        }
    }
}

TEST(VideoManager, MedianDeinterlaceTouchesOnlyOddLinesWithALineBelow) {
    // 2 x 5 luma: lines 0..4.
    std::vector<uint8_t> y{10, 10, 200, 0, 20, 20, 5, 250, 30, 30};
    MedianDeinterlace(y.data(), 2, 5);
    EXPECT_EQ(y, (std::vector<uint8_t>{10, 10, 20, 10, 20, 20, 20, 30, 30, 30}));
    std::vector<uint8_t> two{1, 9, 5, 5};
    MedianDeinterlace(two.data(), 2, 2);  // line 1 has no line below
    EXPECT_EQ(two, (std::vector<uint8_t>{1, 9, 5, 5}));
}

// A 64 x 32 test picture as the QD client gives it: bottom-up rows; shown
// upright its upper half is white and its lower half black.
std::vector<uint8_t> BottomUpHalves() {
    std::vector<uint8_t> rgb(64 * 32 * 3, 0);
    std::memset(rgb.data() + 64 * 16 * 3, 0xFF, 64 * 16 * 3);  // the last rows given are the top
    return rgb;
}

TEST(VideoManager, QdPicturesAreShownUprightAndWrittenUprightInSetupMode) {
    Pipeline p;
    // The caller supplies the work buffer, sized here for the largest picture allowed, so that one
    // buffer serves every call.
    std::vector<uint8_t> scratch(kSharedFrameMaxWidth * kSharedFrameMaxHeight * 3);
    const auto picture = BottomUpHalves();
    // The last argument decides the kind: a null time makes the picture live, a given time makes
    // it recorded.
    p.manager->PutQDFrame(scratch.data(), 2, 64, 32, picture.data(), nullptr);
    ASSERT_TRUE(p.painter.WaitForPaints(2, 1, kWaitMs));
    const auto shown = p.painter.Picture(2);
    // The picture is stored as YUV 4:2:0: 64 x 32 = 2048 luma bytes and two chroma planes of 512
    // bytes, 3072 in all.
    ASSERT_EQ(shown.size(), 64u * 32 * 3 / 2);
    EXPECT_GT(shown[0], 200) << "top row bright";
    // Offset 64 * 31 = 1984 is the start of the last luma row. The limits 200 and 40 are loose
    // because the conversion from RGB need not give exactly 255 and 0.
    EXPECT_LT(shown[64 * 31], 40) << "bottom row dark";
    EXPECT_EQ(p.painter.Record(2).recorded, 0);

    // The third field of SYSTEMTIME is the day of the week, so the 5 is the day and the 10 the
    // hour.
    const win::SYSTEMTIME when{2024, 3, 0, 5, 10, 0, 0, 0};
    p.manager->PutQDFrame(scratch.data(), 3, 64, 32, picture.data(), &when);
    ASSERT_TRUE(p.painter.WaitForPaints(3, 1, kWaitMs));
    EXPECT_EQ(p.painter.Record(3).recorded, 1);
    EXPECT_NE(p.painter.Record(3).frameTime, 0u);

    p.flags.m_nScreenMode = SCREEN_REMOTE_SETUP;
    p.flags.m_nSetupPreviewChannel = 2;
    MemoryReader setup(p.setupName);
    p.manager->PutQDFrame(scratch.data(), 5, 64, 32, picture.data(), nullptr);  // not the preview channel
    EXPECT_EQ(setup.Head().dwPixelBytes, 0u);
    p.manager->PutQDFrame(scratch.data(), 2, 64, 32, picture.data(), nullptr);
    // Unlike the decoded pictures above, this one is in the memory when PutQDFrame returns, so no
    // wait is needed.
    const tagSharedFrameHeader head = setup.Head();
    EXPECT_EQ(head.dwPixelBytes, 64u * 32 * 3);
    EXPECT_EQ(head.nHeight, -32);
    const auto pixels = setup.Pixels();
    ASSERT_EQ(pixels.size(), 64u * 32 * 3);
    EXPECT_EQ(pixels.front(), 0xFF) << "the first row written is the top one";
    EXPECT_EQ(pixels.back(), 0x00);
}

TEST(VideoManager, QdPicturesBeyondTheLargestSizeAreIgnored) {
    Pipeline p;
    std::vector<uint8_t> scratch(kSharedFrameMaxWidth * kSharedFrameMaxHeight * 3);
    // Four rows of the excessive width are really allocated, so the source pointer is valid for
    // the size passed with it.
    std::vector<uint8_t> pixels(size_t(kSharedFrameMaxWidth + 2) * 4 * 3);
    p.manager->PutQDFrame(scratch.data(), 0, kSharedFrameMaxWidth + 2, 4, pixels.data(), nullptr);
    p.manager->PutQDFrame(scratch.data(), 0, 0, 4, pixels.data(), nullptr);
    // The temporary vector lives only until the end of this statement, so its pixels may be read
    // during the call but not later.
    p.manager->PutQDFrame(scratch.data(), 64, 64, 32, BottomUpHalves().data(), nullptr);
    p.manager->PutQDFrame(scratch.data(), 1, 64, 32, BottomUpHalves().data(), nullptr);
    ASSERT_TRUE(p.painter.WaitForPaints(1, 1, kWaitMs));
    EXPECT_EQ(p.painter.TotalPaints(), 1);
}

TEST(VideoManager, TheEmapCameraFillsItsMemory) {
    Pipeline p;
    MemoryReader hollin(p.hollinName);
    ASSERT_NE(hollin.view, nullptr);
    const Frame predicted = ClipFrame(1);
    // The e-map decoder has a key-frame gate of its own and refuses a predicted frame that comes
    // first.
    EXPECT_FALSE(p.manager->DecodeHollinFrame(media::CODEC_H264, predicted.head.length, predicted.info,
                                              predicted.payload.data(), 0));
    const Frame key = ClipFrame(0);
    ASSERT_TRUE(p.manager->DecodeHollinFrame(media::CODEC_H264, key.head.length, key.info, key.payload.data(), 0));
    // The header can be read at once: DecodeHollinFrame writes the memory before it returns.
    const tagSharedFrameHeader head = hollin.Head();
    EXPECT_EQ(head.dwPixelBytes, 704u * 480 * 3);
    EXPECT_EQ(head.nWidth, 704);
    EXPECT_EQ(head.nHeight, -480);
    std::vector<uint8_t> rgb(704 * 480 * 3);
    const auto planes = pipelinetest::Planes(ClipPictures()[0]);  // no deinterlace on the e-map path
    ASSERT_TRUE(media::ConvertYuv420ToRgb24(planes.data(), rgb.data(), 704, 480));
    EXPECT_TRUE(hollin.Pixels() == rgb);
    EXPECT_EQ(p.painter.TotalPaints(), 0);
}

TEST(SharedFrameMemory, WritesAreBoundedByTheMapping) {
    CSharedFrameMemory full;
    ASSERT_TRUE(full.Create(pipelinetest::MemoryName("full").c_str()));
    std::vector<uint8_t> largest(size_t(kSharedFrameMaxWidth) * kSharedFrameMaxHeight * 3, 0x5A);
    ASSERT_TRUE(full.WriteRgb(largest.data(), kSharedFrameMaxWidth, kSharedFrameMaxHeight));
    EXPECT_FALSE(full.Fits(kSharedFrameMaxWidth, kSharedFrameMaxHeight + 1));

    const std::string name = pipelinetest::MemoryName("small");
    CSharedFrameMemory small;
    // 16 bytes of header and 299 of pixels: one byte short of a 10 x 10 picture, which needs 300.
    ASSERT_TRUE(small.Create(name.c_str(), 16 + 299));
    MemoryReader reader(name);
    std::vector<uint8_t> tenByTen(300, 1);
    EXPECT_FALSE(small.WriteRgb(tenByTen.data(), 10, 10));
    // A refused picture leaves the header untouched, so a reader never sees a size without its
    // pixels.
    EXPECT_EQ(reader.Head().dwPixelBytes, 0u);
    // 11 x 9 x 3 = 297 bytes fit. Rows are packed without padding: rounding each 33-byte row up to
    // 36 would take 324 bytes.
    EXPECT_TRUE(small.WriteRgb(tenByTen.data(), 11, 9));
    EXPECT_EQ(reader.Head().dwPixelBytes, 297u);
}

TEST(SharedFrameMemory, LargestPictureFillsTheMemoryExactly) {
    const std::string name = pipelinetest::MemoryName("exact");
    CSharedFrameMemory memory;
    ASSERT_TRUE(memory.Create(name.c_str()));
    std::vector<uint8_t> largest(size_t(kSharedFrameMaxWidth) * kSharedFrameMaxHeight * 3, 0x5A);
    ASSERT_TRUE(memory.WriteRgb(largest.data(), kSharedFrameMaxWidth, kSharedFrameMaxHeight));
    MemoryReader reader(name);
    // Written as a plain number so that a change of the size limits is noticed here.
    EXPECT_EQ(reader.Head().dwPixelBytes, 15178752u);
    EXPECT_EQ(win::GetFileMappingSize(reader.mapping), kSharedFrameMemorySize);
}

// A stand-in H.264 library over the installed one: the first decode after
// BlockNext() and every later one of that library decoder wait inside the
// decode until Release().
struct BlockingH264 {
    // The state is static because the library table holds plain function pointers, which carry no
    // object. Nothing sets `released` back, so the block works once per process.
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool blockNext = false;
    static inline void* blocked = nullptr;
    static inline bool inside = false;
    static inline bool released = false;

    static int Decode(void* h, tagDecodedPicture* picture, const uint8_t* data, int32_t size) {
        {
            std::unique_lock<std::mutex> g(lock);
            // The first decoder to arrive is remembered by its handle and the request cleared, so
            // decoders of other channels pass straight through.
            if (blockNext) {
                blocked = h;
                blockNext = false;
            }
            if (h == blocked && !released) {
                inside = true;
                changed.notify_all();
                // The wait gives up the lock, which lets other decoders through and lets Release()
                // set the flag. The predicate guards against spurious wake-ups.
                changed.wait(g, [] { return released; });
            }
        }
        return media::ElvaneLibrary().decode(h, picture, data, size);
    }
    static media::tagVideoLibrary Library() {
        // Only the decode entry is replaced. The other entries stay those of the installed
        // library, so the handle passed on is one it made itself.
        media::tagVideoLibrary lib = media::ElvaneLibrary();
        lib.decode = &Decode;
        return lib;
    }
    static void Release() {
        std::lock_guard<std::mutex> g(lock);
        released = true;
        changed.notify_all();
    }
};

TEST(VideoManager, ABlockedDecodeHoldsUpOnlyItsOwnChannel) {
    // The options take a pointer to the table, and a static table outlives the pipeline that uses
    // it.
    static const media::tagVideoLibrary library = BlockingH264::Library();
    VideoManagerOptions options;
    options.h264 = &library;
    Pipeline p(options);
    const Frame key = ClipFrame(0);
    BlockingH264::blockNext = true;
    // The async policy forces a separate thread. A deferred call would not start before get() and
    // nothing would be blocked.
    auto stuck = std::async(std::launch::async, [&] { return p.Decode(key, 0, 1); });
    {
        std::unique_lock<std::mutex> g(BlockingH264::lock);
        // No other channel may start until channel 0 is inside the decode, or one of them could be
        // the first to arrive and be blocked in its place.
        ASSERT_TRUE(
            BlockingH264::changed.wait_for(g, std::chrono::milliseconds(kWaitMs), [] { return BlockingH264::inside; }));
    }
    // Other channels decode, store and are painted; the e-map decodes too.
    for (int ch = 1; ch <= 3; ++ch) ASSERT_TRUE(p.Decode(key, ch, 1 + ch));
    for (int ch = 1; ch <= 3; ++ch) EXPECT_TRUE(p.painter.WaitForPaints(ch, 1, kWaitMs)) << ch;
    EXPECT_TRUE(p.manager->DecodeHollinFrame(media::CODEC_H264, key.head.length, key.info, key.payload.data(), 0));
    EXPECT_EQ(p.painter.Record(0).count, 0);

    // The release must come before get(), which would otherwise wait for a decode that cannot end.
    // The held-up picture is then finished and painted like any other.
    BlockingH264::Release();
    EXPECT_TRUE(stuck.get());
    EXPECT_TRUE(p.painter.WaitForPaints(0, 1, kWaitMs));
}

}  // namespace
}  // namespace orvik
