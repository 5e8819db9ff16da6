// AVI files from memory: open, list the streams, read every sample (video
// one chunk at a time, audio in pieces), the file-level chunks and the
// sample times.
#include "platform/media/avi_file.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace media;
    PAVIFILE file = nullptr;
    if (AVIFileOpenMemory(&file, data, size) != AVIERR_OK) return 0;
    AVIFILEINFO info{};
    AVIFileInfoW(file, &info, sizeof info);
    uint8_t ext[56];
    win::LONG extSize = sizeof ext;
    AVIFileReadData(file, AviFourCC("EXT1"), ext, &extSize);
    std::vector<uint8_t> buffer(1 << 16);
    for (win::LONG i = 0; i < 4; ++i) {
        PAVISTREAM s = nullptr;
        if (AVIFileGetStream(file, &s, 0, i) != AVIERR_OK) break;
        AVISTREAMINFO si{};
        AVIStreamInfoW(s, &si, sizeof si);
        win::LONG formatSize = 0;
        AVIStreamReadFormat(s, 0, nullptr, &formatSize);
        // Sample numbers are LONGs: those the header's start and length put
        // past the largest one cannot be asked for.
        const int64_t start = AVIStreamStart(s), length = AVIStreamLength(s);
        for (int64_t n = 0; n < length && n < 4096 && start + n <= INT32_MAX; ++n) {
            const auto sample = win::LONG(start + n);
            win::LONG bytes = 0, samples = 0;
            AVIStreamRead(s, sample, 300, buffer.data(), win::LONG(buffer.size()), &bytes, &samples);
            uint8_t probe[4];
            AVIStreamRead(s, sample, 1, probe, sizeof probe, &bytes, &samples);
            AVIStreamSampleToTime(s, sample);
            AVIStreamIsKeyFrame(s, sample);
        }
        AVIStreamTimeToSample(s, 1000);
        AVIStreamRelease(s);
    }
    AVIFileRelease(file);
    return 0;
}
