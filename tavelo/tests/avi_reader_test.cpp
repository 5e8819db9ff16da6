/*
 * Opens small AVI files built by the fixture and checks what the reader reports of them: refusals
 * with their error codes, stream parameters, and the size, audio span and waiting time of each
 * sample. Every test builds a file in memory, writes it to a temporary folder, opens it with the
 * one reader of the test object and then steps through it with Next. The position moves on with
 * each read, so the order of the reads in a test matters. Several tests open a second file in the
 * same reader to show that nothing of the first one remains.
 */
#include "tavelo/core/avi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/win/last_error.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/support/temp_folder.h"

namespace tavelo {
namespace {

using avi_fixture::Bytes;
using avi_fixture::CAviFixture;
using avi_fixture::FourCC;

// Video at 25 pictures a second (40 ms) and 16-bit PCM; each picture
// carries 640 bytes (20 ms) of audio beside it.
CAviFixture PcmFile(const char (&handler)[5] = "TKV3", int pictures = 6) {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC(handler), 352, 288, 1, 25));
    f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
    for (int i = 0; i < pictures; ++i) {
        f.AddChunk(0, Bytes(100, uint8_t(i)));
        Bytes audio(640);
        // The value is the byte's running position in the whole audio stream modulo 256. Picture 1
        // starts at 640, which gives 128, so a span that is off by a few bytes or by one picture
        // does not compare equal.
        for (size_t k = 0; k < audio.size(); ++k) audio[k] = uint8_t(i * 640 + int(k));
        f.AddChunk(1, audio);
    }
    return f;
}

class AviReaderTest : public ::testing::Test {
protected:
    std::string Write(const CAviFixture& f, const char* name = "clip.avi") {
        const std::string path = dir / name;
        EXPECT_TRUE(f.Write(path));
        return path;
    }
    // Takes finished bytes instead of a fixture, so a test can also store content that is no AVI
    // file at all. The name is fixed, and each call replaces the file of the call before.
    std::string WriteBytes(const Bytes& b) {
        const std::string path = dir / "raw.avi";
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), out);
        std::fclose(out);
        return path;
    }
    // What one ReadNext call gave back. The error is fetched after every call, but it tells
    // something only where ok is false.
    struct Read {
        win::BOOL ok;
        uint32_t video, audio, ms;
        win::DWORD error;
        Bytes audioBytes;
    };
    // The video and audio counts go in as the room in the buffers and come back as the bytes
    // delivered, so both are set anew before each call. The last error is fetched straight after
    // the read, before other work on this thread can replace it. Only the delivered part of the
    // audio is kept for comparison, while the picture stays in videoBuffer until the next read.
    Read Next(uint32_t audioRoom = 8000) {
        Read r{};
        r.video = uint32_t(videoBuffer.size());
        r.audio = audioRoom;
        Bytes audio(audioRoom);
        r.ok = reader.ReadNext(videoBuffer.data(), &r.video, audio.data(), &r.audio, &r.ms);
        r.error = win::GetLastError();
        r.audioBytes.assign(audio.begin(), audio.begin() + r.audio);
        return r;
    }

    testutil::TempFolder dir{"avi-reader"};
    CAviReader reader;
    // 65,536 bytes, far more than the samples written here. The test of a sample that is too large
    // therefore calls ReadNext itself with a smaller buffer.
    Bytes videoBuffer = Bytes(1 << 16);
};

