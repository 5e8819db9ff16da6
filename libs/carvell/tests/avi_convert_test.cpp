#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "avi_test_reader.h"
#include "common/frame_metadata/frame_metadata.h"
#include "export_stream.h"
#include "imports/yarrik/common_api.h"
#include "platform/win/install_settings.h"
#include "tavelo/core/exp_record_check.h"
#include "testing/exp_clip/exp_clip.h"
#include "testing/exp_writer/wrapped_h264.h"
#include "testing/media/test_media.h"
#include "testing/support/file_size_limit.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_export.h"

namespace carvell {
namespace {

using namespace carvell_test;
namespace fs = std::filesystem;

constexpr uint32_t kStart = 1706702400;  // 2024-01-31 12:00 UTC

std::string CodecName(uint8_t codec) { return std::string("VIDEO\0\0", 7) + char(codec); }

struct Segment {
    test_media::VideoCodec media;
    uint8_t codec;  // 6 H.264, 7 MPEG-4, 8 MJPEG
    int width, height, frames;
};

// A recording of seconds-and-microseconds records: pictures at 29.97 per
// second with 0-3 pad bytes each, and 100 ms of G.711 audio before each
// picture that is due.
exp_writer::CExpTestWriter TimedExport(const std::string& model, uint32_t version,
                                       const std::vector<Segment>& segments) {
    exp_writer::CExpTestWriter w(model, version);
    w.SetKeyFrameExtra(16);
    if (version >= 3) w.SetTimeZone(1, {});
    const auto tone = test_media::Tone(440, 8000, 8000 * 4);
    const auto ulaw = test_media::EncodeAudio("pcm_mulaw", tone, 8000);
    int index = 0, audio = 0;
    for (const Segment& s : segments) {
        const auto video = test_media::EncodeVideo(s.media, s.width, s.height, s.frames, 12);
        for (int i = 0; i < s.frames; ++i, ++index) {
            const int64_t micros = int64_t(index) * 1001000000 / 30000;
            while ((audio + 1) * 100000 <= micros && (audio + 1) * 800 <= int(ulaw.size())) {
                exp_writer::ExpWriterRecord a;
                a.type = 2;
                const int64_t end = int64_t(audio + 1) * 100000;
                a.time = kStart + uint32_t(end / 1000000);
                a.micros = uint32_t(end % 1000000);
                a.codec = CodecName(13);
                a.audioParam2 = 8000;
                a.audioParam1 = 8;
                a.payload.assign(ulaw.begin() + audio * 800, ulaw.begin() + (audio + 1) * 800);
                w.Add(a);
                ++audio;
            }
            exp_writer::ExpWriterRecord v;
            v.type = 1;
            v.frameKind = video.key[size_t(i)] ? 0 : 1;
            v.time = kStart + uint32_t(micros / 1000000);
            v.micros = uint32_t(micros % 1000000);
            v.width = uint32_t(s.width);
            v.height = uint32_t(s.height);
            v.codec = CodecName(s.codec);
            v.payload = video.units[size_t(i)];
            v.codedLength = int64_t(v.payload.size());
            for (int k = 0; k < index % 4; ++k) v.payload.push_back(uint8_t(0xE0 + k));
            w.Add(v);
        }
    }
    return w;
}

exp_writer::CExpTestWriter WrappedExport(const std::string& model, uint32_t version,
                                         const test_media::EncodedVideo& video) {
    exp_writer::CExpTestWriter w(model, version);
    w.SetKeyFrameExtra(16);
    if (version >= 3) w.SetTimeZone(1, {});
    for (size_t i = 0; i < video.units.size(); ++i) {
        exp_writer::ExpWriterRecord v;
        v.type = 1;
        v.frameKind = video.key[i] ? 0 : 1;
        v.counter = uint32_t(i + 1);
        v.width = uint32_t(video.width);
        v.height = uint32_t(video.height);
        v.payload = exp_writer::WrappedH264Picture(video.units[i], v.counter);
        w.Add(v);
    }
    return w;
}

class AviConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        tzset();
        CCommonAPI::SetCheckServerTime(1);
        fs::create_directories(Out());
        ASSERT_EQ(save.OpenFS(), EXPORT_RESULT_OK);
    }
    void TearDown() override { save.CloseFS(); }

