/*
 * Tries the TKV2 decoder as an installed GStreamer element. One test reads what the registry says
 * about it; the other writes export clips to a temporary folder, plays them through the AVI
 * demuxer and the decoder, and examines the I420 pictures that reach the appsink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filters/common/test_support/gst_play.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"

namespace tk68xx_video {
namespace {

class Tk68xxVideoPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

TEST_F(Tk68xxVideoPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tk68xxvideodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY));
    EXPECT_EQ(facts.longName, "TK6857 H.264 Video Decoder");
    EXPECT_EQ(facts.about, "TK6857 H.264 Video Decoder");
    // Given nothing but the caps, the search has to arrive at this element.
    EXPECT_EQ(zr_filters_test::DecoderFor("video/x-avi-unknown, fourcc=(int)844516180"), "tk68xxvideodec");
}

// Classic and version-7 exports of full-width pictures play in a 352-pixel
// stream (halved rows above 288 lines) with the recording time drawn.
TEST_F(Tk68xxVideoPlugin, PlaysClassicAndVersion7Exports) {
    testutil::TempFolder folder;
    const struct {
        bool classic;
        int height, streamHeight;
    } cases[] = {{true, 480, 240}, {false, 576, 288}};
    for (const auto& c : cases) {
        const std::filesystem::path clip = std::filesystem::path(folder.path()) / (std::to_string(c.height) + ".avi");
        export_clip::ClipOptions options;
        options.privateCode = 2;
        options.classic = c.classic;
        options.width = 704;
        options.height = c.height;
        options.frames = 12;
        std::string error;
        ASSERT_TRUE(export_clip::WriteExportClip(clip, options, &error)) << error;
        // The caps on the sink fix the format to I420, so the luma rows come first in each buffer;
        // sync=false hands pictures over without waiting for the clock.
        const auto played = zr_filters_test::PlayToAppSink(
            "filesrc location=\"" + clip.string() +
            "\" ! avidemux ! tk68xxvideodec ! appsink name=sink sync=false caps=video/x-raw,format=I420");
        EXPECT_EQ(played.error, "") << c.height;
        // ASSERT, since buffers[0] is read below.
        ASSERT_EQ(played.buffers.size(), 12u) << c.height;
        EXPECT_EQ(played.width, 352);
        EXPECT_EQ(played.height, c.streamHeight);
        int bright = 0;
        // Looks at the luma of the lowest 22 rows of the first picture: for 240 lines, bytes
        // 76,736 up to 84,480. The drawn time has to leave more than 50 pixels brighter than 200
        // there.
        for (size_t at = size_t(352) * size_t(c.streamHeight - 22); at < size_t(352) * size_t(c.streamHeight); ++at)
            bright += played.buffers[0][at] > 200;
        EXPECT_GT(bright, 50) << c.height;
    }
}

}  // namespace
}  // namespace tk68xx_video
