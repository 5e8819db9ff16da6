/*
 * Exports generated video and audio through CAviExportWriter and reads the file back, once for
 * each of three codecs. Source frames are built in memory with a trailer behind each picture, and
 * the metadata record expected from each video frame is assembled by hand before that frame is
 * written. After Close the chunks are parsed, and the video ones are matched in writing order
 * against those records and pictures. ffprobe, where installed, then checks streams, frame counts
 * and duration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "avi_test_reader.h"
#include "common/frame_metadata/frame_metadata.h"
#include "libs/carvell/avi_export_writer.h"
#include "platform/win/last_error.h"
#include "testing/media/test_media.h"

namespace carvell {
namespace {

using namespace carvell_test;

// Stream times count 100 ns ticks, ten million to the second.
constexpr int64_t kSecond = 10000000;

// A source record with the writable room the writer expects before its data.
struct Source {
    Bytes storage;
    tagAviSourceFrame frame{};

    Source(uint32_t type, const Bytes& payload) : storage(kSourceFrameRoom + payload.size() + 1) {
        std::memcpy(storage.data() + kSourceFrameRoom, payload.data(), payload.size());
        frame.type = type;
        // This points into storage, so the Source must outlive the write, and a copied Source
        // would still point at the original's bytes.
        frame.data = storage.data() + kSourceFrameRoom;
        frame.length = int32_t(payload.size());
        frame.keyIndicator = 1;
    }
};

Source Video(const Bytes& payload, int64_t time, bool key, uint32_t version = 4) {
    Source s(1, payload);
    s.frame.time = time;
    // The indicator is inverted: 0 marks a key frame, 1 any other.
    s.frame.keyIndicator = key ? 0 : 1;
    s.frame.words[0] = 1700000000 + uint32_t(time / kSecond);
    s.frame.words[1] = uint32_t(key ? kFrameKey : 0) << 24 | 0x0203;
    s.frame.exportVersion = version;
    return s;
}

Source Audio(const Bytes& payload, int64_t time, uint32_t format) {
    Source s(2, payload);
    s.frame.time = time;
    s.frame.codec = format;
    return s;
}

// Multiplying before dividing keeps rounding from building up at 30000/1001 frames a second: frame
// 1 is at 333666 and frame 30 at exactly 10010000.
int64_t FrameTime(int64_t i) { return i * 1001 * kSecond / 30000; }

// ffName serves three purposes: temp file name, test name suffix and the codec name ffprobe must
// report.
struct CodecCase {
    test_media::VideoCodec media;
    int codec;
    const char* ffName;
    frame_metadata::Container container;
};

class ExportFixture : public ::testing::TestWithParam<CodecCase> {};

// Writes a kind-3, version-4 export of generated video with G.711 audio and
// checks the file with ffprobe and by reading every metadata block back.
TEST_P(ExportFixture, GeneratedStreamWithAudioReadsBack) {
    const CodecCase& c = GetParam();
    const int frames = 36;
    const auto video = test_media::EncodeVideo(c.media, 352, 240, frames, 12);
    const auto tone = test_media::Tone(440, 8000, 8000 * 2);
    const auto ulaw = test_media::EncodeAudio("pcm_mulaw", tone, 8000);
    const uint32_t format = AudioFormatWord(8000, 8, 13);
    const auto path = TempFile(std::string("gen_") + c.ffName + ".avi");

    tagAviCameraInfo camera{};
    camera.size = 56;
    camera.ipCamera = 7;
    std::strcpy(camera.title, "Gate 4");
    uint8_t tz[28];
    // Distinct bytes make a shifted or shortened copy show up. The record is set before the first
    // frame because key frame records are expected to hold it.
    for (int i = 0; i < 28; ++i) tz[i] = uint8_t(i + 1);
    CAviExportWriter writer;
    ASSERT_EQ(writer.Open(path, 3, c.codec, 352, 240, &camera), 1);
    writer.SetTimeZoneRecord(tz);
    writer.SetServerTimeFlag(1);

    struct Expected {
        Bytes record;
        Bytes picture;
    };
    std::vector<Expected> expected;
    int audioNext = 0;
    for (int i = 0; i < frames; ++i) {
        const int64_t t = FrameTime(i);
        // Audio goes in tenths of a second, 800 mu-law bytes each, ahead of the first frame at or
        // after its time. Chunk one, at 1000000, precedes frame 3, at 1001000.
        while ((audioNext + 1) * kSecond / 10 <= t) {
            Source a = Audio(Bytes(ulaw.begin() + audioNext * 800, ulaw.begin() + (audioNext + 1) * 800),
                             (audioNext + 1) * kSecond / 10, format);
            ASSERT_EQ(writer.WriteFrame(a.frame), 1) << win::GetLastError();
            ++audioNext;
        }
        const bool key = video.key[size_t(i)];
        const Bytes& unit = video.units[size_t(i)];
        // The pad runs through 0 to 3, so all the pad sizes the record has room for are met.
        const int pad = i % 4;
        const int trailer = key ? 24 : 10;
        Bytes payload = unit;
        for (int k = 0; k < pad + trailer; ++k) payload.push_back(uint8_t(0xA0 + k));
        Source v = Video(payload, t, key);
        // realLength ends the picture, which is how the pad and trailer behind it can be told
        // apart from coded data.
        v.frame.realLength = uint32_t(unit.size());
        v.frame.codec = uint32_t(c.codec);
        // Names the next audio chunk still to be written, not the last one.
        v.frame.audioTime = (audioNext + 1) * kSecond / 10;
        v.frame.audioLength = 800;
        v.frame.audioFormat = format;
        // Starting from i gives neighbouring frames different heads, so a record attached to the
        // wrong frame fails.
        for (int k = 0; k < 64; ++k) v.frame.recordHead[k] = uint8_t(i + k);

        Bytes rec(key ? 164 : 88, 0);
        std::memcpy(rec.data(), v.frame.recordHead, 64);
        // The pad count is followed by three bytes for the pad itself; unused ones stay zero. With
        // a pad of 1, 0xA0 lands at 65 and the trailer starts at 68 with 0xA1.
        rec[64] = uint8_t(pad);
        const uint8_t* tail = payload.data() + unit.size();
        std::memcpy(rec.data() + 65, tail, size_t(pad));
        std::memcpy(rec.data() + 68, tail + pad, 8);
        std::memcpy(rec.data() + 76, tail + pad + 8, key ? 16 : 2);
        const uint8_t flags = uint8_t(v.frame.words[1] >> 24);
        if (key) {
            win::StoreLE16(rec.data() + 92, 3);
            win::StoreLE16(rec.data() + 94, 7);
            win::StoreLE32(rec.data() + 96, v.frame.words[0]);
            // Key records gain the 0x14 bits in the flag byte and keep the low 24 bits; other
            // records carry the word unchanged.
            win::StoreLE32(rec.data() + 100, (v.frame.words[1] & 0xFFFFFF) | uint32_t(flags | 0x14) << 24);
            std::memcpy(rec.data() + 104, camera.title, 32);
            std::memcpy(rec.data() + 136, tz, 28);
        } else {
            win::StoreLE16(rec.data() + 78, 3);
            win::StoreLE32(rec.data() + 80, v.frame.words[0]);
            win::StoreLE32(rec.data() + 84, v.frame.words[1]);
        }
        expected.push_back({rec, unit});
        ASSERT_EQ(writer.WriteFrame(v.frame), 1) << i << " error " << win::GetLastError();
    }
    ASSERT_EQ(writer.Close(), 1);

    const Bytes file = ReadFile(path);
    std::vector<Chunk> chunks;
    // 2044 is where the movi tag sits in a file with audio, four bytes before the end of the
    // 2048-byte header.
    ASSERT_TRUE(ReadChunks(file, 2044, &chunks));
    size_t v = 0;
    for (const auto& chunk : chunks) {
        if (chunk.id == "01wb") continue;
        ASSERT_LT(v, expected.size());
        frame_metadata::FrameMetadata meta;
        ASSERT_TRUE(frame_metadata::ParseFrameMetadata(chunk.payload.data(), chunk.payload.size(), &meta)) << v;
        EXPECT_EQ(meta.container, c.container);
        EXPECT_EQ(meta.record, expected[v].record) << v;
        Bytes rest(chunk.payload.begin() + long(meta.blockBytes), chunk.payload.end());
        Bytes picture = expected[v].picture;
        if (c.container == frame_metadata::Container::Jpeg) {
            // In a JPEG the block follows the two-byte start marker and blockBytes covers both, so
            // the marker is dropped from the expected picture too.
            picture.erase(picture.begin(), picture.begin() + 2);
            EXPECT_EQ(chunk.payload[0], 0xFF);
            EXPECT_EQ(chunk.payload[1], 0xD8);
        }
        EXPECT_EQ(rest, picture) << v;
        ++v;
    }
    EXPECT_EQ(v, size_t(frames));

    // The skip comes after the read-back, so those checks run even without ffprobe.
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    int status = 0;
    auto p = Probe(path, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p.count("error"), 0u) << p["error"];
    EXPECT_EQ(p["streams.stream.0.codec_type"], "video");
    EXPECT_EQ(p["streams.stream.0.codec_name"], c.ffName);
    EXPECT_EQ(p["streams.stream.0.nb_frames"], std::to_string(frames));
    EXPECT_EQ(p["streams.stream.0.nb_read_frames"], std::to_string(frames));
    // 36 frames last 1.2012 seconds.
    EXPECT_NEAR(std::stod(p["streams.stream.0.duration"]), frames * 1001.0 / 30000, 1e-3);
    EXPECT_EQ(p["streams.stream.1.codec_type"], "audio");
    // The audio went in as mu-law, so this shows the writer expanded it to 16-bit samples.
    EXPECT_EQ(p["streams.stream.1.codec_name"], "pcm_s16le");
    EXPECT_EQ(p.count("streams.stream.2.codec_type"), 0u);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, ExportFixture,
    ::testing::Values(CodecCase{test_media::VideoCodec::H264, 6, "h264", frame_metadata::Container::H264},
                      CodecCase{test_media::VideoCodec::Mpeg4, 7, "mpeg4", frame_metadata::Container::Mpeg4},
                      CodecCase{test_media::VideoCodec::Mjpeg, 8, "mjpeg", frame_metadata::Container::Jpeg}),
    [](const auto& info) { return std::string(info.param.ffName); });

}  // namespace
}  // namespace carvell
