/*
 * Feeds hand-made records to the export writer and checks the AVI files it leaves. A typical test
 * opens a writer on a temporary file, writes records in time order, closes it and reads the bytes
 * back; header totals and chunks are taken from the closed file, while the writer's own counters
 * are read before Close. The expected numbers follow from the record times, as gaps become empty
 * frames or silence up to a limit. Other cases give the writer unusable formats, random records
 * and calls it must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "avi_test_reader.h"
#include "libs/carvell/avi_export_writer.h"
#include "platform/win/last_error.h"

namespace carvell {
namespace {

using namespace carvell_test;

constexpr int64_t kSecond = 10000000;

// Owns the bytes a source frame points at. The payload lies kSourceFrameRoom bytes into storage
// and frame.data points there, so a copied Record still points into the storage of the one it was
// copied from, which must outlive it.
struct Record {
    Bytes storage;
    tagAviSourceFrame frame{};
    Record(uint32_t type, int64_t time, const Bytes& payload, bool key = true)
        : storage(kSourceFrameRoom + payload.size() + 1) {
        if (!payload.empty()) std::memcpy(storage.data() + kSourceFrameRoom, payload.data(), payload.size());
        frame.type = type;
        frame.time = time;
        frame.data = storage.data() + kSourceFrameRoom;
        frame.length = int32_t(payload.size());
        // keyIndicator is inverted, 0 for a key frame, while the top byte of words[1] has its bit
        // set for one; the two are kept in agreement here.
        frame.keyIndicator = key ? 0 : 1;
        frame.words[1] = uint32_t(key ? kFrameKey : 0) << 24;
        frame.exportVersion = 4;
        // Counts the payload without its last 24 bytes: 40 bytes give 16, and anything up to 24
        // gives 0 rather than wrapping round.
        frame.realLength = uint32_t(payload.size() > 24 ? payload.size() - 24 : 0);
    }
};

// Video times of kinds 3-4 (100-ns units) at 30000/1001.
int64_t FrameTime(int64_t i) { return i * 1001 * kSecond / 30000; }

TEST(Timeline, VideoGapsGiveConstantRateFrameCounts) {
    struct Case {
        const char* name;
        int64_t gap;  // added before the 11th frame
        uint32_t chunks;
    };
    // 10 frames, then 10 more after the gap. A gap within 1.5 s is filled
    // with empty frames to each record's time (the last one's target is
    // 19 + 29.97 -> 48, the record itself makes 49); a longer one counts as
    // 1.5 s and starts a new sync base.
    const Case cases[] = {
        {"no gap", 0, 20}, {"1 s", kSecond, 49}, {"2 s", 2 * kSecond, 64}, {"60 s", 60 * kSecond, 64}};
    // Both long gaps end at 64, the 20 records and 44 empty frames, since 1.5 s at 30000/1001
    // holds 44 whole frame times (44.955).
    for (const auto& c : cases) {
        const auto path = TempFile("gap.avi");
        CAviExportWriter writer;
        ASSERT_EQ(writer.Open(path, 3, 7, 352, 240, nullptr), 1);
        for (int i = 0; i < 20; ++i) {
            Record r(1, FrameTime(i) + (i >= 10 ? c.gap : 0), Bytes(40, uint8_t(i)), i % 5 == 0);
            ASSERT_EQ(writer.WriteFrame(r.frame), 1) << c.name << " " << i;
        }
        EXPECT_EQ(writer.VideoChunks(), c.chunks) << c.name;
        ASSERT_EQ(writer.Close(), 1);
        const Bytes f = ReadFile(path);
        EXPECT_EQ(U32(f, 48), c.chunks) << c.name;  // total frames
        std::filesystem::remove(path);
    }
}

TEST(Timeline, FramesBeforeTheFirstKeyFrameAreDropped) {
    const auto path = TempFile("key.avi");
    CAviExportWriter writer;
    ASSERT_EQ(writer.Open(path, 4, 8, 352, 240, nullptr), 1);
    for (int i = 0; i < 6; ++i) {
        Bytes jpeg(40, 0x11);
        jpeg[0] = 0xFF;
        jpeg[1] = 0xD8;
        Record r(1, FrameTime(i), jpeg, i == 3);
        // Dropping is no error: the three records before the key frame at 3 also answer 1, and
        // only 3, 4 and 5 become chunks.
        ASSERT_EQ(writer.WriteFrame(r.frame), 1);
    }
    EXPECT_EQ(writer.VideoChunks(), 3u);
    writer.Close();
    std::filesystem::remove(path);
}

TEST(Timeline, AudioGapsAreFilledWithSilence) {
    struct Case {
        const char* name;
        int64_t holeStart, holeEnd;  // records (0.1 s each) left out
        // Bytes of decoded sound: each G.711 byte becomes a 16-bit sample, so 50 records of 800
        // bytes give 80000.
        uint64_t staged;
    };
    // G.711 records of 800 bytes (0.1 s) from 0 to 5 s. A hole within 1.5 s
    // is silence of its length; a longer one counts 1.5 s: 1 s of sound,
    // 1.5 s of silence, then 1.5 s of sound.
    const Case cases[] = {{"none", 0, 0, 80000}, {"1 s", 10, 20, 80000}, {"2.5 s", 10, 35, 16000 + 24000 + 24000}};
    for (const auto& c : cases) {
        const auto path = TempFile("audio.avi");
        CAviExportWriter writer;
        ASSERT_EQ(writer.Open(path, 3, 7, 352, 240, nullptr), 1);
        for (int k = 0; k < 50; ++k) {
            if (k >= c.holeStart && k < c.holeEnd) continue;
            // The time marks the end of a record, so record 0, covering 0 to 0.1 s, carries 0.1 s.
            Record r(2, (k + 1) * kSecond / 10, Bytes(800, 0xFF));
            r.frame.codec = AudioFormatWord(8000, 8, 13);
            ASSERT_EQ(writer.WriteFrame(r.frame), 1) << c.name;
        }
        EXPECT_EQ(writer.StagedTotal(), c.staged) << c.name;
        writer.Close();
        std::filesystem::remove(path);
    }
}

TEST(Timeline, ExportWithoutAudioHasOneSilentChunk) {
    const auto path = TempFile("silent.avi");
    CAviExportWriter writer;
    ASSERT_EQ(writer.Open(path, 3, 7, 352, 240, nullptr), 1);
    Record r(1, 0, Bytes(40, 1));
    ASSERT_EQ(writer.WriteFrame(r.frame), 1);
    ASSERT_EQ(writer.Close(), 1);
    const Bytes f = ReadFile(path);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(ReadChunks(f, 2044, &chunks));
    ASSERT_EQ(chunks.size(), 2u);
    // The silent chunk follows the picture's, belongs to stream 01 and holds 256 zero bytes; with
    // no audio record written it is the only sound in the file.
    EXPECT_EQ(chunks[1].id, "01wb");
    EXPECT_EQ(chunks[1].payload, Bytes(256, 0));
    EXPECT_EQ(U32(f, 264), 1u);
    std::filesystem::remove(path);
}

TEST(Timeline, TwelveKilohertzCarriesLeftoverSamples) {
    const auto path = TempFile("12k.avi");
    CAviExportWriter writer;
    ASSERT_EQ(writer.Open(path, 3, 7, 352, 240, nullptr), 1);
    // Four records of five 16-bit samples: 20 samples in, six whole groups of
    // three -> 12 samples out (two samples stay carried).
    int64_t t = 0;
    for (int k = 0; k < 4; ++k) {
        Bytes pcm;
        for (int s = 0; s < 5; ++s) {
            const int16_t v = int16_t(300 * (5 * k + s));
            pcm.push_back(uint8_t(v));
            pcm.push_back(uint8_t(v >> 8));
        }
        // Five samples at 12000 Hz last 5/12000 s, the same as 10/24000, or 4166 units, so the
        // records join without a gap.
        t += 10 * kSecond / 24000;
        Record r(2, t, pcm);
        r.frame.codec = AudioFormatWord(12000, 16, 9);
        ASSERT_EQ(writer.WriteFrame(r.frame), 1);
    }
    EXPECT_EQ(writer.StagedTotal(), 24u);
    ASSERT_EQ(writer.Close(), 1);
    const Bytes f = ReadFile(path);
    std::vector<Chunk> chunks;
    ASSERT_TRUE(ReadChunks(f, 2044, &chunks));
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].payload.size(), 24u);
    // a, (c + 2b) x 85 / 256 of the first group (0, 300, 600).
    EXPECT_EQ(int16_t(win::LoadLE16(chunks[0].payload.data())), 0);
    EXPECT_EQ(int16_t(win::LoadLE16(chunks[0].payload.data() + 2)), (600 + 600) * 85 / 256);
    // The fourth group spans records 1 and 2: samples 9, 10, 11.
    EXPECT_EQ(int16_t(win::LoadLE16(chunks[0].payload.data() + 12)), 2700);
    std::filesystem::remove(path);
}

TEST(Timeline, AudioFormatsTheWriterCannotDecodeFail) {
    const uint32_t formats[] = {AudioFormatWord(8000, 8, 15), AudioFormatWord(8000, 6, 12),
                                AudioFormatWord(11025, 8, 13), AudioFormatWord(0, 8, 13)};
    for (uint32_t format : formats) {
        const auto path = TempFile("codec.avi");
        CAviExportWriter writer;
        ASSERT_EQ(writer.Open(path, 4, 7, 352, 240, nullptr), 1);
        Record r(2, kSecond, Bytes(100, 0x55));
        r.frame.codec = format;
        EXPECT_EQ(writer.WriteFrame(r.frame), 0) << std::hex << format;
        EXPECT_EQ(win::GetLastError(), kWriterErrorCodec) << std::hex << format;
        writer.Close();
        std::filesystem::remove(path);
    }
}

TEST(Timeline, FrameNumberTimelineOfTheFirstGeneration) {
    struct Case {
        const char* name;
        // Here a record's time is a plain frame number. In 1, 2, 2, 4 the second 2 takes the place
        // of the missing 3, so 4 follows without an empty frame.
        std::vector<int64_t> numbers;
        uint32_t chunks;
    };
    const Case cases[] = {
        {"consecutive", {1, 2, 3, 4, 5}, 5},
        {"small gap filled", {1, 2, 5, 6}, 6},
        {"repeat absorbs a missing number", {1, 2, 2, 4}, 4},
        // 1..5, 8 (two empty frames), then 50: a gap over 30 frames fills
        // 30 empty frames and starts again at 50.
        {"large gap", {1, 2, 3, 4, 5, 8, 50}, 5 + 2 + 1 + 30 + 1},
    };
    for (const auto& c : cases) {
        const auto path = TempFile("counted.avi");
        CAviExportWriter writer;
        ASSERT_EQ(writer.OpenClassic(path, 1, 0, nullptr), 1);
        for (int64_t n : c.numbers) {
            Record r(1, n, Bytes(20, 3));
            ASSERT_EQ(writer.WriteFrame(r.frame), 1) << c.name;
        }
        EXPECT_EQ(writer.VideoChunks(), c.chunks) << c.name;
        writer.Close();
        const Bytes f = ReadFile(path);
        EXPECT_EQ(Tag(f, 112), "TKV1");
        std::vector<Chunk> chunks;
        ASSERT_TRUE(ReadChunks(f, 2044, &chunks));
        // Every written frame carries the u32 2 prefix and the marker bit.
        EXPECT_EQ(U32(chunks[0].payload, 0), 2u) << c.name;
        // The flags sit in the top byte of words[1], the eighth byte of the two little-endian
        // words, so behind the four-byte prefix they are at 4 + 7 = 11.
        EXPECT_EQ(chunks[0].payload[11] & kFrameMarker, kFrameMarker) << c.name;
        std::filesystem::remove(path);
    }
}

TEST(Timeline, TkvPrefixOfLaterGenerations) {
    const auto path = TempFile("tkv4.avi");
    CAviExportWriter writer;
    tagAviCameraInfo camera{};
    camera.size = 56;
    camera.ipCamera = 9;
    std::strcpy(camera.title, "Lobby");
    ASSERT_EQ(writer.Open(path, 4, -1, 704, 480, &camera), 1);
    Record r(1, 0, Bytes(50, 0x42));
    r.frame.codec = 6;
    r.frame.realLength = 48;
    for (int k = 0; k < 64; ++k) r.frame.recordHead[k] = uint8_t(k);
    ASSERT_EQ(writer.WriteFrame(r.frame), 1);
    writer.Close();
    const Bytes f = ReadFile(path);
    EXPECT_EQ(Tag(f, 112), "TKV4");
    std::vector<Chunk> chunks;
    ASSERT_TRUE(ReadChunks(f, 2044, &chunks));
    const Bytes& p = chunks[0].payload;
    ASSERT_EQ(p.size(), 76u + 8u + 64u + 50u);
    EXPECT_EQ(U32(p, 0), 7u);
    EXPECT_EQ(U32(p, 4), 6u);
    EXPECT_EQ(U32(p, 8), 48u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 40)), "Lobby");
    EXPECT_EQ(U32(p, 72), 9u);
    // The record sets kFrameKey alone; the writer adds the other three bits. The flag byte is byte
    // 7 of the two words behind the 76-byte prefix.
    EXPECT_EQ(p[76 + 7], kFrameKey | kFrameMarker | kFrameServerTime | kFrameNextItem);
    // recordHead[k] holds k, so a 5 here places the 64-byte head straight after the 8 bytes of
    // words, with the payload following it.
    EXPECT_EQ(p[76 + 8 + 5], 5);
    EXPECT_EQ(p[76 + 8 + 64], 0x42);
    std::filesystem::remove(path);
}

// Random records of every kind and codec: the writer refuses or writes
// them, never reads or writes outside the records, and the file stays valid.
TEST(Timeline, RandomRecordsNeverBreakTheFile) {
    std::mt19937 rng(1234);
    const int kinds[] = {1, 2, 3, 4};
    const int codecs[] = {-1, 6, 7, 8};
    for (int kind : kinds) {
        for (int codec : codecs) {
            const auto path = TempFile("random.avi");
            CAviExportWriter writer;
            ASSERT_EQ(
                kind == 1 ? writer.OpenClassic(path, 1, 1, nullptr) : writer.Open(path, kind, codec, 704, 576, nullptr),
                1);
            int64_t t = 0;
            for (int i = 0; i < 300; ++i) {
                Bytes payload(rng() % 64, 0);
                // At least a quarter of the bytes on average are zero, so that runs of zeros, as
                // start codes contain, turn up often even in short payloads.
                for (auto& b : payload) b = uint8_t(rng() % 4 == 0 ? 0 : rng());
                Record r(rng() % 3 == 0 ? 2 : 1, t, payload, rng() % 2);
                // The steps reach past both gap limits: up to 39 frame numbers where a gap over 30
                // starts again, and just under 3 s where the limit is 1.5 s.
                t += int64_t(rng() % (kind == 1 ? 40 : 3 * kSecond));
                r.frame.words[1] = rng();
                r.frame.exportVersion = rng() % 6;
                // Payloads have at most 63 bytes, so a realLength up to 79 and the audioLength
                // below, up to 1999, can claim more than the record holds.
                r.frame.realLength = rng() % 80;
                r.frame.codec = r.frame.type == 2 ? AudioFormatWord(rng() % 2 ? 8000 : 12000, rng() % 9, rng() % 16)
                                                  : uint32_t(codec);
                r.frame.audioLength = int32_t(rng() % 2000);
                r.frame.audioTime = t + int64_t(rng() % kSecond);
                r.frame.audioFormat = AudioFormatWord(16000, 16, 9);
                writer.WriteFrame(r.frame);
            }
            ASSERT_EQ(writer.Close(), 1);
            const Bytes f = ReadFile(path);
            // The RIFF size field leaves out the eight bytes of its own tag and length.
            EXPECT_EQ(U32(f, 4), f.size() - 8) << kind << " " << codec;
            std::vector<Chunk> chunks;
            EXPECT_TRUE(ReadChunks(f, 2044, &chunks)) << kind << " " << codec;
            std::filesystem::remove(path);
        }
    }
}

TEST(Timeline, BadCallsAreRefused) {
    CAviExportWriter writer;
    Record r(1, 0, Bytes(30, 1));
    EXPECT_EQ(writer.WriteFrame(r.frame), 0);  // not open
    const auto path = TempFile("badcall.avi");
    EXPECT_EQ(writer.Open("/nonexistent-dir/x.avi", 3, 6, 352, 240, nullptr), 0);
    EXPECT_EQ(win::GetLastError(), kWriterErrorWrite);
    // The same writer opens here after a failed Open, so a refusal must leave it closed.
    ASSERT_EQ(writer.Open(path, 3, 8, 352, 240, nullptr), 1);
    Record bad = r;
    bad.frame.length = -5;
    EXPECT_EQ(writer.WriteFrame(bad.frame), 0);
    bad = Record(7, 0, Bytes(30, 1));
    EXPECT_EQ(writer.WriteFrame(bad.frame), 0);
    // A key frame too short for its 24 trailing bytes cannot carry its block.
    Record shortKey(1, 0, Bytes(10, 1));
    EXPECT_EQ(writer.WriteFrame(shortKey.frame), 0);
    EXPECT_EQ(win::GetLastError(), kWriterErrorWrite);
    // Refused records must not spoil the export: Close still answers 1 after three of them.
    ASSERT_EQ(writer.Close(), 1);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace carvell
