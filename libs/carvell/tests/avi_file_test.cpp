/*
 * Drives CAviFile directly and checks the bytes it leaves on disk. Files are opened, given a few
 * small chunks and closed, then header fields are read at fixed offsets and the chunks are listed
 * again. Other cases cover a file without chunks, calls that must be refused, and writes that fail
 * under a file-size limit. Sizes and counts are checked only after Close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "avi_test_reader.h"
#include "libs/carvell/avi_file.h"
#include "testing/support/file_size_limit.h"

namespace carvell {
namespace {

using namespace carvell_test;

TEST(AviFile, HeaderLayoutWithAndWithoutAudio) {
    struct Case {
        uint32_t hasAudio;
        uint32_t rateCode;
        uint32_t headerSize, hdrlSize, streams, usPerFrame, scale, rate;
    };
    // Rate code 30 means 30000/1001: 900900/27000000 is 0.0333667 seconds, or 33367 microseconds
    // rounded. Without audio the header is 102 bytes shorter, the size of the audio stream's list.
    const Case cases[] = {
        {1, 30, 2048, 294, 2, 33367, 900900, 27000000},
        {1, 25, 2048, 294, 2, 40000, 1, 25},
        {0, 20, 1946, 192, 1, 50000, 1, 20},
    };
    for (const auto& c : cases) {
        const auto path = TempFile("layout.avi");
        CAviFile avi;
        ASSERT_EQ(avi.Open(path, FourCC("H264"), 704, 480, c.rateCode, c.hasAudio), 0);
        const uint8_t odd[3] = {1, 2, 3};
        // The return value counts the 8-byte chunk header plus the data, and any pad byte written
        // first to reach an even offset. The pad waits for the next chunk or the index.
        ASSERT_EQ(avi.WriteChunk(odd, 3, false, true), 11);
        // Without audio this becomes a third video chunk, which is why later counts depend on
        // hasAudio.
        ASSERT_EQ(avi.WriteChunk(odd, 2, c.hasAudio != 0, false), 11);  // one pad byte first
        ASSERT_EQ(avi.WriteChunk(odd, 1, false, false), 9);
        avi.Close();
        const Bytes f = ReadFile(path);
        const uint32_t movi = c.headerSize - 4;
        // The sums 2078, 2073 and 1966 differ, so a failure tells which case it came from.
        SCOPED_TRACE(c.headerSize + c.rateCode);
        EXPECT_EQ(Tag(f, 0), "RIFF");
        EXPECT_EQ(U32(f, 4), f.size() - 8);
        EXPECT_EQ(U32(f, 16), c.hdrlSize);
        EXPECT_EQ(U32(f, 32), c.usPerFrame);
        // All 32 bytes from the chunks, times 30, over the number of video chunks: 480 with audio,
        // 320 without. The factor is 30 for every rate code here.
        EXPECT_EQ(U32(f, 32 + 4), (11 + 11 + 9 + 1) * 30 / (c.hasAudio ? 2 : 3));
        EXPECT_EQ(U32(f, 32 + 12), 0x810u);
        EXPECT_EQ(U32(f, 32 + 16), c.hasAudio ? 2u : 3u);
        EXPECT_EQ(U32(f, 32 + 24), c.streams);
        EXPECT_EQ(U32(f, 32 + 32), 704u);
        EXPECT_EQ(Tag(f, 108), "vids");
        EXPECT_EQ(Tag(f, 112), "H264");
        EXPECT_EQ(U32(f, 128), c.scale);
        EXPECT_EQ(U32(f, 132), c.rate);
        EXPECT_EQ(U32(f, 172 + 20), 704u * 480u * 3u);
        if (c.hasAudio) {
            EXPECT_EQ(Tag(f, 232), "auds");
            EXPECT_EQ(U32(f, 236), 1u);
            EXPECT_EQ(U32(f, 264), 1u);  // length counts audio chunks
            EXPECT_EQ(U32(f, 292), 18u);
            // Mono PCM at 8000 samples a second (0x1F40), 16000 bytes a second (0x3E80), 2 bytes a
            // sample, 16 bits and no extra data.
            EXPECT_EQ(Bytes(f.begin() + 296, f.begin() + 314),
                      (Bytes{1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0}));
        }
        // The filler starts right after the header list: 2048 - 12 - 1722 is 314, which is 20 +
        // 294. The last 12 bytes are the movi list's header.
        EXPECT_EQ(Tag(f, c.headerSize - 12 - 1722), "JUNK");
        EXPECT_EQ(U32(f, c.headerSize - 12 - 1718), 1714u);
        EXPECT_EQ(Tag(f, movi), "movi");
        EXPECT_EQ(U32(f, movi - 4), 11u + 11u + 9u + 1u + 4u);  // the pad before idx1 counts
        std::vector<Chunk> chunks;
        ASSERT_TRUE(ReadChunks(f, movi, &chunks));
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].id, "00db");
        EXPECT_EQ(chunks[0].flags, 0x10u);
        // Offsets count from the movi tag, so the first chunk is at 4 and the second at 16, after
        // 11 bytes and a pad.
        EXPECT_EQ(chunks[0].offset, 4u);
        EXPECT_EQ(chunks[1].id, c.hasAudio ? "01wb" : "00dc");
        EXPECT_EQ(chunks[1].offset, 4u + 11u + 1u);
        EXPECT_EQ(chunks[2].id, "00dc");
        EXPECT_EQ(chunks[2].flags, 0u);
        EXPECT_EQ(f[movi + 4 + 11], 0);  // the pad byte
        std::filesystem::remove(path);
    }
}

TEST(AviFile, EmptyFileHasNoIndex) {
    const auto path = TempFile("empty.avi");
    CAviFile avi;
    ASSERT_EQ(avi.Open(path, FourCC("MJPG"), 352, 240, 30, 1), 0);
    avi.Close();
    const Bytes f = ReadFile(path);
    ASSERT_EQ(f.size(), 2048u);
    EXPECT_EQ(U32(f, 4), 2040u);
    // The list holds nothing but its own four-byte tag.
    EXPECT_EQ(U32(f, 2040), 4u);
    // With no video chunks there is nothing to divide by, so the field must stay zero.
    EXPECT_EQ(U32(f, 36), 0u);  // maximum bytes per second
    std::filesystem::remove(path);
}

TEST(AviFile, RefusesBadCallsAndSecondOpen) {
    const auto path = TempFile("bad.avi");
    CAviFile avi;
    const uint8_t b[4] = {};
    EXPECT_EQ(avi.WriteChunk(b, 4, false, false), 0);  // not open
    EXPECT_EQ(avi.Open("/nonexistent-dir/x.avi", FourCC("H264"), 1, 1, 30, 1), -1);
    // A failed Open leaves the object usable for another try.
    ASSERT_EQ(avi.Open(path, FourCC("H264"), 1, 1, 30, 1), 0);
    EXPECT_EQ(avi.WriteChunk(b, -1, false, false), 0);
    EXPECT_EQ(avi.WriteChunk(nullptr, 4, false, false), 0);
    // A second Open fails and also closes the file already open, so no Close is needed before the
    // remove.
    EXPECT_EQ(avi.Open(path, FourCC("H264"), 1, 1, 30, 1), -1);
    EXPECT_FALSE(avi.IsOpen());
    std::filesystem::remove(path);
}

// Beyond the process's file-size limit (as on a full disk) the chunks are
// still taken while they wait in the file's buffers; the writes that fail
// behind them fail Close, and a file that fails early refuses the chunks
// after it.
TEST(AviFile, WritesThatFailBehindTheChunksFailClose) {
    testutil::FileSizeLimit limit(16 * 1024);
    const std::vector<uint8_t> picture(4000, 9);
    // Five chunks of 4008 bytes make 20040, already over the 16384 limit yet small enough to be
    // buffered. Two thousand make about 8 MB, so a write must fail along the way.
    for (const int chunks : {5, 2000}) {
        const auto path = TempFile("limited.avi");
        CAviFile avi;
        ASSERT_EQ(avi.Open(path, FourCC("H264"), 352, 240, 30, 1), 0);
        int taken = 0;
        while (taken < chunks && avi.WriteChunk(picture.data(), int32_t(picture.size()), false, true) != 0) ++taken;
        if (chunks == 5) {
            EXPECT_EQ(taken, 5);
        } else {
            EXPECT_LT(taken, chunks);
            // The refused chunk is not counted.
            EXPECT_EQ(avi.Info().videoChunks, uint32_t(taken));
            // Even a single byte is refused once a write has failed.
            EXPECT_EQ(avi.WriteChunk(picture.data(), 1, false, true), 0);
        }
        EXPECT_EQ(avi.Close(), -1) << chunks;
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace carvell
