#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filters/common/test_support/gst_play.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"

namespace tk9855_video {
namespace {

class Tk9855VideoPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

TEST_F(Tk9855VideoPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tk9855videodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY));
    EXPECT_EQ(facts.longName, "TK9855 MPEG-4 Video Decoder");
    EXPECT_EQ(facts.about, "TK9855 MPEG-4 Video Decoder");
    EXPECT_EQ(zr_filters_test::DecoderFor("video/x-avi-unknown, fourcc=(int)827738964"), "tk9855videodec");
}

// Exports of either standard play at 352 x 240 or 288 with the recording
// time drawn at the bottom.
TEST_F(Tk9855VideoPlugin, PlaysExportsOfBothStandards) {
    testutil::TempFolder folder;
    for (const int height : {240, 288}) {
        const std::filesystem::path clip = std::filesystem::path(folder.path()) / ("tkv1_" + std::to_string(height) + ".avi");
        export_clip::ClipOptions options;
        options.privateCode = 1;
        options.classic = true;
        options.width = 352;
        options.height = height;
        options.frames = 12;
        std::string error;
        ASSERT_TRUE(export_clip::WriteExportClip(clip, options, &error)) << error;
        const auto played = zr_filters_test::PlayToAppSink(
            "filesrc location=\"" + clip.string() +
            "\" ! avidemux ! tk9855videodec ! appsink name=sink sync=false caps=video/x-raw,format=I420");
        EXPECT_EQ(played.error, "") << height;
        ASSERT_EQ(played.buffers.size(), 12u) << height;
        EXPECT_EQ(played.width, 352);
        EXPECT_EQ(played.height, height);
        int bright = 0;
        for (size_t at = size_t(352) * size_t(height - 22); at < size_t(352) * size_t(height); ++at)
            bright += played.buffers[0][at] > 200;
        EXPECT_GT(bright, 50) << height;
    }
}

}  // namespace
}  // namespace tk9855_video
