/*
 * Tests the plug-in as GStreamer sees it: first what the registry says about the element and which
 * decoder it picks for a stream type, then whole pipelines that play exported clips written to a
 * temporary folder. Both tests need the set-up of the suite, which loads the plug-ins that the
 * pipelines are built from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filters/common/test_support/gst_play.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"

namespace tps4555_video {
namespace {

using test_media::VideoCodec;

class Tps4555VideoPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

// Its rank wins TKV3 streams from the TK25XX decoder.
TEST_F(Tps4555VideoPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tps4555videodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY + 1));
    EXPECT_EQ(facts.longName, "TPS4555 series Video Decoder");
    EXPECT_EQ(facts.about, "TPS4555 series Video Decoder");
    // 861293396 is 0x33564B54, the letters TKV3 as a little-endian code; 878070612 is 0x34564B54,
    // TKV4.
    EXPECT_EQ(zr_filters_test::DecoderFor("video/x-avi-unknown, fourcc=(int)861293396"), "tps4555videodec");
    EXPECT_EQ(zr_filters_test::DecoderFor("video/x-avi-unknown, fourcc=(int)878070612"), "tps4555videodec");
}

// Version-7 exports of each codec under both codes play at the pictures'
// own size, the camera title drawn at the top and the time at the bottom.
TEST_F(Tps4555VideoPlugin, PlaysVersion7Exports) {
    testutil::TempFolder folder;
    const struct {
        int code;
        VideoCodec codec;
    } cases[] = {{3, VideoCodec::H264}, {3, VideoCodec::Mpeg4}, {4, VideoCodec::Mjpeg}, {4, VideoCodec::H264}};
    for (const auto& c : cases) {
        const std::string name = "tkv" + std::to_string(c.code) + "_" + std::to_string(int(c.codec));
        const std::filesystem::path clip = std::filesystem::path(folder.path()) / (name + ".avi");
        export_clip::ClipOptions options;
        options.privateCode = c.code;
        options.codec = c.codec;
        options.width = 704;
        options.height = 480;
        options.frames = 12;
        std::string error;
        ASSERT_TRUE(export_clip::WriteExportClip(clip, options, &error)) << error;
        // sync=false lets the sink take buffers without waiting for their times. The I420 caps put
        // the luma plane first in each buffer, which the counts below rely on.
        const auto played = zr_filters_test::PlayToAppSink(
            "filesrc location=\"" + clip.string() +
            "\" ! avidemux ! tps4555videodec ! appsink name=sink sync=false caps=video/x-raw,format=I420");
        EXPECT_EQ(played.error, "") << name;
        // An ASSERT, because buffers[0] is read further down.
        ASSERT_EQ(played.buffers.size(), 12u) << name;
        EXPECT_EQ(played.width, 704);
        EXPECT_EQ(played.height, 480);
        int title = 0, time = 0;
        // Counts bright luma samples in rows 0 to 23 for the title, then in rows 456 to 479 for
        // the time. Each strip has 16896 samples, of which more than 50 must exceed 200.
        for (size_t at = 0; at < size_t(704) * 24; ++at) title += played.buffers[0][at] > 200;
        for (size_t at = size_t(704) * 456; at < size_t(704) * 480; ++at) time += played.buffers[0][at] > 200;
        EXPECT_GT(title, 50) << name;
        EXPECT_GT(time, 50) << name;
    }
}

}  // namespace
}  // namespace tps4555_video
