/*
 * Checks the AVI reader through its AVIFile and AVIStream calls on small files built in memory.
 * SmallFile describes the picture and sound chunks, Build turns them into bytes, and Opened opens
 * those bytes and holds the handles until the test ends. The expected samples are counting byte
 * runs, so a read from a wrong offset shows up in the comparison. Other tests change single bytes
 * or sizes of the built file at known offsets, to see which damage is refused and which is worked
 * around.
 */
#include "platform/media/avi_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "testing/avi_fixture/avi_fixture.h"
#include "testing/support/temp_folder.h"

namespace media {
namespace {

using avi_fixture::Bytes;
using avi_fixture::CAviFixture;
using avi_fixture::FourCC;

// The count wraps at 256, so Filled(700, 7) runs from 7 to 255 and goes on from 0.
Bytes Filled(size_t n, uint8_t first) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// Video chunks of 10, 0, 3 and 700 bytes; 16-bit audio chunks of 6 and 10
// bytes between them; an "EXT1" chunk.
CAviFixture SmallFile() {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC("TKV3"), 352, 240));
    f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
    f.AddFileChunk(FourCC("EXT1"), Filled(20, 1));
    f.AddChunk(0, Filled(10, 0));
    // The two audio chunks hold 100..105 and 106..115. Joined they are the one run 100..115, which
    // AudioSamplesSpanChunks compares with.
    f.AddChunk(1, Filled(6, 100));
    f.AddChunk(0, {}, false);
    f.AddChunk(1, Filled(10, 106));
    // The false marks a sample that is no key frame; the first test reads this back for video
    // sample 2.
    f.AddChunk(0, Filled(3, 50), false);
    f.AddChunk(0, Filled(700, 7));
    return f;
}

// Owns the file bytes together with the handles, so the buffer lasts as long as the file opened on
// it. If the open fails the streams stay null, which the tests assert before using them.
struct Opened {
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr, audio = nullptr;
    Bytes bytes;
    explicit Opened(Bytes b) : bytes(std::move(b)) {
        if (AVIFileOpenMemory(&file, bytes.data(), bytes.size()) != AVIERR_OK) return;
        AVIFileGetStream(file, &video, streamtypeVIDEO, 0);
        AVIFileGetStream(file, &audio, streamtypeAUDIO, 0);
    }
    ~Opened() {
        // The destructor's body runs before the members are destroyed, so bytes still exists while
        // the handles are released.
        AVIStreamRelease(video);
        AVIStreamRelease(audio);
        AVIFileRelease(file);
    }
};

// Reads in two steps: a null buffer asks for the size, then a buffer of that size takes the data.
// An empty sample gives an empty result, while a failed call gives the single byte 0xEE, which
// equals none of the contents the tests expect.
Bytes ReadVideo(PAVISTREAM s, win::LONG sample) {
    win::LONG bytes = 0;
    if (AVIStreamRead(s, sample, 1, nullptr, 0, &bytes, nullptr) != AVIERR_OK) return {0xEE};
    Bytes out(static_cast<size_t>(bytes));
    if (AVIStreamRead(s, sample, 1, out.data(), bytes, &bytes, nullptr) != AVIERR_OK) return {0xEE};
    return out;
}

