/*
 * Tests the video decoder as the GStreamer element "tk25xxvideodec". One test reads what the
 * element was registered with; the other writes a clip to a temporary folder and plays it through
 * a pipeline into an appsink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filters/common/test_support/gst_play.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"

namespace tk25xx_video {
namespace {

class Tk25xxVideoPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

TEST_F(Tk25xxVideoPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tk25xxvideodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY));
    EXPECT_EQ(facts.longName, "TK25XX H.264 Video Decoder");
    EXPECT_EQ(facts.about, "TK25XX H.264 Video Decoder");
}

// A classic export (full-width H.264 in a 352-pixel stream of version-2
// samples) plays at the stream's size, with the recording time drawn.
TEST_F(Tk25xxVideoPlugin, PlaysClassicExports) {
    testutil::TempFolder folder;
    const std::filesystem::path clip = std::filesystem::path(folder.path()) / "classic.avi";
    export_clip::ClipOptions options;
    options.privateCode = 3;
    options.classic = true;
    options.width = 704;
    options.height = 480;
    options.frames = 12;
    std::string error;
    ASSERT_TRUE(export_clip::WriteExportClip(clip, options, &error)) << error;
    // The pipeline names the element outright, so its rank plays no part in the choice. With
    // sync=false the sink takes frames as they come instead of waiting for their times.
    const auto played = zr_filters_test::PlayToAppSink(
        "filesrc location=\"" + clip.string() +
        "\" ! avidemux ! tk25xxvideodec ! appsink name=sink sync=false caps=video/x-raw,format=I420");
    EXPECT_EQ(played.error, "");
    ASSERT_EQ(played.buffers.size(), 12u);
    // 704x480 is halved both ways to 352x240.
    EXPECT_EQ(played.width, 352);
    EXPECT_EQ(played.height, 240);
    int bright = 0;
    // I420 keeps the luma plane first, so row r starts at 352 * r. The loop covers rows 218 to
    // 239, the bottom 22, where the time is drawn, and counts pixels brighter than 200.
    for (size_t at = size_t(352) * 218; at < size_t(352) * 240; ++at) bright += played.buffers[0][at] > 200;
    EXPECT_GT(bright, 50);
}

}  // namespace
}  // namespace tk25xx_video