    std::string Out() const { return dir / "out"; }
    std::string Stem() const { return dir / "out/20240131/Cam_CH01_D_20240131_1200"; }

    // Runs the stream of an AVI job and returns the finish result.
    int Export(const exp_writer::CExpTestWriter& w, uint32_t format = EXPORT_FORMAT_AVI) {
        return Feed(save, Job("Cam", Out(), format, kStart), CutExport(w));
    }

    testutil::ScopedTz tz{"UTC"};
    testutil::TempFolder dir{"carvell-avi"};
    CEXTSave save;
};

// The raw record a metadata block or frame prefix carries, checked with the
// viewer's record rule.
tavelo::ExpCheckResult CheckRaw(const uint8_t* record, Bytes payload, const uint8_t* tail, size_t tailCount,
                                const uint8_t* trailer, const uint8_t* element, bool key, bool bigEndian) {
    payload.insert(payload.end(), tail, tail + tailCount);
    tavelo::ExpCheckedBytes bytes;
    bytes.stored = record;
    bytes.payload = payload.data();
    bytes.payloadSize = payload.size();
    bytes.trailer = trailer;
    return tavelo::CheckExpRecordBytes(key ? tavelo::ExpCheckElement::Digest : tavelo::ExpCheckElement::CheckWord,
                                       bytes, element, win::Load16(element, bigEndian));
}

// The video samples of a standard-code file: each one's metadata block, the
// frame wrapper a block of its own may carry behind it, and the picture
// behind them. A sample without a block fails the test.
struct VideoSample {
    frame_metadata::FrameMetadata meta;
    Bytes wrapper;
    Bytes picture;
};
void ReadVideoSamples(const std::string& avi, std::vector<VideoSample>* out) {
    std::vector<Chunk> chunks;
    ASSERT_TRUE(ReadChunks(ReadFile(avi), 2044, &chunks));
    for (const Chunk& c : chunks) {
        if ((c.id != "00dc" && c.id != "00db") || c.payload.empty()) continue;
        VideoSample s;
        ASSERT_TRUE(frame_metadata::ParseFrameMetadata(c.payload.data(), c.payload.size(), &s.meta)) << out->size();
        size_t at = s.meta.blockBytes;
        uint8_t wrapper[frame_metadata::kWrapperBytes];
        if (const size_t block =
                frame_metadata::ReadWrapperBlock(c.payload.data() + at, c.payload.size() - at, wrapper)) {
            s.wrapper.assign(wrapper, wrapper + sizeof wrapper);
            at += block;
        }
        s.picture.assign(c.payload.begin() + long(at), c.payload.end());
        out->push_back(std::move(s));
    }
}

// Every video sample opens with a metadata block whose raw record checks
// against the picture behind it.
void ExpectCheckedMetadata(const std::string& avi, bool jpeg, bool bigEndian, size_t frames) {
    std::vector<VideoSample> samples;
    ASSERT_NO_FATAL_FAILURE(ReadVideoSamples(avi, &samples));
    size_t video = 0;
    for (VideoSample& sample : samples) {
        const frame_metadata::FrameMetadata& meta = sample.meta;
        const bool key = meta.type == frame_metadata::kRecordKeyFrameV4;
        ASSERT_TRUE(key || meta.type == frame_metadata::kRecordFrameV4) << std::hex << meta.type;
        Bytes& picture = sample.picture;
        if (jpeg) picture.insert(picture.begin(), {0xFF, 0xD8});
        const uint8_t* r = meta.record.data();
        EXPECT_EQ(CheckRaw(r, picture, r + 65, r[64], r + 68, r + 76, key, bigEndian), tavelo::ExpCheckResult::Passed)
            << "sample " << video;
        ++video;
    }
    EXPECT_EQ(video, frames);
}