TEST_F(AviReaderTest, OpenRefusesWhatIsNoExport) {
    struct Case {
        const char* name;
        std::function<Bytes()> build;
        win::DWORD error;
    };
    // Builds a file whose EXT1 chunk is `size` bytes long and gives `declared` as its length in
    // the first four bytes. The vector starts with at least four bytes so that the length can be
    // written, and is then cut: ext(0, 2) leaves a chunk with half a length field.
    const auto ext = [](uint32_t declared, size_t size) {
        CAviFixture f = PcmFile();
        Bytes e(std::max<size_t>(size, 4), 0);
        avi_fixture::Put32(e, 0, declared);
        e.resize(size);
        f.AddFileChunk(FourCC("EXT1"), e);
        return f.Build();
    };
    const Case cases[] = {
        {"not RIFF", [] { return Bytes(300, 'x'); }, kAviErrorRead},
        {"three streams",
         [] {
             CAviFixture f = PcmFile();
             f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
             return f.Build();
         },
         kAviErrorNotExport},
        {"EXT1 longer than its data", [&] { return ext(57, 56); }, kAviErrorNotExport},
        {"EXT1 longer than 56 bytes, declared beyond them", [&] { return ext(60, 80); }, kAviErrorNotExport},
        {"EXT1 without a length", [&] { return ext(0, 2); }, kAviErrorNotExport},
        {"other video handler", [] { return PcmFile("XVID").Build(); }, kAviErrorNotExport},
        {"other audio tag",
         [] {
             // The video handler is one that opens elsewhere in these tests, so the audio tag
             // alone causes the refusal.
             CAviFixture f;
             f.AddStream(avi_fixture::VideoStream(FourCC("TKV3"), 352, 288));
             f.AddStream(avi_fixture::AudioStream(0x55, 8000, 1000, 1, 0));
             return f.Build();
         },
         kAviErrorNotExport},
        {"no video stream",
         [] {
             // A file with audio alone gives the read error and not kAviErrorNotExport, the same
             // code as content that is not RIFF.
             CAviFixture f;
             f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
             return f.Build();
         },
         kAviErrorRead},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(reader.Open(WriteBytes(c.build()))) << c.name;
        EXPECT_EQ(win::GetLastError(), c.error) << c.name;
        EXPECT_FALSE(reader.IsOpen()) << c.name;
    }
    EXPECT_FALSE(reader.Open(dir / "missing.avi"));
    EXPECT_EQ(win::GetLastError(), kAviErrorCannotOpen);
    // The declared length decides, not the size of the chunk. 56 declared in 56 bytes is accepted,
    // and so is 24 declared in 80, whereas 60 declared in 80 was refused above for going beyond
    // 56.
    EXPECT_TRUE(reader.Open(WriteBytes(ext(56, 56))));
    EXPECT_TRUE(reader.Open(WriteBytes(ext(24, 80))));
}

TEST_F(AviReaderTest, HandlersAndAudioTagsGiveTheStreamsParameters) {
    struct Case {
        const char* handler;
        uint16_t tag;  // 0: no audio stream
        int level;
        bool variant, pcm;
        // The MJPG row has no audio stream and still expects 4000, 128 and 4, the same figures as
        // tag 0x434C. HasAudio is what tells the two apart.
        uint32_t bytesPerSecond, block, align;
    };
    const Case cases[] = {
        {"TKV1", 0x414C, 1, false, false, 8000, 256, 4},  {"WQV1", 0x4150, 1, true, false, 8000, 256, 4},
        {"TKV2", 0x424C, 2, false, false, 5120, 160, 16}, {"WQV2", 0x4250, 2, true, false, 5120, 160, 16},
        {"TKV3", 0x434C, 3, false, false, 4000, 128, 4},  {"WQV3", 1, 3, true, true, 16000, 512, 4},
        {"TKV4", 1, 4, false, true, 16000, 512, 4},       {"WQV4", 0x434C, 4, true, false, 16000, 512, 4},
        {"H264", 1, 0, false, true, 16000, 512, 4},       {"FMP4", 0x434C, 0, false, false, 4000, 128, 4},
        {"MJPG", 0, 0, false, false, 4000, 128, 4},
    };
    for (const Case& c : cases) {
        char handler[5] = {};
        std::memcpy(handler, c.handler, 4);
        CAviFixture g;
        avi_fixture::StreamSpec video = avi_fixture::VideoStream(0, 352, 240);
        // The first character goes into the lowest byte, so "H264" becomes 0x34363248. The casts
        // to uint8_t keep a character above 0x7F from spreading its sign into the higher bytes.
        video.handler = uint32_t(uint8_t(handler[0])) | uint32_t(uint8_t(handler[1])) << 8 |
                        uint32_t(uint8_t(handler[2])) << 16 | uint32_t(uint8_t(handler[3])) << 24;
        g.AddStream(video);
        if (c.tag) g.AddStream(avi_fixture::AudioStream(c.tag, 8000, c.bytesPerSecond, c.tag == 1 ? 2 : 1, 16));
        g.AddChunk(0, Bytes(10, 1));
        ASSERT_TRUE(reader.Open(Write(g))) << c.handler << " " << win::GetLastError();
        EXPECT_EQ(reader.CodecLevel(), c.level) << c.handler;
        EXPECT_EQ(reader.IsVariant(), c.variant) << c.handler;
        EXPECT_EQ(reader.AudioIsPcm(), c.pcm) << c.handler;
        EXPECT_EQ(reader.HasAudio(), c.tag != 0) << c.handler;
        EXPECT_EQ(reader.AudioBytesPerSecond(), c.bytesPerSecond) << c.handler;
        EXPECT_EQ(reader.AudioBlock(), c.block) << c.handler;
        EXPECT_EQ(reader.AudioAlign(), c.align) << c.handler;
        // Level 0 marks the standard formats, and only these report their handler. Levels 1 to 4
        // report 0 here.
        EXPECT_EQ(reader.StandardHandler(), c.level == 0 ? video.handler : 0u) << c.handler;
    }
}

