/*
 * Plays TKV1 video through the installed GStreamer element, from two sources: clips written
 * directly as AVI files, and simulated recorder exports that the export library first converts to
 * AVI. Both end in an appsink taking I420, where the tests check errors, picture count and size.
 * For the direct clips the drawn time is looked for as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filters/common/test_support/gst_play.h"
#include "libs/carvell/ext_save.h"
#include "platform/win/text_codec.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_export.h"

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
    // The caps alone have to lead to this element, without its name being given.
    EXPECT_EQ(zr_filters_test::DecoderFor("video/x-avi-unknown, fourcc=(int)827738964"), "tk9855videodec");
}

// Exports of either standard play at 352 x 240 or 288 with the recording
// time drawn at the bottom.
TEST_F(Tk9855VideoPlugin, PlaysExportsOfBothStandards) {
    testutil::TempFolder folder;
    // The height goes into the file name, so the two clips do not overwrite each other in the
    // shared folder.
    for (const int height : {240, 288}) {
        const std::filesystem::path clip =
            std::filesystem::path(folder.path()) / ("tkv1_" + std::to_string(height) + ".avi");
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
        // All 12 frames have to arrive; ASSERT stops the test here because buffers[0] is read
        // below.
        ASSERT_EQ(played.buffers.size(), 12u) << height;
        EXPECT_EQ(played.width, 352);
        EXPECT_EQ(played.height, height);
        int bright = 0;
        // Counts bright luma in the lowest 22 rows of the first picture, for 288 lines rows 266 to
        // 287. I420 keeps luma first, so row times 352 is the byte position.
        for (size_t at = size_t(352) * size_t(height - 22); at < size_t(352) * size_t(height); ++at)
            bright += played.buffers[0][at] > 200;
        EXPECT_GT(bright, 50) << height;
    }
}

// The simulated recorder's exports of the MPEG-4 recorders with a prefix,
// of every version and with sound, converted by the export library, play
// every picture.
TEST_F(Tk9855VideoPlugin, PlaysTheConvertedExportsOfThePrefixedRecorders) {
    testutil::TempFolder folder;
    carvell::CEXTSave save;
    // Opened once for the 18 conversions (three models, six versions each) and closed after the
    // last.
    ASSERT_EQ(save.OpenFS(), carvell::EXPORT_RESULT_OK);
    for (const char* model : {"TWNS255", "TK9855", "TK9855F"}) {
        for (uint32_t version = 0; version <= 5; ++version) {
            const std::string name = std::string(model) + "_v" + std::to_string(version);
            // Names the model and version in each failure message, which would otherwise not tell
            // the rounds apart.
            SCOPED_TRACE(name);
            tk_recorder::TkExport cfg;
            cfg.model = model;
            cfg.version = version;
            cfg.records = 20;
            const std::filesystem::path exp = std::filesystem::path(folder.path()) / (name + ".exp");
            const std::filesystem::path avi = std::filesystem::path(folder.path()) / (name + ".avi");
            tk_recorder::TkExportMedia camera;
            camera.audioCodec = 2;  // with sound
            // The last two arguments are 60 apart, the span the export is built for.
            testutil::WriteBytes(exp.string(), tk_recorder::BuildExportFile(cfg, camera, 0, 1706702400, 1706702460));
            // Keeps what the conversion prints out of the test's own output. GoogleTest allows one
            // capture of stdout at a time, so it is ended before the ASSERT that could leave the
            // test.
            testing::internal::CaptureStdout();
            const int converted =
                save.ConvertToAVI(win::Utf8ToUtf16(exp.string()), win::Utf8ToUtf16(avi.string()), 1, 0);
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(converted, 1);
            // Both streams of the file are linked, video to the decoder and sound to a fakesink.
            // Each branch has a queue and so its own thread; without them one sink waiting for its
            // first buffer could hold up the demuxer that has to feed the other.
            const auto played = zr_filters_test::PlayToAppSink(
                "filesrc location=\"" + avi.string() +
                "\" ! avidemux name=d d.video_0 ! queue ! tk9855videodec ! appsink name=sink sync=false "
                "caps=video/x-raw,format=I420 d.audio_0 ! queue ! fakesink sync=false");
            EXPECT_EQ(played.error, "");
            // A lower bound and not 20, since the sound takes up some of the records.
            EXPECT_GE(played.buffers.size(), 10u);  // the pictures among the records
            EXPECT_EQ(played.width, 352);
            EXPECT_EQ(played.height, 240);
        }
    }
    save.CloseFS();
}

}  // namespace
}  // namespace tk9855_video
