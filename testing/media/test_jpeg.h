#pragma once
// Baseline JPEG stills made at test time with libjpeg: 1 (grey), 3 (RGB) or
// 4 (CMYK) components, each pixel's components given by `fill`; and stills
// decoded by libjpeg to RGB as the reference reader.
#include <cstdint>
#include <functional>
#include <vector>

namespace test_media {

using JpegPixelFill = std::function<void(int x, int y, uint8_t* components)>;

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const JpegPixelFill& fill, int quality = 95);

struct DecodedJpeg {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows of width x 3 bytes
};
// Empty when libjpeg refuses the data.
DecodedJpeg DecodeJpegRgb(const std::vector<uint8_t>& jpeg);

}  // namespace test_media