TEST_F(AviReaderTest, AudioLengthFromTheLastBlock) {
    ASSERT_TRUE(reader.Open(Write(PcmFile())));
    EXPECT_EQ(reader.TotalAudioBytes(), 6u * 640);
    EXPECT_EQ(reader.AudioDurationMs(), 240u);  // 3840 bytes at 16,000 a second
    EXPECT_EQ(reader.VideoLength(), 6u);
    EXPECT_EQ(reader.VideoWidth(), 352);
    EXPECT_EQ(reader.VideoHeight(), 288);
}

// Byte positions count at 16,000 a second; 16-bit samples take them
// halved, the 8-bit samples of WQV3 as they are. Either way the span
// holds the bytes of the picture's time, rounded down to the alignment.
TEST_F(AviReaderTest, AudioSpansBesideEachPicture) {
    for (const bool eightBit : {false, true}) {
        CAviFixture f;
        f.AddStream(avi_fixture::VideoStream(FourCC(eightBit ? "WQV3" : "TKV3"), 352, 288, 1, 25));
        // Both variants carry 16,000 bytes a second, as 8000 samples of two bytes or 16,000
        // samples of one. The expected span is therefore 640 bytes in both rounds, although the
        // reader counts the positions differently.
        f.AddStream(avi_fixture::AudioStream(1, eightBit ? 16000 : 8000, 16000, eightBit ? 1 : 2, eightBit ? 8 : 16));
        Bytes all;
        for (int i = 0; i < 4; ++i) {
            f.AddChunk(0, Bytes(100, uint8_t(i)));
            Bytes audio(640);
            for (size_t k = 0; k < audio.size(); ++k) audio[k] = uint8_t(i * 640 + int(k));
            all.insert(all.end(), audio.begin(), audio.end());
            f.AddChunk(1, audio);
        }
        ASSERT_TRUE(reader.Open(Write(f)));
        EXPECT_EQ(reader.TotalAudioBytes(), all.size());
        for (int i = 0; i < 3; ++i) {
            const Read r = Next();
            ASSERT_TRUE(r.ok) << i;
            EXPECT_EQ(r.ms, 40u);
            // 40 ms at 16,000 bytes a second.
            ASSERT_EQ(r.audio, 640u) << eightBit << " " << i;
            // The spans must join without gap or overlap: picture 2 gets bytes 1280 to 1919 of the
            // stream.
            EXPECT_EQ(r.audioBytes, Bytes(all.begin() + i * 640, all.begin() + (i + 1) * 640)) << eightBit << " " << i;
        }
        const Read last = Next();
        ASSERT_TRUE(last.ok);
        // Another 640 bytes of audio are in the file at this point, but no sample follows the last
        // picture to end its span.
        EXPECT_EQ(last.audio, 0u);  // the last picture takes no audio
        EXPECT_FALSE(Next().ok);
        EXPECT_EQ(win::GetLastError(), kAviErrorEnd);
    }
}

// Empty samples are passed over (four at most); the time to the next sample
// with data is what the picture waits.
TEST_F(AviReaderTest, EmptySamplesDelayTheNextPicture) {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC("H264"), 352, 240, 1, 25));
    f.AddChunk(0, Bytes(50, 1));
    for (int i = 0; i < 2; ++i) f.AddChunk(0, {}, false);
    f.AddChunk(0, Bytes(50, 2));
    for (int i = 0; i < 6; ++i) f.AddChunk(0, {}, false);
    f.AddChunk(0, Bytes(50, 3));
    ASSERT_TRUE(reader.Open(Write(f)));
    struct Step {
        uint32_t video, ms, next;
    };
    // Samples 0, 3 and 10 hold data. The first read passes over 1 and 2 and waits 3 x 40 = 120 ms.
    // The second passes over four empty samples, 4 to 7, and stops at 8, which gives 5 x 40 = 200
    // ms. Sample 8 is empty too, so the third read delivers 0 bytes and succeeds, waiting 80 ms
    // until sample 10.
    for (const Step& s : {Step{50, 120, 3}, Step{50, 200, 8}, Step{0, 80, 10}, Step{50, 40, 11}}) {
        const Read r = Next();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.video, s.video);
        EXPECT_EQ(r.ms, s.ms);
        EXPECT_EQ(reader.CurrentSample(), s.next);
        EXPECT_EQ(r.audio, 0u);
    }
    reader.SetPosition(3);
    EXPECT_EQ(Next().video, 50u);
    // The time of the sample just read, 3 x 40 ms, and not the time the read ended on.
    EXPECT_EQ(reader.LastSampleTime(), 120);
}

