/*
 * Writes and checks the trailer through one fixed layout: the tag at bytes 0 and 1, the digest at
 * 2 to 17, the record at 18 to 61. The record's fields sit at explicit offsets, so StoreJpegInfo
 * and LoadJpegInfo must change together. BuildJpegTrailer digests the span it is given, while
 * VerifyJpegTrailer finds that span again from the last end marker, so both have to cover the same
 * bytes.
 */
#include "common/jpeg_trailer/jpeg_trailer.h"

#include "common/md5/md5.h"
#include "platform/win/byte_order.h"

#include <climits>
#include <cstring>

std::array<uint8_t, kJpegInfoSize> StoreJpegInfo(const tagJpegInfo& info) {
    std::array<uint8_t, kJpegInfoSize> b{};
    win::StoreLE32(b.data(), info.dwTime);
    b[4] = info.byVideoStandard;
    b[5] = info.byTimeZone;
    b[6] = info.byFlags;
    b[7] = info.byStandardHidden;
    win::StoreLE32(b.data() + 8, info.dwChannel);
    win::StoreLE32(b.data() + 12, info.dwMode);
    std::memcpy(b.data() + 16, info.zone, sizeof info.zone);
    return b;
}

tagJpegInfo LoadJpegInfo(const uint8_t bytes[kJpegInfoSize]) {
    tagJpegInfo info{};
    info.dwTime = win::LoadLE32(bytes);
    info.byVideoStandard = bytes[4];
    info.byTimeZone = bytes[5];
    info.byFlags = bytes[6];
    info.byStandardHidden = bytes[7];
    info.dwChannel = win::LoadLE32(bytes + 8);
    info.dwMode = win::LoadLE32(bytes + 12);
    std::memcpy(info.zone, bytes + 16, sizeof info.zone);
    return info;
}

bool JpegInfoIpCamera(const tagJpegInfo& info, uint32_t& number) {
    // `number` keeps its old value when the prefix is missing.
    if (std::memcmp(info.zone, "IPCH", 4) != 0) return false;
    number = win::LoadLE32(info.zone + 4);
    return true;
}

int FindJpegEndMarker(const uint8_t* data, int length) {
    if (!data) return 0;
    // Searching from the back makes the first hit the last pair. A length of 0 or 1 starts the
    // signed index below zero, so nothing is read.
    for (int i = length - 2; i >= 0; --i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9) return i;
    return 0;
}

std::array<uint8_t, kJpegTrailerSize> BuildJpegTrailer(const uint8_t* jpeg, size_t length, const tagJpegInfo& info) {
    std::array<uint8_t, kJpegTrailerSize> t{};
    t[0] = 'X';
    t[1] = 'X';
    g_md5.Digest(jpeg, length, t.data() + 2);
    const auto stored = StoreJpegInfo(info);
    std::memcpy(t.data() + 18, stored.data(), stored.size());
    return t;
}

bool VerifyJpegTrailer(const uint8_t* data, size_t length, tagJpegInfo* info) {
    // The marker search takes an int, so a longer length is refused before the cast.
    if (!data || length == 0 || length > size_t(INT_MAX)) return false;
    // The trailer follows the last end-of-image marker, wherever that lies.
    const size_t marker = size_t(FindJpegEndMarker(data, int(length)));
    const size_t jpegSize = marker + 2;
    if (jpegSize + kJpegTrailerSize > length) return false;
    const uint8_t* trailer = data + jpegSize;
    if (trailer[0] != 'X' || trailer[1] != 'X') return false;
    uint8_t digest[CMD5::kDigestSize];
    g_md5.Digest(data, jpegSize, digest);
    if (std::memcmp(digest, trailer + 2, sizeof digest) != 0) return false;
    // Reached only after the tag and digest matched, so a failed check leaves `info` as it was.
    if (info) *info = LoadJpegInfo(trailer + 2 + CMD5::kDigestSize);
    return true;
}
