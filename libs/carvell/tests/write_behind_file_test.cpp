#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "avi_test_reader.h"
#include "libs/carvell/write_behind_file.h"
#include "testing/support/file_size_limit.h"

namespace carvell {
namespace {

using namespace carvell_test;

// Pieces that end exactly on, just before and far beyond a buffer's end
// land in the file in order, and a write over the start lands in place.
TEST(WriteBehindFile, PiecesAcrossBuffersLandInOrder) {
    const size_t kBuffer = 16;
    const size_t pieces[] = {0, 1, 15, 16, 17, 5, 40, 3, 64, 2};
    Bytes source(256);
    std::iota(source.begin(), source.end(), uint8_t(0));
    const auto path = TempFile("behind.bin");
    CWriteBehindFile file(kBuffer, 3);
    ASSERT_TRUE(file.Open(path));
    EXPECT_FALSE(file.Open(path));  // already open
    Bytes expected;
    size_t at = 0;
    for (size_t n : pieces) {
        ASSERT_TRUE(file.Append(source.data() + at, n));
        expected.insert(expected.end(), source.begin() + long(at), source.begin() + long(at + n));
        at += n;
    }
    EXPECT_EQ(file.Size(), expected.size());
    const uint8_t head[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(file.WriteAt(2, head, sizeof head));
    std::copy(head, head + 3, expected.begin() + 2);
    EXPECT_FALSE(file.WriteAt(expected.size() - 1, head, sizeof head));  // past the end
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadFile(path), expected);
    std::filesystem::remove(path);
}

TEST(WriteBehindFile, FileThatCannotBeCreated) {
    CWriteBehindFile file(16, 2);
    EXPECT_FALSE(file.Open("/nonexistent-dir/x.bin"));
    EXPECT_FALSE(file.IsOpen());
    const uint8_t b[4] = {};
    EXPECT_FALSE(file.Append(b, sizeof b));
    EXPECT_TRUE(file.Close());
}

// Beyond the process's file-size limit (as on a full disk) a write fails;
// the failure is answered by the next call that can see it and by every
// call after it, down to Close, whether it struck a full buffer or the
// last one.
TEST(WriteBehindFile, FailedWriteIsReportedUpToClose) {
    testutil::FileSizeLimit limit(4096);
    const Bytes piece(1000, 7);
    struct Case {
        size_t pieces;
        bool appendFails;
    };
    for (const Case c : {Case{40, true}, Case{5, false}}) {
        const auto path = TempFile("limited.bin");
        CWriteBehindFile file(2048, 2);
        ASSERT_TRUE(file.Open(path));
        bool failed = false;
        for (size_t i = 0; i < c.pieces && !failed; ++i) failed = !file.Append(piece.data(), piece.size());
        EXPECT_EQ(failed, c.appendFails) << c.pieces;
        if (failed) {
            EXPECT_TRUE(file.Failed());
            EXPECT_FALSE(file.Append(piece.data(), 1));
            EXPECT_FALSE(file.WriteAt(0, piece.data(), 1));
        }
        EXPECT_FALSE(file.Close()) << c.pieces;
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace carvell