TEST(AviFile, StreamsInformationAndVideoSamples) {
    Opened o(SmallFile().Build());
    ASSERT_NE(o.file, nullptr);
    AVIFILEINFO fi{};
    ASSERT_EQ(AVIFileInfoW(o.file, &fi, sizeof fi), AVIERR_OK);
    EXPECT_EQ(fi.dwStreams, 2u);
    EXPECT_EQ(fi.dwWidth, 352u);
    ASSERT_NE(o.video, nullptr);
    ASSERT_NE(o.audio, nullptr);
    AVISTREAMINFO vi{}, ai{};
    ASSERT_EQ(AVIStreamInfoW(o.video, &vi, sizeof vi), AVIERR_OK);
    ASSERT_EQ(AVIStreamInfoW(o.audio, &ai, sizeof ai), AVIERR_OK);
    EXPECT_EQ(vi.fccHandler, FourCC("TKV3"));
    EXPECT_EQ(ai.fccHandler, 1u);
    // Each video chunk is one sample, the empty one included.
    EXPECT_EQ(AVIStreamLength(o.video), 4);
    EXPECT_EQ(AVIStreamLength(o.audio), 8);  // 16 bytes in 2-byte samples
    EXPECT_EQ(ai.dwSampleSize, 2u);

    EXPECT_EQ(ReadVideo(o.video, 0), Filled(10, 0));
    EXPECT_EQ(ReadVideo(o.video, 1), Bytes());
    EXPECT_EQ(ReadVideo(o.video, 3), Filled(700, 7));
    EXPECT_EQ(AVIStreamIsKeyFrame(o.video, 0), TRUE);
    EXPECT_EQ(AVIStreamIsKeyFrame(o.video, 2), FALSE);

    // A 4-byte probe tells samples with data from empty ones.
    struct Probe {
        win::LONG sample;
        HRESULT expected;
        win::LONG bytes;
    };
    // The size is reported even when the buffer is too small: sample 0 fails but still says 10.
    // Sample 2 fits with its 3 bytes, and sample 4 lies just past the end.
    for (const Probe& p : {Probe{0, AVIERR_BUFFERTOOSMALL, 10}, Probe{1, AVIERR_OK, 0}, Probe{2, AVIERR_OK, 3},
                           Probe{3, AVIERR_BUFFERTOOSMALL, 700}, Probe{4, AVIERR_NODATA, 0}}) {
        uint8_t small[4];
        // Starts at -1 so that a call which leaves the count unset fails the check.
        win::LONG bytes = -1;
        EXPECT_EQ(AVIStreamRead(o.video, p.sample, 1, small, 4, &bytes, nullptr), p.expected) << p.sample;
        EXPECT_EQ(bytes, p.bytes) << p.sample;
    }

    Bytes format(64);
    win::LONG size = win::LONG(format.size());
    // The size goes in as the room available and comes back as the format's length: 40 bytes, a
    // BITMAPINFOHEADER. Its compression code starts at byte 16, hence the 'T' of TKV3.
    ASSERT_EQ(AVIStreamReadFormat(o.video, 0, format.data(), &size), AVIERR_OK);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(format[16], 'T');
}

// Start and count are in 2-byte samples, and the chunk boundary lies at byte 6. Start 2 with 3
// samples reads bytes 4 to 9, across it. Start 6 with 10 samples gets only the 2 that are left. A
// 5-byte buffer takes 2 whole samples, while a 1-byte buffer cannot hold one and is an error.
TEST(AviFile, AudioSamplesSpanChunks) {
    Opened o(SmallFile().Build());
    ASSERT_NE(o.audio, nullptr);
    Bytes all = Filled(16, 100);
    struct Case {
        win::LONG start, samples, buffer;
        HRESULT expected;
        size_t from, bytes;
    };
    for (const Case& c :
         {Case{0, 8, 16, AVIERR_OK, 0, 16}, Case{2, 3, 64, AVIERR_OK, 4, 6}, Case{1, 2, 4, AVIERR_OK, 2, 4},
          Case{6, 10, 64, AVIERR_OK, 12, 4}, Case{3, 4, 5, AVIERR_OK, 6, 4}, Case{0, 1, 1, AVIERR_BUFFERTOOSMALL, 0, 0},
          Case{8, 1, 64, AVIERR_NODATA, 0, 0}}) {
        Bytes out(size_t(c.buffer), 0xEE);
        win::LONG bytes = -1, samples = -1;
        EXPECT_EQ(AVIStreamRead(o.audio, c.start, c.samples, out.data(), c.buffer, &bytes, &samples), c.expected)
            << c.start;
        if (c.expected != AVIERR_OK) continue;
        EXPECT_EQ(size_t(bytes), c.bytes) << c.start;
        EXPECT_EQ(size_t(samples), c.bytes / 2) << c.start;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + bytes),
                  Bytes(all.begin() + long(c.from), all.begin() + long(c.from + c.bytes)))
            << c.start;
    }
    // Read on where the last read ended, forward then back, a sample at a time.
    for (win::LONG start : {0, 1, 2, 3, 4, 5, 6, 7, 7, 5, 3, 0}) {
        // The order of starts crosses the chunk boundary between samples 2 and 3 in both
        // directions.
        Bytes out(2, 0xEE);
        win::LONG bytes = -1;
        ASSERT_EQ(AVIStreamRead(o.audio, start, 1, out.data(), 2, &bytes, nullptr), AVIERR_OK) << start;
        EXPECT_EQ(out, Bytes(all.begin() + 2 * start, all.begin() + 2 * start + 2)) << start;
    }
}

