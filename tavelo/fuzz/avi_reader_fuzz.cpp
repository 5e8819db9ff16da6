// Exported AVI files as the viewer reads them: opened from a file, every
// video sample read in turn with its audio span (at most a few hundred),
// then once more from a position the input's last byte picks.
#include "tavelo/core/avi_reader.h"

#include "testing/fuzz/fuzz_folder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadSamples(tavelo::CAviReader& reader, int most) {
    static std::vector<uint8_t> video(1 << 16), audio(8000);
    for (int i = 0; i < most; ++i) {
        uint32_t videoSize = uint32_t(video.size()), audioSize = uint32_t(audio.size()), ms = 0;
        if (!reader.ReadNext(video.data(), &videoSize, audio.data(), &audioSize, &ms)) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tavelo::CAviReader* reader = new tavelo::CAviReader;  // the viewer keeps one
    if (!reader->Open(zr_fuzz::WriteFuzzFile("clip.avi", data, size))) return 0;
    uint8_t ext[tavelo::kAviExtDataSize];
    (void)reader->ExtData(ext);
    ReadSamples(*reader, 300);
    const uint32_t length = reader->VideoLength();
    reader->SetPosition(size > 0 && length > 0 ? data[size - 1] % length : 0);
    ReadSamples(*reader, 8);
    reader->Close();
    return 0;
}
