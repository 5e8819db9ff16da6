#include "imports/jpeg/jpeg_decoder.h"

#include "testing/media/test_jpeg.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Encodes a picture of two halves: left (r, g, b), right white.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components, int r, int g, int b) {
    return test_media::EncodeJpeg(width, height, components, [=](int x, int, uint8_t* p) {
        const bool left = x < width / 2;
        const int values[3] = {left ? r : 255, left ? g : 255, left ? b : 255};
        for (int i = 0; i < components && i < 3; ++i) p[i] = uint8_t(values[i]);
    });
}

struct Still {
    int result = 0;
    JPEG_CORE_PROPERTIES props{};
    std::vector<uint8_t> pixels;
    uint32_t line = 0;
};

Still ReadStill(const std::vector<uint8_t>& jpeg) {
    Still s;
    if ((s.result = ijlInit(&s.props)) != IJL_OK) return s;
    s.props.JPGBytes = jpeg.data();
    s.props.JPGSizeBytes = uint32_t(jpeg.size());
    if ((s.result = ijlRead(&s.props, IJL_JBUFF_READPARAMS)) == IJL_OK) {
        s.props.DIBChannels = s.props.JPGChannels == 4 ? 4 : 3;
        s.props.DIBColor = s.props.JPGChannels == 4 ? IJL_RGBA_FPX : IJL_BGR;
        s.props.DIBWidth = s.props.JPGWidth;
        s.props.DIBHeight = int32_t(s.props.JPGHeight);
        s.line = (s.props.DIBWidth * s.props.DIBChannels + 3) & ~3u;
        s.props.DIBPadBytes = s.line - s.props.DIBWidth * s.props.DIBChannels;
        s.pixels.assign(size_t(s.line) * s.props.JPGHeight, 0xEE);
        s.props.DIBBytes = s.pixels.data();
        s.result = ijlRead(&s.props, IJL_JBUFF_READWHOLEIMAGE);
    }
    ijlFree(&s.props);
    return s;
}

TEST(JpegStill, GreyAndColourDecodeToBlueGreenRedWithPaddedLines) {
    struct Case {
        int components, r, g, b;
        IJL_COLOR color;
    };
    for (const Case c : {Case{1, 90, 90, 90, IJL_G}, Case{3, 200, 40, 10, IJL_YCBCR}}) {
        SCOPED_TRACE(c.components);
        const auto jpeg = EncodeJpeg(50, 30, c.components, c.r, c.g, c.b);
        const Still s = ReadStill(jpeg);
        ASSERT_EQ(s.result, IJL_OK);
        EXPECT_EQ(s.props.JPGWidth, 50u);
        EXPECT_EQ(s.props.JPGHeight, 30u);
        EXPECT_EQ(s.props.JPGColor, c.color);
        EXPECT_EQ(s.line, 152u);  // 150 rounded up to 4
        const uint8_t* px = &s.pixels[size_t(s.line) * 10 + 3 * 5];
        EXPECT_NEAR(px[0], c.b, 8);
        EXPECT_NEAR(px[1], c.g, 8);
        EXPECT_NEAR(px[2], c.r, 8);
        EXPECT_EQ(s.pixels[s.line - 1], 0);  // padding cleared
    }
}

TEST(JpegStill, BrokenDataAndBadRequestsFail) {
    const auto jpeg = EncodeJpeg(64, 64, 3, 1, 2, 3);
    auto truncated = jpeg;
    truncated.resize(jpeg.size() / 2);
    EXPECT_NE(ReadStill(truncated).result, IJL_OK);
    EXPECT_NE(ReadStill(std::vector<uint8_t>(100, 0x55)).result, IJL_OK);
    EXPECT_NE(ReadStill({}).result, IJL_OK);
    EXPECT_NE(ijlRead(nullptr, IJL_JBUFF_READPARAMS), IJL_OK);

    // An output size other than the picture's is refused, not overrun.
    JPEG_CORE_PROPERTIES p{};
    ASSERT_EQ(ijlInit(&p), IJL_OK);
    std::vector<uint8_t> small(16 * 16 * 3);
    p.JPGBytes = jpeg.data();
    p.JPGSizeBytes = uint32_t(jpeg.size());
    p.DIBBytes = small.data();
    p.DIBWidth = 16;
    p.DIBHeight = 16;
    p.DIBChannels = 3;
    p.DIBColor = IJL_BGR;
    EXPECT_NE(ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE), IJL_OK);
    ijlFree(&p);
}

TEST(JpegMap, FileIsScaledToTheRequestedPicture) {
    const std::string dir = ::testing::TempDir() + std::to_string(getpid());
    const std::string good = dir + "_map_1280x960.jpg", bad = dir + "_map_truncated.jpg";
    const auto jpeg = EncodeJpeg(1280, 960, 3, 0, 0, 250);
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size() / 3));

    std::vector<uint8_t> buffer(640 * 480 * 4, 0);
    ASSERT_EQ(DecodeJpegFile(good.c_str(), 640, 480, buffer.data(), 32, 0), 0);
    const uint8_t* left = &buffer[(240 * 640 + 100) * 4];
    const uint8_t* right = &buffer[(240 * 640 + 600) * 4];
    EXPECT_NEAR(left[0], 250, 8);  // blue
    EXPECT_NEAR(left[2], 0, 8);
    EXPECT_EQ(left[3], 255);
    EXPECT_NEAR(right[1], 255, 8);
    EXPECT_NEAR(buffer[(479 * 640 + 639) * 4], 255, 8);

    EXPECT_NE(DecodeJpegFile(bad.c_str(), 640, 480, buffer.data(), 32, 0), 0);
    EXPECT_NE(DecodeJpegFile((dir + "/missing.jpg").c_str(), 640, 480, buffer.data(), 32, 0), 0);
    EXPECT_NE(DecodeJpegFile(good.c_str(), 640, 480, buffer.data(), 16, 0), 0);
    EXPECT_NE(DecodeJpegFile(good.c_str(), 0, 480, buffer.data(), 32, 0), 0);
    EXPECT_NE(DecodeJpegFile(nullptr, 640, 480, buffer.data(), 32, 0), 0);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

}  // namespace