// A read starts at the time the read before it ended on; a file opened next
// in the same reader times its samples by its own rate.
TEST_F(AviReaderTest, AnotherFileOpenedInTheReaderTimesItsOwnSamples) {
    auto file = [](int rate, const char* name) {
        CAviFixture f;
        f.AddStream(avi_fixture::VideoStream(FourCC("H264"), 352, 240, 1, rate));
        for (int i = 0; i < 3; ++i) f.AddChunk(0, Bytes(50, uint8_t(i)));
        return std::make_pair(f, name);
    };
    const auto [fast, fastName] = file(25, "fast.avi");
    const auto [slow, slowName] = file(10, "slow.avi");
    ASSERT_TRUE(reader.Open(Write(fast, fastName)));
    ASSERT_TRUE(Next().ok);
    EXPECT_EQ(reader.CurrentSample(), 1u);
    ASSERT_TRUE(reader.Open(Write(slow, slowName)));
    // Sample 1 lies at 100 ms in the slow file but at 40 ms in the fast one, where the first read
    // ended. An end time kept from the fast file would show in both values below.
    reader.SetPosition(1);
    const Read r = Next();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(reader.LastSampleTime(), 100);
    EXPECT_EQ(r.ms, 100u);
}

// Samples are numbered from the stream header's start; a start whose
// samples would run past the largest sample number is refused at opening
// instead of wrapping while the file plays.
TEST_F(AviReaderTest, AStreamStartIsTakenWhereItsSamplesStayAddressable) {
    // The start plus the sample count may reach 0x7FFFFFFF but not pass it. With three samples, a
    // start of 0x7FFFFFFC ends exactly there and opens, while 0x7FFFFFFD ends at 0x80000000 and is
    // refused. From 0xFFFFFFFE the 32-bit sum would wrap round to 1 and look small.
    struct Case {
        const char* name;
        uint32_t start;
        bool opens;
    } cases[] = {
        {"at 100", 100, true},
        {"just below the top", 0x7FFFFFFFu - 3, true},
        {"one sample past the top", 0x7FFFFFFFu - 2, false},
        {"near 0xFFFFFFFF", 0xFFFFFFFEu, false},
        {"0xFFFFFFFF", 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAviFixture f;
        avi_fixture::StreamSpec video = avi_fixture::VideoStream(FourCC("H264"), 352, 240, 1, 25);
        video.start = c.start;
        f.AddStream(video);
        // Sizes of 50, 51 and 52 bytes and a first byte equal to the index show which sample a
        // read really delivered.
        for (int i = 0; i < 3; ++i) f.AddChunk(0, Bytes(50 + i, uint8_t(i)));
        ASSERT_EQ(reader.Open(Write(f)), c.opens ? TRUE : FALSE);
        if (!c.opens) {
            EXPECT_EQ(win::GetLastError(), kAviErrorNotExport);
            // The case before may have left a file open in this reader, so this also shows that a
            // refused opening closes the earlier file.
            EXPECT_FALSE(reader.IsOpen());
            continue;
        }
        for (uint32_t i = 0; i < 3; ++i) {
            const Read r = Next();
            ASSERT_TRUE(r.ok) << i << " " << r.error;
            EXPECT_EQ(r.video, 50 + i);
            EXPECT_EQ(videoBuffer[0], uint8_t(i));
        }
        EXPECT_FALSE(Next().ok);
        EXPECT_EQ(win::GetLastError(), kAviErrorEnd);
    }
}

TEST_F(AviReaderTest, ASampleLargerThanTheBufferIsAReadFailure) {
    ASSERT_TRUE(reader.Open(Write(PcmFile())));
    uint8_t small[10];
    // Ten bytes of room for a first picture of 100. The audio pointer may be null here because its
    // room is given as 0.
    uint32_t video = sizeof small, audio = 0, ms = 0;
    EXPECT_FALSE(reader.ReadNext(small, &video, nullptr, &audio, &ms));
    EXPECT_EQ(win::GetLastError(), kAviErrorRead);
}

TEST_F(AviReaderTest, ExtDataIsKeptAsRead) {
    CAviFixture f = PcmFile();
    Bytes e(56, 0);
    avi_fixture::Put32(e, 0, 56);
    avi_fixture::Put32(e, 4, 20);
    std::memcpy(e.data() + 8, "IPCH", 4);
    avi_fixture::Put32(e, 12, 2);
    // Six bytes, so the terminating zero is copied along with the five letters.
    std::memcpy(e.data() + 16, "Lobby", 6);
    f.AddFileChunk(FourCC("EXT1"), e);
    ASSERT_TRUE(reader.Open(Write(f)));
    uint8_t out[kAviExtDataSize];
    EXPECT_EQ(reader.ExtData(out), 56u);
    EXPECT_EQ(Bytes(out, out + 56), e);
    // A file without an EXT1 chunk must report 0 bytes, even though the reader held 56 from the
    // file before.
    ASSERT_TRUE(reader.Open(Write(PcmFile(), "other.avi")));
    EXPECT_EQ(reader.ExtData(out), 0u);
}

}  // namespace
}  // namespace tavelo