void ExpectProbe(const std::string& avi, const char* codec, size_t frames) {
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    int status = 0;
    auto p = Probe(avi, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p.count("error"), 0u) << p["error"];
    EXPECT_EQ(p["streams.stream.0.codec_name"], codec);
    EXPECT_EQ(p["streams.stream.0.nb_read_frames"], std::to_string(frames));
    EXPECT_EQ(p["streams.stream.1.codec_name"], "pcm_s16le");
    EXPECT_EQ(p["streams.stream.1.sample_rate"], "8000");
    EXPECT_EQ(p["streams.stream.1.channels"], "1");
}

struct StandardCase {
    const char* model;
    uint32_t version;
    test_media::VideoCodec media;
    uint8_t codec;
    const char* ffName;
};

class StandardCodes : public AviConvertTest, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardCodes, AviJobLeavesADecodableAviWithCheckedRecordsAndRemovesTheExport) {
    const StandardCase& c = GetParam();
    const int frames = 24;
    ASSERT_EQ(Export(TimedExport(c.model, c.version, {{c.media, c.codec, 352, 240, frames}})), EXPORT_RESULT_FINISHED);
    const std::string avi = Stem() + ".avi";
    EXPECT_TRUE(fs::exists(avi));
    EXPECT_FALSE(fs::exists(Stem() + "_temp.exp"));
    ExpectCheckedMetadata(avi, c.codec == 8, std::string(c.model) == "TK2555", frames);
    ExpectProbe(avi, c.ffName, frames);
}

INSTANTIATE_TEST_SUITE_P(Codecs, StandardCodes,
                         ::testing::Values(StandardCase{"TK2555", 4, test_media::VideoCodec::H264, 6, "h264"},
                                           StandardCase{"TPS4555", 5, test_media::VideoCodec::Mpeg4, 7, "mpeg4"},
                                           StandardCase{"TPM2555", 4, test_media::VideoCodec::Mjpeg, 8, "mjpeg"}),
                         [](const auto& info) { return std::string(info.param.model) + "_" + info.param.ffName; });

