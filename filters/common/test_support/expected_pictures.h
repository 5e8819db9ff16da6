#pragma once
// What the older-stream video filters should make of a decoded picture,
// worked out on the reference decoder's picture, and the planes of an IYUV
// output frame, for comparing the two.
#include <cstdint>
#include <vector>

#include "testing/media/test_media.h"

namespace zr_filters_test {

// The planes of an IYUV frame of width x height at stride `width`.
test_media::Picture IyuvFrame(const std::vector<uint8_t>& frame, int width, int height);

// A full-width picture (704 or 720) halved to 352 pixels: averaged pixel
// pairs after the 8 columns (chroma 4) a 720-pixel picture loses at the
// left, every second row above 288 lines, no more than `rows` rows.
test_media::Picture Halved(const test_media::Picture& full, int rows);

// The luma's odd rows but the last made the median of themselves and their
// neighbours, over the width rounded down to 8.
test_media::Picture Deinterlaced(const test_media::Picture& picture);

// The mean absolute difference of the two lumas, for pictures of other
// decoders than the reference one (or deblocked after it).
double MeanLumaDifference(const test_media::Picture& a, const test_media::Picture& b);

// How many luma bytes of rows from .. from + rows - 1 differ between the two.
int LumaDifferences(const test_media::Picture& a, const test_media::Picture& b, int from, int rows);

}  // namespace zr_filters_test
