// Exports converted to AVI by the export library play in the viewer with
// checks on: record heads as the recorder stored them (big-endian for
// kind 3), digests, check words and links; one altered picture byte fails
// at its sample.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/ext_save.h"
#include "libs/carvell/tests/avi_test_reader.h"
#include "platform/win/text_codec.h"
#include "tavelo/player/display_thread.h"
#include "tavelo/player/headless_window.h"
#include "testing/exp_clip/exp_clip.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace tavelo;
using carvell_test::Bytes;

// More than ten frames are needed, since the test alters the eleventh picture. The same number is
// the count of pictures a full play must show.
constexpr int kFrames = 24;

// One export to convert and play. media encodes the pictures and codec is the number written for
// them in the clip, so the two must agree. ffName is compared only when standardCodes is non-zero.
struct Case {
    const char* model;
    test_media::VideoCodec media;
    uint8_t codec;
    int standardCodes;
    const char* handler;
    const char* ffName;
};

class AviRoundTrip : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The tz member is built before SetUp runs, and tzset makes the C library read TZ again,
        // so local times follow it from here on.
        tzset();
        CCommonAPI::SetCheckServerTime(1);
    }

    // The export converted; false when the converter refused it.
    bool Convert(const Case& c) {
        exp_clip::ClipOptions clip;
        clip.frames = kFrames;
        clip.model = c.model;
        clip.codec = c.media;
        clip.codecNumber = c.codec;
        testutil::WriteBytes(dir / "clip.exp", exp_clip::MakeClip(clip));
        carvell::CEXTSave save;
        // The converter's printing is kept out of the test log. GoogleTest takes one stdout
        // capture at a time, so it must be ended before the function returns.
        testing::internal::CaptureStdout();
        const int converted =
            save.ConvertToAVI(win::Utf8ToUtf16(dir / "clip.exp"), win::Utf8ToUtf16(Avi()), 1, c.standardCodes);
        testing::internal::GetCapturedStdout();
        return converted == 1;
    }
    std::string Avi() const { return dir / "clip.avi"; }

    // Plays the file from the start on a new worker. The check command goes in after the open but
    // before the first tick, so the first sample is checked too. The audio clock stays at 0
    // throughout.
    void Play(bool checks) {
        window.Reset();
        window.fileName = Avi();
        thread = std::make_unique<CDisplayThread>(HeadlessServices([] { return int64_t(0); }));
        thread->Attach(&window);
        thread->InitInstance();
        thread->OnOpenAvi();
        if (checks) thread->OnCommand(VCMD_CHECK_ON, 0);
        RunHeadless(*thread, window, 1000);
    }

    testutil::ScopedTz tz{"UTC"};
    testutil::TempFolder dir{"tavelo-round-trip"};
    CHeadlessViewerWindow window;
    // Declared after the window, so it is destroyed first: the worker holds a pointer to the
    // window from Attach.
    std::unique_ptr<CDisplayThread> thread;
};

TEST_P(AviRoundTrip, EverySamplePlaysCheckedAndAnAlteredByteFailsAtItsSample) {
    const Case& c = GetParam();
    ASSERT_TRUE(Convert(c));
    Play(true);
    ASSERT_TRUE(window.messages.empty()) << window.messages[0].key << " at " << window.messages[0].position;
    // The handler code has its first character in the lowest byte: "H264" gives 0x34363248.
    const uint32_t handler = uint32_t(uint8_t(c.handler[0])) | uint32_t(uint8_t(c.handler[1])) << 8 |
                             uint32_t(uint8_t(c.handler[2])) << 16 | uint32_t(uint8_t(c.handler[3])) << 24;
    EXPECT_EQ(thread->AviReader().Handler(), handler);
    EXPECT_EQ(window.pictures.size(), size_t(kFrames));
    EXPECT_EQ(window.pictures.back().width, 352);
    EXPECT_EQ(window.position, window.shared.dwRecordCount.load());

    // The sample of the eleventh picture, one byte inside its picture data.
    std::vector<carvell_test::Chunk> chunks;
    Bytes file = carvell_test::ReadFile(Avi());
    ASSERT_TRUE(carvell_test::ReadChunks(file, 2044, &chunks));
    // sample counts the video chunks passed, empty ones included, while pictures counts those with
    // data. With two empty chunks ahead of the eleventh picture the loop stops at sample 12, and
    // with none at sample 10, which is the position the failure message must carry.
    uint32_t sample = 0, pictures = 0;
    for (const auto& chunk : chunks) {
        if (chunk.id == "01wb") continue;
        if (!chunk.payload.empty() && pictures++ == 10) {
            // Chunk offsets count from byte 2044, as in the read above, and 8 skips the chunk's id
            // and size. The byte hit is the thirtieth from the end of the payload.
            file[2044 + chunk.offset + 8 + chunk.payload.size() - 30] ^= 0x01;
            break;
        }
        ++sample;
    }
    testutil::WriteBytes(Avi(), file);
    Play(true);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].key, "MESSAGE/WATERMARK");
    EXPECT_EQ(window.messages[0].position, sample);
    // The altered sample fails before it is drawn, so the ten pictures ahead of it are all that
    // show.
    EXPECT_EQ(window.pictures.size(), 10u);

    // Without ffprobe the test ends here as passed; the playback checks above have already run.
    if (!carvell_test::HaveFfprobe()) return;
    int status = 0;
    auto probe = carvell_test::Probe(Avi(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(probe["streams.stream.0.codec_type"], "video");
    if (c.standardCodes) {
        EXPECT_EQ(probe["streams.stream.0.codec_name"], c.ffName);
    }
    EXPECT_EQ(probe["streams.stream.1.codec_name"], "pcm_s16le");
}

INSTANTIATE_TEST_SUITE_P(Exports, AviRoundTrip,
                         ::testing::Values(Case{"TK2555", test_media::VideoCodec::H264, 6, 1, "H264", "h264"},
                                           Case{"TK2555", test_media::VideoCodec::Mpeg4, 7, 1, "FMP4", "mpeg4"},
                                           Case{"TK2555", test_media::VideoCodec::Mjpeg, 8, 1, "MJPG", "mjpeg"},
                                           Case{"TPS4555", test_media::VideoCodec::H264, 6, 1, "H264", "h264"},
                                           Case{"TPS4555", test_media::VideoCodec::Mpeg4, 7, 1, "FMP4", "mpeg4"},
                                           Case{"TPS4555", test_media::VideoCodec::Mjpeg, 8, 1, "MJPG", "mjpeg"},
                                           Case{"TK2555", test_media::VideoCodec::H264, 6, 0, "TKV3", ""},
                                           Case{"TK2555", test_media::VideoCodec::Mjpeg, 8, 0, "TKV3", ""},
                                           Case{"TPS4555", test_media::VideoCodec::H264, 6, 0, "TKV4", ""},
                                           Case{"TPS4555", test_media::VideoCodec::Mpeg4, 7, 0, "TKV4", ""}),
                         [](const auto& info) {
                             // The index keeps the names unique, as GoogleTest requires: rows 6
                             // and 7 share model and handler and become TK2555_TKV3_6 and
                             // TK2555_TKV3_7.
                             return std::string(info.param.model) + "_" + info.param.handler + "_" +
                                    std::to_string(info.index);
                         });

}  // namespace
