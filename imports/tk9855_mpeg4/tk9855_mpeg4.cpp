#include "imports/tk9855_mpeg4/tk9855_mpeg4.h"

#include <new>

#include "imports/avdecode/av_decoder.h"
#include "imports/avdecode/cpu_features.h"

namespace tk9855_mpeg4 {
namespace {

struct Decoder {
    avdecode::AvDecoder av;
    bool quants = false;
    int workaround = 0;
};

bool HasStartCode(const uint8_t* d, int32_t size, uint8_t mask, uint8_t value) {
    for (int32_t i = 0; i + 3 < size; ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && (d[i + 3] & mask) == value) return true;
    return false;
}

void* Create(bool quants) {
    auto* d = new (std::nothrow) Decoder;
    if (d) d->quants = quants;
    if (d && !d->av.Open(avdecode::Codec::Mpeg4, quants)) {
        delete d;
        return nullptr;
    }
    return d;
}

int Decode(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size) {
    auto* d = static_cast<Decoder*>(handle);
    if (!d || !picture || !data || size <= 0) return -1;
    // Headers without a VOP (a VOL given ahead of the pictures): the decoder
    // starts again configured by them.
    if (HasStartCode(data, size, 0xF0, 0x20) && !HasStartCode(data, size, 0xFF, 0xB6))
        return d->av.Open(avdecode::Codec::Mpeg4, d->quants, data, size) ? 0 : -1;
    return d->av.Decode(data, size, 0, picture, nullptr);
}

}  // namespace
}  // namespace tk9855_mpeg4

using tk9855_mpeg4::Decoder;

void* ffmpeg4_create_decoder() { return tk9855_mpeg4::Create(true); }
void* ffmpeg4_create_decoder_s() { return tk9855_mpeg4::Create(false); }
void ffmpeg4_delete_decoder(void* handle) { delete static_cast<Decoder*>(handle); }

int ffmpeg4_decode_frame(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size) {
    return tk9855_mpeg4::Decode(handle, picture, data, size);
}

int ffmpeg4_decode_frame_s(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size) {
    return tk9855_mpeg4::Decode(handle, picture, data, size);
}

const uint8_t* ffmpeg4_get_quants(void* handle) {
    auto* d = static_cast<Decoder*>(handle);
    return d ? d->av.Quants() : nullptr;
}

void ffmpeg4_workaround(void* handle, int on) {
    if (auto* d = static_cast<Decoder*>(handle)) d->workaround = on;
}

uint32_t ffmpeg4_mm_support() { return avdecode::CpuFeatures(); }