TEST_F(AviConvertTest, PrivateCodesCarryTheStoredRecordInEveryPrefix) {
    for (const char* model : {"TK2555", "TPW3555"}) {
        SCOPED_TRACE(model);
        fs::remove_all(Out());
        const int frames = 16;
        const bool bigEndian = std::string(model) == "TK2555";  // heads stay in the file's byte order
        ASSERT_EQ(
            Export(TimedExport(model, 4, {{test_media::VideoCodec::H264, 6, 352, 240, frames}}), EXPORT_FORMAT_AVI_ZR),
            EXPORT_RESULT_FINISHED);
        std::vector<Chunk> chunks;
        ASSERT_TRUE(ReadChunks(ReadFile(Stem() + ".avi"), 2044, &chunks));
        size_t video = 0;
        for (const Chunk& c : chunks) {
            if ((c.id != "00dc" && c.id != "00db") || c.payload.empty()) continue;
            ASSERT_GE(c.payload.size(), 148u);
            EXPECT_EQ(win::LoadLE32(c.payload.data()), 7u);  // stream version
            const uint8_t flags = c.payload[83];
            ASSERT_TRUE(flags & kFrameNextItem);
            const bool key = flags & kFrameKey;
            const uint8_t* head = c.payload.data() + 84;
            const uint32_t length = win::Load32(head + 28, bigEndian);  // as stored
            ASSERT_EQ(c.payload.size(), 148 + length + 8 + (key ? 16 : 2)) << video;
            const uint8_t* data = head + 64;
            EXPECT_EQ(CheckRaw(head, Bytes(data, data + length), nullptr, 0, data + length, data + length + 8, key,
                               bigEndian),
                      tavelo::ExpCheckResult::Passed)
                << "sample " << video;
            ++video;
        }
        EXPECT_EQ(video, size_t(frames));
        if (!HaveFfprobe()) continue;
        int status = 0;
        auto p = Probe(Stem() + ".avi", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(p["streams.stream.0.codec_type"], "video");
    }
}

TEST_F(AviConvertTest, PictureSizeChangeStartsANumberedFile) {
    ASSERT_EQ(Export(TimedExport(
                  "TK2555", 3,
                  {{test_media::VideoCodec::H264, 6, 352, 240, 12}, {test_media::VideoCodec::H264, 6, 704, 480, 12}})),
              EXPORT_RESULT_FINISHED);
    for (const std::string& avi : {Stem() + ".avi", Stem() + " (2).avi"}) {
        SCOPED_TRACE(avi);
        ASSERT_TRUE(fs::exists(avi));
        ExpectProbe(avi, "h264", 12);
    }
    EXPECT_FALSE(fs::exists(Stem() + " (3).avi"));
}

TEST_F(AviConvertTest, DamagedExportIsKeptAndTheFinishFails) {
    auto chunks = CutExport(TimedExport("TPS4555", 4, {{test_media::VideoCodec::H264, 6, 352, 240, 12}}));
    // The last record loses half its bytes.
    Bytes& last = chunks[chunks.size() - 3].payload;
    last.resize(last.size() / 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Feed(save, Job("Cam", Out(), EXPORT_FORMAT_AVI, kStart), chunks), EXPORT_RESULT_WRITE_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Invalid input file\n");
    EXPECT_FALSE(fs::exists(Stem() + "_temp.exp"));
    EXPECT_FALSE(fs::exists(Stem() + ".avi"));
}

TEST_F(AviConvertTest, UnreadableInputsReportTheirStep) {
    const std::string bad = dir / "bad.exp";
    Bytes head(64, 0);
    std::memcpy(head.data() + 8, "XX1234", 6);
    testutil::WriteBytes(bad, head);
    testing::internal::CaptureStdout();
    EXPECT_EQ(save.ConvertToAVI(win::Utf8ToUtf16(bad), win::Utf8ToUtf16(dir / "bad.avi"), 1, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Unable to open input file\n");
    // A count below head word 1, and a count the file cannot hold.
    for (uint32_t words : {0x05000000u, 0x00000000u}) {
        std::memcpy(head.data() + 8, "TK6855\0", 7);
        win::StoreLE32(head.data(), words ? 2 : 1000000);
        win::StoreLE32(head.data() + 4, words ? 3 : 0);
        testutil::WriteBytes(bad, head);
        testing::internal::CaptureStdout();
        EXPECT_EQ(save.ConvertToAVI(win::Utf8ToUtf16(bad), win::Utf8ToUtf16(dir / "bad.avi"), 1, 1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Unable to open input file\n");
    }
    EXPECT_FALSE(fs::exists(dir / "bad.avi"));
}

// Classic frames: a 48-byte block, a descriptor and 2^n sized sub-blocks,
// stored as big-endian words.
Bytes ClassicPicture(uint8_t frameType, uint32_t first, uint32_t second) {
    const uint32_t real = 52 + first + 8;
    const uint32_t secondAt = (real + 3) & ~3u;
    const uint32_t total = secondAt + second + 8;
    Bytes host((total + 7) & ~7u, 0);
    for (size_t i = 0; i < 48; ++i) host[i] = uint8_t(i);
    host[48] = 0;  // NTSC, like the file
    host[49] = 1;  // two sub-blocks
    host[50] = frameType == 2 ? 3 : frameType;
    win::StoreLE32(host.data() + 52, first);
    win::StoreLE32(host.data() + secondAt, second);
    for (size_t i = 0; i + 4 <= host.size(); i += 4) std::reverse(host.begin() + long(i), host.begin() + long(i) + 4);
    host.resize(total);  // the caller pads to the stored length
    return host;
}

TEST_F(AviConvertTest, ClassicFramesPassTheirChecksAndTheSecondEqualAudioIsDropped) {
    exp_writer::CExpTestWriter w("TK9855", 1);
    w.SetKeyFrameExtra(16);
    uint32_t number = 1;
    auto picture = [&](uint8_t kind, uint32_t a, uint32_t b) {
        exp_writer::ExpWriterRecord v;
        v.type = 1;
        v.frameKind = kind;
        v.counter = number++;
        Bytes p = ClassicPicture(kind, a, b);
        v.codedLength = int64_t(p.size());
        p.resize((p.size() + 7) & ~size_t(7), 0);
        v.payload = p;
        w.Add(v);
    };
    auto sound = [&](uint32_t at) {
        exp_writer::ExpWriterRecord a;
        a.type = 2;
        a.counter = at;
        a.payload.assign(64, 0x77);
        w.Add(a);
    };
    for (int i = 0; i < 10; ++i) {
        picture(i % 5 == 0 ? 0 : 1, 20 + i, 13 + 2 * i);
        if (i % 3 == 2) {
            sound(number - 1);
            sound(number - 1);  // same time: written once
        }
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(Export(w), EXPORT_RESULT_FINISHED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
    ASSERT_TRUE(fs::exists(Stem() + ".avi"));
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    int status = 0;
    auto p = Probe(Stem() + ".avi", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p["streams.stream.0.codec_type"], "video");
}

// The simulated recorder's exports of the prefixed MPEG-4 models pass the
// classic checks at every version and convert whole: a picture for each of
// their picture records, and their sound.
TEST_F(AviConvertTest, PrefixedRecorderExportsConvertWhole) {
    for (const char* model : {"TWNS255", "TK9855", "TK9855F"})
        for (uint32_t version = 0; version <= 5; ++version) {
            SCOPED_TRACE(std::string(model) + " version " + std::to_string(version));
            tk_recorder::TkExport cfg;
            cfg.model = model;
            cfg.version = version;
            cfg.records = 30;
            const std::string exp = dir / "prefixed.exp", avi = dir / "prefixed.avi";
            fs::remove(avi);
            tk_recorder::TkExportMedia camera;
            camera.audioCodec = 2;  // with sound
            testutil::WriteBytes(exp, tk_recorder::BuildExportFile(cfg, camera, 0, kStart, kStart + 60));
            tk_recorder::TkExportRequest asked;
            asked.cameraMask = 1;
            asked.start = kStart;
            asked.end = kStart + 60;
            int end = 0;
            size_t pictures = 0;
            for (const tk_recorder::TkExportChunk& c : tk_recorder::BuildExportStream(cfg, {camera}, asked, &end))
                pictures += c.type == 0 && c.data.size() > 8 && c.data[8] == 1;
            testing::internal::CaptureStdout();
            const int converted = save.ConvertToAVI(win::Utf8ToUtf16(exp), win::Utf8ToUtf16(avi), 1, 0);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
            EXPECT_EQ(converted, 1);
            if (converted != 1 || !HaveFfprobe()) continue;
            int status = 0;
            auto p = Probe(avi, &status);
            EXPECT_EQ(p["streams.stream.0.codec_type"], "video");
            // Frames of the recorder's standard: the numbers between two
            // pictures are empty frames.
            EXPECT_GE(std::stoul(p["streams.stream.0.nb_frames"]), 3 * pictures - 2);
            // The sound decoded to 16-bit samples.
            EXPECT_EQ(p["streams.stream.1.codec_name"], "pcm_s16le");
        }
}

// A classic record that fails its checks ends the conversion with success:
// the frames before it stay in the AVI file.
TEST_F(AviConvertTest, RefusedClassicRecordEndsTheConversionWithWhatWasWritten) {
    Bytes overrun = ClassicPicture(0, 20, 13);
    win::StoreBE32(overrun.data() + 52, 400);           // first sub-block runs past the picture
    const Bytes wrongType = ClassicPicture(1, 20, 13);  // "other frame" on a key frame
    for (const Bytes& refused : {wrongType, overrun}) {
        exp_writer::CExpTestWriter w("TK9855", 1);
        w.SetKeyFrameExtra(16);
        uint32_t number = 1;
        auto add = [&](const Bytes& picture) {
            exp_writer::ExpWriterRecord v;
            v.type = 1;
            v.frameKind = 0;
            v.counter = number++;
            v.codedLength = int64_t(picture.size());
            v.payload = picture;
            v.payload.resize((v.payload.size() + 7) & ~size_t(7), 0);
            w.Add(v);
        };
        add(ClassicPicture(0, 20, 13));
        add(ClassicPicture(0, 24, 17));
        add(refused);
        add(ClassicPicture(0, 20, 13));
        testing::internal::CaptureStdout();
        EXPECT_EQ(Export(w), EXPORT_RESULT_FINISHED);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
        std::vector<Chunk> chunks;
        ASSERT_TRUE(ReadChunks(ReadFile(Stem() + ".avi"), 2044, &chunks));
        size_t pictures = 0;
        for (const Chunk& c : chunks) pictures += (c.id == "00dc" || c.id == "00db") && !c.payload.empty();
        EXPECT_EQ(pictures, 2u);
        EXPECT_FALSE(fs::exists(Stem() + "_temp.exp"));
        fs::remove_all(Out());
    }
}

// A record longer than any buffer fails the pre-scan: the export file stays.
TEST_F(AviConvertTest, OversizedRecordFailsTheJobAndLeavesNoFile) {
    exp_writer::CExpTestWriter w("TK6855", 1);
    w.SetKeyFrameExtra(16);
    exp_writer::ExpWriterRecord v;
    v.type = 1;
    v.counter = 1;
    v.codedLength = 100;
    v.payload = Bytes(kExpRecordLimit, 1);
    w.Add(v);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Export(w), EXPORT_RESULT_WRITE_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Invalid input file\n");
    EXPECT_FALSE(fs::exists(Stem() + "_temp.exp"));
    EXPECT_FALSE(fs::exists(Stem() + ".avi"));
}

// Each sample of a standard-code file holds the encoder's picture, neither
// more nor less, whatever the recorder kept around it, in every version.
TEST_F(AviConvertTest, EverySampleHoldsExactlyThePictureInEveryKindAndVersion) {
    const int frames = 20;
    const auto h264 = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, frames, 12);  // as TimedExport
    for (const char* model : {"TK6855", "TK2555", "TPS4555"}) {
        for (uint32_t version = 0; version <= 5; ++version) {
            SCOPED_TRACE(std::string(model) + " version " + std::to_string(version));
            fs::remove_all(Out());
            const bool wrapped = std::string(model) == "TK6855";
            ASSERT_EQ(
                Export(wrapped ? WrappedExport(model, version, h264)
                               : TimedExport(model, version, {{test_media::VideoCodec::H264, 6, 352, 240, frames}})),
                EXPORT_RESULT_FINISHED);
            const std::string avi = Stem() + ".avi";
            std::vector<VideoSample> samples;
            ASSERT_NO_FATAL_FAILURE(ReadVideoSamples(avi, &samples));
            size_t video = 0;
            for (const VideoSample& sample : samples) {
                ASSERT_LT(video, h264.units.size());
                const Bytes& picture = sample.picture;
                EXPECT_TRUE(picture == h264.units[video])
                    << "sample " << video << ": " << picture.size() << " bytes for " << h264.units[video].size();
                // The wrapped recorders' frame wrapper comes along, but for
                // the older key records, which hold it among their own bytes.
                const bool displaced = version < 4 && sample.meta.type == frame_metadata::kRecordKeyFrameOld;
                Bytes wrapper;
                if (wrapped && !displaced) {
                    const Bytes frame = exp_writer::WrappedH264Picture(h264.units[video], uint32_t(video + 1));
                    wrapper.assign(frame.begin(), frame.begin() + 8);
                }
                EXPECT_EQ(sample.wrapper, wrapper) << "sample " << video;
                ++video;
            }
            EXPECT_EQ(video, size_t(frames));
            if (!HaveFfprobe()) continue;
            int status = 0;
            auto p = Probe(avi, &status);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(p.count("error"), 0u) << p["error"];
            EXPECT_EQ(p["streams.stream.0.nb_read_frames"], std::to_string(frames));
        }
    }
}

// The viewer's demonstration clip converts whole: its key frames carry
// the digest length its info block gives.
TEST_F(AviConvertTest, DemonstrationClipConvertsToADecodableAvi) {
    exp_clip::ClipOptions options;
    options.frames = 30;
    options.codecNumber = 6;
    const std::string exp = dir / "clip.exp", avi = dir / "clip.avi";
    testutil::WriteBytes(exp, exp_clip::MakeClip(options));
    testing::internal::CaptureStdout();
    ASSERT_EQ(save.ConvertToAVI(win::Utf8ToUtf16(exp), win::Utf8ToUtf16(avi), 1, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
    ExpectProbe(avi, "h264", size_t(options.frames));
}

// A conversion whose output cannot be written (here: beyond the process's
// file-size limit, as on a full disk) fails and leaves no AVI file behind,
// whether the limit strikes early or only at the last bytes of the file.
TEST_F(AviConvertTest, OutputThatCannotBeWrittenLeavesNoAvi) {
    exp_clip::ClipOptions options;
    options.frames = 60;
    options.codecNumber = 6;
    const std::string exp = dir / "clip.exp", avi = dir / "clip.avi";
    testutil::WriteBytes(exp, exp_clip::MakeClip(options));
    testing::internal::CaptureStdout();
    ASSERT_EQ(save.ConvertToAVI(win::Utf8ToUtf16(exp), win::Utf8ToUtf16(avi), 1, 1), 1);
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
    const auto whole = fs::file_size(avi);
    fs::remove(avi);
    for (const rlim_t limit : {rlim_t(16 * 1024), rlim_t(whole - 1)}) {
        int converted = -1;
        std::string said;
        {
            testutil::FileSizeLimit limited(limit);
            testing::internal::CaptureStdout();
            converted = save.ConvertToAVI(win::Utf8ToUtf16(exp), win::Utf8ToUtf16(avi), 1, 1);
            said = testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(converted, 0) << limit;
        EXPECT_EQ(said, "Error: Unable to write output file\n") << limit;
        EXPECT_FALSE(fs::exists(avi)) << limit;
    }
}

// Records of neither picture nor sound are left out; the rest converts.
TEST_F(AviConvertTest, RecordsOfOtherTypesAreSkippedWhole) {
    const int frames = 12;
    auto w = TimedExport("TPS4555", 4, {{test_media::VideoCodec::H264, 6, 352, 240, frames}});
    exp_writer::ExpWriterRecord other;
    other.type = 5;
    other.time = kStart;
    other.payload.assign(40, 0xAB);
    w.Add(other);
    w.Add(other);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Export(w), EXPORT_RESULT_FINISHED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
    ExpectProbe(Stem() + ".avi", "h264", frames);
}

// The older frame-counter streams under private codes: the sample opens
// with the prefix version 2 and the frame head.
TEST_F(AviConvertTest, WrappedStreamUnderPrivateCodesOpensWithPrefixVersionTwo) {
    const auto h264 = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 8, 4);
    ASSERT_EQ(Export(WrappedExport("TK6855", 2, h264), EXPORT_FORMAT_AVI_ZR), EXPORT_RESULT_FINISHED);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(ReadChunks(ReadFile(Stem() + ".avi"), 2044, &chunks));
    size_t video = 0;
    for (const Chunk& c : chunks) {
        if ((c.id != "00dc" && c.id != "00db") || c.payload.empty()) continue;
        ASSERT_GE(c.payload.size(), 12u);
        EXPECT_EQ(win::LoadLE32(c.payload.data()), 2u) << video;
        EXPECT_TRUE(c.payload[11] & kFrameMarker);
        ++video;
    }
    EXPECT_EQ(video, h264.units.size());
}
}  // namespace
}  // namespace carvell
