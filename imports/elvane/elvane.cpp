#include "imports/elvane/elvane.h"

#include <array>
#include <new>

#include "imports/avdecode/av_decoder.h"
#include "imports/avdecode/cpu_features.h"
#include "imports/elvane/slice_header_reader.h"

namespace elvane {
namespace {

struct Decoder {
    avdecode::AvDecoder av;
    SliceHeaderReader headers;
    int plain = 1;
    int64_t nextTag = 0;
    // frame_num of the units in flight, by tag.
    std::array<int32_t, 64> frameNums{};
};

}  // namespace
}  // namespace elvane

using elvane::Decoder;

void* Elvane_create_decoder() {
    auto* d = new (std::nothrow) Decoder;
    if (!d) return nullptr;
    if (!d->av.Open(avdecode::Codec::H264, false)) {
        delete d;
        return nullptr;
    }
    return d;
}

void Elvane_delete_decoder(void* handle) { delete static_cast<Decoder*>(handle); }

int Elvane_decode_frame(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size) {
    auto* d = static_cast<Decoder*>(handle);
    if (!d || !picture || !data || size <= 0) return -1;
    const int64_t tag = d->nextTag++;
    d->frameNums[size_t(tag) % d->frameNums.size()] = d->headers.Scan(data, size).value_or(-1);
    int64_t pictureTag = tag;
    const int r = d->av.Decode(data, size, tag, picture, &pictureTag);
    if (r > 0) picture->frameNum = d->frameNums[size_t(pictureTag) % d->frameNums.size()];
    return r;
}

void Elvane_set_stuffing(void* handle, int plain) {
    if (auto* d = static_cast<Decoder*>(handle)) d->plain = plain;
}

uint32_t Elvane_mm_support() { return avdecode::CpuFeatures(); }
