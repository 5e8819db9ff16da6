/*
 * Encodes small made-up pictures and writes them as still files, then checks the results by
 * decoding the JPEG and verifying the trailer. A bright first row in the source tells whether the
 * top lines were dropped. The file tests cover a complete still over an older file, and the
 * failures that must leave no file behind.
 */
#include "common/still_file/still_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/media/test_jpeg.h"
#include "testing/support/temp_folder.h"

namespace {

// A grey picture with a bright first row, so a skip of the top lines shows.
std::vector<uint8_t> I420(int w, int h) {
    // One byte per pixel of luma and half as much again of chroma. 128 is the neutral value for
    // chroma, so the picture has no colour.
    std::vector<uint8_t> p(size_t(w) * h * 3 / 2, 128);
    std::fill(p.begin(), p.begin() + w, uint8_t(235));
    return p;
}

// The sizes with 576 and 288 lines lose 4 and 2 lines; the other heights must come through whole.
TEST(StillFile, TheTopLinesOf288And576LinePicturesAreLeftOut) {
    const struct {
        int w, h, encoded;
    } cases[] = {{704, 576, 572}, {704, 288, 286}, {704, 480, 480}, {352, 240, 240}, {1280, 720, 720}};
    std::vector<uint8_t> out(4 << 20);
    for (const auto& c : cases) {
        const std::vector<uint8_t> picture = I420(c.w, c.h);
        int encodedHeight = 0;
        const int n = EncodeStillPicture(picture.data(), c.w, c.h, "ZR DVR", out.data(), out.size(), &encodedHeight);
        ASSERT_GT(n, 0) << c.w << "x" << c.h;
        EXPECT_EQ(encodedHeight, c.encoded);
        const auto decoded = test_media::DecodeJpegRgb(std::vector<uint8_t>(out.begin(), out.begin() + n));
        EXPECT_EQ(decoded.width, c.w);
        EXPECT_EQ(decoded.height, c.encoded);
        // The bright row is gone where lines were skipped.
        ASSERT_FALSE(decoded.rgb.empty());
        // Reads the red value in the middle of the first decoded row. It is bright just when no
        // line was skipped, so both sides of the comparison must agree for each size.
        EXPECT_EQ(decoded.rgb[size_t(c.w / 2) * 3] > 200, c.encoded == c.h) << c.w << "x" << c.h;
    }
    const std::vector<uint8_t> picture = I420(64, 48);
    // 100 bytes cannot take the JPEG, and the answer is 0 instead of a cut-off picture.
    EXPECT_EQ(EncodeStillPicture(picture.data(), 64, 48, "ZR DVR", out.data(), 100), 0);  // does not fit
    EXPECT_EQ(EncodeStillPicture(nullptr, 64, 48, "ZR DVR", out.data(), out.size()), 0);
}

TEST(StillFile, AWrittenStillEndsWithItsVerifiedTrailer) {
    testutil::TempFolder dir("still-file");
    const std::vector<uint8_t> picture = I420(64, 48);
    std::vector<uint8_t> jpeg(1 << 20);
    // The encoder runs first, with the full megabyte as its capacity; then the vector shrinks to
    // the count it returned, so size() is the JPEG's length from here on.
    jpeg.resize(size_t(EncodeStillPicture(picture.data(), 64, 48, "ZR DVR", jpeg.data(), jpeg.size())));
    tagJpegInfo info{};
    info.dwTime = 1700000000;
    info.dwChannel = 5;
    const std::string path = dir / "a.jpg";
    testutil::WriteBytes(path, std::string(5000, 'x'));  // an older, longer file of that name is replaced
    ASSERT_EQ(WriteStillFile(path, jpeg.data(), jpeg.size(), info), STILL_WRITTEN);
    const auto file = testutil::ReadBytes<std::vector<uint8_t>>(path);
    // The exact size shows two things: nothing of the older 5000 bytes is left, and the trailer
    // starts directly behind the JPEG, which ends with its end marker.
    ASSERT_EQ(file.size(), jpeg.size() + kJpegTrailerSize);
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), file.begin()));
    tagJpegInfo back{};
    // Verifying also fills back, so the channel and time below come from the file and not from
    // info.
    ASSERT_TRUE(VerifyJpegTrailer(file.data(), file.size(), &back));
    EXPECT_EQ(back.dwChannel, 5u);
    EXPECT_EQ(back.dwTime, 1700000000u);
}

TEST(StillFile, NoFileIsLeftWhenItCannotBeMadeOrCompleted) {
    testutil::TempFolder dir("still-file");
    // Begins like a JPEG but has no end-of-image marker (0xFF 0xD9). It is written in full and
    // fails only when the trailer is to be added.
    const std::vector<uint8_t> noMarker = {0xFF, 0xD8, 1, 2, 3};
    const struct {
        std::string path;
        std::vector<uint8_t> jpeg;
        int result;
    } cases[] = {
        {dir / "missing/a.jpg", {0xFF, 0xD8, 0xFF, 0xD9}, STILL_CANNOT_CREATE},
        {dir / "b.jpg", noMarker, STILL_CANNOT_WRITE},
        {dir / "c.jpg", {}, STILL_CANNOT_WRITE},
    };
    // In the first case the folder is missing, and fopen does not make folders. In the other two
    // the file is created first, so its absence afterwards proves that WriteStillFile removed it.
    for (const auto& c : cases) {
        EXPECT_EQ(WriteStillFile(c.path, c.jpeg.data(), c.jpeg.size(), tagJpegInfo{}), c.result) << c.path;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.path;
    }
}

}  // namespace
