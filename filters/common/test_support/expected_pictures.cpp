/*
 * Works out expected pictures with plain index arithmetic on tightly packed planes, and measures
 * how far two pictures differ. Halved and Deinterlaced build a new picture and leave their input
 * as it was, so one reference picture can serve several checks. Two measures are offered: a mean
 * for pictures that are merely close, and a count of unequal bytes within a range of rows.
 */
#include "filters/common/test_support/expected_pictures.h"

#include <algorithm>
#include <cstdlib>

namespace zr_filters_test {

test_media::Picture IyuvFrame(const std::vector<uint8_t>& frame, int width, int height) {
    const size_t luma = size_t(width) * size_t(height);
    // U starts after the luma and V a quarter of the luma later: at 352 x 240 these are bytes
    // 84480 and 105600.
    return test_media::PackPlanes(width, height, frame.data(), width, frame.data() + luma, width / 2,
                                  frame.data() + luma * 5 / 4, width / 2);
}

namespace {

void HalvePlane(const std::vector<uint8_t>& in, int inWidth, int skip, int rowStep, int outWidth, int outRows,
                std::vector<uint8_t>* out) {
    out->resize(size_t(outWidth) * size_t(outRows));
    for (int r = 0; r < outRows; ++r)
        for (int c = 0; c < outWidth; ++c) {
            // For a 720-pixel luma with rowStep 2 and skip 8, output row 1, column 3 averages
            // input bytes 1454 and 1455, halves rounded up.
            const size_t at = size_t(r) * size_t(rowStep) * size_t(inWidth) + size_t(skip + 2 * c);
            (*out)[size_t(r) * size_t(outWidth) + size_t(c)] = uint8_t((in[at] + in[at + 1] + 1) / 2);
        }
}

}  // namespace

test_media::Picture Halved(const test_media::Picture& full, int rows) {
    const int rowStep = full.height > 288 ? 2 : 1;
    const int outRows = std::min(full.height / rowStep, rows);
    const int skip = full.width > 704 ? 8 : 0;
    test_media::Picture out;
    out.width = 352;
    out.height = outRows;
    HalvePlane(full.y, full.width, skip, rowStep, 352, outRows, &out.y);
    HalvePlane(full.u, full.width / 2, skip / 2, rowStep, 176, outRows / 2, &out.u);
    HalvePlane(full.v, full.width / 2, skip / 2, rowStep, 176, outRows / 2, &out.v);
    return out;
}

test_media::Picture Deinterlaced(const test_media::Picture& picture) {
    test_media::Picture out = picture;
    const size_t w = size_t(picture.width);
    const int filtered = picture.width / 8 * 8;
    for (int k = 0; k + 1 < picture.height / 2; ++k)
        for (int c = 0; c < filtered; ++c) {
            // Read from the input rather than from `out`, so the median sees unfiltered values.
            const uint8_t above = picture.y[size_t(2 * k) * w + size_t(c)];
            const uint8_t self = picture.y[size_t(2 * k + 1) * w + size_t(c)];
            const uint8_t below = picture.y[size_t(2 * k + 2) * w + size_t(c)];
            out.y[size_t(2 * k + 1) * w + size_t(c)] =
                std::max(std::min(above, self), std::min(std::max(above, self), below));
        }
    return out;
}

double MeanLumaDifference(const test_media::Picture& a, const test_media::Picture& b) {
    // Pictures that cannot be compared get the largest difference a byte can have, which fails a
    // limit on closeness.
    if (a.y.size() != b.y.size() || a.y.empty()) return 255;
    int64_t sum = 0;
    for (size_t i = 0; i < a.y.size(); ++i) sum += std::abs(a.y[i] - b.y[i]);
    return double(sum) / double(a.y.size());
}

int LumaDifferences(const test_media::Picture& a, const test_media::Picture& b, int from, int rows) {
    int n = 0;
    const size_t w = size_t(a.width);
    // Both lumas are indexed with the width of `a`, so the pictures must be equally wide; rows
    // beyond either height are not counted.
    for (int r = from; r < from + rows && r < a.height && r < b.height; ++r)
        for (size_t c = 0; c < w; ++c) n += a.y[size_t(r) * w + c] != b.y[size_t(r) * w + c];
    return n;
}

}  // namespace zr_filters_test
