/*
 * Pins down the stored bytes of the record, the marker search, and the building and checking of
 * whole stills. The verification test makes one good still and derives the failing ones from it,
 * mostly by a single change each, so that a wrong result points at one rule. Expected digests come
 * from the same g_md5 object that the trailer code uses, so these tests cover where the digest
 * lies and what it spans, not the MD5 algorithm itself.
 */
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
    // The explicit length of 8 is needed because the literal holds zero bytes. The four bytes
    // after the prefix are the number 2, low byte first.
    std::memcpy(info.zone, "IPCH\x02\0\0\0", 8);
    const auto b = StoreJpegInfo(info);
    // 0x01020304 is stored as 4, 3, 2, 1; the four single-byte fields follow, then 7 and 3 as
    // little-endian words.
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

    // The zone field has two uses. Without the "IPCH" prefix it is no camera number, and the same
    // bytes read back as time zone words.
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
    // A null pointer gives 0 whatever length comes with it.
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
    // The pair lies at offset 7 of the 9-byte picture, so 7 + 2 + 62 gives the full 71 bytes. A
    // pair inside the digest or the record would have been found instead.
    const int end = FindJpegEndMarker(jpeg.data(), static_cast<int>(jpeg.size()));
    EXPECT_EQ(static_cast<size_t>(end) + 2 + kJpegTrailerSize, jpeg.size());
}

// A still as the export dialogs write it: a JPEG-like body and its trailer.
std::vector<uint8_t> Still(std::vector<uint8_t> body, const tagJpegInfo& info) {
    // The marker goes in before the trailer is built because the digest covers it.
    body.push_back(0xFF);
    body.push_back(0xD9);
    const auto t = BuildJpegTrailer(body.data(), body.size(), info);
    body.insert(body.end(), t.begin(), t.end());
    return body;
}

TEST(JpegTrailer, VerifiesTheTrailerBehindTheLastEndMarker) {
    tagJpegInfo info{};
    info.dwTime = 1700000000;
    info.dwChannel = 2;
    const std::vector<uint8_t> body = {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'Z', 'R', 1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> good = Still(body, info);

    // A record whose time holds FF D9: the last FF D9 pair lies in the trailer.
    tagJpegInfo marked = info;
    // Stored low byte first this is 34 FF D9 12, so the pair begins at the second byte of the
    // record.
    marked.dwTime = 0x12D9FF34;
    // A body whose digest holds FF D9.
    std::vector<uint8_t> digestBody = body;
    // Counts through values of four body bytes until a digest happens to contain the pair. A
    // digest has 15 adjacent byte pairs, each matching about once in 65536, so some 4400 tries are
    // expected and the limit of a million only stops an endless loop.
    for (uint32_t n = 0;; ++n) {
        std::memcpy(digestBody.data() + 8, &n, sizeof n);
        std::vector<uint8_t> jpeg = digestBody;
        jpeg.insert(jpeg.end(), {0xFF, 0xD9});
        const auto d = g_md5.Digest(jpeg.data(), jpeg.size());
        bool holds = false;
        for (size_t i = 0; i + 1 < d.size(); ++i) holds = holds || (d[i] == 0xFF && d[i + 1] == 0xD9);
        if (holds) break;
        ASSERT_LT(n, 1000000u);
    }

    std::vector<uint8_t> changed = good;
    // Offset 9 is a body byte (2 becomes 3), so the tag still matches and only the digest
    // comparison can refuse the file.
    changed[9] ^= 0x01;
    std::vector<uint8_t> wrongTag = good;
    // The body takes 14 bytes and the marker 2, so offset 16 is the first tag byte. The digest
    // does not cover the tag, so the tag check alone refuses this file.
    wrongTag[body.size() + 2] = 'Y';
    std::vector<uint8_t> appendedMarker = good;
    // The new pair lies at offset 79 of 82 bytes, which leaves no room for a trailer behind it.
    appendedMarker.insert(appendedMarker.end(), {0x00, 0xFF, 0xD9, 0x00});
    std::vector<uint8_t> appendedPlain = good;
    // The last pair stays at offset 14, and 16 + 62 = 78 still fits in the 80 bytes.
    appendedPlain.insert(appendedPlain.end(), {0x00, 0x01});
    // The pair ends the file, so the bounds check has to refuse it before any trailer byte is
    // read.
    std::vector<uint8_t> forty(40, 0x00);
    forty[38] = 0xFF;
    forty[39] = 0xD9;
    // Without the leading FF D8 the pair moves from offset 14 to 12, and the digest is taken over
    // 14 bytes instead of 16.
    const std::vector<uint8_t> noMarker(good.begin() + 2, good.end());  // the marker's place shifted

    const struct {
        const char* name;
        std::vector<uint8_t> file;
        bool verified;
    } cases[] = {
        {"written", good, true},
        // The last FF D9 decides, even where it lies inside the trailer.
        {"record holds FF D9", Still(body, marked), false},
        {"digest holds FF D9", Still(digestBody, info), false},
        {"changed picture byte", changed, false},
        {"wrong tag", wrongTag, false},
        {"bytes with a marker appended", appendedMarker, false},
        {"bytes without a marker appended", appendedPlain, true},
        {"40 bytes ending in FF D9", forty, false},
        {"trailer only", std::vector<uint8_t>(good.end() - long(kJpegTrailerSize), good.end()), false},
        {"no marker before the trailer", noMarker, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        tagJpegInfo out{};
        EXPECT_EQ(VerifyJpegTrailer(c.file.data(), c.file.size(), &out), c.verified) << c.name;
        // The record is written only on success, so a refused file has nothing to compare.
        if (c.verified) {
            EXPECT_EQ(out.dwChannel, 2u) << c.name;
        }
    }
    tagJpegInfo out{};
    ASSERT_TRUE(VerifyJpegTrailer(good.data(), good.size(), &out));
    EXPECT_EQ(out.dwTime, 1700000000u);
    EXPECT_FALSE(VerifyJpegTrailer(nullptr, 100, &out));
}

}  // namespace
