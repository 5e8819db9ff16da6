/*
 * Runs the decoder as a GStreamer element inside real pipelines. One test reads the facts
 * registered for the element. The others write AVI clips into a temporary folder, play them
 * through avidemux and the decoder into an appsink and judge the YUY2 buffers that arrive. Play
 * boils a run down to counts of frames and bright samples, while the last test keeps the whole
 * buffers and compares two runs.
 */
#include <gtest/gtest.h>
#include <gst/gst.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filters/common/test_support/gst_play.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"

namespace zr_security {
namespace {

using test_media::VideoCodec;

class ZrSecurityPlugin : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The three libraries supply the elements the
    // pipelines name besides the decoder: filesrc, avidemux and appsink.
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

TEST_F(ZrSecurityPlugin, LoadsWithItsAboutText) {
    const auto facts = zr_filters_test::ElementFacts("zrsecurityvideodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_MARGINAL));
    EXPECT_EQ(facts.longName, "ZR Security Video Decoder");
    EXPECT_EQ(facts.description, "ZR Security Video Decoder");
    EXPECT_EQ(facts.about, "ZR Security Video Decoder");
}

struct Played {
    int frames = 0;
    int width = 0, height = 0;
    int whiteTitle = 0, whiteTime = 0;  // bright luma samples in the first and last rows
    std::string error;
};

// Plays an export through the AVI demuxer and the decoder into YUY2 frames.
Played Play(const std::filesystem::path& clip) {
    const auto out = zr_filters_test::PlayToAppSink("filesrc location=\"" + clip.string() +
                                                    "\" ! avidemux ! zrsecurityvideodec ! appsink name=sink "
                                                    "sync=false caps=video/x-raw,format=YUY2");
    Played played;
    played.error = out.error;
    played.frames = int(out.buffers.size());
    played.width = out.width;
    played.height = out.height;
    // Without this return, front() would be called on an empty vector. The counts stay 0 and the
    // caller sees the pipeline's error text.
    if (out.buffers.empty()) return played;
    const auto& first = out.buffers.front();
    for (int y = 0; y < played.height; ++y)
        for (int x = 0; x < played.width; ++x) {
            // YUY2 takes two bytes a pixel with the luma first, so x * 2 is the luma of pixel x.
            // The row start comes from the sink's stride, which may exceed width * 2.
            const bool white = first[size_t(y) * out.stride + size_t(x) * 2] > 200;
            // At height 480 the text is 20 rows high: the title lies in rows 0 to 23 and the time
            // in rows 458 to 479, which is where 24 and 22 come from.
            if (white && y < 24) ++played.whiteTitle;
            if (white && y >= played.height - 22) ++played.whiteTime;
        }
    return played;
}

// Exports of the three standard codes play with the title and time drawn.
TEST_F(ZrSecurityPlugin, PlaysExportsThroughTheAviDemuxer) {
    testutil::TempFolder folder;
    for (const auto codec : {VideoCodec::H264, VideoCodec::Mpeg4, VideoCodec::Mjpeg}) {
        export_clip::ClipOptions options;
        options.codec = codec;
        options.width = 704;
        options.height = 480;
        options.frames = 12;
        const std::filesystem::path clip =
            std::filesystem::path(folder.path()) / ("clip" + std::to_string(int(codec)) + ".avi");
        std::string error;
        ASSERT_TRUE(export_clip::WriteExportClip(clip, options, &error)) << error;
        const Played played = Play(clip);
        EXPECT_EQ(played.error, "") << int(codec);
        EXPECT_EQ(played.frames, 12) << int(codec);
        EXPECT_EQ(played.width, 704);
        EXPECT_EQ(played.height, 480);
        EXPECT_GT(played.whiteTitle, 50) << int(codec);
        EXPECT_GT(played.whiteTime, 50) << int(codec);
    }
}

// The TPS4555-type recorders' MPEG-4 exports (codec word 4) as the export
// library writes them: every picture decodes as the same clip of kind 3 does,
// nothing cut off its end.
TEST_F(ZrSecurityPlugin, KindFourMpeg4ExportsDecodeWhole) {
    testutil::TempFolder folder;
    std::vector<zr_filters_test::tagPlayed> played;
    for (int kind : {3, 4}) {
        export_clip::ClipOptions options;
        options.codec = VideoCodec::Mpeg4;
        options.converterKind = kind;
        options.frames = 16;
        options.gop = 8;
        const std::filesystem::path clip =
            std::filesystem::path(folder.path()) / ("kind" + std::to_string(kind) + ".avi");
        std::string error;
        ASSERT_TRUE(export_clip::WriteExportClip(clip, options, &error)) << error;
        played.push_back(zr_filters_test::PlayToAppSink("filesrc location=\"" + clip.string() +
                                                        "\" ! avidemux ! zrsecurityvideodec ! appsink name=sink "
                                                        "sync=false caps=video/x-raw,format=YUY2"));
        EXPECT_EQ(played.back().error, "") << kind;
        // Must stop the test on a mismatch, because the loop below indexes both runs by the size
        // of the first.
        ASSERT_EQ(played.back().buffers.size(), 16u) << kind;
    }
    for (size_t i = 0; i < played[0].buffers.size(); ++i)
        EXPECT_TRUE(played[0].buffers[i] == played[1].buffers[i]) << "picture " << i;
}

}  // namespace
}  // namespace zr_security