TEST(AviFile, SampleTimesFollowScaleAndRate) {
    Opened o(SmallFile().Build());
    EXPECT_EQ(AVIStreamSampleToTime(o.video, 0), 0);
    EXPECT_EQ(AVIStreamSampleToTime(o.video, 3), 100);  // 3 x 33.367 ms
    EXPECT_EQ(AVIStreamSampleToTime(o.video, 4), 133);  // the end of the stream
    EXPECT_EQ(AVIStreamSampleToTime(o.video, 5), -1);
    EXPECT_EQ(AVIStreamSampleToTime(o.audio, 8), 1);  // 8 samples at 8000 a second
    // Sample 3 starts at 100.1 ms, so at 100 ms sample 2 is still showing. Going from sample to
    // time and back can therefore land one sample earlier.
    EXPECT_EQ(AVIStreamTimeToSample(o.video, 100), 2);
}

TEST(AviFile, FileChunksByName) {
    Opened o(SmallFile().Build());
    uint8_t data[56] = {};
    win::LONG size = sizeof data;
    ASSERT_EQ(AVIFileReadData(o.file, FourCC("EXT1"), data, &size), AVIERR_OK);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(data[19], 20);
    // Too little room cuts the chunk to 8 bytes and still succeeds, unlike a video sample read
    // into a small buffer.
    size = 8;
    ASSERT_EQ(AVIFileReadData(o.file, FourCC("EXT1"), data, &size), AVIERR_OK);
    EXPECT_EQ(size, 8);
    size = sizeof data;
    EXPECT_EQ(AVIFileReadData(o.file, FourCC("EXT2"), data, &size), AVIERR_NODATA);
    EXPECT_EQ(size, 0);
}

// Every way of finding the chunks gives the same samples: the index in
// either offset form, no index, an index pointing outside movi.
TEST(AviFile, ChunksFoundWithOrWithoutAUsableIndex) {
    struct Case {
        const char* name;
        std::function<Bytes()> build;
    };
    const Case cases[] = {
        {"from movi", [] { return SmallFile().Build(); }},
        {"from file start",
         [] {
             CAviFixture f = SmallFile();
             f.SetIndexForm(avi_fixture::IndexForm::FromFileStart);
             return f.Build();
         }},
        {"no index",
         [] {
             CAviFixture f = SmallFile();
             f.SetIndexForm(avi_fixture::IndexForm::None);
             return f.Build();
         }},
        {"index outside movi",
         [] {
             avi_fixture::Layout where;
             Bytes b = SmallFile().Build(&where);
             // Skips the 8-byte chunk head and three 16-byte entries, then 8 bytes into the fourth
             // to reach its offset. One bad entry must not cost any sample.
             avi_fixture::Put32(b, where.idx1 + 8 + 16 * 3 + 8, 0x7FFFFFF0);
             return b;
         }},
        {"index of unknown streams only",
         [] {
             avi_fixture::Layout where;
             Bytes b = SmallFile().Build(&where);
             // The first byte of an entry is the first digit of its stream number, so stream 00
             // becomes 70, which the file does not have.
             for (size_t e = where.idx1 + 8; e + 16 <= b.size(); e += 16) b[e] = '7';
             return b;
         }},
    };
    for (const Case& c : cases) {
        Opened o(c.build());
        ASSERT_NE(o.video, nullptr) << c.name;
        ASSERT_NE(o.audio, nullptr) << c.name;
        EXPECT_EQ(AVIStreamLength(o.video), 4) << c.name;
        EXPECT_EQ(AVIStreamLength(o.audio), 8) << c.name;
        EXPECT_EQ(ReadVideo(o.video, 3), Filled(700, 7)) << c.name;
        EXPECT_EQ(ReadVideo(o.video, 2), Filled(3, 50)) << c.name;
    }
}

