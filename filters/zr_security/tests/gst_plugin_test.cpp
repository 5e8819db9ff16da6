#include <gtest/gtest.h>
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <filesystem>
#include <string>

#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"

namespace zr_security {
namespace {

using test_media::VideoCodec;

class ZrSecurityPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"});
    }
};

TEST_F(ZrSecurityPlugin, LoadsWithItsAboutText) {
    GstElementFactory* factory = gst_element_factory_find("zrsecurityvideodec");
    ASSERT_NE(factory, nullptr) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), guint(GST_RANK_MARGINAL));
    EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME), "ZR Security Video Decoder");
    EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_DESCRIPTION),
                 "ZR Security Video Decoder");
    GstElement* element = gst_element_factory_create(factory, nullptr);
    ASSERT_NE(element, nullptr);
    gchar* about = nullptr;
    g_object_get(element, "about", &about, nullptr);
    EXPECT_STREQ(about, "ZR Security Video Decoder");
    g_free(about);
    gst_object_unref(element);
    gst_object_unref(factory);
}

struct Played {
    int frames = 0;
    int width = 0, height = 0;
    int whiteTitle = 0, whiteTime = 0;  // bright luma samples in the first and last rows
    std::string error;
};

// Plays an export through the AVI demuxer and the decoder into YUY2 frames.
Played Play(const std::filesystem::path& clip) {
    Played played;
    const std::string description = "filesrc location=\"" + clip.string() +
                                    "\" ! avidemux ! zrsecurityvideodec ! appsink name=sink sync=false "
                                    "caps=video/x-raw,format=YUY2";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        played.error = error ? error->message : "no pipeline";
        if (error) g_error_free(error);
        return played;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstVideoInfo info;
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
        played.width = GST_VIDEO_INFO_WIDTH(&info);
        played.height = GST_VIDEO_INFO_HEIGHT(&info);
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (played.frames == 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            for (int y = 0; y < played.height; ++y)
                for (int x = 0; x < played.width; ++x) {
                    const bool white = map.data[size_t(y) * stride + size_t(x) * 2] > 200;
                    if (white && y < 24) ++played.whiteTitle;
                    if (white && y >= played.height - 22) ++played.whiteTime;
                }
            gst_buffer_unmap(buffer, &map);
        }
        ++played.frames;
        gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        played.error = e ? e->message : "error";
        if (e) g_error_free(e);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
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
        const std::filesystem::path clip = std::filesystem::path(folder.path()) / ("clip" + std::to_string(int(codec)) + ".avi");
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

}  // namespace
}  // namespace zr_security
