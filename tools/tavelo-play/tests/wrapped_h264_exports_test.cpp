// Exports of the recorders that wrap their H.264 pictures (TK6855, TK6857F,
// QM7855), of every export version, converted by the export library to the
// standard-code AVI form and to the private TKV2 form: every picture plays
// in the viewer's player with checks on and off, through decodebin and the
// project's decoder by name, and in ffprobe; a picture altered after the
// conversion stops the checked play with the watermark message at its
// sample.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "filters/common/test_support/gst_play.h"
#include "libs/carvell/ext_save.h"
#include "libs/carvell/tests/avi_test_reader.h"
#include "platform/win/text_codec.h"
#include "testing/gst/gst_test_env.h"
#include "testing/support/temp_folder.h"
#include "tools/tavelo-play/tests/play_run.h"
#include "tools/tk-recorder/tk_export.h"

namespace {

constexpr uint32_t kMoviAt = 2044;  // the writer's fixed header size, where "movi" begins
constexpr int64_t kStart = 1706702400;

using tavelo_play_test::Play;
using tavelo_play_test::PlayRun;

// The video samples of the file that hold a picture, by sample index.
struct Pictures {
    std::vector<uint32_t> sample;      // index among the video samples
    std::vector<uint32_t> fileOffset;  // of the chunk's payload
    std::vector<uint32_t> size;
    std::vector<bool> key;
};

Pictures PicturesOf(const carvell_test::Bytes& file) {
    Pictures p;
    std::vector<carvell_test::Chunk> chunks;
    if (!carvell_test::ReadChunks(file, kMoviAt, &chunks)) return p;
    uint32_t index = 0;
    for (const auto& chunk : chunks) {
        if (chunk.id.rfind("00d", 0) != 0) continue;
        if (!chunk.payload.empty()) {
            p.sample.push_back(index);
            p.fileOffset.push_back(kMoviAt + chunk.offset + 8);
            p.size.push_back(uint32_t(chunk.payload.size()));
            p.key.push_back((chunk.flags & 0x10) != 0);
        }
        ++index;
    }
    return p;
}

using Case = std::tuple<const char*, uint32_t>;  // model, export version

// The rows of the pictures both forms show alike: the on-screen texts of
// the two decoders differ at the top and the bottom.
constexpr int kWidth = 352, kHeight = 240, kFirstRow = 24, kLastRow = 212;

class WrappedH264Exports : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so", "libgstplayback.so",
                           "libgsttypefindfunctions.so", "libgstvideoconvertscale.so"});
    }

    void SetUp() override {
        const auto [model, version] = GetParam();
        tk_recorder::TkExport cfg;
        cfg.model = model;
        cfg.version = version;
        cfg.records = 36;  // about two seconds, pictures and sound
        tk_recorder::TkExportMedia camera;
        camera.audioCodec = 4;
        testutil::WriteBytes(exp, tk_recorder::BuildExportFile(cfg, camera, 0, kStart, kStart + 60));
    }

    // The export converted to one AVI form.
    void Convert(bool standard) {
        carvell::CEXTSave save;
        testing::internal::CaptureStdout();
        const int converted = save.ConvertToAVI(win::Utf8ToUtf16(exp), win::Utf8ToUtf16(avi), 1, standard ? 1 : 0);
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_EQ(converted, 1) << said;
    }

    std::string Quoted() const { return "'" + avi + "'"; }

    // Plays the file in every player; the pictures the project's decoder
    // gave by name come back.
    void PlayEverywhere(bool standard, const Pictures& pictures, std::vector<std::vector<uint8_t>>* decoded);
    // Alters one picture's coded data; the checked play stops there.
    void AlterOnePicture(carvell_test::Bytes file, const Pictures& pictures);

    testutil::TempFolder folder{"wrapped-h264"};
    const std::string exp = folder / "export.exp";
    const std::string avi = folder / "export.avi";
};

