#include "common/jpeg_trailer/jpeg_trailer.h"

#include "common/md5/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(JpegTrailer, InfoRecordLayout) {
    tagJpegInfo info{};
    info.dwTime = 0x01020304;
    info.byVideoStandard = 1;
    info.byTimeZone = 1;
    info.byFlags = 1;
    info.byStandardHidden = 0;
    info.dwChannel = 7;
    info.dwMode = 3;
    std::memcpy(info.zone, "IPCH\x02\0\0\0", 8);
    const auto b = StoreJpegInfo(info);
    const uint8_t head[16] = {4, 3, 2, 1, 1, 1, 1, 0, 7, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(b.data(), head, 16));
    EXPECT_EQ(0, std::memcmp(b.data() + 16, "IPCH\x02\0\0\0", 8));

    const tagJpegInfo back = LoadJpegInfo(b.data());
    EXPECT_EQ(back.dwTime, info.dwTime);
    EXPECT_EQ(back.dwChannel, 7u);
    EXPECT_EQ(back.dwMode, 3u);
    uint32_t number = 0;
    EXPECT_TRUE(JpegInfoIpCamera(back, number));
    EXPECT_EQ(number, 2u);

    tagJpegInfo zoned{};
    StoreTimeZoneWords(tagTimeZoneWords{540, {}, 0, {}, -60}, zoned.zone);
    EXPECT_FALSE(JpegInfoIpCamera(zoned, number));
    EXPECT_EQ(LoadTimeZoneWords(zoned.zone).utcOffsetMinutes, 540);
}

TEST(JpegTrailer, EndMarkerSearch) {
    struct Case {
        std::vector<uint8_t> data;
        int offset;
    } cases[] = {
        {{0xFF, 0xD8, 0x00, 0xFF, 0xD9}, 3},
        {{0xFF, 0xD9, 0x10, 0xFF, 0xD9, 0x20}, 3},  // the last pair
        {{0xFF, 0xD8, 0x00}, 0},
        {{0xD9, 0xFF}, 0},
        {{0xFF}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindJpegEndMarker(c.data.data(), static_cast<int>(c.data.size())), c.offset) << c.data.size();
    EXPECT_EQ(FindJpegEndMarker(nullptr, 10), 0);
}

TEST(JpegTrailer, TrailerCarriesMarkerDigestAndInfo) {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 1, 2, 3, 4, 5, 0xFF, 0xD9};
    tagJpegInfo info{};
    info.dwTime = 1700000000;
    info.dwChannel = 4;
    const auto t = BuildJpegTrailer(jpeg.data(), jpeg.size(), info);
    EXPECT_EQ(t[0], 'X');
    EXPECT_EQ(t[1], 'X');
    const auto digest = g_md5.Digest(jpeg.data(), jpeg.size());
    EXPECT_EQ(0, std::memcmp(t.data() + 2, digest.data(), 16));
    EXPECT_EQ(LoadJpegInfo(t.data() + 18).dwTime, 1700000000u);
    EXPECT_EQ(LoadJpegInfo(t.data() + 18).dwChannel, 4u);

    // The still as written: the marker found again lies right before the trailer.
    jpeg.insert(jpeg.end(), t.begin(), t.end());
    const int end = FindJpegEndMarker(jpeg.data(), static_cast<int>(jpeg.size()));
    EXPECT_EQ(static_cast<size_t>(end) + 2 + kJpegTrailerSize, jpeg.size());
}

}  // namespace
