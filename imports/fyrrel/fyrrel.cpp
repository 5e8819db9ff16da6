#include "imports/fyrrel/fyrrel.h"

#include <new>

#include "imports/avdecode/av_decoder.h"

void* Fyrrel_create_decoder() {
    auto* d = new (std::nothrow) avdecode::AvDecoder;
    if (d && !d->Open(avdecode::Codec::Mjpeg, false)) {
        delete d;
        return nullptr;
    }
    return d;
}

void Fyrrel_delete_decoder(void* handle) { delete static_cast<avdecode::AvDecoder*>(handle); }

int Fyrrel_decode_frame(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size) {
    auto* d = static_cast<avdecode::AvDecoder*>(handle);
    if (!d) return -1;
    return d->Decode(data, size, 0, picture, nullptr);
}