void WrappedH264Exports::PlayEverywhere(bool standard, const Pictures& pictures,
                                        std::vector<std::vector<uint8_t>>* decoded) {
    const std::string shown = "shown " + std::to_string(pictures.sample.size()) + "\n";
    // The viewer's player, checks off and on.
    for (const char* checks : {"", "--checks "}) {
        const PlayRun run = Play(checks + Quoted());
        EXPECT_EQ(run.status, 0) << checks << run.out;
        EXPECT_NE(run.out.find(shown), std::string::npos) << checks << "expected " << shown << run.out;
    }

    // The plug-ins: what decodebin picks, and the project's decoder by name.
    const std::string source = "filesrc location=\"" + avi + "\" ! ";
    const std::string decoder = standard ? "zrsecurityvideodec" : "tk68xxvideodec";
    const std::string sink = "appsink name=sink sync=false caps=video/x-raw,format=I420";
    const std::string byName = source + "avidemux name=d d.video_0 ! queue ! " + decoder + " ! " + sink +
                               " d.audio_0 ! queue ! fakesink sync=false";
    const std::string automatic = source + "decodebin name=d d. ! video/x-raw ! queue ! videoconvert ! " + sink +
                                  " d. ! audio/x-raw ! queue ! fakesink sync=false";
    for (const std::string& pipeline : {automatic, byName}) {
        auto played = zr_filters_test::PlayToAppSink(pipeline);
        EXPECT_EQ(played.error, "") << pipeline;
        EXPECT_EQ(played.buffers.size(), pictures.sample.size()) << pipeline;
        EXPECT_EQ(played.width, kWidth) << pipeline;
        EXPECT_EQ(played.height, kHeight) << pipeline;
        if (pipeline == byName) *decoded = std::move(played.buffers);
    }

    // ffprobe reads (and, for the standard codes, decodes) every picture.
    int status = 0;
    const std::string probed =
        carvell_test::RunFfprobe("-count_frames -show_entries stream=codec_type,nb_read_frames -of flat", avi, &status);
    EXPECT_EQ(status, 0) << probed;
    EXPECT_EQ(probed.find("rror"), std::string::npos) << probed;
    if (standard) {
        EXPECT_NE(probed.find("streams.stream.0.nb_read_frames=\"" + std::to_string(pictures.sample.size()) + "\""),
                  std::string::npos)
            << probed;
    }
}

void WrappedH264Exports::AlterOnePicture(carvell_test::Bytes file, const Pictures& pictures) {
    // Versions before 2 check key frames only: the second key frame; later
    // versions check every picture: the first after the first key frame.
    const uint32_t version = std::get<1>(GetParam());
    size_t altered = 0;
    for (size_t i = 1; i < pictures.sample.size() && altered == 0; ++i)
        if (version >= 2 || pictures.key[i]) altered = i;
    ASSERT_GT(altered, 0u);
    ASSERT_GT(pictures.size[altered], 120u);
    file[pictures.fileOffset[altered] + pictures.size[altered] - 110] ^= 0x20;
    testutil::WriteBytes(avi, file);
    const PlayRun checked = Play("--checks " + Quoted());
    EXPECT_EQ(checked.status, 1) << checked.out;
    EXPECT_NE(checked.out.find("message MESSAGE/WATERMARK action 3 at " + std::to_string(pictures.sample[altered])),
              std::string::npos)
        << "picture " << altered << " sample " << pictures.sample[altered] << "\n"
        << checked.out;
    EXPECT_NE(checked.out.find("shown " + std::to_string(altered) + "\n"), std::string::npos) << checked.out;
    EXPECT_EQ(Play(Quoted()).status, 0);
}

TEST_P(WrappedH264Exports, EveryPicturePlaysInEveryPlayerAndAnAlteredOneIsCaught) {
    std::vector<std::vector<uint8_t>> pictures[2];
    for (const bool standard : {true, false}) {
        SCOPED_TRACE(standard ? "standard codes" : "TKV2");
        ASSERT_NO_FATAL_FAILURE(Convert(standard));
        const carvell_test::Bytes file = carvell_test::ReadFile(avi);
        const Pictures found = PicturesOf(file);
        ASSERT_GE(found.sample.size(), 15u);
        PlayEverywhere(standard, found, &pictures[standard]);
        AlterOnePicture(file, found);
    }
    // Both forms decode to the same pictures.
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        ASSERT_GE(pictures[0][i].size(), size_t(kWidth * kHeight));
        ASSERT_GE(pictures[1][i].size(), size_t(kWidth * kHeight));
        size_t differing = 0;
        for (size_t at = size_t(kWidth) * kFirstRow; at < size_t(kWidth) * kLastRow; ++at)
            differing += pictures[0][i][at] != pictures[1][i][at];
        EXPECT_EQ(differing, 0u) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, WrappedH264Exports,
                         ::testing::Combine(::testing::Values("TK6855", "TK6857F", "QM7855"), ::testing::Range(0u, 6u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_v" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
