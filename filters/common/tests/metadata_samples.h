#pragma once
// Samples with a metadata block for the filters' tests: records built field
// by field and wrapped in the container of a stream code.
#include <cstring>
#include <string>
#include <vector>

#include "common/frame_metadata/frame_metadata.h"
#include "filters/common/frame_metadata_reader.h"
#include "platform/win/byte_order.h"

namespace zr_filters_test {

using Bytes = std::vector<uint8_t>;

// The record in the container of `code` (Base64-encoded for the Base64
// types), then `picture`.
inline Bytes SampleWithRecord(uint32_t code, uint16_t type, const Bytes& record, const Bytes& picture) {
    using namespace frame_metadata;
    Bytes payload = record;
    if (IsBase64Record(type)) {
        std::string text(Base64EncodedSize(record.size()), '\0');
        text.resize(Base64Encode(record.data(), record.size(), text.data()));
        payload.assign(text.begin(), text.end());
    }
    const Container container = code == zr_filters::kCodeH264   ? Container::H264
                                : code == zr_filters::kCodeFmp4 ? Container::Mpeg4
                                                                : Container::Jpeg;
    Bytes sample(32);
    sample.resize(WriteBlockHead(container, type, payload.size(), sample.data()));
    sample.insert(sample.end(), payload.begin(), payload.end());
    sample.insert(sample.end(), picture.begin(), picture.end());
    return sample;
}

// 0xEFFD: codec word at 92, time at 96, flags at 103, title at 104, zone at 136.
inline Bytes KeyRecordV4(uint32_t time, uint8_t flags, const char* title, const Bytes& zone = Bytes(28, 0),
                         uint16_t codecWord = 3) {
    Bytes r(164, 0);
    win::StoreLE16(r.data() + 92, codecWord);
    win::StoreLE32(r.data() + 96, time);
    r[103] = flags;
    std::memcpy(r.data() + 104, title, std::min<size_t>(32, std::strlen(title)));
    std::memcpy(r.data() + 136, zone.data(), 28);
    return r;
}

// 0xEFFC: codec word at 78, time at 80, flags at 87.
inline Bytes FrameRecordV4(uint32_t time, uint8_t flags = 0, uint16_t codecWord = 3) {
    Bytes r(88, 0);
    win::StoreLE16(r.data() + 78, codecWord);
    win::StoreLE32(r.data() + 80, time);
    r[87] = flags;
    return r;
}

// 0xEFFE: time at 0, flags at 7, codec word at 8.
inline Bytes FrameRecordOld(uint32_t time, uint8_t flags = 0, uint16_t codecWord = 3) {
    Bytes r(16, 0);
    win::StoreLE32(r.data(), time);
    r[7] = flags;
    win::StoreLE16(r.data() + 8, codecWord);
    return r;
}

// 0xDFFF: time at 0, UTF-16 title at 4, flags word at 68.
inline Bytes TitleRecordUtf16(uint32_t time, const std::u16string& title, uint16_t flags) {
    Bytes r(72, 0);
    win::StoreLE32(r.data(), time);
    for (size_t i = 0; i < title.size() && i < 16; ++i) win::StoreLE16(r.data() + 4 + 2 * i, uint16_t(title[i]));
    win::StoreLE16(r.data() + 68, flags);
    return r;
}

// 0xFFFF and 0xDFFE: the time alone.
inline Bytes TimeRecord(uint32_t time) {
    Bytes r(4, 0);
    win::StoreLE32(r.data(), time);
    return r;
}

}  // namespace zr_filters_test