TEST(AviFile, DamagedFilesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Bytes&, const avi_fixture::Layout&)> damage;
    };
    // The fixed offsets add up from the file start: the hdrl list size is at 12 + 4 = 16, the avih
    // size at 12 + 12 + 4 = 28, the first strh size at 104 and its strf size at 168. A video
    // format of 20 bytes is shorter than the 40-byte header it must hold.
    const Case cases[] = {
        {"not RIFF", [](Bytes& b, const auto&) { b[0] = 'X'; }},
        {"not AVI", [](Bytes& b, const auto&) { b[8] = 'W'; }},
        {"cut in the header", [](Bytes& b, const auto&) { b.resize(100); }},
        {"shorter than a RIFF head", [](Bytes& b, const auto&) { b.resize(11); }},
        {"header list past the file", [](Bytes& b, const auto&) { avi_fixture::Put32(b, 16, 0x7FFFFFF0); }},
        {"avih past its list", [](Bytes& b, const auto&) { avi_fixture::Put32(b, 28, 5000); }},
        {"no movi", [](Bytes& b, const auto& w) { b[w.movi] = 'x'; }},
        {"short video format",
         [](Bytes& b, const auto&) {
             // strf of the first stream: 12 (RIFF) + 12 (hdrl) + 64 (avih) + 12 (strl) + 64 (strh).
             avi_fixture::Put32(b, 12 + 12 + 64 + 12 + 64 + 4, 20);
         }},
        {"video format past its list",
         [](Bytes& b, const auto&) { avi_fixture::Put32(b, 12 + 12 + 64 + 12 + 64 + 4, 4000); }},
        {"short stream header", [](Bytes& b, const auto&) { avi_fixture::Put32(b, 12 + 12 + 64 + 12 + 4, 20); }},
    };
    for (const Case& c : cases) {
        avi_fixture::Layout where;
        Bytes b = SmallFile().Build(&where);
        c.damage(b, where);
        // A refused open must also leave the handle null.
        PAVIFILE file = nullptr;
        EXPECT_EQ(AVIFileOpenMemory(&file, b.data(), b.size()), AVIERR_BADFORMAT) << c.name;
        EXPECT_EQ(file, nullptr) << c.name;
    }
}

TEST(AviFile, FileCutInMoviKeepsTheWholeChunks) {
    avi_fixture::Layout where;
    Bytes b = SmallFile().Build(&where);
    // chunks counts video and audio together from 0, so 5 is the sixth chunk added. The part of it
    // that remains is dropped and not returned as a short sample, which leaves 3 video samples.
    b.resize(where.chunks[5] + 100);  // inside the 700-byte chunk
    Opened o(std::move(b));
    ASSERT_NE(o.video, nullptr);
    EXPECT_EQ(AVIStreamLength(o.video), 3);
    EXPECT_EQ(ReadVideo(o.video, 2), Filled(3, 50));
}

TEST(AviFile, OpensFilesByPathAndReportsMissingOnes) {
    testutil::TempFolder dir("avi-file");
    ASSERT_TRUE(SmallFile().Write(dir / "a.avi"));
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenW(&file, dir / "a.avi", OF_SHARE_DENY_WRITE), AVIERR_OK);
    PAVISTREAM video = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &video, streamtypeVIDEO, 0), AVIERR_OK);
    // The stream keeps the file alive after the caller lets go of it.
    AVIFileRelease(file);
    EXPECT_EQ(ReadVideo(video, 3), Filled(700, 7));
    AVIStreamRelease(video);

    EXPECT_EQ(AVIFileOpenW(&file, dir / "missing.avi", OF_SHARE_DENY_WRITE), AVIERR_OPENFAILED);
    // A folder is refused with the same error as a missing file.
    EXPECT_EQ(AVIFileOpenW(&file, dir.path(), OF_SHARE_DENY_WRITE), AVIERR_OPENFAILED);
}

// With a type given, the number counts within that type: audio 1 is the third stream of the file,
// and audio 2 does not exist. With type 0 it counts over all streams, so 2 is that third stream
// again. The added stream has no chunks and so has length 0.
TEST(AviFile, StreamsByTypeAndNumber) {
    CAviFixture f = SmallFile();
    f.AddStream(avi_fixture::AudioStream(0x414C, 8000, 8000, 1, 8));
    Opened o(f.Build());
    AVIFILEINFO fi{};
    AVIFileInfoW(o.file, &fi, sizeof fi);
    EXPECT_EQ(fi.dwStreams, 3u);
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileGetStream(o.file, &s, streamtypeAUDIO, 1), AVIERR_OK);
    AVISTREAMINFO si{};
    AVIStreamInfoW(s, &si, sizeof si);
    EXPECT_EQ(si.fccHandler, 0x414Cu);
    EXPECT_EQ(AVIStreamLength(s), 0);
    AVIStreamRelease(s);
    EXPECT_EQ(AVIFileGetStream(o.file, &s, streamtypeAUDIO, 2), AVIERR_NODATA);
    ASSERT_EQ(AVIFileGetStream(o.file, &s, 0, 2), AVIERR_OK);
    AVIStreamRelease(s);
}

}  // namespace
}  // namespace media
