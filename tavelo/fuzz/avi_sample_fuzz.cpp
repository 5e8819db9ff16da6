// Video samples of exported AVI files. The first byte picks the stream (a
// private level 1-4 or a standard handler, and the digest size), the rest
// is the sample, parsed in a buffer with only the room the parser is
// promised around it.
#include "tavelo/core/avi_sample.h"

#include "platform/media/avi_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavelo;
    if (size < 1) return 0;
    static constexpr uint32_t kHandlers[3] = {media::AviFourCC("H264"), media::AviFourCC("FMP4"),
                                              media::AviFourCC("MJPG")};
    const uint8_t pick = data[0];
    AviStreamFacts stream;
    const int choice = pick % 7;
    stream.level = choice < 4 ? choice + 1 : (pick >> 3) % 5;
    stream.standardHandler = choice < 4 ? 0 : kHandlers[choice - 4];
    stream.digestSize = (pick & 0x80) ? 16 + (pick >> 5 & 3) * 4 : 16;
    const uint32_t length = uint32_t(size - 1);
    std::vector<uint8_t> buffer(kAviSampleFront + length + kAviSampleBack);
    std::memcpy(buffer.data() + kAviSampleFront, data + 1, length);
    std::vector<uint8_t> reversed(length + 4);
    AviSample s;
    if (stream.standardHandler) ParseStandardSample(stream, buffer.data() + kAviSampleFront, length, &s);
    else ParsePrivateSample(stream, buffer.data() + kAviSampleFront, length, reversed.data(), &s);
    // What the caller reads of a parsed sample must lie in the buffers.
    volatile uint32_t sum = 0;
    if (s.status == AviSampleStatus::Ok) {
        for (uint32_t i = 0; i < s.length; ++i) sum = sum + s.data[i];
        for (uint32_t i = 0; i < s.coveredLength; ++i) sum = sum + s.covered[i];
    }
    return 0;
}
