// Recorder media frames ("201"/"202" bodies) from the network. The first
// byte picks audio and the site's byte order; the rest is the body.
#include "common/media/frame_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

volatile uint8_t g_sink;  // keeps the reads of the payload

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool audio = data[0] & 1;
    const bool siteLittleEndian = data[0] & 2;
    // An exact-size copy so that any read past the body shows.
    std::vector<uint8_t> body(data + 1, data + size);
    media::MediaFrameView view;
    std::memset(&view, 0xA5, sizeof view);
    const auto r = media::ParseMediaFrame(body.data(), body.size(), audio, siteLittleEndian, &view);
    if (r != media::FrameParseResult::Ok) return 0;
    if (view.payloadSize + media::FRAME_PAYLOAD_OFFSET > body.size()) __builtin_trap();
    if (view.payload != body.data() + media::FRAME_PAYLOAD_OFFSET) __builtin_trap();
    if (view.head.length < media::FRAME_MIN_LENGTH || view.head.length > media::FRAME_MAX_LENGTH ||
        view.payloadSize != view.head.length - media::FRAME_MIN_LENGTH)
        __builtin_trap();
    uint8_t sum = 0;
    for (uint32_t i = 0; i < view.payloadSize; ++i) sum ^= view.payload[i];
    g_sink = sum;
    (void)media::CodecName(view.head.codec);
    const uint32_t code = media::GetResolutionCode(int(view.info.words[1]), int(view.info.words[2]));
    const double interval = media::FrameIntervalMs(code);
    (void)media::StampDiffMs(view.stamp, view.stamp, view.head.kind ? 1 : 0, interval);
    return 0;
}
