#pragma once
// Baseline JPEG stills made at test time with libjpeg: 1 (grey), 3 (RGB) or
// 4 (CMYK) components, each pixel's components given by `fill`.
#include <cstdint>
#include <functional>
#include <vector>

namespace test_media {

using JpegPixelFill = std::function<void(int x, int y, uint8_t* components)>;

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const JpegPixelFill& fill, int quality = 95);

}  // namespace test_media
